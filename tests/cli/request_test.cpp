// The views each option applies to, as the page reads them (ViewsText): an
// option given for a view it applies to is taken, for any other refused with
// a usage error.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "option_table.hpp"
#include "veltrano/test/run_args.hpp"

namespace {

using veltrano::test::RunArgs;

// ViewsText() read back: option name -> the names of its views.
std::map<std::string, std::set<std::string>> ViewsOfOptions() {
  std::map<std::string, std::set<std::string>> views;
  std::istringstream lines(veltrano::cli::ViewsText());
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    std::istringstream names(line.substr(tab + 1));
    std::set<std::string>& set = views[line.substr(0, tab)];
    for (std::string name; names >> name;) set.insert(name);
  }
  return views;
}

TEST(CliRequestTest, EveryOptionTakenExactlyForItsViews) {
  // A command line of each view; the option under test goes before it.
  const std::map<std::string, std::vector<std::string>> views = {
      {"table", {"16"}},
      {"table-detail", {"--detail", "16"}},
      {"table-crystals", {"--crystals", "16"}},
      {"generator", {"--generator", "avr", "16"}},
      {"generator-detail", {"--generator", "avr", "--detail", "16"}},
      {"generator-crystals", {"--generator", "avr", "--crystals", "16"}},
      {"custom", {"--generator", "custom", "16"}},
      {"custom-detail", {"--generator", "custom", "--detail", "16"}},
      {"custom-crystals", {"--generator", "custom", "--crystals", "16"}},
      {"link", {"--end", "avr", "--end", "stm32,clock=72", "16"}},
      {"link-detail", {"--end", "avr", "--end", "stm32,clock=72", "--detail", "16"}},
      {"link-crystals", {"--end", "avr", "--end", "stm32,clock=72", "--crystals", "16"}},
  };
  // Each option that does not itself choose the view, with a value it takes.
  const std::map<std::string, std::vector<std::string>> options = {
      {"--pre", {"--pre", "16,8"}},
      {"--bits", {"--bits", "12"}},
      {"--decimal-separator", {"--decimal-separator", "."}},
      {"--json", {"--json"}},
      {"--csv", {"--csv"}},
      {"--rates", {"--rates", "9600"}},
      {"--tolerance", {"--tolerance", "1"}},
      {"--oversampling", {"--oversampling", "8"}},
      {"--fraction-bits", {"--fraction-bits", "2"}},
      {"--pre-divider", {"--pre-divider", "2"}},
      {"--range", {"--range", "1..100"}},
      {"--frame", {"--frame", "7E1"}},
  };
  const auto applies = ViewsOfOptions();
  ASSERT_EQ(applies.size(), veltrano::cli::OptionTable().size());
  for (const auto& [view, view_args] : views) {
    // The crystal views take no frequency: "16" there is the crystal list.
    for (const auto& [option, option_args] : options) {
      ASSERT_TRUE(applies.contains(option)) << option;
      std::vector<std::string> args = option_args;
      args.insert(args.end(), view_args.begin(), view_args.end());
      const bool taken = applies.at(option).contains(view);
      const auto run = RunArgs(args);
      EXPECT_EQ(run.exit_code, taken ? 0 : 2) << option << " in " << view << ": " << run.message;
    }
  }
  // Every view is one of the page's names, and every option applies somewhere.
  for (const auto& [option, names] : applies) {
    EXPECT_FALSE(names.empty()) << option;
    for (const std::string& name : names) EXPECT_TRUE(views.contains(name)) << option << " " << name;
  }
}

}  // namespace
