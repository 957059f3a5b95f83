// The README's command-line block is what `orbcast --help` prints, line for line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"

TEST(Readme, TheCommandLineBlockIsTheHelpText) {
    const std::filesystem::path readme = std::filesystem::path(ORB_SOURCE_DIR) / "README.md";
    std::ifstream in(readme);
    ASSERT_TRUE(in) << "cannot read " << readme;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();

    // The first ``` block after the "## Command line" heading.
    const size_t heading = all.find("\n## Command line\n");
    ASSERT_NE(heading, std::string::npos) << readme << " has no \"## Command line\" section";
    const size_t open = all.find("\n```\n", heading);
    ASSERT_NE(open, std::string::npos) << "no ``` block under \"## Command line\"";
    const size_t body = open + 5;
    const size_t close = all.find("\n```\n", body - 1);
    ASSERT_NE(close, std::string::npos) << "the ``` block under \"## Command line\" is not closed";
    const std::string block = all.substr(body, close + 1 - body);

    EXPECT_EQ(block, app::HelpText()) << "paste the output of orbcast --help into the block";
}
