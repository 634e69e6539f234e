#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/system/platform/linux/Platform.h"

namespace {

TEST(SystemPlatform, TimeOfDayIsTheWallClock)
{
    using namespace std::chrono;
    const auto micros = [] {
        return uint64_t(
            duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    };
    const uint64_t before = micros();
    const ko::platform::TimeOfDay now = ko::platform::timeOfDay();
    const uint64_t after = micros();
    EXPECT_LT(now.microseconds, 1000000u);
    const uint64_t value = now.seconds * 1000000u + now.microseconds;
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
}

TEST(SystemPlatform, CurrentDirectoryFitsOrLeavesTheBufferEmpty)
{
    char expected[PATH_MAX];
    ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
    char buffer[PATH_MAX];
    EXPECT_TRUE(ko::platform::currentDirectory(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, expected);

    const size_t length = std::strlen(expected);
    char exact[PATH_MAX];
    EXPECT_TRUE(ko::platform::currentDirectory(exact, length + 1))
        << "room for the path and its end";
    char small[PATH_MAX];
    std::memset(small, 'x', sizeof(small));
    EXPECT_FALSE(ko::platform::currentDirectory(small, length));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(ko::platform::currentDirectory(nullptr, 16));
}

TEST(SystemPlatform, ExecutablePathIsTheRunningProgram)
{
    char expected[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
    char buffer[PATH_MAX];
    EXPECT_TRUE(ko::platform::executablePath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, expected);
    EXPECT_EQ(buffer[0], '/') << "a real path is absolute";

    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(ko::platform::executablePath(small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

} // namespace
