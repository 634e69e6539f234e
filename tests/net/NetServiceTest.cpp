// The network service stand-in on its own: its [NetService] settings, its inert default, the
// thread it starts and joins, and the statuses of its pump; and the [Network] keys that place the
// shop's agents and the servers' key file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/cConfig.h"
#include "platform/netservice/NetServiceClient.h"
#include "platform/netservice/TestHooks.h"
#include "tests/net/SocketTestSupport.h"

namespace {

class RecordingHost : public netservice::Host
{
public:
    void setRunning(bool value) override { running.store(value); }
    void setAvailable(bool value) override { available.store(value); }
    void setStoreInfo(const netservice::StoreInfo& info) override { placeId.store(info.placeId); }

    std::atomic<bool> running{false};
    std::atomic<bool> available{false};
    std::atomic<int32_t> placeId{0};
};

class NetServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { netservice::test::reset(); }
    void TearDown() override { netservice::test::reset(); }
};

TEST_F(NetServiceTest, SettingsTakeTheirKeysAndRefuseWhatDoesNotFit)
{
    struct Case
    {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        bool applied;
    };
    const Case cases[] = {
        {"available", "NetService", "AVAILABLE", "1", true},
        {"available 2", "NetService", "AVAILABLE", "2", false},
        {"region", "NetService", "REGION", "46 \r\n", true},
        {"region 47", "NetService", "REGION", "47", false},
        {"place id", "NetService", "PLACE_ID", "9029", true},
        {"place id negative", "NetService", "PLACE_ID", "-1", false},
        {"service value", "NetService", "SERVICE_VALUE", "4294967295", true},
        {"service value text", "NetService", "SERVICE_VALUE", "12x", false},
        {"shop name", "NetService", "SHOP_NAME", "Corner Shop\n", true},
        {"location too long", "NetService", "LOCATION", "0123456789012345678901234567890123456789",
         false},
        {"unknown key", "NetService", "COLOUR", "1", false},
        {"other section", "Network", "AVAILABLE", "1", false},
        {"empty number", "NetService", "REGION", "", false},
    };
    netservice::Settings settings;
    for (const Case& c : cases)
        EXPECT_EQ(settings.apply(c.section, c.key, c.value), c.applied) << c.name;
    EXPECT_TRUE(settings.available);
    EXPECT_EQ(settings.info.region, 46);
    EXPECT_EQ(settings.info.placeId, 9029);
    EXPECT_EQ(settings.info.serviceValue, 4294967295u);
    EXPECT_STREQ(settings.info.shopName, "Corner Shop");
    EXPECT_STREQ(settings.info.location, "") << "a refused text leaves the field";
    EXPECT_FALSE(settings.apply(nullptr, "AVAILABLE", "1"));
}

TEST_F(NetServiceTest, InertClientRunsItsThreadButNeverOpens)
{
    RecordingHost host;
    std::atomic<bool> terminate{false};
    EXPECT_FALSE(netservice::isStarted());
    ASSERT_TRUE(netservice::start(&host, nullptr, 0, nullptr, 0, &terminate));
    EXPECT_FALSE(netservice::start(&host, nullptr, 0, nullptr, 0, &terminate)) << "once";
    ASSERT_TRUE(socktest::waitFor([&] { return host.running.load(); }));
    for (int i = 0; i < 3; ++i) {
        netservice::pump();
        const int32_t status = netservice::status();
        EXPECT_EQ(status, netservice::STATUS_READY);
        netservice::handleAvailability(status);
    }
    EXPECT_FALSE(host.available.load()) << "no [NetService] AVAILABLE: the offline shop";
    EXPECT_LT(netservice::report(0, 1), 0) << "no reports while closed";
    tm time = {};
    EXPECT_EQ(netservice::getServerTime(&time), -1);

    // The host's termination flag alone ends the thread; finish joins it.
    terminate.store(true);
    EXPECT_TRUE(socktest::waitFor([&] { return !host.running.load(); }));
    netservice::finish();
    EXPECT_FALSE(netservice::isStarted());
    const netservice::test::Calls calls = netservice::test::calls();
    EXPECT_EQ(calls.pumps, 3);
    EXPECT_EQ(calls.statusQueries, 3);
    EXPECT_EQ(calls.joins, 1);
}

TEST_F(NetServiceTest, ScriptedStatusesComeFirstAndServerTimeCanFail)
{
    RecordingHost host;
    netservice::Settings settings;
    settings.available = true;
    settings.info.placeId = 4321;
    netservice::configure(settings);
    ASSERT_TRUE(netservice::start(&host, nullptr, 0, nullptr, 0, nullptr));
    ASSERT_TRUE(socktest::waitFor([&] { return host.running.load(); }));
    netservice::test::pushStatus(7);
    netservice::test::pushStatus(netservice::STATUS_CLOSED);
    netservice::pump();
    EXPECT_EQ(netservice::status(), 7);
    netservice::pump();
    EXPECT_EQ(netservice::status(), netservice::STATUS_CLOSED);
    netservice::pump();
    EXPECT_EQ(netservice::status(), netservice::STATUS_READY);
    netservice::handleAvailability(netservice::STATUS_READY);
    EXPECT_TRUE(host.available.load());
    EXPECT_EQ(host.placeId.load(), 4321);
    netservice::pump();
    EXPECT_EQ(netservice::status(), netservice::STATUS_IDLE) << "open: idle";

    tm time = {};
    EXPECT_EQ(netservice::getServerTime(&time), 0);
    netservice::test::failServerTime(true);
    EXPECT_EQ(netservice::getServerTime(&time), -1);
    EXPECT_EQ(netservice::getServerTime(nullptr), -1);
    netservice::handleAvailability(netservice::STATUS_LOST);
    EXPECT_FALSE(host.available.load());
    netservice::finish();
    netservice::finish(); // safe twice
    EXPECT_EQ(netservice::test::calls().joins, 1);
}

TEST_F(NetServiceTest, EachReportPrintsItsItemAndWhetherItWasSent)
{
    RecordingHost host;
    netservice::Settings settings;
    settings.available = true;
    netservice::configure(settings);
    testing::internal::CaptureStdout();
    EXPECT_LT(netservice::report(1, 1), 0) << "not started: refused";
    ASSERT_TRUE(netservice::start(&host, nullptr, 0, nullptr, 0, nullptr));
    ASSERT_TRUE(socktest::waitFor([&] { return host.running.load(); }));
    netservice::pump();
    netservice::handleAvailability(netservice::status());
    EXPECT_EQ(netservice::report(2, 1), 0);
    netservice::finish();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[NetService] report item 1, 1 unit(s): refused\n"
                   "[NetService] report item 2, 1 unit(s): sent\n");
    const netservice::test::Calls calls = netservice::test::calls();
    EXPECT_EQ(calls.reportItems, (std::vector<int32_t>{1, 2}));
}

TEST(NetworkConfigKeysTest, AgentsInterfaceAndKeyFileHaveTheirDefaultsAndLimits)
{
    cConfig config;
    EXPECT_STREQ(config._szNetInterface, "eth0");
    EXPECT_EQ(config._usShutdownAgentPort, 40004);
    EXPECT_EQ(config._usFetcherPort, 40005);
    EXPECT_STREQ(config._szServerKeyFile, "");

    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
        cConfig::ApplyResult result;
    };
    const Case cases[] = {
        {"interface", "NET_INTERFACE", "enp3s0", cConfig::APPLIED},
        {"interface of 16 bytes", "NET_INTERFACE", "sixteen_bytes_xx", cConfig::REFUSED},
        {"agent port", "SHUTDOWN_AGENT_PORT", "41004", cConfig::APPLIED},
        {"agent port too big", "SHUTDOWN_AGENT_PORT", "65536", cConfig::REFUSED},
        {"fetcher port", "FETCHER_PORT", "41005", cConfig::APPLIED},
        {"fetcher port text", "FETCHER_PORT", "port", cConfig::REFUSED},
        {"key file", "SERVER_KEY_FILE", "/etc/cabinet/server.keys", cConfig::APPLIED},
        {"key file too long", "SERVER_KEY_FILE", nullptr, cConfig::REFUSED},
    };
    const std::string longPath(300, 'p');
    for (const Case& c : cases)
        EXPECT_EQ(config.apply("Network", c.key, c.value ? c.value : longPath.c_str()), c.result)
            << c.name;
    EXPECT_STREQ(config._szNetInterface, "enp3s0");
    EXPECT_EQ(config._usShutdownAgentPort, 41004);
    EXPECT_EQ(config._usFetcherPort, 41005);
    EXPECT_STREQ(config._szServerKeyFile, "/etc/cabinet/server.keys");
}

} // namespace
