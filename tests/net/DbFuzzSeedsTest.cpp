// The checked-in seeds of the net_framing and net_db_reply fuzz targets are what
// `netfakes dbseeds` writes, so that a change of the fakes' replies reaches the corpora.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/netfakes/DbFuzzSeeds.h"

namespace {

std::filesystem::path dbSeedCorpusDir(const char* name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1);
    return std::filesystem::path(path + "../../fuzz/corpus/" + name);
}

void expectCorpus(const char* name, const std::vector<netfakes::FuzzSeed>& made)
{
    SCOPED_TRACE(name);
    std::map<std::string, std::vector<uint8_t>> onDisk;
    const std::filesystem::path dir = dbSeedCorpusDir(name);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        onDisk[entry.path().filename().string()] = std::vector<uint8_t>(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(onDisk.size(), made.size()) << "rewrite with: netfakes dbseeds fuzz/corpus";
    for (const netfakes::FuzzSeed& seed : made) {
        const auto found = onDisk.find(seed.name);
        ASSERT_NE(found, onDisk.end()) << seed.name;
        EXPECT_EQ(found->second, seed.bytes) << seed.name;
    }
}

TEST(DbFuzzSeeds, CheckedInSeedsAreWhatTheFakesWrite)
{
    expectCorpus("net_framing", netfakes::framingSeeds());
    expectCorpus("net_db_reply", netfakes::dbReplySeeds());
}

} // namespace
