// The fuzz seeds in fuzz/corpus/font_database are the font writer's output of today, each loaded
// or refused as its variant says (RC_WRITE_FONT_CORPUS=1 rewrites them).
#include "tests/text/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace fonttest {
namespace {

std::string corpusDir()
{
    std::string path = __FILE__;
    return path.substr(0, path.find_last_of('/') + 1) + "../../fuzz/corpus/font_database/";
}

TEST(FontDatabaseCorpus, SeedsAreTheWritersOutput)
{
    const bool rewrite = std::getenv("RC_WRITE_FONT_CORPUS") != nullptr;
    const std::vector<fontgen::Variant> seeds = fontgen::corpusVariants();
    ASSERT_GE(seeds.size(), 10u);
    std::set<std::string> names;
    for (const fontgen::Variant& seed : seeds) {
        SCOPED_TRACE(seed.name);
        EXPECT_TRUE(names.insert(seed.name).second) << "two seeds with one name";
        const std::string path = corpusDir() + seed.name;
        if (rewrite) {
            ASSERT_TRUE(fontgen::writeFile(path, seed.bytes)) << path;
        }
        fontgen::Bytes stored;
        ASSERT_TRUE(fontgen::readFile(path, &stored))
            << path << " is missing: run with RC_WRITE_FONT_CORPUS=1";
        EXPECT_EQ(stored, seed.bytes) << "the seed is stale: run with RC_WRITE_FONT_CORPUS=1";
        EXPECT_EQ(load(stored) != nullptr, seed.accepted) << seed.fault;
    }
}

} // namespace
} // namespace fonttest
