/*
 * Checks the parser from the outside: a table pairs argument lists with the exact error text
 * expected, a few accepted lines are then read back field by field, and the help text is searched
 * for the flags. Rewording an error message therefore means changing its row here.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

TEST(CommandLine, GoodAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    // Values may follow as the next argument or after an equals sign. A missing value and an empty
    // one are separate errors: "--state-out" lacks its FILE, while "--state-out=" lacks a file
    // name.
    const Case cases[] = {
        {{"--headless", "--frames", "120", "--seed", "7"}, ""},
        {{"--frames=5", "--log-level", "warning", "--data-dir", "/tmp/x", "--assets", "a"}, ""},
        {{"--frames", "-3"}, "--frames needs a whole number of 0 or more, not '-3'"},
        {{"--frames"}, "--frames needs a value N"},
        {{"--seed", "abc"}, "--seed needs a whole number of 0 or more, not 'abc'"},
        {{"--log-level", "loud"}, "--log-level must be debug, info, warning, error or off, not 'loud'"},
        {{"--fly"}, "unknown option '--fly' (see --help)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--record-audio"}, "--record-audio needs a value FILE"},
        {{"--state-out"}, "--state-out needs a value FILE"},
        {{"--state-out="}, "--state-out needs a file name"},
        {{"--headless", "--state-out", "run/state.json"}, ""},
        {{"--record", "a.replay", "--replay=b.replay"}, ""},
        {{"--replay"}, "--replay needs a value FILE"},
        {{"--record="}, "--record needs a file name"},
        {{"--quit-after-level", "--frames", "3600"}, ""},
        {{"--quit-after-level=1"}, "--quit-after-level takes no value"},
    };
    for (const auto& c : cases) {
        auto r = app::ParseCommandLine(c.args);
        // Success compares as an empty string, so one check serves both outcomes. The first
        // argument labels a failure, so a row needs at least one.
        EXPECT_EQ(r ? "" : r.Text(), c.error) << c.args.front();
        if (!r) {
            EXPECT_EQ(r.Kind(), engine::ErrorKind::Malformed) << c.args.front();
        }
    }
    // The table only proves acceptance; from here on the parsed values themselves are checked.
    auto r = app::ParseCommandLine({"--headless", "--frames", "120", "--seed", "7"});
    EXPECT_TRUE(r.Value().headless);
    EXPECT_EQ(r.Value().frames, 120);
    EXPECT_EQ(*r.Value().seed, 7u);
    EXPECT_EQ(app::ParseCommandLine({"--state-out", "run/state.json"}).Value().stateOut, "run/state.json");
    r = app::ParseCommandLine({"--record", "a.replay", "--replay=b.replay"});
    EXPECT_EQ(r.Value().record, "a.replay");
    EXPECT_EQ(r.Value().replay, "b.replay");
    EXPECT_FALSE(r.Value().quitAfterLevel);
    EXPECT_TRUE(app::ParseCommandLine({"--quit-after-level"}).Value().quitAfterLevel);
}

TEST(CommandLine, HelpListsEveryFlag) {
    std::string help = app::HelpText();
    // This list is kept by hand: a new option is covered only once it is added here.
    for (const char* flag :
         {"--headless", "--frames", "--seed", "--data-dir", "--assets", "--log-level", "--record-audio",
          "--record", "--replay", "--state-out", "--quit-after-level", "--help"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}
