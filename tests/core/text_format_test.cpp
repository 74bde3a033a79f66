#include "core/text_format.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFormat, FillsTheConversionsTheCallerStates) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  };
  const Case cases[] = {
      {"plain text", {}, "plain text"},
      {"%s holds %d men", {FormatArg::Str("Kalmar"), FormatArg::Int(-40)}, "Kalmar holds -40 men"},
      {"%u silver", {FormatArg::Uint(4000000000u)}, "4000000000 silver"},
      {"[%5d][%-5d][%05d][%+d][% d]", {FormatArg::Int(42), FormatArg::Int(42), FormatArg::Int(-42),
                                       FormatArg::Int(7), FormatArg::Int(7)},
       "[   42][42   ][-0042][+7][ 7]"},
      {"[%6s][%-6s]", {FormatArg::Str("ab"), FormatArg::Str("cd")}, "[    ab][cd    ]"},
      {"%i months", {FormatArg::Int(3)}, "3 months"},
      {"100%% sure", {}, "100% sure"},
      {"%d%% of %s", {FormatArg::Int(5), FormatArg::Str("it")}, "5% of it"},
      // A leading part of the conversions is enough.
      {"only %s", {FormatArg::Str("one"), FormatArg::Int(2)}, "only one"},
      {"none", {FormatArg::Str("unused")}, "none"},
      {"%s%s", {FormatArg::Str("%d"), FormatArg::Str("%n")}, "%d%n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
    std::string kinds;
    for (const FormatArg& a : c.args) kinds += a.Kind();
    EXPECT_TRUE(FormatTextFits(c.format, kinds)) << c.format;
  }
}

TEST(TextFormat, AnythingElseShowsAsItStands) {
  const char* const bad[] = {
      "%s and %s",      // more conversions than given
      "%d in %s",       // another kind
      "%s%n",           // writes through the arguments
      "%*s",            // width from the arguments
      "%1$s",           // a position
      "%.3s",           // a precision
      "%ld",            // a length
      "%x",             // another kind
      "trailing %",     // cut off
      "%5",             // cut off after a width
      "%999999999s",    // a width no layout needs
  };
  for (const char* format : bad) {
    EXPECT_EQ(FormatText(format, {FormatArg::Str("x")}), format) << format;
    EXPECT_FALSE(FormatTextFits(format, "s")) << format;
  }
  EXPECT_EQ(FormatText("%d", {}), "%d");
  // A caller's own placeholder passes through.
  EXPECT_EQ(FormatText("%t, %s burns", {FormatArg::Str("Visby")}, "t"), "%t, Visby burns");
  EXPECT_EQ(FormatText("%t, %s burns", {FormatArg::Str("Visby")}), "%t, %s burns");
  EXPECT_EQ(FormatText("", {FormatArg::Int(1)}), "");
}

}  // namespace
