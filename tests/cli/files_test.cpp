// The files that describe veltrano-table beside the program, held to its own
// table of options: the bash completion (run by bash as a shell runs it), the
// manual page, the table of generators in docs/families.md, and the
// sections of the README and docs/.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "veltrano/generators/baud_generators.hpp"
#include "help.hpp"
#include "limits.hpp"
#include "option_table.hpp"
#include "veltrano/formula/baud_setting.hpp"
#include "veltrano/table/divisor_table.hpp"

namespace {

using veltrano::cli::TOptionTakes;
using veltrano::cli::OptionTable;
using veltrano::cli::TOptionEntry;
using Words = std::set<std::string>;

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(VELTRANO_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// What --generator takes: the families and custom.
Words GeneratorNames() {
  Words names;
  for (const veltrano::TGeneratorName& name : veltrano::GeneratorNames()) names.emplace(name.name);
  return names;
}

// The names --end takes: the families, custom not among them.
Words FamilyNames() {
  Words names;
  for (const veltrano::TGeneratorFamily& family : veltrano::GeneratorFamilies())
    names.emplace(family.name);
  return names;
}

// The options as the completion offers them: the long names.
Words OptionNames() {
  Words names;
  for (const TOptionEntry& option : OptionTable()) names.emplace(option.name);
  return names;
}

Words Range(int64_t from, int64_t to) {
  Words words;
  for (int64_t n = from; n <= to; ++n) words.insert(std::to_string(n));
  return words;
}

// The completions of the installed script for the command line veltrano-table
// words..., the last word the one under the cursor: bash sources the script,
// sets COMP_WORDS and COMP_CWORD and calls its function.
Words Complete(const std::vector<std::string>& words) {
  const std::string script =
      std::string(VELTRANO_SOURCE_DIR) + "/data/veltrano-table.bash-completion";
  std::vector<std::string> argv = {
      "bash",
      "-c",
      "source \"$1\"; shift\n"
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "_veltrano_table\n"
      "((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\"",
      "complete",
      script,
      "veltrano-table"};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {"(no pipe)"};
  const pid_t child = fork();
  if (child == 0) {
    if (dup2(pipe_fds[1], 1) < 0) _exit(126);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return {"(bash failed)"};
  }
  Words completions;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) completions.insert(line);
  return completions;
}

const TOptionEntry& Option(std::string_view name) {
  for (const TOptionEntry& option : OptionTable()) {
    if (option.name == name) return option;
  }
  ADD_FAILURE() << name << " is not in the table";
  return OptionTable().front();
}

TEST(CliFilesTest, CompletionOffersEveryOptionOfTheTable) {
  EXPECT_EQ(Complete({"-"}), OptionNames());
}

// Whether the completion reads the word after an option as its value, as the
// table's reading does: after a value the options are offered again, after
// the frequency nothing.
TEST(CliFilesTest, CompletionTakesTheValuesTheTableTakes) {
  const Words options = OptionNames();
  const Words none;
  for (const TOptionEntry& option : OptionTable()) {
    const std::string name(option.name);
    if (name == "--") {
      // It ends the options: what follows is the frequency.
      EXPECT_EQ(Complete({name, "-"}), none);
      continue;
    }
    switch (option.takes) {
      case TOptionTakes::kNone:
        EXPECT_EQ(Complete({name, "-"}), options) << name;
        EXPECT_EQ(Complete({name, "8", "-"}), none) << name;
        break;
      case TOptionTakes::kRequired:
        // "-" is the value being typed; the option's values do not begin so.
        EXPECT_EQ(Complete({name, "-"}), none) << name;
        EXPECT_EQ(Complete({name, "-8", "-"}), options) << name;
        break;
      case TOptionTakes::kOptionalList:
        EXPECT_EQ(Complete({name, "-"}), options) << name;
        EXPECT_NE(Complete({name, ""}), none) << name;
        EXPECT_EQ(Complete({name, "8", "-"}), options) << name;
        EXPECT_EQ(Complete({name, "8", "16", "-"}), none) << name;
        break;
    }
  }
}

// The values offered where the table takes a few: every one of them, and no
// other, in the separate and the joined form.
TEST(CliFilesTest, CompletionOffersTheValuesOfTheConstants) {
  Words pre = {"none"};
  std::string all;
  for (const veltrano::TPrescaler& prescaler : veltrano::kPrescalers) {
    pre.emplace(prescaler.name);
    if (!all.empty()) all += ',';
    all += prescaler.name;
  }
  pre.insert(all);
  const struct {
    std::string_view option;
    Words values;
  } cases[] = {
      {"--pre", pre},
      {"--bits", Range(veltrano::TDivisorMask::kMinBits, veltrano::TDivisorMask::kMaxBits)},
      {"--fraction-bits", Range(0, veltrano::kMaxCustomFractionBits)},
      {"--generator", GeneratorNames()},
      {"--end", FamilyNames()},
  };
  for (const auto& c : cases) {
    const std::string name(Option(c.option).name);
    EXPECT_EQ(Option(c.option).takes, TOptionTakes::kRequired) << name;
    EXPECT_EQ(Complete({name, ""}), c.values) << name;
    Words joined;
    for (const std::string& value : c.values) joined.insert(name + "=" + value);
    EXPECT_EQ(Complete({name + "="}), joined) << name;
  }
}

// The manual page's source as roff writes the option: \-\-pre.
std::string Roff(std::string_view text) {
  std::string roff;
  for (const char c : text) {
    if (c == '-') roff += '\\';
    roff += c;
  }
  return roff;
}

// The text from the line ".SH name" to the next section.
std::string Section(const std::string& page, const std::string& name) {
  const size_t from = page.find("\n.SH " + name + "\n");
  if (from == std::string::npos) return {};
  return page.substr(from, page.find("\n.SH ", from + 1) - from);
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether the text holds the roff option whole: \-\-pre, not the start of
// \-\-pre\-divider or \-\-prefix.
bool HoldsOption(const std::string& text, const std::string& roff) {
  for (size_t at = text.find(roff); at != std::string::npos; at = text.find(roff, at + 1)) {
    const size_t end = at + roff.size();
    const bool goes_on =
        end < text.size() &&
        (IsNameChar(text[end]) ||
         (text.compare(end, 2, "\\-") == 0 && end + 2 < text.size() && IsNameChar(text[end + 2])));
    if (!goes_on) return true;
  }
  return false;
}

TEST(CliFilesTest, ManualPageDescribesEveryOptionAndNoOther) {
  const std::string page = ReadSource("man/veltrano-table.1.in");
  ASSERT_FALSE(page.empty());
  const std::string options = Section(page, "OPTIONS");
  ASSERT_FALSE(options.empty());
  for (const TOptionEntry& option : OptionTable()) {
    EXPECT_TRUE(HoldsOption(options, Roff(option.name))) << Roff(option.name);
    if (!option.alias.empty()) {
      EXPECT_TRUE(HoldsOption(options, Roff(option.alias))) << Roff(option.alias);
    }
  }
  // Every long option the page names anywhere: \-\- and what follows of
  // letters, digits and \- between them.
  const Words known = OptionNames();
  for (size_t at = page.find("\\-\\-"); at != std::string::npos; at = page.find("\\-\\-", at)) {
    at += 4;
    std::string name = "--";
    while (at < page.size()) {
      if (IsNameChar(page[at])) {
        name += page[at++];
      } else if (page.compare(at, 2, "\\-") == 0 && at + 2 < page.size() &&
                 IsNameChar(page[at + 2])) {
        name += '-';
        at += 2;
      } else {
        break;
      }
    }
    EXPECT_TRUE(known.contains(name)) << name << " is named by the manual page";
  }
}

// The limits that the program reads from its constants, as the manual page
// and the usage state them: the largest rate, and the cells a view may have
// (stated where --rates is, and among the refusals of exit status 2, here
// and in the page's notes, docs/page.md).
TEST(CliFilesTest, ManualPageAndUsageStateTheLimits) {
  const std::string page = ReadSource("man/veltrano-table.1.in");
  const std::string options = Section(page, "OPTIONS");
  const std::string usage = veltrano::cli::Usage();
  for (const std::string& limit :
       {std::to_string(veltrano::kMaxRate), std::to_string(veltrano::cli::kMaxCells)}) {
    EXPECT_NE(options.find(limit), std::string::npos) << limit;
    EXPECT_NE(usage.find(limit), std::string::npos) << limit;
  }
  const std::string cells = std::to_string(veltrano::cli::kMaxCells) + " cells";
  EXPECT_NE(Section(page, "\"EXIT STATUS\"").find(cells), std::string::npos) << cells;
  EXPECT_NE(ReadSource("docs/page.md").find(cells), std::string::npos) << cells;
}

TEST(CliFilesTest, ManualPageDescribesEveryGenerator) {
  const std::string generators = Section(ReadSource("man/veltrano-table.1.in"), "GENERATORS");
  ASSERT_FALSE(generators.empty());
  // Each is a tagged paragraph: ".TP", then ".B name".
  Words described;
  for (size_t at = generators.find("\n.TP\n.B "); at != std::string::npos;
       at = generators.find("\n.TP\n.B ", at + 1)) {
    const size_t from = at + 8;
    std::string name;
    for (const char c : generators.substr(from, generators.find('\n', from) - from)) {
      if (c != '\\') name += c;
    }
    described.insert(name);
  }
  EXPECT_EQ(described, GeneratorNames());
}

// The paragraph of --generator in OPTIONS lists the names it takes: every
// generator, each as a whole word.
TEST(CliFilesTest, ManualPageGeneratorOptionNamesEveryGenerator) {
  const std::string options = Section(ReadSource("man/veltrano-table.1.in"), "OPTIONS");
  const size_t from = options.find("\n.BI \\-\\-generator ");
  ASSERT_NE(from, std::string::npos);
  std::string paragraph;
  const std::string roff = options.substr(from, options.find("\n.TP", from + 1) - from);
  for (size_t at = 0; at < roff.size(); ++at) {
    if (roff.compare(at, 2, "\\-") == 0) ++at;
    paragraph += roff[at];
  }
  const auto is_word_char = [](char c) { return IsNameChar(c) || c == '-'; };
  for (const std::string& name : GeneratorNames()) {
    bool named = false;
    for (size_t at = paragraph.find(name); at != std::string::npos && !named;
         at = paragraph.find(name, at + 1)) {
      const size_t end = at + name.size();
      named = (at == 0 || !is_word_char(paragraph[at - 1])) &&
              (end == paragraph.size() || !is_word_char(paragraph[end]));
    }
    EXPECT_TRUE(named) << name;
  }
}

TEST(CliFilesTest, FamiliesTableEveryGenerator) {
  const std::string families = ReadSource("docs/families.md");
  const size_t from = families.find("\n## Every common baud generator");
  ASSERT_NE(from, std::string::npos);
  const std::string section = families.substr(from, families.find("\n## ", from + 1) - from);
  // The rows: "| `name` | ...".
  Words tabled;
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| `")) continue;
    tabled.insert(line.substr(3, line.find('`', 3) - 3));
  }
  EXPECT_EQ(tabled, GeneratorNames());
}

// The level of a Markdown heading line ("## x" is 2), 0 for any other line.
size_t HeadingLevel(const std::string& line) {
  const size_t level = line.find_first_not_of('#');
  return level != std::string::npos && level > 0 && line[level] == ' ' ? level : 0;
}

// Every heading of the README and docs/*.md has text of its own before the
// next heading of its level or above (fenced code aside).
TEST(CliFilesTest, DocumentsHaveNoEmptySection) {
  std::vector<std::string> documents = {"README.md"};
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(std::string(VELTRANO_SOURCE_DIR) + "/docs")) {
    if (entry.path().extension() == ".md") documents.push_back("docs/" + entry.path().filename().string());
  }
  for (const std::string& document : documents) {
    std::istringstream text(ReadSource(document));
    std::string heading;  // the heading that has had no text yet
    size_t level = 0;
    bool fenced = false;
    size_t headings = 0;
    for (std::string line; std::getline(text, line);) {
      if (line.starts_with("```")) fenced = !fenced;
      const size_t here = fenced ? 0 : HeadingLevel(line);
      if (here > 0) {
        ++headings;
        EXPECT_TRUE(heading.empty() || here > level) << document << ": " << heading << " is empty";
        heading = line;
        level = here;
      } else if (line.find_first_not_of(' ') != std::string::npos) {
        heading.clear();
      }
    }
    EXPECT_TRUE(heading.empty()) << document << ": " << heading << " is empty";
    EXPECT_GT(headings, 0u) << document;
  }
}

}  // namespace
