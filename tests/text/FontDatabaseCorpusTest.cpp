// The fuzz seeds in fuzz/corpus/font_database are the font writer's output of today, each loaded
// or refused as its variant says (RC_WRITE_FONT_CORPUS=1 rewrites them).
#include "tests/text/FontTestSupport.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fonttest {
namespace {

TEST(FontDatabaseCorpus, SeedsAreTheWritersOutput)
{
    const std::vector<fontgen::Variant> seeds = fontgen::corpusVariants();
    ASSERT_GE(seeds.size(), 10u);
    corpustest::expectCorpus(corpustest::fuzzCorpus("font_database"), seeds,
                             {.rewriteVariable = "RC_WRITE_FONT_CORPUS", .othersAllowed = true});
    for (const fontgen::Variant& seed : seeds) {
        SCOPED_TRACE(seed.name);
        EXPECT_EQ(load(seed.bytes) != nullptr, seed.accepted) << seed.fault;
    }
}

} // namespace
} // namespace fonttest
