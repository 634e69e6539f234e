// The checked-in seeds of the http_response and watch_report fuzz targets are what `netfakes
// sockseeds` writes, so they are made by the generator and stay in step with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tools/netfakes/SockSeeds.h"

namespace {

std::filesystem::path corpusDir(const char* name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1);
    return std::filesystem::path(path + "../../fuzz/corpus/" + name);
}

TEST(SockFuzzSeedsTest, CheckedInSeedsAreTheGeneratorsOutput)
{
    const std::pair<const char*, netfakes::NamedSeeds> sets[] = {
        {"http_response", netfakes::httpResponseSeeds()},
        {"watch_report", netfakes::watchReportSeeds()},
    };
    for (const auto& [target, seeds] : sets) {
        SCOPED_TRACE(target);
        const std::filesystem::path dir = corpusDir(target);
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        std::map<std::string, std::string> onDisk;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            onDisk[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::map<std::string, std::string> made(seeds.begin(), seeds.end());
        EXPECT_EQ(onDisk.size(), made.size()) << "run `netfakes sockseeds fuzz/corpus`";
        for (const auto& [name, bytes] : made)
            EXPECT_EQ(onDisk[name], bytes)
                << name << " differs: run `netfakes sockseeds fuzz/corpus`";
    }
}

} // namespace
