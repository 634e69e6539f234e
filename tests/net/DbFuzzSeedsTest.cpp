// The checked-in seeds of the net_framing and net_db_reply fuzz targets are what
// `netfakes dbseeds` writes, so that a change of the fakes' replies reaches the corpora.
#include <gtest/gtest.h>

#include "tools/netfakes/DbFuzzSeeds.h"
#include "tests/CorpusCheck.h"

namespace {

TEST(DbFuzzSeeds, CheckedInSeedsAreWhatTheFakesWrite)
{
    const corpustest::Keeping keeping{.howToRewrite = "rewrite with: netfakes dbseeds fuzz/corpus"};
    corpustest::expectCorpus(corpustest::fuzzCorpus("net_framing"), netfakes::framingSeeds(),
                             keeping);
    corpustest::expectCorpus(corpustest::fuzzCorpus("net_db_reply"), netfakes::dbReplySeeds(),
                             keeping);
}

} // namespace
