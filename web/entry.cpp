// The page's way into veltrano-table's run core: the same arguments, the same
// outcome, no I/O.
//
//   veltrano_run("--pre\n64,16\n8.0") -> the exit status; veltrano_text() then
//   holds the standard output (status 0) or the message (any other status).
//   veltrano_generators() -> "name\ttitle\tclock\n" for every name --generator
//   takes, clock the family's own clock in Hz (it then takes no frequency) or 0.
//   veltrano_views() -> "option\tview view ...\n" for every option, the views
//   it applies to (a field for an option outside the current view is not
//   passed): table, table-detail, table-crystals, generator,
//   generator-detail, generator-crystals, custom, custom-detail,
//   custom-crystals, link, link-crystals.
//   veltrano_listing() -> what a link's end can be, one JSON text
//   (EndListingJson, end_listing.hpp): the families, the names --end
//   takes with their clocks and drivers, the receiver models, the frame's
//   choices.
//
// The texts stay valid until the next call. The page's module exports
// veltrano_run and veltrano_text; the other three run at build time
// (start_texts.cpp), and core.js holds their texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "end_listing.hpp"
#include "option_table.hpp"
#include "run.hpp"
#include "veltrano/generators/baud_generators.hpp"

namespace {

std::string g_text;

}  // namespace

extern "C" {

// ARGS: the arguments after the program's name, each ended by a line break
// but the last (an argument cannot hold one; no argument: the empty text).
int veltrano_run(const char* args) {
  std::vector<std::string> list;
  const std::string joined = args != nullptr ? args : "";
  if (!joined.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t end = joined.find('\n', start);
      list.push_back(joined.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  veltrano::cli::TOutcome outcome = veltrano::cli::RunTable(list);
  g_text = outcome.exit_code == veltrano::cli::kPrinted ? std::move(outcome.out)
                                                        : std::move(outcome.message);
  return outcome.exit_code;
}

const char* veltrano_text() { return g_text.c_str(); }

const char* veltrano_generators() {
  g_text.clear();
  for (const veltrano::TGeneratorName& name : veltrano::GeneratorNames()) {
    const std::optional<veltrano::TGeneratorFamily> family =
        veltrano::NamedGenerator(name.name, veltrano::TCustomParameters{});
    const int64_t clock = family ? family->fixed_clock : 0;
    g_text.append(name.name).append("\t").append(name.title).append("\t");
    g_text.append(std::to_string(clock)).append("\n");
  }
  return g_text.c_str();
}

const char* veltrano_views() {
  g_text = veltrano::cli::ViewsText();
  return g_text.c_str();
}

const char* veltrano_listing() {
  g_text = veltrano::cli::EndListingJson();
  return g_text.c_str();
}

}  // extern "C"
