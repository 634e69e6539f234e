// The checked-in seeds of the http_response and watch_report fuzz targets are what `netfakes
// sockseeds` writes, so they are made by the generator and stay in step with it.
#include <gtest/gtest.h>

#include <string>

#include "tools/netfakes/SockSeeds.h"
#include "tests/CorpusCheck.h"

namespace {

TEST(SockFuzzSeedsTest, CheckedInSeedsAreTheGeneratorsOutput)
{
    const std::pair<const char*, netfakes::NamedSeeds> sets[] = {
        {"http_response", netfakes::httpResponseSeeds()},
        {"watch_report", netfakes::watchReportSeeds()},
    };
    for (const auto& [target, seeds] : sets)
        corpustest::expectCorpus(corpustest::fuzzCorpus(target), seeds,
                                 {.howToRewrite = "run `netfakes sockseeds fuzz/corpus`"});
}

} // namespace
