// The settings file: its line grammar with every quirk, the order of the entries, look-ups,
// changes, walks, the written layout and save and reload.
#include "app/base/cSettingFile.h"
#include "tests/app/base/AppBaseTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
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

TEST(SettingFile, SaveFailsWhenTheFileCannotBeWritten)
{
    cSettingFile file;
    file.setValue("S", "K", "v");
    TempFolder folder;
    EXPECT_FALSE(file.save(folder.at("missing/folder/x.ini").c_str())) << "cannot be created";
    // A full device: the write or the close fails, and save must say so.
    if (FILE* probe = std::fopen("/dev/full", "wb")) {
        std::fclose(probe);
        EXPECT_FALSE(file.save("/dev/full"));
    }
}

} // namespace
