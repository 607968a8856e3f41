#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

using namespace engine;

namespace {

size_t keptText(uint64_t since) {
    size_t bytes = 0;
    for (const LogLine& l : Log::since(since)) bytes += l.text.size();
    return bytes;
}

// A run that logs for hours keeps a bounded history: long lines are dropped by the text they
// hold, short ones by their number, always oldest first and always keeping the newest.
TEST(Log, KeepsTheNewestLinesWithinItsLimits) {
    Log::setPrintEnabled(false);
    const uint64_t start = Log::lastNumber();
    const std::string kilobyte(1024, 'k');
    for (int i = 0; i < 1000; ++i) Log::debug(kilobyte + std::to_string(i));
    std::vector<LogLine> kept = Log::since(start);
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(keptText(start), 128u * 1024u);
    EXPECT_GT(keptText(start), 120u * 1024u);
    EXPECT_EQ(kept.back().text, kilobyte + "999");
    EXPECT_EQ(kept.back().number, Log::lastNumber());
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i].number, kept[i - 1].number + 1);

    const uint64_t shortStart = Log::lastNumber();
    for (int i = 0; i < 5000; ++i) Log::debug("s" + std::to_string(i));
    kept = Log::since(0);
    EXPECT_EQ(kept.size(), 2000u);
    EXPECT_EQ(kept.front().number, shortStart + 5000 - 1999);
    EXPECT_TRUE(Log::contains("s4999", shortStart));
    EXPECT_FALSE(Log::contains("s2999", shortStart));

    // One line longer than the whole budget is still kept, alone, until the next one.
    Log::debug(std::string(200 * 1024, 'x'));
    EXPECT_EQ(Log::since(0).size(), 1u);
    Log::debug("after");
    EXPECT_EQ(Log::since(0).back().text, "after");
    Log::setPrintEnabled(true);
}

}  // namespace
