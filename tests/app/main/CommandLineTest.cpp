// The command line of the game: the test flag and the settings file name, with the lines it
// prints for an -i it ignores and for a name it cannot take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main/cApplication.h"
#include "tests/app/base/UnreadableFiles.h"
#include "tests/app/main/AppMainTestSupport.h"

namespace {

// Feeds command lines to cApplication::checkCmdLine and compares the fields it leaves on the
// object and the text it writes to stderr with tables of expected results. The rows are plain
// data: "@" in a line is replaced by the path of a temporary folder that the test fills first, so
// the files must exist before the loop runs. Each row gets a new cApplication, since the parser's
// results stay in its fields. The first tests cover the test flag and the settings file, the later
// ones the -d option with its id and the words after it.
struct CommandLineCase
{
    const char* name;
    std::string line; // "@" stands for the folder holding "game.ini"
    bool accepted;    // false: the process would end with status -1
    bool testMode;
    const char* settingFile; // "@/game.ini", or the default name
    const char* said;        // the one line printed (its start), or null for none
};

const char kIGNORED[] = "[cApplication] -i counts only as the last argument";
// Starts with a colon because the file's name is printed before it, and that name changes with the
// temporary folder. The check therefore searches for this text inside the output.
const char kNOT_REGULAR[] = ": not a regular file; the program ends";

TEST(CommandLine, TestFlagAndSettingsFileName)
{
    appmaintest::TempFolder folder;
    folder.write("game.ini", "[ Graphics ]\nWidth = 1024\n");
    const unreadable::Made pipe(unreadable::Kind::Pipe, folder.file("pipe.ini"), 0);
    const unreadable::Made device(unreadable::Kind::EndlessDevice, folder.file("zero.ini"), 0);
    const unreadable::Made subfolder(unreadable::Kind::Folder, folder.file("folder.ini"), 0);
    // Stops the test if a special file could not be made, since its row would then meet a missing
    // file and the other refusal message.
    ASSERT_TRUE(pipe.ok() && device.ok() && subfolder.ok());
    // With 300 letters before ".ini", a cut at 259 characters falls among the letters whenever the
    // folder's path is shorter than that, so the extension is lost and the name is ignored, not
    // refused.
    const std::string longName = "-i @/" + std::string(300, 'n') + ".ini";
    // Two outcomes must stay apart: an -i that is misplaced or has no .ini name is ignored with a
    // line and the program goes on, while an .ini name that cannot be used returns false. In both,
    // the default settings name stays in place.
    const CommandLineCase cases[] = {
        {"empty line", "", true, false, "torvane.ini", nullptr},
        {"-t alone", "-t", true, true, "torvane.ini", nullptr},
        {"-t at the end", "-x -t", true, true, "torvane.ini", nullptr},
        {"-t before a blank", "-t -x", true, true, "torvane.ini", nullptr},
        {"-t followed by a letter", "-tx", true, false, "torvane.ini", nullptr},
        {"-i last names the file", "-i @/game.ini", true, false, "@/game.ini", nullptr},
        {"-i after -t", "-t -i @/game.ini", true, true, "@/game.ini", nullptr},
        {"blanks after -i skipped", "-i    @/game.ini", true, false, "@/game.ini", nullptr},
        {"-i followed by -t: name ignored", "-i @/game.ini -t", true, true, "torvane.ini",
         kIGNORED},
        {"-i directly followed by an option", "-i -t", true, true, "torvane.ini", kIGNORED},
        {"-i at the end", "-i", true, false, "torvane.ini", kIGNORED},
        {"name without .ini", "-i @/game.txt", true, false, "torvane.ini", kIGNORED},
        {"missing .ini file", "-i @/missing.ini", false, false, "torvane.ini",
         ": cannot be opened; the program ends"},
        {"a folder ends the program too", "-i @/folder.ini", false, false, "torvane.ini",
         kNOT_REGULAR},
        {"a pipe, without waiting for a writer", "-i @/pipe.ini", false, false, "torvane.ini",
         kNOT_REGULAR},
        {"a link to an endless device", "-i @/zero.ini", false, false, "torvane.ini", kNOT_REGULAR},
        {"name past 259 characters cut, so no .ini end", longName, true, false, "torvane.ini",
         kIGNORED},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1))
            line.replace(at, 1, folder.path);
        std::string expected = c.settingFile;
        if (expected[0] == '@')
            expected.replace(0, 1, folder.path);
        // A new object per row keeps testMode and the file name of one row from leaking into the
        // next. Capture starts after construction, so only output of the check is compared.
        cApplication app;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app.checkCmdLine(line.c_str()), c.accepted);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.testMode, c.testMode);
        // Wrapped in std::string so that the characters are compared, not the addresses.
        EXPECT_EQ(std::string(app.settingFileName), expected);
        if (!c.said) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The first line break must be the last character, which proves a single finished line.
        // With empty output both sides are npos and this would pass, so the search above is what
        // catches silence.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
    EXPECT_FALSE(pipe.waited()) << "the check waited for the pipe's writer";
}

// A null line gives the same result as an empty one: accepted, with the defaults kept.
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
    // Takes off 1 for the slash and 4 for ".ini". A folder path of 20 characters gives 234
    // letters: 20 + 1 + 234 + 4 = 259. The subtraction is unsigned, so the path must not exceed
    // 254 characters.
    const size_t fill = 259 - folder.path.size() - 1 - 4;
    // The file has to exist, because a missing .ini is refused; empty content is enough for the
    // check.
    const std::string path = folder.write(std::string(fill, 'n') + ".ini", "");
    ASSERT_EQ(path.size(), 259u);
    cApplication app;
    EXPECT_TRUE(app.checkCmdLine(("-i " + path).c_str()));
    EXPECT_EQ(std::string(app.settingFileName), path);
}

} // namespace

namespace {

TEST(CommandLine, DeveloperOptionAndItsId)
{
    appmaintest::TempFolder folder;
    folder.write("game.ini", "");
    const struct
    {
        const char* name;
        std::string line;
        bool developer;
        // -1 means no id was taken, which differs from 0, a valid id. An id that is refused leaves
        // developer true and this at -1.
        int32_t id;
        bool testMode;
        bool said; // the one line for an id out of range
    } cases[] = {
        {"no option", "-t", false, -1, true, false},
        {"-d alone", "-d", true, -1, false, false},
        {"-d with an id", "-d 3", true, 3, false, false},
        {"-d with blanks before the id", "-d   21", true, 21, false, false},
        {"-d 0 is Return to Game", "-d 0", true, 0, false, false},
        {"the largest id", "-d 99", true, 99, false, false},
        {"-d and -t: both read, -t wins later", "-d 4 -t", true, 4, true, false},
        {"-d before -i", "-d 2 -i @/game.ini", true, 2, false, false},
        {"-dx is no option", "-dx", false, -1, false, false},
        {"inside a word", "x-d 3", false, -1, false, false},
        {"a word after -d is no id", "-d -t", true, -1, true, false},
        {"digits and letters are no id", "-d 3a", true, -1, false, false},
        {"past the largest id", "-d 100", true, -1, false, true},
        {"a huge id does not overflow", "-d 99999999999999999999", true, -1, false, true},
        {"-d inside the settings file's name is not read", "-i @/x -d 3.ini", false, -1, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1))
            line.replace(at, 1, folder.path);
        cApplication app;
        ::testing::internal::CaptureStderr();
        // The result is not checked here, as one row names an .ini file that is not in the folder.
        app.checkCmdLine(line.c_str());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.developerMode, c.developer);
        EXPECT_EQ(app.developerId, c.id);
        EXPECT_EQ(app.testMode, c.testMode);
        if (c.said) {
            EXPECT_NE(said.find("an id is 0 to 99; the menu is shown"), std::string::npos) << said;
        } else if (line.find("-i") == std::string::npos) {
            // Silence is required only of lines without -i, because a settings name that cannot be
            // opened prints its own line, which has nothing to do with the developer's id.
            EXPECT_EQ(said, "");
        }
    }
}

} // namespace

namespace {

TEST(CommandLine, WordsAfterTheDevelopersIdGoToItsTool)
{
    appmaintest::TempFolder folder;
    folder.write("game.ini", "");
    // One character over the limit. The last row drops its first character to get a word of
    // exactly the longest length, so both sides of the limit are tested.
    const std::string longWord(cApplication::kDEVELOPER_WORD_MAX + 1, 'w');
    const struct
    {
        const char* name;
        std::string line;
        // Expected words in order, kept as text even when they are digits. A third word is dropped
        // silently, whereas a word that is too long prints a line and also stops the reading, so
        // the "b" after it is not taken.
        std::vector<std::string> words;
        bool said;
    } cases[] = {
        {"an id alone", "-d 25", {}, false},
        {"a stem and a trunk", "-d 25 Common_BG_m 0", {"Common_BG_m", "0"}, false},
        {"blanks between them", "-d 25   a    1", {"a", "1"}, false},
        {"at most two", "-d 25 a b c", {"a", "b"}, false},
        {"an option ends them", "-d 25 a -t", {"a"}, false},
        {"they end before -i", "-d 25 a -i @/game.ini", {"a"}, false},
        {"no id, no words", "-d a b", {}, false},
        {"an id out of range takes none", "-d 100 a", {}, true},
        {"a word too long ends them", "-d 25 a " + longWord + " b", {"a"}, true},
        {"the longest word is kept", "-d 25 " + longWord.substr(1), {longWord.substr(1)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = c.line;
        for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1))
            line.replace(at, 1, folder.path);
        cApplication app;
        ::testing::internal::CaptureStderr();
        app.checkCmdLine(line.c_str());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.developerWords, c.words);
        // Compares only whether something was printed, since the rows that speak do so for
        // different reasons: an id out of range or a word too long.
        EXPECT_EQ(!said.empty(), c.said) << said;
    }
}

} // namespace
