// The window size and frame interval the start-up takes from the settings file.
#include <gtest/gtest.h>

#include "app/main/UserHooks.h"
#include "tests/app/main/AppMainTestSupport.h"

namespace {

struct SettingsCase
{
    const char* name;
    const char* text;
    uint32_t width, height, interval;
};

TEST(StartupSettings, WindowSizeAndInterval)
{
    const SettingsCase cases[] = {
        {"1024 by 768", "[ Graphics ]\nWidth = 1024\nHeight = 768\n", 1024, 768, 1},
        {"width not a multiple of 8", "[ Graphics ]\nWidth = 1028\nHeight = 768\n", 800, 768, 1},
        {"width absent: height not read", "[ Graphics ]\nHeight = 768\n", 800, 600, 1},
        {"width below 640", "[ Graphics ]\nWidth = 632\nHeight = 480\n", 800, 480, 1},
        {"width above 1600", "[ Graphics ]\nWidth = 1608\nHeight = 480\n", 800, 480, 1},
        {"limits taken", "[ Graphics ]\nWidth = 1600\nHeight = 1200\n", 1600, 1200, 1},
        {"height below 400", "[ Graphics ]\nWidth = 640\nHeight = 392\n", 640, 600, 1},
        {"height above 1200", "[ Graphics ]\nWidth = 640\nHeight = 1208\n", 640, 600, 1},
        {"no number", "[ Graphics ]\nWidth = wide\nHeight = 480\n", 800, 480, 1},
        {"header [Graphics] names another section", "[Graphics]\nWidth = 1024\nHeight = 768\n", 800,
         600, 1},
        {"SYNCMODE 0: no frame wait", "[ DebugSetting ]\nSYNCMODE = 0\n", 800, 600, 0},
        {"SYNCMODE 2", "[ DebugSetting ]\nSYNCMODE = 2\n", 800, 600, 2},
        {"SYNCMODE past 4 counts as absent", "[ DebugSetting ]\nSYNCMODE = 300\n", 800, 600, 1},
        {"SYNCMODE negative counts as absent", "[ DebugSetting ]\nSYNCMODE = -1\n", 800, 600, 1},
        {"empty file", "", 800, 600, 1},
    };
    appmaintest::TempFolder folder;
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sStartupSettings settings =
            readStartupSettings(folder.write("s.ini", c.text).c_str());
        EXPECT_TRUE(settings.loaded);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.interval, c.interval);
    }
}

TEST(StartupSettings, UnreadFileGivesAWindowWithoutFrameWait)
{
    appmaintest::TempFolder folder;
    for (const char* path : {static_cast<const char*>(nullptr), "/nonexistent/torvane.ini"}) {
        const sStartupSettings settings = readStartupSettings(path);
        EXPECT_FALSE(settings.loaded);
        EXPECT_EQ(settings.width, 800u);
        EXPECT_EQ(settings.height, 600u);
        EXPECT_EQ(settings.interval, 0u);
    }
}

} // namespace
