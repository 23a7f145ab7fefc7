// Writes the texts the page starts from, as the module's own functions give
// them (entry.cpp), into a classic script for the worker: one line,
//   Veltrano.startTexts = {generators: "...", views: "...", listing: "..."};
// so that the worker posts them without working them out when it starts
// (they depend on no input). Run by node at build time:
//   start-texts.js OUTPUT
#include <cstdio>
#include <string>
#include <string_view>

extern "C" {
const char* veltrano_generators();
const char* veltrano_views();
const char* veltrano_listing();
}

namespace {

// TEXT as a JavaScript string literal: quotes, backslashes and control
// characters escaped, any other byte as it is (UTF-8).
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: start-texts OUTPUT\n", stderr);
    return 2;
  }
  // Each text is copied before the next call replaces it.
  const std::string generators = Literal(veltrano_generators());
  const std::string views = Literal(veltrano_views());
  const std::string listing = Literal(veltrano_listing());
  const std::string script = "(globalThis.Veltrano = globalThis.Veltrano || {}).startTexts = {generators: " +
                             generators + ", views: " + views + ", listing: " + listing + "};\n";
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(script.data(), 1, script.size(), file) != script.size() ||
      std::fclose(file) != 0) {
    std::fputs("start-texts: could not write the script\n", stderr);
    return 1;
  }
  return 0;
}
