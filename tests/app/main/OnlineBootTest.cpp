// The game boots on the online road: a process in a network namespace of its own on a shop's
// bridge with the box host, the database, record and match servers and the card unit's daemon
// (tests/app/main/OnlineRoad.h). Every boot step and every network state comes in order, the
// servers answer their alive probes, the database server's configuration reply is applied, and
// the run reaches the attract loop, where the play script's TEST ends it with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/main/OnlineRoad.h"

namespace online_boot_test {
namespace {

#if defined(RC_NETFAKES_PROGRAM) && defined(KESHDAEMON_PATH) && defined(RC_TORVANE_PROGRAM)        \
    && defined(RC_GAMEDBGEN_TOOL) && defined(RC_LAYOUTGEN_TOOL) && defined(RC_SCENEGEN_TOOL)       \
    && defined(RC_OLFGEN_TOOL) && defined(RC_FONTGEN_TOOL)

online_road::Programs programs()
{
    online_road::Programs p;
    p.torvane = RC_TORVANE_PROGRAM;
    p.netfakes = RC_NETFAKES_PROGRAM;
    p.keshdaemon = KESHDAEMON_PATH;
    p.gamedbgen = RC_GAMEDBGEN_TOOL;
    p.layoutgen = RC_LAYOUTGEN_TOOL;
    p.scenegen = RC_SCENEGEN_TOOL;
    p.olfgen = RC_OLFGEN_TOOL;
    p.fontgen = RC_FONTGEN_TOOL;
#ifdef RC_ONLINE_ROAD_DATA
    p.dataSet = RC_ONLINE_ROAD_DATA;
#endif
    return p;
}

std::string attractScript()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "online_attract.play";
}

struct TempFolder
{
    std::string path;
    TempFolder()
    {
        char pattern[] = "/tmp/online_boot_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// Whether `needles` appear in `text` each after the one before; the first that does not is named
// in `missing`.
bool inOrder(const std::string& text, const std::vector<std::string>& needles, std::string* missing)
{
    size_t at = 0;
    for (const std::string& n : needles) {
        const size_t found = text.find(n, at);
        if (found == std::string::npos) {
            *missing = n;
            return false;
        }
        at = found + n.size();
    }
    return true;
}

TEST(OnlineBoot, EveryStepInOrderTheServersConfigurationAppliedAndTheAttractLoopReached)
{
    TempFolder work;
    ASSERT_FALSE(work.path.empty());
    std::string log;
    ASSERT_TRUE(online_road::writeData(programs(), work.path, &log)) << log;
    online_road::Options options;
    options.folder = work.path;
    options.playScript = attractScript();
    const std::string out = online_road::run(programs(), options);
    if (out.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << out.substr(5);

    ASSERT_NE(out.find("online_road status "), std::string::npos) << out;
    // The record server listens at the box's address on the database server's port, where the
    // game asks the shop's records once the box has announced itself.
    EXPECT_NE(out.find("online_road servers db 10100 record 10100 "), std::string::npos) << out;
    EXPECT_NE(out.find("online_road record server answers at 10.77.0.1"), std::string::npos) << out;
    std::string missing;
    // The boot steps, and within the network step each state of the online road as it is
    // entered: the shop address from DHCP, both routers, the box found (stand-alone seat), the
    // network service, both servers' alive checks.
    EXPECT_TRUE(inOrder(
        out,
        {"boot step seqInitSystem", "boot step seqInitModel", "boot step seqInitWheel",
         "boot step seqInitCard", "boot step seqInitNetwork", "[seqInitNetwork] Initialize",
         "[seqInitNetwork] WaitDHCP", "[seqInitNetwork] CheckNetworkInfra",
         "[seqInitNetwork] InitStoreNetwork", "[seqInitNetwork] WaitQuarnet",
         "[seqInitNetwork] the network service is available", "[seqInitNetwork] CheckDBServer",
         "[seqInitNetwork] CheckMatchServer", "[seqInitNetwork] UpdateRankTable",
         "[seqInitNetwork] Exit", "boot step seqInitNetConfig",
         "[seqInitNetConfig] the server's network configuration applied"},
        &missing))
        << "missing, or out of order: \"" << missing << "\"\n"
        << out;
    // No error road was taken, and no alive check gave up: neither the boot's nor the attract
    // loop's, which ask the server set the applied configuration names.
    for (const char* never :
         {"NetworkInfraNG", "StoreNetworkNG", "QuarnetNG", "RetryCounter exceeded",
          "the network configuration defaults", "online_road: no end within the limit"})
        EXPECT_EQ(out.find(never), std::string::npos) << never << "\n" << out;
    // The play script ran, and its TEST, held once the attract loop ran, ended the run into test
    // mode with status 0.
    EXPECT_NE(out.find("online_attract.play: 3 steps"), std::string::npos) << out;
    EXPECT_EQ(out.find("is not in the program yet; the run ends"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(work.path + "/state/platform/testmode")) << out;
    EXPECT_NE(out.find("online_road status 0\n"), std::string::npos) << out;
    // The configuration came from the database server: one of its requests is the configuration
    // query (type 32, answered with 33, whose values the step took since the fifth is -1); the
    // network service wrapper's status report (34) may come before it. The rank table update
    // asks for the ten-best and car-best tables (16, 18); nothing else is asked before the
    // attract loop.
    const std::vector<int> types = online_road::savedRequestTypes(work.path + "/db-requests");
    EXPECT_EQ(std::count(types.begin(), types.end(), 32), 1) << out;
    EXPECT_GT(std::count(types.begin(), types.end(), 16), 0) << out;
    EXPECT_GT(std::count(types.begin(), types.end(), 18), 0) << out;
    for (int type : types)
        EXPECT_TRUE(type == 16 || type == 18 || type == 32 || type == 34) << type;
}

#else
TEST(OnlineBoot, NeedsTheGameTheFakesAndTheGenerators)
{
    GTEST_SKIP() << "torvane, netfakes, keshdaemon or a data generator is not built";
}
#endif

} // namespace
} // namespace online_boot_test
