// The velo_layout fuzz corpus as the writer's output (rewritten with RC_WRITE_LAYOUT_CORPUS set),
// and the writer's input format read back.
#include <gtest/gtest.h>

#include "tests/CorpusCheck.h"
#include "tools/layoutgen/LayoutGenVeloSeeds.h"

namespace {

TEST(VeloSeeds, CorpusSeedsAreTheWritersOutput)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("velo_layout"), layoutgen::veloFuzzSeeds(),
                             {.rewriteVariable = "RC_WRITE_LAYOUT_CORPUS", .othersAllowed = true});
}

TEST(VeloSeeds, InputReadsBackAndBadLengthsAreRefused)
{
    // The three parts differ in length and content, so parts swapped or split at the wrong place
    // would show.
    const layoutgen::Bytes input = layoutgen::veloFuzzInput({1, 2, 3}, {4}, {9, 9});
    layoutgen::VeloFuzzCase c;
    ASSERT_TRUE(layoutgen::readVeloFuzzInput(input.data(), input.size(), &c));
    EXPECT_EQ(c.vld, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(c.vlr, (std::vector<uint8_t>{4}));
    EXPECT_EQ(c.script, (std::vector<uint8_t>{9, 9}));
    // The parts alone hold six bytes, so five can never carry the whole input.
    layoutgen::Bytes cut(input.begin(), input.begin() + 5);
    EXPECT_FALSE(layoutgen::readVeloFuzzInput(cut.data(), cut.size(), &c));
    // Read as a little-endian length, the first four bytes are 0x7FFFFFFF with a single byte
    // behind them. The reader must refuse this by the size it was given.
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 0};
    EXPECT_FALSE(layoutgen::readVeloFuzzInput(huge, sizeof huge, &c));
}

} // namespace
