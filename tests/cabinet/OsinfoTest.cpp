// The inert network information: scripted answers, the offline road by default, requests that
// are recorded and never reach the host.
#include "cabinet/amOsinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace osinfo_test {

// The configuration and the request record belong to the process, not to the fixture. Resetting on
// both sides keeps a script from one test out of the next, and out of tests that do not use this
// fixture.
class OsinfoTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // The return type has to stay void, because ASSERT_EQ leaves the function with a plain return.
    static void reset()
    {
        amOsinfoConfig config;
        amOsinfoDefaultConfig(&config);
        ASSERT_EQ(amOsinfoConfigure(&config), AM_OSINFO_OK);
    }

    // Each read moves the property script on by one, so the results are the script's next answers
    // in order. The property itself is thrown away; only the return values count.
    static std::vector<int> poll(int times)
    {
        std::vector<int> results;
        for (int i = 0; i < times; ++i) {
            amOsinfoNetworkProperty property{};
            results.push_back(amOsinfoGetNetworkProperty(&property));
        }
        return results;
    }

    // Returns a copy of the record taken at this moment. Later calls do not change it, so a test
    // asks again after making more requests.
    static amOsinfoRequests requests()
    {
        amOsinfoRequests out{};
        amOsinfoGetRequests(&out);
        return out;
    }
};

// Packs the first octet into the top byte: ip(192, 168, 10, 1) is 0xC0A80A01.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

TEST_F(OsinfoTest, TheDefaultTakesTheOfflineRoad)
{
    // The boot: a failed read, its one DHCP retry, a second failure, then the fallback address.
    EXPECT_EQ(poll(1), std::vector<int>{AM_OSINFO_ERR_FAILED});
    EXPECT_EQ(amOsinfoGetParamByDhcp(0), AM_OSINFO_OK);
    EXPECT_EQ(poll(3), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(amOsinfoModifyNetworkAdr(ip(192, 168, 10, 1), ip(255, 255, 255, 0)), AM_OSINFO_OK);

    const amOsinfoRequests asked = requests();
    // The one read before the DHCP restart and the three after it make four.
    EXPECT_EQ(asked.propertyReads, 4u);
    EXPECT_EQ(asked.dhcpRestarts, 1u);
    EXPECT_EQ(asked.lastDhcpMode, 0);
    EXPECT_EQ(asked.modifications, 1u);
    EXPECT_EQ(asked.lastAddress, ip(192, 168, 10, 1));
    EXPECT_EQ(asked.lastMask, ip(255, 255, 255, 0));

    // eth0 now reports the recorded fixed address, DHCP off.
    amOsinfoNetworkProperty eth0{};
    EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(&eth0), AM_OSINFO_OK);
    EXPECT_EQ(eth0.address, ip(192, 168, 10, 1));
    EXPECT_EQ(eth0.mask, ip(255, 255, 255, 0));
    EXPECT_EQ(eth0.flags & AM_OSINFO_FLAG_DHCP, 0u);
    EXPECT_EQ(requests().eth0Reads, 1u);

    // A later DHCP restart turns DHCP on again in what eth0 reports.
    EXPECT_EQ(amOsinfoGetParamByDhcp(0), AM_OSINFO_OK);
    EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(&eth0), AM_OSINFO_OK);
    // The same struct was read with the DHCP flag clear just before, so the flag seen here must
    // come from this second read.
    EXPECT_EQ(eth0.flags & AM_OSINFO_FLAG_DHCP, AM_OSINFO_FLAG_DHCP);
}

TEST_F(OsinfoTest, ScriptsGiveTheirSequencesAndTheLastStepHolds)
{
    const amOsinfoNetworkProperty shop = {AM_OSINFO_FLAG_DHCP,
                                          ip(10, 1, 2, 23),
                                          ip(255, 255, 255, 0),
                                          ip(10, 1, 2, 254),
                                          {ip(10, 1, 2, 254), 0}};
    struct Row
    {
        const char* name;
        std::vector<amOsinfoStep> steps;
        std::vector<int> expected;
    };
    // A step is a result and the number of reads that get it. {-2, 3}, {0, 1} answers -2 three
    // times, then 0, and the last step goes on answering: 0, 0. A count of 0 still uses up one
    // read.
    const Row rows[] = {
        {"fails_for_ever", {{-1, 1}}, {-1, -1, -1, -1}},
        {"pending_then_address", {{-2, 3}, {0, 1}}, {-2, -2, -2, 0, 0, 0}},
        {"fails_twice_then_address", {{-1, 2}, {0, 1}}, {-1, -1, 0, 0}},
        {"still_waiting_value", {{5, 2}, {-2, 1}, {0, 1}}, {5, 5, -2, 0, 0}},
        {"repeat_zero_counts_once", {{-2, 0}, {-1, 1}}, {-2, -1, -1}},
    };
    for (const Row& row : rows) {
        amOsinfoConfig config;
        amOsinfoDefaultConfig(&config);
        config.reported = shop;
        // propertySteps tells how many entries of the array are in use; entries behind them play
        // no part in the script.
        config.propertySteps = row.steps.size();
        std::copy(row.steps.begin(), row.steps.end(), config.property);
        ASSERT_EQ(amOsinfoConfigure(&config), AM_OSINFO_OK) << row.name;
        EXPECT_EQ(poll(int(row.expected.size())), row.expected) << row.name;
        amOsinfoNetworkProperty property{};
        // One read past the expected ones. In the rows that end on -1 this read fails too, yet the
        // property must still carry the configured addresses.
        amOsinfoGetNetworkProperty(&property);
        EXPECT_EQ(property.address, shop.address) << row.name;
        EXPECT_EQ(property.gateway, shop.gateway) << row.name;
        EXPECT_EQ(property.dns[0], shop.dns[0]) << row.name;
    }

    // The shop configuration: pending, then the accepted shop address.
    amOsinfoConfig config;
    // The last argument is the number of pending answers: 2 gives -2, -2, then 0 from there on,
    // while 0 further down gives the address on the first read.
    amOsinfoShopConfig(&config, shop, 2);
    ASSERT_EQ(amOsinfoConfigure(&config), AM_OSINFO_OK);
    EXPECT_EQ(poll(4), (std::vector<int>{-2, -2, 0, 0}));
    amOsinfoShopConfig(&config, shop, 0);
    ASSERT_EQ(amOsinfoConfigure(&config), AM_OSINFO_OK);
    EXPECT_EQ(poll(1), std::vector<int>{0});

    // eth0's script, and requests that the configuration refuses.
    amOsinfoDefaultConfig(&config);
    // eth0 has a script of its own, here two failures and then success. It moves on with eth0
    // reads, so the modification request in between uses up none of its steps.
    config.eth0[0] = {-1, 2};
    config.eth0[1] = {0, 1};
    config.eth0Steps = 2;
    config.modifyResult = -1;
    ASSERT_EQ(amOsinfoConfigure(&config), AM_OSINFO_OK);
    EXPECT_EQ(requests().propertyReads, 0u) << "a new configuration starts a new record";
    EXPECT_EQ(amOsinfoModifyNetworkAdr(ip(192, 168, 10, 3), ip(255, 255, 255, 0)), -1);
    EXPECT_EQ(requests().modifications, 1u) << "a refused request is still recorded";
    amOsinfoNetworkProperty eth0{};
    EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(&eth0), -1);
    EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(&eth0), -1);
    EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(&eth0), 0);
    EXPECT_EQ(eth0.address, 0u) << "a refused modification changes nothing";
}

TEST_F(OsinfoTest, BadArgumentsAreRefused)
{
    EXPECT_EQ(amOsinfoGetNetworkProperty(nullptr), AM_OSINFO_ERR_PARAM);
    EXPECT_EQ(amOsinfoGetNetworkPropertyEth0(nullptr), AM_OSINFO_ERR_PARAM);
    EXPECT_EQ(amOsinfoConfigure(nullptr), AM_OSINFO_ERR_PARAM);
    amOsinfoConfig config;
    amOsinfoDefaultConfig(&config);
    // Valid step counts run from 1 to AM_OSINFO_SCRIPT_MAX, and the two values tried lie just
    // outside that range. With no step at all there would be no last answer to hold.
    config.propertySteps = 0;
    EXPECT_EQ(amOsinfoConfigure(&config), AM_OSINFO_ERR_PARAM);
    config.propertySteps = AM_OSINFO_SCRIPT_MAX + 1;
    EXPECT_EQ(amOsinfoConfigure(&config), AM_OSINFO_ERR_PARAM);
    // Starting from the default again makes eth0Steps the one wrong value, so a refusal can only
    // be due to it.
    amOsinfoDefaultConfig(&config);
    config.eth0Steps = 0;
    EXPECT_EQ(amOsinfoConfigure(&config), AM_OSINFO_ERR_PARAM);
    // The refused configurations left the default in force.
    EXPECT_EQ(poll(1), std::vector<int>{-1});
}

// Sockets the process holds, from its descriptor table.
int openSockets()
{
    // On Linux /proc/self/fd holds one symbolic link for each open descriptor, and a socket's link
    // reads like "socket:[12345]".
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a link that cannot be read is passed over instead of throwing. A
        // descriptor may be gone by the time its entry is looked at.
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        // rfind with position 0 can match at the start only, so this is a test for the prefix.
        if (!error && target.string().rfind("socket:", 0) == 0)
            ++sockets;
    }
    return sockets;
}

TEST_F(OsinfoTest, NoCallOpensASocket)
{
    // The process may hold sockets of its own already, so the test compares two counts and does
    // not expect zero.
    const int before = openSockets();
    amOsinfoNetworkProperty property{};
    amOsinfoGetNetworkProperty(&property);
    amOsinfoGetNetworkPropertyEth0(&property);
    amOsinfoGetParamByDhcp(0);
    amOsinfoModifyNetworkAdr(ip(10, 0, 0, 1), ip(255, 0, 0, 0));
    EXPECT_EQ(openSockets(), before);
}

} // namespace osinfo_test
