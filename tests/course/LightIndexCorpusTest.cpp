// The seeds of the fuzz targets light_file and model_index (fuzz/corpus/light_file and
// fuzz/corpus/model_index): the checked-in seeds are what the tests make today, and the readers
// accept exactly the good ones. With RC_WRITE_COURSE_LIGHT_CORPUS set the test writes them anew.
// The course generator's files may lie beside them.
#include "course/cCourseLight.h"
#include "course/cPathModelIndexer.h"
#include "tests/CorpusCheck.h"
#include "tests/course/LightIndexSeeds.h"

#include <gtest/gtest.h>

namespace lightindexcorpustest {

using lightindextest::Seed;

constexpr corpustest::Keeping kKeeping = {.rewriteVariable = "RC_WRITE_COURSE_LIGHT_CORPUS",
                                          .othersAllowed = true};

TEST(LightIndexCorpus, LightFileSeedsAreWhatTheTestsMake)
{
    const std::vector<Seed> seeds = lightindextest::lightSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("light_file"), seeds, kKeeping);
    for (const Seed& s : seeds) {
        cCourseLight lights;
        EXPECT_EQ(lights.deserializeFromMemory(s.bytes.data(), s.bytes.size()), s.reads) << s.name;
    }
}

TEST(LightIndexCorpus, ModelIndexSeedsAreWhatTheTestsMake)
{
    const std::vector<Seed> seeds = lightindextest::modelIndexSeeds();
    corpustest::expectCorpus(corpustest::fuzzCorpus("model_index"), seeds, kKeeping);
    for (const Seed& s : seeds) {
        cPathModelIndexer indexer;
        EXPECT_EQ(indexer.initializeFromMemory(500, reinterpret_cast<const char*>(s.bytes.data()),
                                               s.bytes.size()),
                  s.reads)
            << s.name;
    }
}

} // namespace lightindexcorpustest
