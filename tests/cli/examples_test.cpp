// Every example of veltrano-table in the README, docs/*.md and the manual page, run
// through the run core: the document shows what the program prints. A shown
// line "..." stands for any number of lines, a shown line that ends in "..."
// for every line that begins with what comes before it, and one that begins
// with "... " for every line that ends with what follows. CSV's CR LF is shown
// as a line end; an example that shows no output shows only that it runs.
// An example whose first shown line begins "veltrano-table: " shows a refusal:
// its message (exit status 2), the pointer to --help that follows it left out.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "run.hpp"

namespace {

struct TExample {
  std::string where;  // the document and its line
  std::string command;
  std::vector<std::string> shown;
};

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(VELTRANO_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

size_t Indent(const std::string& line) {
  const size_t at = line.find_first_not_of(' ');
  return at == std::string::npos ? line.size() : at;
}

// The documents whose examples are run: the README and every docs/*.md.
std::vector<std::string> Documents() {
  std::vector<std::string> documents;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(std::string(VELTRANO_SOURCE_DIR) + "/docs")) {
    if (entry.path().extension() == ".md") documents.push_back("docs/" + entry.path().filename().string());
  }
  std::sort(documents.begin(), documents.end());
  documents.insert(documents.begin(), "README.md");
  return documents;
}

// A document's examples: an indented "$ build/cli/veltrano-table ARGS" or
// "$ ./run.sh table ARGS" (the script that builds the program and runs it),
// then the lines at its indentation up to a blank or less indented line.
std::vector<TExample> DocumentExamples(const std::string& document) {
  constexpr std::string_view kPrompts[] = {"$ build/cli/veltrano-table ", "$ ./run.sh table "};
  const std::vector<std::string> lines = Lines(ReadSource(document));
  std::vector<TExample> examples;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t indent = Indent(lines[i]);
    for (const std::string_view prompt : kPrompts) {
      if (lines[i].compare(indent, prompt.size(), prompt) != 0) continue;
      TExample example{document + ":" + std::to_string(i + 1),
                       lines[i].substr(indent + prompt.size()), {}};
      while (i + 1 < lines.size() && !lines[i + 1].empty() && Indent(lines[i + 1]) >= indent) {
        example.shown.push_back(lines[++i].substr(indent));
      }
      examples.push_back(example);
      break;
    }
  }
  return examples;
}

// A line of the manual page's source as the reader sees it.
std::string Unescaped(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
    } else if (line[i + 1] == '-' || line[i + 1] == 'e') {
      out += line[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else if (line[i + 1] == '&') {
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

// The manual page's examples: in each .EX block, "$ veltrano-table ARGS"
// (continued on the next line after a final backslash), then its lines up to
// the next prompt or the block's end.
std::vector<TExample> ManualExamples() {
  constexpr std::string_view kPrompt = "$ veltrano-table ";
  const std::vector<std::string> lines = Lines(ReadSource("man/veltrano-table.1.in"));
  std::vector<TExample> examples;
  bool in_block = false;
  // Whether the current block has had a prompt: the lines of a block without
  // one (a form shown, not run) belong to no example.
  bool prompted = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == ".EX" || lines[i] == ".EE") {
      in_block = lines[i] == ".EX";
      prompted = false;
      continue;
    }
    const std::string line = Unescaped(lines[i]);
    if (!in_block) continue;
    if (line.rfind(kPrompt, 0) == 0) {
      prompted = true;
      examples.push_back({"veltrano-table.1.in:" + std::to_string(i + 1),
                          line.substr(kPrompt.size()), {}});
      while (examples.back().command.ends_with("\\") && i + 1 < lines.size()) {
        std::string& command = examples.back().command;
        command.pop_back();
        ++i;
        command += Unescaped(lines[i]).substr(Indent(lines[i]));
      }
    } else if (prompted) {
      examples.back().shown.push_back(line);
    }
  }
  return examples;
}

// The words of a command line; the examples quote nothing.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool LineMatches(const std::string& shown, const std::string& actual) {
  if (shown.ends_with("...")) return actual.starts_with(shown.substr(0, shown.size() - 3));
  if (shown.starts_with("... ")) return actual.ends_with(shown.substr(4));
  return shown == actual;
}

// Whether the shown lines are the actual ones, with the elisions above.
bool Matches(const std::vector<std::string>& shown, size_t s,
             const std::vector<std::string>& actual, size_t a) {
  if (s == shown.size()) return a == actual.size();
  if (shown[s] == "...") {
    for (size_t skip = a; skip <= actual.size(); ++skip) {
      if (Matches(shown, s + 1, actual, skip)) return true;
    }
    return false;
  }
  return a < actual.size() && LineMatches(shown[s], actual[a]) &&
         Matches(shown, s + 1, actual, a + 1);
}

TEST(CliExamples, DocumentsShowWhatTheProgramPrints) {
  std::vector<TExample> examples;
  size_t readme = 0;
  for (const std::string& document : Documents()) {
    for (const TExample& example : DocumentExamples(document)) examples.push_back(example);
    if (document == "README.md") readme = examples.size();
  }
  const size_t documents = examples.size();
  for (const TExample& example : ManualExamples()) examples.push_back(example);
  // The README, docs/ and the manual page each have examples; a change of
  // their form must not pass unseen.
  EXPECT_GE(readme, 5u);
  EXPECT_GE(documents - readme, 20u);
  EXPECT_GE(examples.size() - documents, 10u);
  setenv("LC_ALL", "C", 1);
  for (const TExample& example : examples) {
    const veltrano::cli::TOutcome run = veltrano::cli::RunTable(Words(example.command));
    const bool refusal =
        !example.shown.empty() && example.shown[0].starts_with("veltrano-table: ");
    EXPECT_EQ(run.exit_code, refusal ? veltrano::cli::kUsageError : veltrano::cli::kPrinted)
        << example.where << ": " << run.message;
    if (example.shown.empty()) continue;
    const std::vector<std::string> actual = Lines(refusal ? run.message : run.out);
    EXPECT_TRUE(Matches(example.shown, 0, actual, 0))
        << example.where << ": veltrano-table " << example.command << "\nprints\n"
        << (refusal ? run.message : run.out);
  }
}

}  // namespace
