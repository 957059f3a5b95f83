/*
 * Checks that analytics start once until reset, and that the start leaves exactly one
 * session_start line in a local file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/analytics/AnalyticsClient.h"
#include "support/TempDir.h"

TEST(Analytics, InitialisesOncePerRunAndRecordsTheSessionStartLocally) {
    testing_support::TempDir dir;
    engine::AnalyticsClient::Reset();
    engine::AnalyticsClient::Configure(dir.Path());
    EXPECT_TRUE(engine::AnalyticsClient::Initialize());
    EXPECT_FALSE(engine::AnalyticsClient::Initialize()) << "a second call does nothing";
    std::ifstream in(dir.Path() / "analytics.jsonl");
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_NE(line.find("\"session_start\""), std::string::npos);
    }
    EXPECT_EQ(lines, 1);
    // The client is used through static calls, so its directory and state are cleared here for
    // whatever test runs next.
    engine::AnalyticsClient::Configure({});
    engine::AnalyticsClient::Reset();
}
