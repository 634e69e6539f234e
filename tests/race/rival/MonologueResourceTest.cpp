// Lines files as tools/gamedbgen writes them: loading, the checks of outside input, the order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <filesystem>

#include "player/database/cRivalDB.h"
#include "race/rival/cMonologueResource.h"
#include "tools/gamedbgen/GameDbGen.h"

using gamedbgen::LineModel;

namespace {

// The tests below depend on this set's shape: three entries, the second with two parts and a
// one-term condition.
std::string threeLines()
{
    return gamedbgen::linesFile(gamedbgen::rivalLines(0, 1));
}

// Writes the word lowest byte first at a byte offset, not a word index. The four bytes must
// already exist, as the string is not grown.
void putWord(std::string& bytes, size_t at, uint32_t word)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + size_t(b)] = char((word >> (8 * b)) & 0xFF);
}

// The inverse of putWord(). The step through uint8_t matters where char is signed: a byte 0x83
// would otherwise widen to 0xFFFFFF83 and spoil the higher bytes.
uint32_t word(const std::string& bytes, size_t at)
{
    uint32_t w = 0;
    for (int b = 0; b < 4; ++b)
        w |= uint32_t(uint8_t(bytes[at + size_t(b)])) << (8 * b);
    return w;
}

// A file from its words, the size word filled in.
std::string fromWords(std::vector<uint32_t> words)
{
    // Overwrites whatever the caller left in word 0, so callers start at words[1] and must pass at
    // least one word.
    words[0] = uint32_t(words.size() * 4);
    std::string bytes(words.size() * 4, '\0');
    for (size_t w = 0; w < words.size(); ++w)
        putWord(bytes, 4 * w, words[w]);
    return bytes;
}

} // namespace

TEST(MonologueResourceTest, GeneratedFileLoadsWithItsEntriesPartsAndConditions)
{
    const std::string bytes = threeLines();
    cMonologueResource lines;
    // The last argument asks for a shuffle. It is false here, so the order can be compared with
    // the file's own.
    ASSERT_TRUE(lines.initializeFromMemory(bytes.data(), bytes.size(), false)) << lines.getError();
    ASSERT_EQ(lines.getCount(), 3);
    EXPECT_EQ(lines.getOrder(), (std::vector<int32_t>{0, 1, 2}));
    const MONOLOGUE::VOICEHEADER* second = lines.entryAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->partCount, 2);
    // Masked, because the flags word can hold other bits as well, such as the used mark.
    EXPECT_EQ(second->flags & LineModel::kLAST_STRETCH, LineModel::kLAST_STRETCH);
    EXPECT_STREQ(cMonologueResource::partOf(second, 0)->cue, "R00_Leader_B1");
    EXPECT_EQ(cMonologueResource::partOf(second, 1)->face, 1);
    // Two parts have the indexes 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(cMonologueResource::partOf(second, 2), nullptr);
    EXPECT_EQ(cMonologueResource::conditionOf(second)->count, 3);
    EXPECT_EQ(cMonologueResource::conditionOf(second)->words()[0], 257);
}

// findNextUnused() moves the caller's cursor forward to the entry it returns. It does not mark the
// entry; setting FLAG_USED is left to the caller.
TEST(MonologueResourceTest, WalksVisitEveryEntryOnceAndSkipUsedOnes)
{
    std::vector<LineModel> models(9);
    for (LineModel& m : models)
        m.parts = {{"X_A", 1}};
    const std::string bytes = gamedbgen::linesFile(models);
    cMonologueResource lines;
    ASSERT_TRUE(lines.initializeFromMemory(bytes.data(), bytes.size(), true));
    // A multiset keeps repeated visits, while the set built from it keeps distinct entries. Only
    // if both have nine members was each entry met exactly once.
    std::multiset<const void*> seen;
    long cursor = -1;
    while (MONOLOGUE::VOICEHEADER* entry = lines.findNextUnused(cursor))
        seen.insert(entry);
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 9u) << "each exactly once";
    EXPECT_EQ(cursor, 8) << "the cursor stays at the last entry found";

    // The set was loaded shuffled, so the match below also shows that entryAt() and the cursor
    // number entries in the same way.
    lines.entryAt(0)->flags |= MONOLOGUE::VOICEHEADER::FLAG_USED;
    cursor = -1;
    EXPECT_EQ(lines.findNextUnused(cursor), lines.entryAt(1));
    EXPECT_EQ(cursor, 1);

    // Loading again into the same object replaces the nine entries; the order must shrink to one
    // as well.
    const std::string one = gamedbgen::linesFile({models[0]});
    ASSERT_TRUE(lines.initializeFromMemory(one.data(), one.size(), true));
    EXPECT_EQ(lines.getOrder(), (std::vector<int32_t>{0})) << "a shuffled set of one keeps 0";
}

// Each case breaks a good file in one way or builds a small one by hand, and a refused file must
// leave no entries, an error text and a walk that ends at once.
TEST(MonologueResourceTest, BadFilesLeaveAnEmptySet)
{
    const std::string good = threeLines();
    // The offset table starts at byte 8 with one word per entry. Within an entry, the part count
    // is at 0, the flags at 4, the condition's offset at 8 and the parts' offset at 12, the last
    // two counted from the entry itself.
    const uint32_t entry0 = word(good, 8);
    const uint32_t condition0 = entry0 + word(good, entry0 + 8);
    const uint32_t entry1 = word(good, 12);
    const uint32_t part1 = entry1 + word(good, entry1 + 12);
    struct Case
    {
        const char* label;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh copy of the good file, so the single changed word is the
    // reason for the refusal.
    auto with = [&](const char* label, size_t at, uint32_t value) {
        std::string bytes = good;
        putWord(bytes, at, value);
        cases.push_back({label, bytes});
    };
    cases.push_back({"empty", ""});
    cases.push_back({"shorter than the header", good.substr(0, 6)});
    cases.push_back({"truncated", good.substr(0, good.size() - 4)});
    with("size word larger than the file", 0, uint32_t(good.size() + 4));
    with("size word smaller than the file", 0, uint32_t(good.size() - 4));
    // Four bytes for each of 0x40000000 entries come to 2^32, which is 0 in 32 bits, so a size
    // check that wraps would let this count through.
    with("entry count past the table", 4, 0x40000000u);
    with("entry offset past the end", 8, uint32_t(good.size()));
    with("entry offset not aligned", 8, entry0 + 1);
    with("part count past the end", entry0, 0x10000000u);
    with("negative part count", entry0, 0xFFFFFFFFu);
    with("part offset past the end", entry1 + 12, 0x7FFFFFF0u);
    with("condition offset past the end", entry0 + 8, 0x7FFFFFF0u);
    // Added to the entry's own offset this gives -4, a position four bytes before the file.
    with("condition offset before the file", entry0 + 8, uint32_t(-int32_t(entry0) - 4));
    with("condition of 64 words", condition0, 64);
    // Whole conditions have 3, 7, 11 and so on up to 63 words, or none; 5 stops inside the second
    // term.
    with("condition not a whole number of terms", condition0, 5);
    {
        std::string bytes = good;
        // Fills the whole cue field, so no zero byte is left within its 64 bytes.
        std::memset(&bytes[part1], 'A', 64);
        cases.push_back({"cue name without its terminator", bytes});
    }
    // The used mark is written into an entry's flags word while lines are offered: a flags word
    // that is also checked data or another entry's would let a walk rewrite what was checked.
    with("two entries share one header", 12, entry0);
    {
        // The entry at 4 reads the count as its part count and the table's offset as its flags.
        std::vector<uint32_t> words(24, 0);
        // The entry at byte 4 overlaps the header. Its condition is at 4 + 20 = 24, a zero count,
        // and its part at 4 + 24 = 28, with the 64-byte cue ending at 92, where words[23] is the
        // face. All of that is in range, which leaves the flags word at byte 8 as the fault.
        words[1] = 1;
        words[2] = 4;
        words[3] = 20; // condition at 24: holds
        words[4] = 24; // part at 28
        words[7] = 'A';
        words[23] = 1;
        cases.push_back({"flags word on the offset table", fromWords(words)});
    }
    {
        // Entry 1's condition is entry 0's flags word.
        std::vector<uint32_t> words(12, 0);
        // Entry 0 is at byte 16 and has its flags at 20. Entry 1 is at 32, and 32 - 12 = 20 puts
        // its condition there. A zero count is valid in itself, so only the overlap can be
        // refused.
        words[1] = 2;
        words[2] = 16;
        words[3] = 32;
        words[6] = 12; // entry 0's condition at 28: holds
        words[10] = uint32_t(-12); // entry 1's condition at 20
        cases.push_back({"condition on another entry's flags word", fromWords(words)});
    }
    for (const Case& c : cases) {
        cMonologueResource lines;
        EXPECT_FALSE(lines.initializeFromMemory(c.bytes.data(), c.bytes.size(), true)) << c.label;
        EXPECT_EQ(lines.getCount(), 0) << c.label;
        EXPECT_FALSE(lines.getError().empty()) << c.label;
        long cursor = -1;
        EXPECT_EQ(lines.findNextUnused(cursor), nullptr) << c.label;
    }

    cMonologueResource lines;
    EXPECT_FALSE(lines.initialize("no/such/lines.mlg", true));
    long cursor = -1;
    EXPECT_EQ(lines.findNextUnused(cursor), nullptr);
    EXPECT_FALSE(lines.initialize(nullptr, true));
}

// A file of just the 8-byte header loads successfully, unlike the refused files above. 0xFFFFFFFF
// is -1 as a signed count and is reported as 0, and the failed search leaves the cursor at -1.
TEST(MonologueResourceTest, ZeroOrNegativeCountIsASetWithoutOrder)
{
    for (const uint32_t count : {0u, 0xFFFFFFFFu}) {
        std::string bytes(8, '\0');
        putWord(bytes, 0, 8);
        putWord(bytes, 4, count);
        cMonologueResource lines;
        EXPECT_TRUE(lines.initializeFromMemory(bytes.data(), bytes.size(), true));
        EXPECT_EQ(lines.getCount(), 0);
        EXPECT_TRUE(lines.getOrder().empty());
        long cursor = -1;
        EXPECT_EQ(lines.findNextUnused(cursor), nullptr);
        EXPECT_EQ(cursor, -1);
    }
}

TEST(MonologueResourceTest, FileOnDiskLoadsWhole)
{
    const std::string bytes = threeLines();
    const std::string path = ::testing::TempDir() + "monologue_lines_test.mlg";
    // Binary mode keeps line-end translation from changing the length, which has to match the size
    // word in the file.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    cMonologueResource lines;
    EXPECT_TRUE(lines.initialize(path.c_str(), true)) << lines.getError();
    EXPECT_EQ(lines.getCount(), 3);
    lines.terminate();
    EXPECT_EQ(lines.getCount(), 0);
    std::remove(path.c_str());
}

TEST(MonologueResourceTest, GeneratedRivalsNameLinesFilesThatLoad)
{
    // The variable's address goes into the name to keep this folder apart from others in the
    // shared temporary directory.
    const std::string folder = ::testing::TempDir() + "monologue_data_"
                               + std::to_string(reinterpret_cast<uintptr_t>(&folder));
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    std::string error;
    ASSERT_TRUE(gamedbgen::writeDataFolder(model, folder, &error)) << error;
    cRivalDB_Dynamic rivals;
    // Both paths must be set before prepare(), which fills the records from these files.
    rivals.dataPath = folder + "/GAME/RIVAL_DATA.ini";
    rivals.specPath = folder + "/GAME/RIVALSPEC_DATA.ini";
    rivals.prepare();
    ASSERT_EQ(rivals.records.size(), model.rivals.size());
    const std::string prefix = gamedbgen::kDATA_PREFIX;
    for (const cRivalData& rival : rivals.records) {
        for (int row = 0; row < cRivalData::kLINES; ++row) {
            // The stored path begins with the data prefix. The check below makes it certain that
            // cutting the prefix off and putting the test folder in front gives the generated
            // file.
            const std::string path = rival.lines[row];
            ASSERT_EQ(path.rfind(prefix, 0), 0u) << rival.sectionName << " row " << row;
            cMonologueResource lines;
            EXPECT_TRUE(lines.initialize((folder + "/" + path.substr(prefix.size())).c_str(), true))
                << path << ": " << lines.getError();
            EXPECT_EQ(lines.getCount(), 3) << path;
        }
    }
    std::filesystem::remove_all(folder);
}
