// The settings file: its line grammar with every quirk, the headers it notes, the order of the
// entries, look-ups, changes, walks, the written layout, save and reload, saves that fail or are
// killed, the files load refuses, and the wipe of every block the entries give up.
#include "app/base/cSettingFile.h"
#include "tests/KilledWriter.h"
#include "tests/app/base/AppBaseTestSupport.h"
#include "tests/app/base/UnreadableFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using app_base_test::TempFolder;

struct Triple
{
    std::string section;
    std::string key;
    std::string value;
};

std::vector<Triple> triplesOf(const cSettingFile& file)
{
    std::vector<Triple> out;
    for (const settingKeyData& entry : file.entries)
        out.push_back({entry.section, entry.key, entry.value});
    return out;
}

bool operator==(const Triple& a, const Triple& b)
{
    return a.section == b.section && a.key == b.key && a.value == b.value;
}

std::ostream& operator<<(std::ostream& out, const Triple& t)
{
    return out << "[" << t.section << "] '" << t.key << "' = '" << t.value << "'";
}

cSettingFile parse(const std::string& text)
{
    cSettingFile file;
    file.loadFromMemory(text.data(), text.size());
    return file;
}

struct GrammarCase
{
    const char* name;
    std::string text;
    std::vector<Triple> entries;
};

class SettingGrammar : public ::testing::TestWithParam<GrammarCase>
{};

TEST_P(SettingGrammar, ReadsTheEntriesTheLinesMean)
{
    const GrammarCase& c = GetParam();
    EXPECT_EQ(triplesOf(parse(c.text)), c.entries);
}

const std::string k300(300, 'v');

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingGrammar,
    ::testing::Values(
        GrammarCase{
            "EntryBeforeAnyHeaderIsDefault", "Width = 640\n", {{"Default", "Width", "640"}}},
        GrammarCase{"BlanksInsideBracketsGivePlainName",
                    "[ Graphics ]\nWidth = 640\n",
                    {{"Graphics", "Width", "640"}}},
        GrammarCase{"HeaderWithoutBlanksKeepsTheBracket",
                    "[Graphics]\nWidth = 640\n",
                    {{"Graphics]", "Width", "640"}}},
        GrammarCase{"HeaderNameIsFirstRunOnly", "[ Net Work ]\nA = 1\n", {{"Net", "A", "1"}}},
        GrammarCase{"NamelessHeaderIsIgnored", "[ S ]\n[   \nA = 1\n", {{"S", "A", "1"}}},
        GrammarCase{"InnerBlanksOfValueStay", "Name = a b  c\n", {{"Default", "Name", "a b  c"}}},
        GrammarCase{
            "BlanksAndTabsAfterEqualsDropped", "Name =\t \t v\n", {{"Default", "Name", "v"}}},
        GrammarCase{"TrailingBlanksStay", "Name = v  \n", {{"Default", "Name", "v  "}}},
        GrammarCase{"CrLfRemoved", "Name = v\r\n", {{"Default", "Name", "v"}}},
        GrammarCase{
            "OnlyBlanksAfterEqualsKeepOneLineEnd", "Name =  \t\n", {{"Default", "Name", "\n"}}},
        GrammarCase{"OnlyBlanksBeforeCrLfKeepTheCr", "Name = \r\n", {{"Default", "Name", "\r"}}},
        GrammarCase{"OnlyBlanksAtEndOfFileGiveEmptyValue", "Name = ", {{"Default", "Name", ""}}},
        GrammarCase{"NoBlankBeforeEqualsIsNoEntry", "key=1\nkey =1\n", {{"Default", "key", "1"}}},
        GrammarCase{"NoEqualsIsNoEntry", "key value\n", {}},
        GrammarCase{"DoubleSemicolonIsComment", ";; A = 1\n   ;; B = 2\n", {}},
        GrammarCase{"SingleSemicolonIsAKey", "; A = 1\n", {{"Default", ";", "1"}}},
        GrammarCase{"TabBeforeCommentIsNoComment", "\t;; = x\n", {{"Default", ";;", "x"}}},
        GrammarCase{"TabBeforeHeaderIsNoHeader", "\t[S] = x\n", {{"Default", "[S]", "x"}}},
        GrammarCase{"KeyAfterTabIsRead", "\tKey = v\n", {{"Default", "Key", "v"}}},
        GrammarCase{"EmptyAndCrLines", "\n\r\n \nA = 1\n", {{"Default", "A", "1"}}},
        GrammarCase{"RepeatsAreEntriesInFileOrder",
                    "B = 2\nA = x\nB = 1\n",
                    {{"Default", "A", "x"}, {"Default", "B", "2"}, {"Default", "B", "1"}}},
        GrammarCase{
            "ValueCutAt255", "K = " + k300 + "\n", {{"Default", "K", std::string(255, 'v')}}},
        GrammarCase{"NameCutAt255",
                    "[ " + std::string(300, 's') + " ]\n" + std::string(300, 'k') + " = v\n",
                    {{std::string(255, 's'), std::string(255, 'k'), "v"}}},
        GrammarCase{"LineOver510GoesOnAsNewLine",
                    "K = " + std::string(506, 'a') + " Q = tail\n",
                    {{"Default", "K", std::string(255, 'a')}, {"Default", "Q", "tail"}}},
        GrammarCase{"NulEndsTheLine",
                    std::string("K = ab\0cd\nL = 2\n", 16),
                    {{"Default", "K", "ab"}, {"Default", "L", "2"}}},
        GrammarCase{"SortedBySectionThenKeyBytewise",
                    "[ b ]\nz = 1\n[ a ]\ny = 2\nY = 3\n",
                    {{"a", "Y", "3"}, {"a", "y", "2"}, {"b", "z", "1"}}}),
    [](const ::testing::TestParamInfo<GrammarCase>& row) { return std::string(row.param.name); });

struct HeaderCase
{
    const char* name;
    std::string text;
    std::vector<std::pair<uint32_t, std::string>> notes; // line, section name read
};

class SettingHeaderNotes : public ::testing::TestWithParam<HeaderCase>
{};

TEST_P(SettingHeaderNotes, NotesTheHeadersReadOtherwiseThanWritten)
{
    const HeaderCase& c = GetParam();
    const cSettingFile file = parse(c.text);
    std::vector<std::pair<uint32_t, std::string>> notes;
    for (const settingHeaderNote& note : file.untakenHeaders)
        notes.emplace_back(note.line, note.name);
    EXPECT_EQ(notes, c.notes);
    EXPECT_EQ(file.untakenHeaderCount, int32_t(c.notes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, SettingHeaderNotes,
    ::testing::Values(
        HeaderCase{"BlanksInsideTheBrackets", "[ Graphics ]\n[\tNet\t]\n", {}},
        HeaderCase{"NoBlanksKeepsTheBracketInTheName", "[Graphics]\n", {{1, "Graphics]"}}},
        HeaderCase{"NoBlankBeforeTheBracket", "A = 1\n\n[ Graphics]\n", {{3, "Graphics]"}}},
        HeaderCase{"NoBlankAfterTheBracketOnly", "[Graphics ]\n", {}},
        HeaderCase{"TwoWordsTakeTheFirst", "[ Net Work ]\n", {{1, "Net"}}},
        HeaderCase{"EmptyBracketsNameTheBracket", "[ ]\n", {{1, "]"}}},
        HeaderCase{"NamelessHeader", "[   \n", {{1, ""}}},
        HeaderCase{"NoClosingBracketReadsTheName", "[ Name\n", {}},
        HeaderCase{"TextAfterTheBracket", "[ Name ] ;; the name\n", {}},
        HeaderCase{"LinesCountedByTheirEnds",
                   "A = " + std::string(600, 'a') + "\r\n;; c\n[B]\n",
                   {{3, "B]"}}}),
    [](const ::testing::TestParamInfo<HeaderCase>& row) { return std::string(row.param.name); });

TEST(SettingFile, HeaderNotesStopAtTheirLimitAndTheCountGoesOn)
{
    std::string text;
    for (int i = 0; i < cSettingFile::kMAX_HEADER_NOTES + 4; ++i)
        text += "[S" + std::to_string(i) + "]\nK = v\n";
    cSettingFile file = parse(text);
    ASSERT_EQ(file.untakenHeaders.size(), size_t(cSettingFile::kMAX_HEADER_NOTES));
    EXPECT_EQ(file.untakenHeaderCount, cSettingFile::kMAX_HEADER_NOTES + 4);
    EXPECT_EQ(file.untakenHeaders.back().line, uint32_t(2 * cSettingFile::kMAX_HEADER_NOTES - 1));
    EXPECT_STREQ(file.getValue("S0]", "K"), "v") << "the reading stays as it was";
    file.loadFromMemory("[ S ]\n", 6);
    EXPECT_TRUE(file.untakenHeaders.empty()) << "a load starts the notes afresh";
    EXPECT_EQ(file.untakenHeaderCount, 0);
}

TEST(SettingFile, LoadOfMissingFileKeepsEntries)
{
    cSettingFile file;
    file.setValue("S", "K", "v");
    EXPECT_FALSE(file.load("/nonexistent/folder/torvane.ini"));
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_STREQ(file.getValue("S", "K"), "v");
}

TEST(SettingFile, EmptyFileLoadsWithNoEntries)
{
    TempFolder folder;
    cSettingFile file;
    file.setValue("S", "K", "v");
    EXPECT_TRUE(file.load(folder.write("empty.ini", "").c_str()));
    EXPECT_TRUE(file.entries.empty());
    EXPECT_EQ(file.sectionCount, 0);
}

TEST(SettingFile, LookupsFindTheFirstRepeatAndNothingElse)
{
    cSettingFile file = parse("[ S ]\nK = first\nK = second\nL = 1\n");
    EXPECT_STREQ(file.getValue("S", "K"), "first");
    EXPECT_EQ(file.findKey("S", "K"), &file.entries[0]);
    EXPECT_EQ(file.getValue("S", "M"), nullptr);
    EXPECT_EQ(file.getValue("T", "K"), nullptr);
    EXPECT_EQ(file.getValue(nullptr, "K"), nullptr);
    EXPECT_EQ(file.getValue("S", nullptr), nullptr);
    EXPECT_TRUE(file.searchCategory("S"));
    EXPECT_FALSE(file.searchCategory("s"));
    EXPECT_FALSE(file.searchCategory(nullptr));
}

TEST(SettingFile, SetValueReplacesOrInsertsInOrder)
{
    cSettingFile file = parse("[ S ]\nB = 1\nD = 2\n");
    EXPECT_EQ(file.setValue("S", "B", "10"), 1);
    EXPECT_STREQ(file.getValue("S", "B"), "10");
    EXPECT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.setValue("S", "C", "3"), 0);
    EXPECT_STREQ(file.getValue("S", "C"), "3");
    EXPECT_EQ(file.setValue(nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(file.getValue("Default", "Unknown"), "");
    EXPECT_EQ(file.sectionCount, 1) << "setValue leaves the count";
    file.countCategories();
    EXPECT_EQ(file.sectionCount, 2);
    EXPECT_EQ(triplesOf(file),
              (std::vector<Triple>{
                  {"Default", "Unknown", ""}, {"S", "B", "10"}, {"S", "C", "3"}, {"S", "D", "2"}}));
    // A long name is stored cut and found again by the same long name.
    const std::string longKey(300, 'k');
    EXPECT_EQ(file.setValue("S", longKey.c_str(), "a"), 0);
    EXPECT_EQ(file.setValue("S", longKey.c_str(), "b"), 1);
}

struct IntCase
{
    const char* name;
    const char* value; // null: no entry
    int64_t minimum;
    int64_t maximum;
    bool found;
    int32_t number;
};

class SettingIntValue : public ::testing::TestWithParam<IntCase>
{};

TEST_P(SettingIntValue, ParsesWithRangeAndOverflowChecks)
{
    const IntCase& c = GetParam();
    cSettingFile file;
    if (c.value)
        file.setValue("DebugSetting", "SYNCMODE", c.value);
    int32_t number = -77;
    EXPECT_EQ(file.getIntValue("DebugSetting", "SYNCMODE", c.minimum, c.maximum, &number), c.found);
    EXPECT_EQ(number, c.found ? c.number : -77);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingIntValue,
    ::testing::Values(IntCase{"Plain", "2", 0, 4, true, 2},
                      IntCase{"TrailingBlanksAndLineEnd", "3  \r", 0, 4, true, 3},
                      IntCase{"Signed", "-12", -20, 20, true, -12},
                      IntCase{"SyncModeAboveRangeIsAbsent", "5", 0, 4, false, 0},
                      IntCase{"SyncModeNegativeIsAbsent", "-1", 0, 4, false, 0},
                      IntCase{"Absent", nullptr, 0, 4, false, 0},
                      IntCase{"NotANumber", "fast", 0, 4, false, 0},
                      IntCase{"TrailingText", "12abc", 0, 100, false, 0},
                      IntCase{"OnlyLineEnd", "\n", 0, 4, false, 0},
                      IntCase{"Int32Max", "2147483647", INT32_MIN, INT32_MAX, true, INT32_MAX},
                      IntCase{"AboveInt32", "2147483648", INT32_MIN, INT64_MAX, false, 0},
                      IntCase{"HugeOverflows", "99999999999999999999999", INT32_MIN, INT32_MAX,
                              false, 0}),
    [](const ::testing::TestParamInfo<IntCase>& row) { return std::string(row.param.name); });

TEST(SettingFile, CategoryWalkVisitsEachSectionOnceWithItsCount)
{
    cSettingFile file =
        parse("[ c ]\nA = 1\n[ a ]\nA = 1\nB = 2\n[ b ]\nA = 1\nB = 2\nC = 3\n[ a ]\nC = 3\n");
    EXPECT_EQ(file.sectionCount, 3);
    std::vector<std::pair<std::string, int>> seen;
    for (SETTING_ENTRY* walker = file.openFirstCategory(); walker;
         walker = file.openNextCategory(walker)) {
        int walked = 0;
        for (; walker->current != walker->end; ++walker->current, ++walked)
            EXPECT_STREQ(walker->current->section, walker->first->section);
        EXPECT_EQ(walked, walker->count);
        seen.emplace_back(walker->first->section, walker->count);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 3}, {"c", 1}}));

    SETTING_ENTRY* list = file.openList("b");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 3);
    EXPECT_STREQ(list->first->key, "A");
    delete list;
    EXPECT_EQ(file.openList("d"), nullptr);
    EXPECT_EQ(file.openList(nullptr), nullptr);
    EXPECT_EQ(file.openNextCategory(nullptr), nullptr);
}

TEST(SettingFile, WalksOfNothingAndForeignPointersAreRefused)
{
    cSettingFile empty;
    EXPECT_EQ(empty.openFirstCategory(), nullptr);
    cSettingFile file = parse("A = 1\n");
    settingKeyData* end = nullptr;
    int32_t count = -1;
    EXPECT_FALSE(file.findLastCategoryIterator(file.entries.data() + 1, &end, &count)) << "the end";
    settingKeyData foreign{};
    EXPECT_FALSE(file.findLastCategoryIterator(&foreign, &end, &count));
    EXPECT_FALSE(file.findLastCategoryIterator(nullptr, &end, &count));
    EXPECT_TRUE(file.findLastCategoryIterator(file.entries.data(), &end, &count));
    EXPECT_EQ(end, file.entries.data() + 1);
    EXPECT_EQ(count, 1);
}

TEST(SettingFile, SaveWritesTheCanonicalLayout)
{
    TempFolder folder;
    cSettingFile file;
    file.setValue("Graphics", "Width", "800");
    file.setValue("DebugSetting", "SYNCMODE", "1");
    file.setValue("Graphics", "Height", "600");
    const std::string path = folder.at("out.ini");
    ASSERT_TRUE(file.save(path.c_str()));
    EXPECT_EQ(TempFolder::read(path), ";;------------------------------------------\n"
                                      ";; This file was generated by cSettingFile.\n"
                                      ";;------------------------------------------\n"
                                      "\n[ DebugSetting ]\nSYNCMODE = 1\n"
                                      "\n[ Graphics ]\nHeight = 600\nWidth = 800\n"
                                      "\n\n;;--------------\n;;[End of File]\n;;--------------\n");
}

TEST(SettingFile, SavedFileReloadsToTheSameEntries)
{
    TempFolder folder;
    const std::string source = "Top = level\n[ Graphics ]\nWidth = 1024\nHeight = 768  \n"
                               "[ Assignments ]\nADVERTISE_SOUND = 1\nNAME = a b c\nNAME = again\n"
                               "; = semicolon key\n[ Network ]\nIP = 192.168.0.2\n";
    cSettingFile file = parse(source);
    const std::string path = folder.at("round.ini");
    ASSERT_TRUE(file.save(path.c_str()));
    cSettingFile again;
    ASSERT_TRUE(again.load(path.c_str()));
    EXPECT_EQ(triplesOf(again), triplesOf(file));
    EXPECT_EQ(again.sectionCount, 4);
    EXPECT_STREQ(again.getValue("Assignments", "NAME"), "a b c");
}

TEST(SettingFile, LoadRefusesWhatIsNoRegularFileOrTooLargeAndKeepsTheEntries)
{
    for (const unreadable::Case& c : unreadable::kCASES) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.at("torvane.ini");
        const unreadable::Made made(c.kind, path, cSettingFile::kMAX_FILE_BYTES);
        ASSERT_TRUE(made.ok());
        cSettingFile file;
        file.setValue("S", "K", "v");
        cFileUtil::ReadResult result = cFileUtil::READ_OK;
        EXPECT_FALSE(file.load(path.c_str(), &result));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(triplesOf(file), (std::vector<Triple>{{"S", "K", "v"}}));
        EXPECT_FALSE(made.waited()) << "the load waited for the pipe's writer";
    }
    // A file of exactly the bound is read: one entry, then comments up to the last byte.
    TempFolder folder;
    std::string text = "A = 1\n";
    while (text.size() < cSettingFile::kMAX_FILE_BYTES)
        text += ";; " + std::string(100, '-') + "\n";
    text.resize(cSettingFile::kMAX_FILE_BYTES - 1);
    text += "\n";
    cSettingFile file;
    cFileUtil::ReadResult result = cFileUtil::READ_FAILED;
    EXPECT_TRUE(file.load(folder.write("full.ini", text).c_str(), &result));
    EXPECT_EQ(result, cFileUtil::READ_OK);
    EXPECT_EQ(triplesOf(file), (std::vector<Triple>{{"Default", "A", "1"}}));
}

TEST(SettingFile, SaveFailsWhenTheFileCannotBeWritten)
{
    cSettingFile file;
    file.setValue("S", "K", "v");
    TempFolder folder;
    EXPECT_FALSE(file.save(folder.at("missing/folder/x.ini").c_str())) << "cannot be created";
    // What is no regular file is left as it is, never replaced by one.
    const std::string device = folder.at("device.ini");
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    const std::string subfolder = folder.at("folder.ini");
    ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);
    for (const std::string& path : {device, subfolder}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(file.save(path.c_str()));
        struct stat link = {};
        ASSERT_EQ(lstat(path.c_str(), &link), 0);
        EXPECT_FALSE(S_ISREG(link.st_mode));
    }
}

// A write that fails part way (the file-size limit of a child process stands in for a full
// medium) leaves the old file as it was.
TEST(SettingFile, AFailedSaveLeavesTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.write("torvane.ini", "[ Old ]\nKEPT = 1\n");
    cSettingFile file;
    for (int i = 0; i < 200; ++i)
        file.setValue("Section", ("KEY_" + std::to_string(i)).c_str(), "a value of some length");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit = {1024, 1024};
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        _exit(file.save(path.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save said it succeeded; 2: no limit set";
    EXPECT_EQ(TempFolder::read(path), "[ Old ]\nKEPT = 1\n");
}

// A process killed with SIGKILL at random points of its saves, many times over: the file that
// remains always loads whole, holding one save's entries, never older than the last finished.
TEST(SettingFile, AKilledSaveLeavesTheOldFileOrTheWholeNewOne)
{
    constexpr int kEntries = 200;
    // Save g: every value names it, so that a file mixing two saves is seen.
    const auto setGeneration = [](cSettingFile* file, uint32_t g) {
        for (int i = 0; i < kEntries; ++i)
            file->setValue(("Section" + std::to_string(i % 8)).c_str(),
                           ("KEY_" + std::to_string(i)).c_str(),
                           ("save " + std::to_string(g) + " entry " + std::to_string(i)).c_str());
    };
    TempFolder folder;
    const std::string path = folder.at("torvane.ini");
    cSettingFile saved;
    setGeneration(&saved, 0);
    ASSERT_TRUE(saved.save(path.c_str()));

    std::mt19937 random(20261216);
    uint32_t last = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        killedwriter::killAWriter(last + 1, random, [&](uint32_t g) {
            setGeneration(&saved, g);
            return saved.save(path.c_str());
        });
        if (HasFatalFailure())
            return;
        cSettingFile found;
        ASSERT_TRUE(found.load(path.c_str()));
        ASSERT_FALSE(found.entries.empty()) << "an empty file after the kill";
        uint32_t g = 0;
        ASSERT_EQ(std::sscanf(found.entries[0].value, "save %u", &g), 1) << found.entries[0].value;
        cSettingFile expected;
        setGeneration(&expected, g);
        ASSERT_EQ(triplesOf(found), triplesOf(expected)) << "a mixed file";
        ASSERT_GT(g, last) << "a finished save was lost";
        last = g;
    }
}

// The observer sees each block after its wipe, so any byte left standing is one the wipe missed.
struct ReleaseWatch
{
    static inline int blocks = 0;
    static inline size_t unwiped = 0;

    ReleaseWatch()
    {
        blocks = 0;
        unwiped = 0;
        gWipedReleaseObserver = &observe;
    }
    ~ReleaseWatch() { gWipedReleaseObserver = nullptr; }
    static void observe(const void* block, size_t bytes)
    {
        ++blocks;
        const unsigned char* at = static_cast<const unsigned char*>(block);
        for (size_t i = 0; i < bytes; ++i)
            unwiped += at[i] != 0;
    }
};

TEST(SettingFile, EveryBlockTheEntriesGiveUpIsWiped)
{
    // A key file's shape: the private exponent among enough entries, out of order, that the
    // entries grow several times and the sort moves them into a new block.
    const std::string secret(160, '7');
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "[ Z" + std::to_string(i) + " ]\nModulus = 1234567\n";
    text += "[ Key0 ]\nExponent = " + secret + "\n";
    const ReleaseWatch watch;
    {
        cSettingFile file;
        file.loadFromMemory(text.data(), text.size());
        ASSERT_STREQ(file.getValue("Key0", "Exponent"), secret.c_str());
        EXPECT_GE(ReleaseWatch::blocks, 8) << "the growth and the sort gave up blocks";
        file.setValue("Key0", "Public", "65537");
    }
    EXPECT_GE(ReleaseWatch::blocks, 10) << "the insertion's growth and the end gave up blocks";
    EXPECT_EQ(ReleaseWatch::unwiped, 0u);
}

} // namespace
