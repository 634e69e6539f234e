// The settings file at start-up: read once and kept by the application, with one line for a file
// it refuses and for each header it reads otherwise than written; the window size and frame
// interval taken from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/base/cSettingFile.h"
#include "app/main/UserHooks.h"
#include "app/main/cApplication.h"
#include "tests/app/base/UnreadableFiles.h"
#include "tests/app/main/AppMainTestSupport.h"

namespace {

struct SettingsCase
{
    const char* name;
    const char* text;
    // The values readStartupSettings must give once text has been loaded.
    uint32_t width, height, interval;
};

TEST(StartupSettings, WindowSizeAndInterval)
{
    // A width counts only as a multiple of 8 from 640 to 1600: 1028 is 128 * 8 + 4, so 800 stands
    // in, while 632 and 1608 are multiples of 8 and fail on range alone. Width and height are
    // judged apart, so a refused 632 still leaves the height of 480 in force. A missing Width key,
    // though, stops the height from being read at all.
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
    // One folder serves the whole table; each pass writes s.ini anew and loads it into a fresh
    // cSettingFile, so nothing carries over from the case before.
    appmaintest::TempFolder folder;
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        cSettingFile file;
        ASSERT_TRUE(file.load(folder.write("s.ini", c.text).c_str()));
        const sStartupSettings settings = readStartupSettings(&file);
        // Holds for the empty file too: loaded tells whether a file was read, not whether it had
        // any keys.
        EXPECT_TRUE(settings.loaded);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.interval, c.interval);
    }
}

TEST(StartupSettings, UnreadFileGivesAWindowWithoutFrameWait)
{
    cApplication app;
    std::snprintf(app.settingFileName, sizeof app.settingFileName, "/nonexistent/torvane.ini");
    ::testing::internal::CaptureStdout();
    const cSettingFile* file = app.settings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a missing file is the usual case";
    EXPECT_EQ(file, nullptr);
    const sStartupSettings settings = readStartupSettings(file);
    EXPECT_FALSE(settings.loaded);
    EXPECT_EQ(settings.width, 800u);
    EXPECT_EQ(settings.height, 600u);
    // Differs from the 1 that a loaded file without SYNCMODE gives, so no file and an empty file
    // are not interchangeable.
    EXPECT_EQ(settings.interval, 0u);
}

TEST(StartupSettings, TheFileIsReadOnceAndKept)
{
    appmaintest::TempFolder folder;
    cApplication app;
    const std::string path = folder.write("torvane.ini", "[ Graphics ]\nWidth = 1024\n");
    std::snprintf(app.settingFileName, sizeof app.settingFileName, "%s", path.c_str());
    const cSettingFile* file = app.settings();
    ASSERT_NE(file, nullptr);
    // Rewritten after the first reading: a second one would give 640, so the 1024 below shows that
    // the first is kept.
    folder.write("torvane.ini", "[ Graphics ]\nWidth = 640\n");
    EXPECT_EQ(app.settings(), file);
    EXPECT_STREQ(app.settings()->getValue("Graphics", "Width"), "1024");
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // With the file gone from disk, a width of 1024 can only come from the object in memory.
    EXPECT_EQ(readStartupSettings(app.settings()).width, 1024u);
}

// Each refusal is one line naming the file and the reason; the run goes on with the defaults.
TEST(StartupSettings, ARefusedFileIsReportedAndTheDefaultsApply)
{
    for (const unreadable::Case& c : unreadable::kCASES) {
        SCOPED_TRACE(c.name);
        appmaintest::TempFolder folder;
        const std::string path = folder.file("torvane.ini");
        // The unreadable file must stand at the path before settings() tries it; ok() ends the
        // test if it could not be made.
        const unreadable::Made made(c.kind, path, cSettingFile::kMAX_FILE_BYTES);
        ASSERT_TRUE(made.ok());
        cApplication app;
        std::snprintf(app.settingFileName, sizeof app.settingFileName, "%s", path.c_str());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(app.settings(), nullptr);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "[cApplication] settings file " + path + " not loaded ("
                           + cFileUtil::describe(c.result) + "); the defaults apply\n");
        EXPECT_FALSE(made.waited()) << "the start-up waited for the pipe's writer";
        EXPECT_FALSE(readStartupSettings(app.settings()).loaded);
    }
}

TEST(StartupSettings, EachHeaderReadOtherwiseThanWrittenIsOneLine)
{
    appmaintest::TempFolder folder;
    std::string text = "[Graphics]\nWidth = 1024\n[ DebugSetting ]\nSYNCMODE = 0\n[ ]\n[\n";
    // Three odd headers come before these, which makes kMAX_HEADER_NOTES + 3 in all: the first
    // kMAX_HEADER_NOTES get a line each, and the last 3 are summed up in one.
    for (int i = 0; i < cSettingFile::kMAX_HEADER_NOTES; ++i)
        text += "[S" + std::to_string(i) + "]\n";
    const std::string path = folder.write("torvane.ini", text);
    cApplication app;
    std::snprintf(app.settingFileName, sizeof app.settingFileName, "%s", path.c_str());
    ::testing::internal::CaptureStdout();
    const cSettingFile* file = app.settings();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(file, nullptr);
    const std::string prefix = "[cApplication] settings file " + path;
    const std::string expectedStart =
        prefix
        + ", line 1: the header is read as section \"Graphics]\"; a header is written "
          "\"[ Name ]\"\n"
        + prefix
        + ", line 5: the header is read as section \"]\"; a header is written "
          "\"[ Name ]\"\n"
        + prefix + ", line 6: a header without a name, ignored\n";
    // substr stops at the end of out, so a shorter output fails the comparison instead of
    // throwing.
    EXPECT_EQ(out.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(out.find(prefix + ": 3 more such headers\n"), std::string::npos) << out;
    size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    EXPECT_EQ(lines, size_t(cSettingFile::kMAX_HEADER_NOTES) + 1);
    // The reading stays as it was: [Graphics] is another section, so the window keeps 800.
    const sStartupSettings settings = readStartupSettings(file);
    EXPECT_EQ(settings.width, 800u);
    // This 0 comes from SYNCMODE under the well-formed header, not from a failed load.
    EXPECT_EQ(settings.interval, 0u);
}

} // namespace
