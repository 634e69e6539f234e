// The fuzz seeds in fuzz/corpus/monologue_lines are tools/gamedbgen's lines seeds of today
// (RC_WRITE_MONOLOGUE_CORPUS=1 rewrites them), loaded or refused as their names say.
#include <gtest/gtest.h>

#include "race/rival/cMonologueResource.h"
#include "tests/CorpusCheck.h"
#include "tools/gamedbgen/GameDbGen.h"

TEST(MonologueCorpusTest, SeedsAreTheGeneratorsOutput)
{
    const std::vector<gamedbgen::Seed> seeds = gamedbgen::linesSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("monologue_lines"), seeds,
                             {.rewriteVariable = "RC_WRITE_MONOLOGUE_CORPUS", .othersAllowed = true});
    for (const gamedbgen::Seed& seed : seeds) {
        const bool bad = seed.name.rfind("bad_", 0) == 0 || seed.name == "truncated.mlg";
        cMonologueResource lines;
        EXPECT_EQ(lines.initializeFromMemory(seed.bytes.data(), seed.bytes.size(), true), !bad)
            << seed.name << ": " << lines.getError();
    }
}
