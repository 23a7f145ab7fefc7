// The strict JSON and CSV readers that the corpus, the view tests and the fuzz
// target hold veltrano-table's outputs to: each fault a hand-written writer
// can make is refused, and what the formats allow is taken.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "veltrano/test/formats.hpp"

namespace {

using veltrano::test::CsvTableProblem;
using veltrano::test::JsonLineProblem;
using veltrano::test::ReadCsv;
using veltrano::test::TCsvRecords;

TEST(FormatsTest, JsonLine) {
  for (const char* good : {
           "{}\n",
           "[]\n",
           "null\n",
           "{\"a\": [1, -0.5, 2e10, 1E-3, 0, true, false, null], \"b\": {\"c\": \"\"}}\n",
           "[\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\uD83D\", \"\xc3\xa9 \xe2\x82\xac\"]\n",
           "{ \"a\" :\t1 ,\r\n\"b\":2 }\n",
       }) {
    EXPECT_EQ(JsonLineProblem(good), std::nullopt) << good;
  }
  for (const char* bad : {
           "",
           "{}",                        // no line break
           "{}\n\n",                    // more after it
           " {}\n",                     // a blank before the value
           "{} {}\n",                   // two values
           "{\"a\": 1,}\n",             // a trailing comma
           "[1 2]\n",                   // no comma
           "{\"a\" 1}\n",               // no colon
           "{a: 1}\n",                  // a bare name
           "{\"a\": 1, \"a\": 2}\n",    // a name twice
           "[01]\n",                    // a leading zero
           "[1.]\n",                    // no fraction digits
           "[.5]\n",                    // no whole digits
           "[+1]\n",                    // a plus sign
           "[1e]\n",                    // no exponent digits
           "[1,5]\n[",                  // text after the line break
           "[\"a]\n",                   // a string not closed
           "[\"a\tb\"]\n",              // a control byte in a string
           "[\"\\x41\"]\n",             // an unknown escape
           "[\"\\u12G4\"]\n",           // a bad \u
           "[\"\xe9\"]\n",              // Latin-1, not UTF-8
           "[\"\xc0\xaf\"]\n",          // an overlong form
           "[tru]\n",                   // a cut word
           "[nan]\n",                   // not a value
           "{\"a\": }\n",               // no value
       }) {
    EXPECT_NE(JsonLineProblem(bad), std::nullopt) << bad;
  }
  EXPECT_NE(JsonLineProblem(std::string(100, '[') + std::string(100, ']') + "\n"), std::nullopt);
}

TEST(FormatsTest, CsvRecords) {
  std::string problem;
  EXPECT_EQ(ReadCsv("a,b\r\n\"x,\"\"y\"\"\r\nz\",\r\n,\r\n", &problem),
            (TCsvRecords{{"a", "b"}, {"x,\"y\"\r\nz", ""}, {"", ""}}))
      << problem;
  EXPECT_EQ(ReadCsv("", &problem), TCsvRecords{});
  for (const char* bad : {
           "a,b\n",           // LF alone
           "a,b\r",           // CR alone
           "a,b",             // no record end
           "a\rb\r\n",        // CR within an unquoted field
           "a\"b\r\n",        // a quote within an unquoted field
           "\"a\"b\r\n",      // text after the closing quote
           "\"a\r\n",         // a quoted field never closed
           "\"a\"\"\r\n",     // the doubled quote does not close it
       }) {
    EXPECT_EQ(ReadCsv(bad, &problem), std::nullopt) << bad;
  }
  EXPECT_EQ(CsvTableProblem("a,b\r\n1,\"2,3\"\r\n"), std::nullopt);
  EXPECT_NE(CsvTableProblem("a,b\r\n1,2,3\r\n"), std::nullopt);
  EXPECT_NE(CsvTableProblem("a,b\r\n1\r\n"), std::nullopt);
  EXPECT_NE(CsvTableProblem(""), std::nullopt);
}

}  // namespace
