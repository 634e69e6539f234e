// The command line of the game: the test flag and the settings file name.
#include <gtest/gtest.h>

#include <string>

#include "app/main/cApplication.h"
#include "tests/app/main/AppMainTestSupport.h"

namespace {

struct CommandLineCase
{
    const char* name;
    std::string line; // "@" stands for the folder holding "game.ini"
    bool accepted;    // false: the process would end with status -1
    bool testMode;
    const char* settingFile; // "@/game.ini", or the default name
};

TEST(CommandLine, TestFlagAndSettingsFileName)
{
    appmaintest::TempFolder folder;
    folder.write("game.ini", "[ Graphics ]\nWidth = 1024\n");
    const std::string longName = "@/" + std::string(300, 'n') + ".ini";
    const CommandLineCase cases[] = {
        {"empty line", "", true, false, "torvane.ini"},
        {"-t alone", "-t", true, true, "torvane.ini"},
        {"-t at the end", "-x -t", true, true, "torvane.ini"},
        {"-t before a blank", "-t -x", true, true, "torvane.ini"},
        {"-t followed by a letter", "-tx", true, false, "torvane.ini"},
        {"-i last names the file", "-i @/game.ini", true, false, "@/game.ini"},
        {"-i after -t", "-t -i @/game.ini", true, true, "@/game.ini"},
        {"blanks after -i skipped", "-i    @/game.ini", true, false, "@/game.ini"},
        {"-i followed by -t: name ignored", "-i @/game.ini -t", true, true, "torvane.ini"},
        {"-i directly followed by an option", "-i -t", true, true, "torvane.ini"},
        {"-i at the end", "-i", true, false, "torvane.ini"},
        {"name without .ini", "-i @/game.txt", true, false, "torvane.ini"},
        {"missing .ini file", "-i @/missing.ini", false, false, "torvane.ini"},
        {"name past 259 characters cut, so no .ini end", longName, true, false, "torvane.ini"},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1))
            line.replace(at, 1, folder.path);
        std::string expected = c.settingFile;
        if (expected[0] == '@')
            expected.replace(0, 1, folder.path);
        cApplication app;
        EXPECT_EQ(app.checkCmdLine(line.c_str()), c.accepted);
        EXPECT_EQ(app.testMode, c.testMode);
        EXPECT_EQ(std::string(app.settingFileName), expected);
    }
}

TEST(CommandLine, NullLineChangesNothing)
{
    cApplication app;
    EXPECT_TRUE(app.checkCmdLine(nullptr));
    EXPECT_FALSE(app.testMode);
    EXPECT_STREQ(app.settingFileName, "torvane.ini");
}

// A name of exactly 259 characters ending in ".ini" is taken whole.
TEST(CommandLine, NameOfTheLongestLengthIsTaken)
{
    appmaintest::TempFolder folder;
    const size_t fill = 259 - folder.path.size() - 1 - 4;
    const std::string path = folder.write(std::string(fill, 'n') + ".ini", "");
    ASSERT_EQ(path.size(), 259u);
    cApplication app;
    EXPECT_TRUE(app.checkCmdLine(("-i " + path).c_str()));
    EXPECT_EQ(std::string(app.settingFileName), path);
}

} // namespace
