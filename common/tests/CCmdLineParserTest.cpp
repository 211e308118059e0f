/*
 * Checks how command-line arguments turn into a map of switch names and values. A table of
 * argument vectors covers the syntax, and further tests cover lookups, the argc/argv form and a
 * single text line that is split first. Malformed or unrelated arguments are expected to be left
 * out quietly, not reported.
 */
#include <common/CCmdLineParser.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using Switches = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// A switch starts its argument with "-" or "/" and its name runs to the first colon. A slash
// inside the name disqualifies only the "/" form, which keeps Linux paths out: "/srv/x:y" is no
// switch, while "-a/b:1" is one named "a/b".
TEST(CCmdLineParser, SwitchesOfTheArgumentVector) {
  struct Case {
    const char* name;
    Args args;
    Switches switches;
  } cases[] = {
      {"the programs' options",
       {"-port:10000", "/runasexe", "-customdir:\"C:\\Program Files\\x\""},
       {{"port", "10000"}, {"runasexe", ""}, {"customdir", "C:\\Program Files\\x"}}},
      {"value as a separate argument is ignored", {"-port", "10000"}, {{"port", ""}}},
      {"no switch inside a word", {"my-site", "a/b", "x-y:z"}, {}},
      {"Linux paths are values", {"/srv/varn", "/usr/bin/varn_qmv"}, {}},
      {"slash switch with a path value", {"/customdir:/srv/x"}, {{"customdir", "/srv/x"}}},
      {"dash switch with a path value", {"-customdir:/srv/my-site"}, {{"customdir", "/srv/my-site"}}},
      {"a path in the name is not a switch", {"/srv/x:y"}, {}},
      {"dash name may hold a slash", {"-a/b:1"}, {{"a/b", "1"}}},
      {"lower-cased names, values as written",
       {"-PORT:8080", "/RunAsExe:Yes"},
       {{"port", "8080"}, {"runasexe", "Yes"}}},
      {"first occurrence wins", {"-port:1", "-Port:2"}, {{"port", "1"}}},
      {"colon at the end", {"-port:"}, {{"port", ""}}},
      {"value up to the next quote", {"-d:\"a b\"c"}, {{"d", "a b"}}},
      {"unclosed quote runs to the end", {"-d:\"a b"}, {{"d", "a b"}}},
      {"empty names are dropped", {"-", "/", "-:x", "/:y"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCmdLineParser parser(c.args);
    EXPECT_EQ(Switches(parser.Switches().begin(), parser.Switches().end()), c.switches);
  }
}

TEST(CCmdLineParser, LookupsAndCaseSensitivity) {
  CCmdLineParser parser(Args{"-PORT:8080", "/runasexe"});
  EXPECT_TRUE(parser.HasKey("port"));
  EXPECT_TRUE(parser.HasKey("Port"));  // the name asked for is lower-cased too
  // A missing name gives a null pointer, so the assertion has to come before the dereference.
  ASSERT_NE(parser.GetValue("PORT"), nullptr);
  EXPECT_EQ(*parser.GetValue("PORT"), "8080");
  // A switch without a value yields a pointer to an empty string, which keeps it distinct from an
  // absent switch.
  ASSERT_NE(parser.GetValue("runasexe"), nullptr);
  EXPECT_EQ(*parser.GetValue("runasexe"), "");
  EXPECT_EQ(parser.GetValue("customdir"), nullptr);
  EXPECT_EQ(parser.FindKey("customdir"), parser.Switches().end());

  // With true as the second argument names keep their case, both when stored and when looked up.
  CCmdLineParser exact(Args{"-PORT:8080"}, true);
  EXPECT_TRUE(exact.HasKey("PORT"));
  EXPECT_FALSE(exact.HasKey("port"));
}

TEST(CCmdLineParser, ArgcArgvSkipsTheProgram) {
  // The first element looks like a switch on purpose: it would show up in the map if the program
  // name were not skipped.
  const char* argv[] = {"/runasexe", "-port:9000", "/srv/data"};
  CCmdLineParser parser(3, argv);
  EXPECT_FALSE(parser.HasKey("runasexe"));
  EXPECT_EQ(*parser.GetValue("port"), "9000");
  EXPECT_EQ(parser.CmdLine(), "-port:9000 /srv/data");
}

TEST(CCmdLineParser, TextIsSplitIntoArguments) {
  CCmdLineParser parser("-port:10000 /runasexe -customdir:\"/srv/my site\" my-site");
  EXPECT_EQ(parser.Switches(),
            (CCmdLineParser::SwitchMap{{"port", "10000"}, {"runasexe", ""}, {"customdir", "/srv/my site"}}));
  EXPECT_EQ(parser.CmdLine(), "-port:10000 /runasexe -customdir:\"/srv/my site\" my-site");
  // Double quotes group text and are removed, and a closing quote ends the argument, so "d"e gives
  // two. An empty pair still counts as an argument, while single quotes are ordinary characters.
  EXPECT_EQ(CCmdLineParser::SplitArguments("  a 'b c'  \"d\"e \"\" -title:it's"),
            (Args{"a", "'b", "c'", "d", "e", "", "-title:it's"}));
  parser.Parse(std::string("-d:\"a b\"c -title:it's -port:1"));
  EXPECT_EQ(parser.Switches(), (CCmdLineParser::SwitchMap{{"d", "a b"}, {"title", "it's"}, {"port", "1"}}));
  // Parsing again replaces the earlier switches instead of adding to them.
  parser.Parse(std::string("-other"));
  EXPECT_EQ(parser.Switches(), (CCmdLineParser::SwitchMap{{"other", ""}}));
  // A null C string behaves like an empty command line.
  CCmdLineParser none(static_cast<const char*>(nullptr));
  EXPECT_TRUE(none.Switches().empty());
}

}  // namespace
