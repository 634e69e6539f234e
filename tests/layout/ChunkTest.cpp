// Layout data chunks: the POF0 table walks and their checks, the table builder, the solvers with
// their messages, the getters and the checked accessor; the writer's small layout against its
// hand-checked golden image, and the layout_load fuzz seeds as the writer writes them today
// (RC_WRITE_LAYOUT_CORPUS=1 rewrites the seeds, RC_WRITE_LAYOUT_GOLDEN=1 the golden image).

#include "layout/VldRecords.h"
#include "layout/ZrChunk.h"
#include "tools/layoutgen/LayoutGen.h"

#include "core/nuvoset/ByteOrder.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <vector>

namespace chunktest {

using layoutgen::Bytes;

namespace {

std::string sourceDir()
{
    // Takes the directory of this source file, with its trailing slash, from the path the compiler
    // was given. For a path without a slash find_last_of gives npos, the added 1 wraps to 0 and
    // the result is empty, so names built on it are relative to the working directory.
    std::string path = __FILE__;
    return path.substr(0, path.find_last_of('/') + 1);
}

// A chunk image in word-aligned memory, as a loader would hold it.
struct Image
{
    // The bytes are copied into 32-bit words, which gives the alignment the chunk code needs.
    // Storage is rounded up to whole words with zeros behind the data, while size keeps the exact
    // byte count: 5 bytes take two words, but size stays 5. That is the size handed to the
    // solvers.
    explicit Image(const Bytes& bytes) : size(bytes.size()), words((bytes.size() + 3) / 4, 0)
    {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    explicit Image(size_t bytes) : size(bytes), words((bytes + 3) / 4, 0) {}

    // The pointer looks into the words vector, so it is valid only while the image lives and the
    // vector is not resized.
    ZrChunk* chunk() { return reinterpret_cast<ZrChunk*>(words.data()); }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()); }
    Bytes bytes() const
    {
        const auto* b = reinterpret_cast<const uint8_t*>(words.data());
        return Bytes(b, b + size);
    }
    // Takes a byte offset, as the tables and records do, and not a word index. The division drops
    // a remainder and nothing checks the range, so the offset should be a multiple of 4 below
    // size.
    uint32_t word(size_t at) const { return words[at / 4]; }
    void setWord(size_t at, uint32_t value) { words[at / 4] = value; }

    size_t size;
    std::vector<uint32_t> words;
};

// A table: length word, then the code bytes.
Bytes table(const std::vector<uint8_t>& codes, uint32_t length = 0)
{
    // The codes are padded with zeros to a whole word, and a zero byte also stops a walk. For
    // {0x41} the result is 8 bytes: the length 8, the code, and three zeros.
    Bytes t(4 + ((codes.size() + 3) & ~size_t(3)), 0);
    // A non-zero length replaces the true one, which lets a case claim a table shorter or longer
    // than its bytes. Zero stands for the true size, so a length word of 0 cannot be asked for.
    nuvo::storeLE<uint32_t>(t.data(), length != 0 ? length : uint32_t(t.size()));
    if (!codes.empty())
        std::memcpy(t.data() + 4, codes.data(), codes.size());
    return t;
}

std::string solveOutput(ZrChunk* (*solve)(ZrChunk*, size_t), Image& image, ZrChunk** result)
{
    // Only the solve runs while stdout is captured, so the text returned is the solver's alone.
    // gtest allows one stdout capture at a time; this must not be called while another is open.
    testing::internal::CaptureStdout();
    *result = solve(image.chunk(), image.size);
    return testing::internal::GetCapturedStdout();
}

} // namespace

// The three code sizes: 0x41, then 0x80 0x40 (64 words), then 0xC0 0x00 0x01 0x00 (256 words)
// list the words at 4, 260 and 1284; the swapping walk reverses exactly those.
TEST(Pof0Table, CodesOfEverySizeListTheirWords)
{
    Image image(2048);
    for (size_t at = 0; at < image.size; at += 4)
        image.setWord(at, 0x01000000u); // reversed: 1, inside the chunk
    // The top two bits of a code give its size and the rest the distance in words from the last
    // position: 01 leaves 6 bits, 10 leaves 14 and 11 leaves 30. Here 1, 64 and 256 words are 4,
    // 256 and 1024 bytes, which add up to 4, 260 and 1284.
    const Bytes t = table({0x41, 0x80, 0x40, 0xC0, 0x00, 0x01, 0x00});
    // The last argument asks for the byte swap. A listed word is taken as an offset after
    // swapping, which is why the filling must reverse to a value inside the chunk.
    ASSERT_EQ(ZrPOF0_ManualInitialize(image.data(), image.size, t.data(), t.size(), 1), 1);
    for (size_t at = 0; at < image.size; at += 4) {
        const bool listed = at == 4 || at == 260 || at == 1284;
        EXPECT_EQ(image.word(at), listed ? 1u : 0x01000000u) << "word at " << at;
    }
    // Undoing with swap puts the stored order back.
    ASSERT_EQ(ZrPOF0_ManualClrAdrInfo(image.data(), image.size, t.data(), t.size(), 1), 1);
    for (size_t at = 0; at < image.size; at += 4)
        EXPECT_EQ(image.word(at), 0x01000000u) << "word at " << at;
}

TEST(Pof0Table, WalksThatListNothingSucceedAndChangeNothing)
{
    struct Case
    {
        const char* name;
        Bytes table;
    };
    // In all but the first case a 0x41 follows the stop byte. A walk that went on would reach the
    // word at 4, whose value is out of range, and return 0 in place of 1. 0x01 and 0x3F show that
    // the low six bits do not matter when the top two are zero.
    const Case cases[] = {
        {"length word 4", table({})},
        {"first code byte 0", table({0x00, 0x41})},
        {"stop byte 0x01", table({0x01, 0x41})},
        {"stop byte 0x3F", table({0x3F, 0x41})},
    };
    for (const Case& c : cases) {
        Image image(64);
        image.setWord(4, 0xFFFFFFFFu); // would be refused if it were listed
        const Bytes before = image.bytes();
        EXPECT_EQ(
            ZrPOF0_ManualInitialize(image.data(), image.size, c.table.data(), c.table.size(), 1), 1)
            << c.name;
        EXPECT_EQ(image.bytes(), before) << c.name;
    }
}

// Every refusal leaves the chunk as it was, even when earlier words passed their checks.
TEST(Pof0Table, DamagedTablesAndWordsAreRefusedWithTheChunkUnchanged)
{
    struct Case
    {
        const char* name;
        Bytes table;
        uint32_t badWordAt; // a listed word set to a value outside the chunk (0: none)
    };
    // Some cases traced: {0x41, 0x40} goes to 4 and then moves by nothing, so 4 would be listed
    // again. With length 6 the code 0xC0 has one byte left of the four it needs. 0xBF 0xFF is
    // 16383 words, far beyond a chunk of 256 bytes. In the last case the word at 4 passes and the
    // one at 8 does not, so nothing may be swapped until the whole table has been checked.
    const Case cases[] = {
        {"zero distance lists a word twice", table({0x41, 0x40}), 0},
        {"a code runs past the length", table({0x41, 0xC0}, 6), 0},
        {"a two-byte code cut by the length", table({0x80}, 5), 0},
        {"the position lies past the chunk", table({0x41, 0xBF, 0xFF}), 0},
        {"the last word hangs over the end", table({0x8F}), 0},
        {"length beyond the readable table", table({0x41}, 64), 0},
        {"length below 4", table({0x41}, 3), 0},
        {"a listed word holds an offset past the chunk", table({0x41, 0x41}), 8},
    };
    for (const Case& c : cases) {
        Image image(256);
        for (size_t at = 0; at < image.size; at += 4)
            image.setWord(at, 0x10000000u); // reversed: 16
        if (c.badWordAt != 0)
            image.setWord(c.badWordAt, 0x00010000u); // reversed: 256, one past the end
        // The snapshot is taken after the bad word is planted, so the comparison shows just what
        // the walk itself did.
        const Bytes before = image.bytes();
        EXPECT_EQ(
            ZrPOF0_ManualInitialize(image.data(), image.size, c.table.data(), c.table.size(), 1), 0)
            << c.name;
        EXPECT_EQ(image.bytes(), before) << c.name;
    }
    Image image(64);
    const Bytes t = table({0x41});
    // A null chunk or a null table is refused with 0, by the undoing walk as well. No swap is
    // asked for here, so the refusal does not depend on that argument.
    EXPECT_EQ(ZrPOF0_ManualInitialize(nullptr, 64, t.data(), t.size(), 0), 0);
    EXPECT_EQ(ZrPOF0_ManualInitialize(image.data(), 64, nullptr, 0, 0), 0);
    EXPECT_EQ(ZrPOF0_ManualClrAdrInfo(nullptr, 64, t.data(), t.size(), 0), 0);
}

TEST(ChunkAddress, WritesTheShortestCodesInAddressOrder)
{
    Image image(2048);
    // The words must be non-zero before they are attached, because a zero word is accepted without
    // being recorded.
    for (size_t at : {1284, 4, 260})
        image.setWord(at, 8);
    ZrChunkAddress builder(image.chunk(), image.size);
    for (size_t at : {1284, 4, 260})
        EXPECT_EQ(builder.AttachOffsetAddressEx(uint32_t(at)), 1) << at;
    // The distances are 1, 64 and 256 words. 64 is one more than six bits hold, so it takes two
    // bytes, and 256 still fits in fourteen. That makes 4 bytes of length and 5 of codes, 9 in
    // all, rounded up to 12.
    ASSERT_EQ(builder.GetSize(), 12u);
    uint8_t out[16];
    // The filling marks the bytes behind the table, so a write beyond its 12 bytes would show.
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(builder.Out(reinterpret_cast<uint32_t*>(out)), 1);
    const uint8_t expected[12] = {12, 0, 0, 0, 0x41, 0x80, 0x40, 0x81, 0x00, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, 12), 0);
    EXPECT_EQ(out[12], 0xEE) << "Out wrote past the table's length";
}

TEST(ChunkAddress, RecordsEachPositionOnceAndOnlyInsideTheChunk)
{
    Image image(64);
    // Positions 8 and 12 get non-zero words so that they can be recorded, while the word at 4
    // stays zero. Both attach calls share one record: a position given first as an offset is
    // refused when it comes again as an address.
    image.setWord(8, 16);
    image.setWord(12, 20);
    ZrChunkAddress builder(image.chunk(), image.size);
    EXPECT_EQ(builder.AttachOffsetAddressEx(4), 1) << "a zero word gives 1";
    EXPECT_EQ(builder._isAttachedOffsetAddress(&image.words[1]), 0) << "and is not recorded";
    EXPECT_EQ(builder.AttachOffsetAddressEx(8), 1);
    EXPECT_EQ(builder.AttachOffsetAddressEx(8), 0) << "recorded twice";
    EXPECT_EQ(builder.AttachOffsetAddress(&image.words[2]), 0) << "recorded twice by address";
    EXPECT_EQ(builder.AttachOffsetAddress(&image.words[3]), 1);
    // A null address gives 1, like a zero word: there is nothing to record, and that is no
    // failure.
    EXPECT_EQ(builder.AttachOffsetAddress(nullptr), 1);
    EXPECT_EQ(builder.AttachOffsetAddressEx(10), 0) << "off a word boundary";
    EXPECT_EQ(builder.AttachOffsetAddressEx(64), 0) << "past the chunk";
    EXPECT_EQ(builder.AttachOffsetAddress(&image.words[0]), 0) << "the tag word";
    EXPECT_EQ(builder._isAttachedOffsetAddress(&image.words[2]), 1);
    // Only 8 and 12 were recorded. Their codes take one byte each, which with the length word
    // makes 6 bytes, rounded up to 8.
    EXPECT_EQ(builder.GetSize(), 8u);

    ZrChunkAddress empty(image.chunk(), image.size);
    // Without positions the size is still that of the length word, yet Out returns 0. A caller
    // therefore cannot take a non-zero size as a sign that a table will be written.
    EXPECT_EQ(empty.GetSize(), 4u);
    uint32_t out[2] = {0xEEEEEEEEu, 0xEEEEEEEEu};
    EXPECT_EQ(empty.Out(out), 0);
    EXPECT_EQ(out[0], 0xEEEEEEEEu) << "an empty builder writes nothing";

    // A null chunk leaves the builder unready: both ways of attaching are refused, and the size is
    // 0 where a ready but empty builder gives 4.
    ZrChunkAddress unready(nullptr, 64);
    EXPECT_EQ(unready.ready(), 0u);
    EXPECT_EQ(unready.AttachOffsetAddressEx(8), 0);
    EXPECT_EQ(unready.AttachOffsetAddress(&image.words[2]), 0);
    EXPECT_EQ(unready.GetSize(), 0u);
    EXPECT_EQ(unready.Out(out), 0);
}

// Positions at distances of every code class, recorded out of order, come back from the walk.
TEST(ChunkAddress, TablesItBuildsListEveryRecordedWord)
{
    const size_t size = 512 * 1024;
    Image image(size);
    // In address order the distances are 1, 1, 63, 10, 246, 16179, 16268, 67232 and 27999 words.
    // 63 is the most a one-byte code holds and 16383 the most for two bytes, so the last two need
    // four-byte codes.
    std::vector<size_t> positions = {400000, 4, 8, 260, 1284, 66000, 131072, 300, 511996};
    ZrChunkAddress builder(image.chunk(), image.size);
    for (size_t at : positions) {
        image.setWord(at, nuvo::swap32(uint32_t(at))); // reversed: the word's own offset
        ASSERT_EQ(builder.AttachOffsetAddressEx(uint32_t(at)), 1) << at;
    }
    // GetSize counts bytes and is a multiple of 4, so the division gives the exact number of
    // words.
    std::vector<uint32_t> t(builder.GetSize() / 4);
    ASSERT_EQ(builder.Out(t.data()), 1);
    ASSERT_EQ(ZrPOF0_ManualInitialize(image.data(), size, t.data(), t.size() * 4, 1), 1);
    size_t listed = 0;
    // Every word that was not recorded is zero and no recorded position is 0, so a non-zero word
    // marks a position. One the walk missed would still be reversed, such as 0x04000000 at offset
    // 4, and fail the comparison.
    for (size_t at = 0; at < size; at += 4)
        if (image.word(at) != 0) {
            EXPECT_EQ(image.word(at), at) << "word at " << at;
            ++listed;
        }
    EXPECT_EQ(listed, positions.size());
}

TEST(ChunkSolve, TheWritersLayoutSolvesOnceAndTwiceTheSame)
{
    Image image(layoutgen::writeVld(layoutgen::basicVld()));
    const Bytes loaded = image.bytes();
    ZrChunk* solved = nullptr;
    EXPECT_EQ(solveOutput(&VlkSolveChunkVLDA, image, &solved), "");
    ASSERT_EQ(solved, image.chunk());
    EXPECT_NE(solved->flags & ZR_CHUNK_SOLVED, 0);
    EXPECT_EQ(solved->length, image.size);
    // Solving changes no word but the flags: pointer words keep their offsets.
    Bytes expected = loaded;
    // The solved flag appears as bit 0x01 of byte 13. Comparing the full image against this one
    // change proves that no pointer word was rewritten, which the accessors rely on when they take
    // offsets from the chunk.
    expected[13] |= 0x01;
    EXPECT_EQ(image.bytes(), expected);
    // The solved chunk is passed in again, so the solver has to accept a chunk whose flag is
    // already set.
    EXPECT_EQ(VlkSolveChunkVLDA(image.chunk(), image.size), image.chunk());
    EXPECT_EQ(image.bytes(), expected) << "a second solve changed the chunk";
    EXPECT_EQ(VlkVersionCheckVLDA(image.chunk()), 1);
    EXPECT_EQ(VlkVersionCheckVLRS(image.chunk()), 0);
}

// Each damaged image is refused with its message and left as it was loaded, or solves and is
// left to the bounded getters and cursors.
TEST(ChunkSolve, DamagedLayoutsAreRefusedWithTheirMessageAndUnchanged)
{
    struct Expect
    {
        const char* name;
        const char* message; // null: the image solves
    };
    const Expect expects[] = {
        {"header_truncated", "[Vlk][Err]VLDA chunk is truncated or misplaced (20 bytes).\n"},
        {"chunk_truncated", "[Vlk][Err]Not found POF0.\n"},
        {"tag_wrong", "[Vlk][Err]VLDA is wrong.\n"},
        {"version_one_below", "[Vlk][Err]VLDA(Velotra Native Data) Version is incorrect.\n"
                              "[Vlk][Err] -> Dastrel : Ver20040831 R2.\n"
                              "[Vlk][Err] -> VLDA    : Ver20040831 R1.\n"},
        {"data_type_refused", "[Vlk][Err]VLDA(Velotra Native Data) Data Type is incorrect (must "
                              "be 32-bit data).\n"},
        {"byte_order_unknown", "[Vlk][Err]VLDA(Velotra Native Data) Unknown Endian.\n"},
        {"entry_count_huge", "[Vlk][Err]VLDA entry count 2147483647 exceeds the chunk.\n"},
        {"entry_count_past_entries", nullptr},
        {"pof0_offset_outside", "[Vlk][Err]Not found POF0.\n"},
        {"pof0_offset_misaligned", "[Vlk][Err]Not found POF0.\n"},
        {"pof0_tag_wrong", "[Vlk][Err]Not found POF0.\n"},
        {"pof0_body_offset_outside", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_length_huge", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_length_short", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_code_past_end", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_zero_distance", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_lists_length_word", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_position_outside", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_target_outside", "[Vlk][Err]POF0 is damaged.\n"},
        {"pof0_target_huge", "[Vlk][Err]POF0 is damaged.\n"},
        {"trunk_body_offset_outside", nullptr},
        {"trunk_body_offset_misaligned", nullptr},
        {"message_count_huge", nullptr},
        {"branch_count_huge", nullptr},
        {"branch_count_past_table", nullptr},
        {"chain_count_huge", nullptr},
        {"leaf_count_huge", nullptr},
        {"resource_list_count_huge", nullptr},
        {"resource_index_outside", nullptr},
        {"resource_index_negative", nullptr},
        {"leaf_kind_unknown", nullptr},
        {"momlist_count_huge", nullptr},
        {"mom_count_huge", nullptr},
        {"param_count_huge", nullptr},
    };
    // The names seen here make the check work both ways: a variant without a row fails in the
    // loop, and a row without a variant leaves this set smaller than the table.
    std::set<std::string> covered;
    for (const layoutgen::Variant& v : layoutgen::damagedVldVariants()) {
        const Expect* e = nullptr;
        for (const Expect& x : expects)
            if (v.name == x.name)
                e = &x;
        ASSERT_NE(e, nullptr) << "no expectation for " << v.name;
        covered.insert(v.name);
        Image image(v.bytes);
        ZrChunk* solved = nullptr;
        const std::string out = solveOutput(&VlkSolveChunkVLDA, image, &solved);
        // For an image that solves, only the returned pointer is checked, and the printed text
        // merely helps to explain a failure. What its damaged records read as is left to the
        // getters.
        if (e->message == nullptr) {
            EXPECT_EQ(solved, image.chunk()) << v.name << " printed " << out;
            continue;
        }
        EXPECT_EQ(solved, nullptr) << v.name;
        EXPECT_EQ(out, e->message) << v.name;
        EXPECT_EQ(image.bytes(), v.bytes) << v.name << " was changed by a refused solve";
    }
    EXPECT_EQ(covered.size(), std::size(expects)) << "an expected variant is not written";
}

TEST(ChunkSolve, WellFormedVariantsSolve)
{
    for (const layoutgen::Variant& v : layoutgen::wellFormedVldVariants()) {
        Image image(v.bytes);
        EXPECT_EQ(VlkSolveChunkVLDA(image.chunk(), image.size), image.chunk()) << v.name;
    }
    // A chunk that does not start on a word boundary is refused, never read misaligned.
    const Bytes bytes = layoutgen::writeVld(layoutgen::smallVld());
    // Two spare words leave room for the two bytes of shift and for a size that is not a multiple
    // of 4.
    std::vector<uint32_t> shifted(bytes.size() / 4 + 2);
    // The vector's storage is aligned for words, so two bytes further on is certain to be off a
    // word boundary.
    auto* at = reinterpret_cast<uint8_t*>(shifted.data()) + 2;
    std::memcpy(at, bytes.data(), bytes.size());
    testing::internal::CaptureStdout();
    EXPECT_EQ(VlkSolveChunkVLDA(reinterpret_cast<ZrChunk*>(at), bytes.size()), nullptr);
    testing::internal::GetCapturedStdout();
    // Both calls run under one capture, so the expected text also fixes the order of the two
    // messages.
    testing::internal::CaptureStdout();
    EXPECT_EQ(VlkSolveChunkVLDA(nullptr, 64), nullptr);
    EXPECT_EQ(VlkSolveChunkVLRS(nullptr, 64), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Vlk][Err]VLDA chunk is NULL.\n[Vlk][Err]VLRS chunk is NULL.\n");
}

// A solve reads only the POF0 block's tag and its body offset: a block of those 12 bytes (with
// its length) whose table ends the chunk solves, both kinds of chunk; fewer than 12 bytes left
// after the block's offset is no block.
TEST(ChunkSolve, AShortPof0BlockAtTheEndOfTheChunkSolves)
{
    Bytes vld;
    for (const layoutgen::Variant& v : layoutgen::wellFormedVldVariants())
        if (v.name == "pof0_short_block_at_end")
            vld = v.bytes;
    ASSERT_FALSE(vld.empty());
    // Loading the letters in little-endian order gives a number that turns back into the same
    // letters when it is stored that way, whatever the host's byte order.
    const uint32_t tag = nuvo::loadLE<uint32_t>("DATA");
    const Bytes vlr = layoutgen::writeBareVlr({{tag, 0, 1, 2}, {}, {tag, 0, 3}}, {100, 101, 102},
                                              layoutgen::kPof0ShortHeader);
    struct Case
    {
        const char* name;
        const Bytes& bytes;
        ZrChunk* (*solve)(ZrChunk*, size_t);
    };
    const Case cases[] = {
        {"native data", vld, &VlkSolveChunkVLDA},
        {"resources", vlr, &VlkSolveChunkVLRS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The word at 24 is the offset of the POF0 block in both kinds of chunk, which lets one
        // loop handle them.
        const uint32_t pof0 = nuvo::loadLE<uint32_t>(c.bytes.data() + 24);
        ASSERT_EQ(std::memcmp(c.bytes.data() + pof0, "POF0", 4), 0);
        // A body offset of 12, counted from the block's start, puts the table right behind the
        // tag, the length and the offset itself.
        ASSERT_EQ(nuvo::loadLE<uint32_t>(c.bytes.data() + pof0 + 8), 12u);
        const uint32_t tableLength = nuvo::loadLE<uint32_t>(c.bytes.data() + pof0 + 12);
        ASSERT_EQ(pof0 + 12 + tableLength, c.bytes.size()) << "the table ends the chunk";
        // A solver that asked for a whole common header at this point would refuse these chunks.
        // This check keeps the test meaningful should the writer ever make the block longer.
        ASSERT_LT(c.bytes.size() - pof0, sizeof(ZrChunk)) << "shorter than a common header";

        Image image(c.bytes);
        ZrChunk* solved = nullptr;
        EXPECT_EQ(solveOutput(c.solve, image, &solved), "");
        EXPECT_EQ(solved, image.chunk());
    }
    Image image(vld);
    ASSERT_NE(VlkSolveChunkVLDA(image.chunk(), image.size), nullptr);
    const _vldTrunkControl* trunk =
        VlkGetTrunkData(reinterpret_cast<_vldHeader*>(image.chunk()), 0);
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(trunk->branchNum, 1u);
    EXPECT_NE(ZrChunkRecord<uint32_t>(image.chunk(), trunk->branchTable), nullptr);
    EXPECT_EQ(VlkGetTrunkParam(reinterpret_cast<_vldHeader*>(image.chunk()), 0), 7u);

    // The tag in the last 8 bytes: its body offset would lie past the end.
    Bytes cut = vld;
    // From here 8 bytes are left, enough for the tag and one more word but short of the 12 a block
    // needs. The header is then pointed at this tag, so the refusal comes from the room left and
    // not from a wrong tag.
    const size_t at = cut.size() - 8;
    std::memcpy(cut.data() + at, "POF0", 4);
    nuvo::storeLE<uint32_t>(cut.data() + 24, uint32_t(at));
    Image refused(cut);
    // Starts out non-null, so that the null check below can only pass through the solver's result.
    ZrChunk* none = refused.chunk();
    EXPECT_EQ(solveOutput(&VlkSolveChunkVLDA, refused, &none), "[Vlk][Err]Not found POF0.\n");
    EXPECT_EQ(none, nullptr);
}

TEST(ChunkGetters, TrunksOfTheNativeData)
{
    Image image(layoutgen::writeVld(layoutgen::basicVld()));
    auto* header = reinterpret_cast<_vldHeader*>(image.chunk());
    // The count is already in the image, but the getters give nothing until the solve has checked
    // the chunk.
    EXPECT_EQ(VlkGetTrunkNum(header), 0u) << "an unsolved chunk has no readable trunks";
    EXPECT_EQ(VlkGetTrunkData(header, 0), nullptr);
    ASSERT_NE(VlkSolveChunkVLDA(image.chunk(), image.size), nullptr);
    EXPECT_EQ(VlkGetTrunkNum(header), 2u);
    EXPECT_EQ(VlkGetTrunkParam(header, 0), 11u);
    EXPECT_EQ(VlkGetTrunkParam(header, 1), 22u);
    // An index equal to the count gives 0, which looks the same as a stored parameter of 0.
    // Callers that must tell them apart have to compare with VlkGetTrunkNum.
    EXPECT_EQ(VlkGetTrunkParam(header, 2), 0u);
    const _vldTrunkControl* trunk = VlkGetTrunkData(header, 0);
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(trunk->flags, 0x40u);
    EXPECT_EQ(trunk->length, 600.0f);
    EXPECT_EQ(trunk->branchNum, 2u);
    EXPECT_EQ(trunk->messageNum, 2u);
    // Messages are reached in two steps: the table holds one offset for each message, and each
    // offset then names the record. Both steps go through the checked accessor.
    const uint32_t* messages = ZrChunkRecord<uint32_t>(image.chunk(), trunk->messageTable, 2);
    ASSERT_NE(messages, nullptr);
    const _vldMessage* second = ZrChunkRecord<_vldMessage>(image.chunk(), messages[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->time, 90.0f);
    EXPECT_EQ(second->value[1], 4);
    EXPECT_EQ(VlkGetTrunkData(header, 2), nullptr) << "index equal to the count";
    EXPECT_EQ(VlkGetTrunkData(nullptr, 0), nullptr);
    EXPECT_EQ(VlkGetTrunkNum(nullptr), 0u);
}

TEST(ChunkGetters, ResourcesOfTheResourceChunk)
{
    const uint32_t tag = nuvo::loadLE<uint32_t>("DATA");
    // Three slots are written, the middle one empty. The third holds three words, and its length
    // is read back below as 12, its size in bytes.
    Image image(layoutgen::writeBareVlr({{tag, 0, 1, 2}, {}, {tag, 0, 3}}, {100, 101, 102}));
    auto* header = reinterpret_cast<_vlrHeader*>(image.chunk());
    ASSERT_NE(VlkSolveChunkVLRS(image.chunk(), image.size), nullptr);
    EXPECT_EQ(VlkGetResourceNum(header), 3u);
    EXPECT_EQ(VlkGetVirtualResourceId(header, 1), 101u);
    EXPECT_EQ(VlkGetVirtualResourceId(header, 3), 0u);
    EXPECT_EQ(VlkGetResourceData(header, 1), nullptr) << "an empty slot";
    const ZrChunk* data = VlkGetResourceData(header, 2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data->tag, "DATA", 4), 0);
    EXPECT_EQ(data->length, 12u);
    // The room runs from the start of the resource to the end of the chunk, so it is a bound on
    // reading and may be more than the resource's own length.
    EXPECT_EQ(VlkGetResourceRoom(header, 2), image.size - VlkGetResourceOffset(header, 2));
    // A resource chunk is no native data, and the other way round.
    EXPECT_EQ(VlkGetTrunkNum(reinterpret_cast<_vldHeader*>(image.chunk())), 0u);
    EXPECT_EQ(VlkGetTrunkData(reinterpret_cast<_vldHeader*>(image.chunk()), 0), nullptr);
    Image native(layoutgen::writeVld(layoutgen::smallVld()));
    ASSERT_NE(VlkSolveChunkVLDA(native.chunk(), native.size), nullptr);
    EXPECT_EQ(VlkGetResourceNum(reinterpret_cast<_vlrHeader*>(native.chunk())), 0u);
    testing::internal::CaptureStdout();
    // The chunk is already solved as native data. That flag does not let it pass as a resource
    // chunk, since the tag is still compared.
    EXPECT_EQ(VlkSolveChunkVLRS(native.chunk(), native.size), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Vlk][Err]VLRS is wrong.\n");
}

TEST(ChunkAccess, GivesRecordsOnlyWhollyInsideASolvedChunk)
{
    Image image(layoutgen::writeVld(layoutgen::smallVld()));
    const auto size = uint32_t(image.size);
    EXPECT_EQ(ZrChunkAccess(image.chunk(), 4, 4, 1), nullptr) << "unsolved";
    ASSERT_NE(VlkSolveChunkVLDA(image.chunk(), image.size), nullptr);
    struct Case
    {
        const char* name;
        uint32_t offset, elemSize, count;
        bool present;
    };
    // The small layout is 504 bytes. A word at 500 ends at 504 and is given; one at 501 would end
    // at 505 and is not. 0x10000 elements of 0x10000 bytes make 2^32, which is 0 in 32 bits, so
    // the test for room must not multiply in that width. Offset 0 is the null pointer word, and a
    // count of 0 gives null even at a valid offset.
    const Case cases[] = {
        {"the last word", size - 4, 4, 1, true},
        {"one byte over the end", size - 3, 4, 1, false},
        {"the whole chunk after the tag", 4, 1, size - 4, true},
        {"one element too many", 4, 1, size - 3, false},
        {"a count whose product wraps", 4, 0x10000, 0x10000, false},
        {"offset at the end", size, 1, 1, false},
        {"null pointer word", 0, 4, 1, false},
        {"no elements", 8, 4, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZrChunkAccess(image.chunk(), c.offset, c.elemSize, c.count) != nullptr, c.present)
            << c.name;
    EXPECT_EQ(ZrChunkRecord<uint32_t>(image.chunk(), 6), nullptr) << "off the record's alignment";
    EXPECT_EQ(ZrChunkAccess(nullptr, 4, 4, 1), nullptr);
}

// The golden image of the small layout was checked by hand against the record layout: header
// (32 bytes + one trunk entry) to 40; trunk block 40 (28 bytes) with its control at 68; branch
// table 112, branch 116; leaf table 188, leaf 192; list A table 380, reference 384 (index 0);
// module list table 388, list 392; module table 420, module 424 (type 611), parameters 452 (two
// words); POF0 block 460, table 488. The pointer words at 32, 108, 112, 184, 188, 328, 376, 380,
// 388, 416, 420 and 448 are 8, 19, 1, 18, 1, 35, 12, 1, 2, 7, 1 and 7 words apart: twelve one-byte
// codes, L = 16, 504 bytes in all. The test checks those facts on the writer's output as well as
// every byte against the stored image.
TEST(LayoutGen, SmallLayoutMatchesItsHandCheckedGoldenImage)
{
    const Bytes bytes = layoutgen::writeVld(layoutgen::smallVld());
    const std::string path = sourceDir() + "golden/small.vld";
    // With the variable set the file is written first and read back further down, so the byte
    // comparison then tests only the writing and reading. The checks on single words still apply
    // to the writer's output.
    if (std::getenv("RC_WRITE_LAYOUT_GOLDEN") != nullptr) {
        ASSERT_TRUE(layoutgen::writeFile(path, bytes));
    }
    // A fatal check, because the lines that follow read at fixed offsets up to the last of these
    // bytes.
    ASSERT_EQ(bytes.size(), 504u);
    auto word = [&](uint32_t at) { return nuvo::loadLE<uint32_t>(bytes.data() + at); };
    EXPECT_EQ(word(4), 504u);
    EXPECT_EQ(word(20), 1u);
    EXPECT_EQ(word(24), 460u);
    EXPECT_EQ(word(32), 40u);
    EXPECT_EQ(word(36), 5u);
    // The 28 is counted from the trunk block's start at 40 and leads to the control at 68. The
    // word at 68 + 40 is a pointer instead and counts from the start of the chunk.
    EXPECT_EQ(word(40 + 8), 28u);
    EXPECT_EQ(word(68 + 40), 112u);
    EXPECT_EQ(word(192 + 128), 8u);
    EXPECT_EQ(word(384), 0u);
    EXPECT_EQ(word(392 + 4), 7u);
    EXPECT_EQ(word(424 + 4), 611u);
    EXPECT_EQ(word(424 + 24), 452u);
    EXPECT_EQ(std::memcmp(bytes.data() + 460, "POF0", 4), 0);
    // Each code is 0x40 plus the distance in words: 0x48 leads to 32, 0x53 adds 19 words to reach
    // 108, 0x41 reaches 112, and the last 0x47 ends at 448. Twelve codes and the length word fill
    // 16 bytes exactly, so no zero byte follows and the length alone ends the walk.
    const uint8_t codes[16] = {16,   0,    0,    0,    0x48, 0x53, 0x41, 0x52,
                               0x41, 0x63, 0x4C, 0x41, 0x42, 0x47, 0x41, 0x47};
    EXPECT_EQ(std::memcmp(bytes.data() + 488, codes, 16), 0);
    Bytes golden;
    ASSERT_TRUE(layoutgen::readFile(path, &golden)) << path;
    EXPECT_EQ(golden, bytes) << "the writer's small layout differs from " << path;
}

TEST(LayoutGen, CorpusSeedsAreTheWritersOutput)
{
    // Seeds of other writers (resources, findings) live beside these; only ours are checked.
    corpustest::expectCorpus(corpustest::fuzzCorpus("layout_load"), layoutgen::fuzzSeeds(),
                             {.rewriteVariable = "RC_WRITE_LAYOUT_CORPUS", .othersAllowed = true});
}

} // namespace chunktest
