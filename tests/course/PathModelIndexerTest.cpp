// The path model indexer: numbers read from the text, stretches built ascending and descending
// with the path's tail, look-ups by bisection, and files that give no stretches.
#include "course/cPathModelIndexer.h"

#include "tests/app/base/AppBaseTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace modelindextest {

using Block = cPathModelIndexer::Block;

// Compares field by field and in order, so two lists with the same stretches in another order
// count as different.
bool sameBlocks(const std::vector<Block>& a, const std::vector<Block>& b)
{
    // Must come before the loop, which indexes b by the length of a.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].modelIndex != b[i].modelIndex || a[i].first != b[i].first
            || a[i].last != b[i].last)
            return false;
    }
    return true;
}

// Text for failure messages: sameBlocks yields only true or false, so the tests stream this to
// show what was built, as in "(1: 120 to 299) ".
std::string describe(const std::vector<Block>& blocks)
{
    std::string out;
    for (const Block& b : blocks)
        out += "(" + std::to_string(b.modelIndex) + ": " + std::to_string(b.first) + " to "
               + std::to_string(b.last) + ") ";
    return out;
}

// Passes the length along with the pointer, so the texts may hold zero bytes or end without a line
// end.
bool load(cPathModelIndexer& indexer, unsigned long points, const std::string& text)
{
    return indexer.initializeFromMemory(points, text.data(), text.size());
}

// The two output arguments of getModelIndex gathered into one value, so a test can look up and
// check in one expression.
struct Answer
{
    unsigned long model;
    float position;
};

Answer ask(const cPathModelIndexer& indexer, unsigned long index)
{
    // Start values that no test expects: a look-up that left either output untouched would fail
    // the checks instead of passing by chance with zeros.
    Answer a{12345, -7.0f};
    indexer.getModelIndex(index, a.model, a.position);
    return a;
}

// The digits as one decimal number modulo 2^32, worked out in 64 bits.
uint32_t wrapped(const std::string& digits)
{
    // Taking the remainder at each digit keeps value below 2^32, so value * 10 + 9 fits easily in
    // 64 bits. "4294967296" gives 0. The input must hold digits only.
    uint64_t value = 0;
    for (char c : digits)
        value = (value * 10 + uint64_t(c - '0')) % 4294967296ull;
    return uint32_t(value);
}

struct NumbersRow
{
    const char* name;
    std::string text;
    std::vector<uint32_t> numbers;
};

TEST(PathModelIndexer, NumbersAreTheDigitsOfEachPiece)
{
    // Pieces end at a line end or after 63 bytes. With 62 spaces before "120", the first piece
    // closes on the 1 and the rest reads as 20. In the zero byte row the literal is split after \0
    // so that the 2 is not taken into the octal escape, and the length 5 is given because the
    // constructor would otherwise stop at the zero.
    const NumbersRow rows[] = {
        {"one per line", "0\n120\n300\n", {0, 120, 300}},
        {"no final line end", "5\n6", {5, 6}},
        {"lines without digits are skipped", "\nhead\n\n7\n  \n8\n", {7, 8}},
        {"all digits of a line make one number", "12 3\n", {123}},
        {"a label is read with its digits", "Piece 1 = 120\n", {1120}},
        {"carriage returns are other bytes", "1\r\n2\r\n", {1, 2}},
        {"a line of 63 bytes is one piece", std::string(61, ' ') + "45\n", {45}},
        {"a longer line is cut after 63 bytes", std::string(62, ' ') + "120\n", {1, 20}},
        {"each piece of a long line counts", std::string(62, '9') + "8" + "77",
         {wrapped(std::string(62, '9') + "8"), 77}},
        {"wraps at 32 bits", "4294967295\n4294967296\n4294967297\n", {4294967295u, 0, 1}},
        {"a zero byte is another byte", std::string("1\0" "2\n3", 5), {12, 3}},
        {"empty", "", {}},
    };
    for (const NumbersRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cPathModelIndexer::readNumbers(row.text.data(), row.text.size()), row.numbers);
    }
}

TEST(PathModelIndexer, AscendingFileWithTail)
{
    cPathModelIndexer indexer;
    ASSERT_TRUE(load(indexer, 500, "0\n120\n300\n"));
    EXPECT_FALSE(indexer.isReversed());
    // Two stretches come from the neighbouring pairs, each ending one before the next number. The
    // third is the tail, from the last number to the last path point, 500 - 1.
    const std::vector<Block> expected = {{0, 0, 119}, {1, 120, 299}, {2, 300, 499}};
    EXPECT_TRUE(sameBlocks(indexer.getBlocks(), expected)) << describe(indexer.getBlocks());

    Answer a = ask(indexer, 150);
    EXPECT_EQ(a.model, 1u);
    // Position is the distance from the first index over the number of indices: (150 - 120) / (299
    // - 120 + 1).
    EXPECT_FLOAT_EQ(a.position, 30.0f / 180.0f);
    a = ask(indexer, 499);
    EXPECT_EQ(a.model, 2u);
    // The last index gives 199/200 and not 1, because the divisor counts the indices and not the
    // steps between them.
    EXPECT_FLOAT_EQ(a.position, 199.0f / 200.0f);
    a = ask(indexer, 0);
    EXPECT_EQ(a.model, 0u);
    EXPECT_EQ(a.position, 0.0f);
    a = ask(indexer, 119);
    EXPECT_EQ(a.model, 0u);
    EXPECT_FLOAT_EQ(a.position, 119.0f / 120.0f);
}

TEST(PathModelIndexer, DescendingFileGivesTheTailToStretchZero)
{
    cPathModelIndexer indexer;
    ASSERT_TRUE(load(indexer, 500, "300\n120\n0\n"));
    EXPECT_TRUE(indexer.isReversed());
    // Models are numbered in file order but blocks are stored by rising index: the pair 300, 120
    // is model 0 and the pair 120, 0 is model 1, yet model 1 comes first. The tail from 300
    // continues model 0, so that model has two blocks.
    const std::vector<Block> expected = {{1, 0, 119}, {0, 120, 299}, {0, 300, 499}};
    EXPECT_TRUE(sameBlocks(indexer.getBlocks(), expected)) << describe(indexer.getBlocks());

    Answer a = ask(indexer, 150);
    EXPECT_EQ(a.model, 0u);
    // In a descending file the position runs backwards: index 150 lies 30 into the 180 of its
    // block, which gives 1 - 1/6.
    EXPECT_FLOAT_EQ(a.position, 1.0f - 30.0f / 180.0f);
    a = ask(indexer, 10);
    EXPECT_EQ(a.model, 1u);
    EXPECT_FLOAT_EQ(a.position, 1.0f - 10.0f / 120.0f);
}

struct TailRow
{
    const char* name;
    std::string text;
    unsigned long points;
    std::vector<Block> blocks;
};

TEST(PathModelIndexer, TailBlock)
{
    // A tail is added only when the largest number is below the point count. 499 of 500 still
    // leaves one index, 500 of 500 leaves none. A number beyond the path is not clipped: 700 gives
    // a block to 699. In the descending row the largest number is the first, 200, so the tail
    // starts there.
    const TailRow rows[] = {
        {"last number at the point count: no tail", "0\n100\n500\n", 500,
         {{0, 0, 99}, {1, 100, 499}}},
        {"last number one short: a tail of one index", "0\n100\n499\n", 500,
         {{0, 0, 99}, {1, 100, 498}, {2, 499, 499}}},
        {"last number beyond the path: the final block reaches past it", "0\n100\n700\n", 500,
         {{0, 0, 99}, {1, 100, 699}}},
        {"a path of no points: no tail", "0\n100\n", 0, {{0, 0, 99}}},
        {"descending, ending short", "200\n100\n", 500, {{0, 100, 199}, {0, 200, 499}}},
    };
    for (const TailRow& row : rows) {
        SCOPED_TRACE(row.name);
        cPathModelIndexer indexer;
        ASSERT_TRUE(load(indexer, row.points, row.text));
        EXPECT_TRUE(sameBlocks(indexer.getBlocks(), row.blocks)) << describe(indexer.getBlocks());
    }
}

TEST(PathModelIndexer, ASecondInitializeAppendsItsBlocks)
{
    cPathModelIndexer indexer;
    ASSERT_TRUE(load(indexer, 100, "0\n50\n"));
    ASSERT_TRUE(load(indexer, 300, "200\n250\n"));
    // Model numbers start again at 0 with the second load, so a model number alone does not tell
    // which load it came from. Indices 100 to 199 belong to no block.
    const std::vector<Block> expected = {{0, 0, 49}, {1, 50, 99}, {0, 200, 249}, {1, 250, 299}};
    EXPECT_TRUE(sameBlocks(indexer.getBlocks(), expected)) << describe(indexer.getBlocks());
    EXPECT_EQ(ask(indexer, 260).model, 1u);
    EXPECT_EQ(ask(indexer, 60).model, 1u);
    EXPECT_EQ(ask(indexer, 210).model, 0u);
}

TEST(PathModelIndexer, AnIndexInNoBlockGivesStretchZeroAtItsStart)
{
    cPathModelIndexer indexer;
    ASSERT_TRUE(load(indexer, 100, "50\n60\n70\n"));
    ASSERT_TRUE(load(indexer, 300, "200\n250\n"));
    // The blocks cover 50 to 99 and 200 to 299. The indices lie before the first block, in the gap
    // between the loads, just past the end, and at and above the 32-bit limit, the last two
    // needing a 64-bit unsigned long.
    for (unsigned long index : {0ul, 49ul, 150ul, 199ul, 300ul, 4294967295ul, 4294967296ul,
                                ~0ul}) {
        SCOPED_TRACE(index);
        const Answer a = ask(indexer, index);
        EXPECT_EQ(a.model, 0u);
        EXPECT_EQ(a.position, 0.0f);
    }
    // An indexer that was never loaded has no blocks to search and gives the same answer.
    cPathModelIndexer empty;
    const Answer a = ask(empty, 3);
    EXPECT_EQ(a.model, 0u);
    EXPECT_EQ(a.position, 0.0f);
}

TEST(PathModelIndexer, EveryIndexOfTheBlocksIsFoundWithAPositionBelowOne)
{
    cPathModelIndexer indexer;
    // Uneven stretches, with blocks of a single index at 0, 100 and 999; the last is the tail, as
    // 999 is one short of the point count.
    ASSERT_TRUE(load(indexer, 1000, "0\n1\n3\n7\n100\n101\n640\n999\n"));
    const std::vector<Block>& blocks = indexer.getBlocks();
    for (unsigned long index = 0; index < 1000; ++index) {
        unsigned long expected = 0;
        // A plain scan over the blocks gives the expected model independently of the look-up under
        // test. The blocks cover 0 to 999 without gaps, so the starting 0 is replaced by a found
        // model for each index.
        for (const Block& b : blocks) {
            if (b.first <= index && index <= b.last)
                expected = b.modelIndex;
        }
        const Answer a = ask(indexer, index);
        EXPECT_EQ(a.model, expected) << index;
        EXPECT_GE(a.position, 0.0f) << index;
        EXPECT_LT(a.position, 1.0f) << index;
    }
}

TEST(PathModelIndexer, ATailToTheLast32BitIndexKeepsItsPositionInRange)
{
    cPathModelIndexer indexer;
    ASSERT_TRUE(load(indexer, 4294967295ul, "0\n1\n"));
    const std::vector<Block> expected = {{0, 0, 0}, {1, 1, 4294967294u}};
    EXPECT_TRUE(sameBlocks(indexer.getBlocks(), expected)) << describe(indexer.getBlocks());
    const Answer a = ask(indexer, 4294967294ul);
    EXPECT_EQ(a.model, 1u);
    EXPECT_GE(a.position, 0.0f);
    // The bound is inclusive here, unlike in the test above: 4294967293 / 4294967294 is nearer to
    // 1 than a float can tell and rounds to exactly 1.
    EXPECT_LE(a.position, 1.0f);
}

struct RefusedRow
{
    const char* name;
    std::string text;
    unsigned long points;
};

TEST(PathModelIndexer, FilesThatGiveNoStretchesAddNone)
{
    std::string tooMany;
    // Runs to kMAX_NUMBERS inclusive, which makes one number too many. They rise without repeats,
    // so their order gives no cause for refusal.
    for (size_t i = 0; i <= cPathModelIndexer::kMAX_NUMBERS; ++i)
        tooMany += std::to_string(i) + "\n";
    // Several rows begin with a usable pair, such as 0, 120 before the repeated 120, and must
    // still add nothing. The oversized text holds the valid numbers 0 and 1 padded with spaces.
    // The last path length would become 5 if cut to 32 bits.
    const RefusedRow rows[] = {
        {"empty", "", 500},
        {"no digits", "stretches\n", 500},
        {"one number", "0\n", 500},
        {"equal neighbours", "0\n120\n120\n300\n", 500},
        {"equal neighbours descending", "300\n120\n120\n", 500},
        {"turning back", "0\n200\n100\n", 500},
        {"turning forward", "300\n200\n250\n", 500},
        {"two equal numbers", "5\n5\n", 500},
        {"wrapped to an equal number", "0\n4294967296\n", 500},
        {"too many numbers", tooMany, 500},
        {"a text above the size bound",
         "0\n1\n" + std::string(cPathModelIndexer::kMAX_FILE_BYTES, ' '), 500},
        {"a path beyond 32-bit indices", "0\n10\n", 4294967296ul + 5},
    };
    for (const RefusedRow& row : rows) {
        SCOPED_TRACE(row.name);
        cPathModelIndexer indexer;
        // A good ascending load first, so that a refused one can be seen to leave earlier blocks
        // and the direction alone.
        ASSERT_TRUE(load(indexer, 100, "0\n50\n"));
        const std::vector<Block> before = indexer.getBlocks();
        EXPECT_FALSE(load(indexer, row.points, row.text));
        EXPECT_TRUE(sameBlocks(indexer.getBlocks(), before)) << describe(indexer.getBlocks());
        // Matters most for the descending rows: 300, 120, 120 is refused without turning the
        // direction.
        EXPECT_FALSE(indexer.isReversed());

        // The same text on an unused indexer, where look-ups must answer as if nothing had been
        // loaded.
        cPathModelIndexer fresh;
        EXPECT_FALSE(load(fresh, row.points, row.text));
        EXPECT_TRUE(fresh.getBlocks().empty());
        const Answer a = ask(fresh, 150);
        EXPECT_EQ(a.model, 0u);
        EXPECT_EQ(a.position, 0.0f);
    }
}

TEST(PathModelIndexer, DestroyDropsTheBlocksAndKeepsTheDirection)
{
    cPathModelIndexer indexer;
    ASSERT_TRUE(load(indexer, 500, "300\n120\n0\n"));
    indexer.destroy();
    EXPECT_TRUE(indexer.getBlocks().empty());
    // The direction outlives the blocks, so isReversed() being true does not mean that there are
    // stretches.
    EXPECT_TRUE(indexer.isReversed());
    EXPECT_EQ(ask(indexer, 150).model, 0u);
}

TEST(PathModelIndexer, ReadsItsFile)
{
    app_base_test::TempFolder folder;
    const std::string path = folder.write("course.idx", "0\n120\n300\n");
    cPathModelIndexer indexer;
    ASSERT_TRUE(indexer.initialize(500, path.c_str()));
    EXPECT_EQ(indexer.getBlocks().size(), 3u);
    // 299 is the last index of the middle stretch, 120 to 299; one more would be model 2.
    EXPECT_EQ(ask(indexer, 299).model, 1u);
}

TEST(PathModelIndexer, UnreadableFilesAddNoStretches)
{
    app_base_test::TempFolder folder;
    // Starts with two valid numbers, so only its size can be the cause of refusal.
    const std::string big = folder.write(
        "big.idx", "0\n1\n" + std::string(cPathModelIndexer::kMAX_FILE_BYTES, ' '));
    // A missing file, a directory, a file above the size bound and a null path: each must return
    // false and leave the indexer empty.
    const char* sources[] = {"/nonexistent/course.idx", "/tmp", big.c_str(), nullptr};
    for (const char* source : sources) {
        SCOPED_TRACE(source ? source : "(null)");
        cPathModelIndexer indexer;
        EXPECT_FALSE(indexer.initialize(500, source));
        EXPECT_TRUE(indexer.getBlocks().empty());
    }
}

} // namespace modelindextest
