// The pair link ping test: the reply check as a table of datagrams, the echo request's
// checksum, and the page on the platform stand-in for a single seat, an unknown seat and the
// address asked back on exit. Then the echo itself in a shop of network namespaces
// (tests/net/ShopNamespace.h): the page at seat 1's address on the bridge, the partner's address
// on the veth peer of a namespace of its own (the kernel there answers), GOOD; with the partner
// cut off every attempt runs out and the page ends BAD.
#include "cabinet/amOsinfo.h"
#include "cabinet/cBackup_eeprom.h"
#include "testmenu/TclMenuNetworkPing.h"
#include "testmenu/TclPingSocket.h"
#include "tests/net/ShopNamespace.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace page_network_ping_test {

using namespace page_test;
using Page = TCL_MENU_NETWORK_TEST_TRVE;

constexpr uint32_t kPARTNER = 0xC0A80066u; // 192.168.0.102

// An IP datagram from `source` with a header of `ihl` words and an ICMP message of `type`.
std::vector<uint8_t> datagram(uint32_t source, int ihl, uint8_t type, size_t length = 0)
{
    std::vector<uint8_t> d(length ? length : size_t(ihl) * 4 + 8, 0);
    if (d.empty())
        return d;
    d[0] = uint8_t(0x40 | (ihl & 0x0F));
    for (int i = 0; i < 4 && 12 + i < int(d.size()); ++i)
        d[12 + i] = uint8_t(source >> (24 - 8 * i));
    if (size_t(ihl) * 4 < d.size())
        d[size_t(ihl) * 4] = type;
    return d;
}

TEST(PingReply, OnlyWholeRepliesOfThePartnerCount)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int type;
    };
    const Case cases[] = {
        {"echo reply", datagram(kPARTNER, 5, 0), 0},
        {"own request looped back", datagram(kPARTNER, 5, 8), 8},
        {"unreachable", datagram(kPARTNER, 5, 3), 3},
        {"options in the header", datagram(kPARTNER, 7, 0), 0},
        {"another sender", datagram(kPARTNER + 1, 5, 0), -1},
        {"header length below 5", datagram(kPARTNER, 4, 0, 40), -1},
        {"message cut", datagram(kPARTNER, 6, 0, 24 + 7), -1},
        {"header only", datagram(kPARTNER, 5, 0, 20), -1},
        {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TclPingReply(c.bytes.data(), c.bytes.size(), kPARTNER), c.type);
    }
    EXPECT_EQ(TclPingReply(nullptr, 28, kPARTNER), -1);
    const uint8_t request[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(TclPingChecksum(request, 8), 0xF7FF);
}

class PagePing : public ::testing::Test
{
protected:
    Cabinet cabinet;
    amOsinfoConfig os{};

    void SetUp() override
    {
        ASSERT_TRUE(cabinet.start());
        amOsinfoDefaultConfig(&os);
        os.reported.address = 0x0A000005u;
        os.reported.mask = 0xFFFF0000u;
        os.reported.flags = 0;
        ASSERT_EQ(amOsinfoConfigure(&os), 0);
    }
    void TearDown() override
    {
        amOsinfoDefaultConfig(&os);
        amOsinfoConfigure(&os);
    }
    void runToEnd(Runner& run, Page& page)
    {
        for (int i = 0; i < 2000 && page.GetPhase() != 4; ++i)
            run.frame(0);
    }
};

TEST_F(PagePing, ASingleSeatTakesItsAddressAndHasNoPartner)
{
    g_pBackup_eeprom->setByte(35, 0);
    Page page;
    Runner run;
    run.open(page);
    EXPECT_STREQ(page.GetSeat(), "SINGLE");
    EXPECT_FALSE(page.GetGuide()->GetVisible());
    runToEnd(run, page);
    ASSERT_EQ(page.GetPhase(), 4);
    EXPECT_STREQ(page.GetStatus(), "GOOD ");
    EXPECT_STREQ(page.GetPair(), "N/A  ");
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.modifications, 1u);
    EXPECT_EQ(asked.lastAddress, 0xC0A80064u) << "seat 0's fixed address, 192.168.0.100";
    EXPECT_EQ(asked.lastMask, 0xFFFFFF00u);

    EXPECT_TRUE(page.GetGuide()->GetVisible());
    run.decide();
    run.frames(2);
    EXPECT_EQ(run.menus(), 0);
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.modifications, 2u);
    EXPECT_EQ(asked.lastAddress, 0x0A000005u) << "the entry's address asked back";
    EXPECT_EQ(asked.lastMask, 0xFFFF0000u);
    EXPECT_STREQ(page.GetPair(), "     ");
}

TEST_F(PagePing, ASeatWithoutAnAddressEndsBad)
{
    g_pBackup_eeprom->setByte(35, 3);
    Page page;
    Runner run;
    run.open(page);
    EXPECT_STREQ(page.GetSeat(), "----");
    runToEnd(run, page);
    ASSERT_EQ(page.GetPhase(), 4);
    EXPECT_STREQ(page.GetStatus(), "BAD  ");
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.modifications, 0u) << "no address was set";
}

// The page at seat 1 in the shop; "seat1 STATUS|PAIR modify N ADDRESS MASK back ADDRESS MASK",
// first with the partner on its veth peer, then with the partner's bridge port down.
std::string pingInShop(shop_ns::Shop& shop)
{
    if (!shop.joinBridge(2))
        return "skip cannot give the bridge an address with ip(8)\n";
    // Any program keeps the namespace; its kernel answers the echo.
    shop_ns::Member* partner = shop.start("P", 3, {"/bin/sleep", "60"});
    if (partner == nullptr)
        return "skip the partner could not join the bridge\n";
    Cabinet cabinet;
    if (!cabinet.start() || g_pBackup_eeprom == nullptr)
        return "the cabinet did not start\n";
    cConfig& config = cabinet.system()._config;
    std::strcpy(config._aszPairSeatAddr[1], "10.77.0.2");
    std::strcpy(config._aszPairSeatAddr[2], "10.77.0.3");
    g_pBackup_eeprom->setByte(trv::cBackup_eeprom::OFS_SEAT, 1);
    std::string out;
    for (const char* run : {"present", "gone"}) {
        amOsinfoConfig os;
        amOsinfoDefaultConfig(&os);
        os.reported.address = 0x0A4D0009u; // the entry's address, asked back on exit
        os.reported.mask = 0xFFFF0000u;
        os.reported.flags = 0;
        amOsinfoConfigure(&os);
        // The partner's end on the bridge down: nothing reaches it any more.
        if (std::strcmp(run, "gone") == 0
            && std::system("ip link set pP down >/dev/null 2>&1") != 0)
            return "skip the partner's bridge port cannot be taken down\n";
        {
            Page page;
            Runner runner;
            runner.open(page);
            for (int i = 0; i < 4000 && page.GetPhase() != 4; ++i) {
                runner.frame(0);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            amOsinfoRequests asked{};
            amOsinfoGetRequests(&asked);
            char line[160];
            std::snprintf(line, sizeof line, "%s %s|%s modify %u %08x %08x", run, page.GetStatus(),
                          page.GetPair(), asked.modifications, asked.lastAddress, asked.lastMask);
            out += line;
            runner.decide();
            runner.frames(2);
            amOsinfoGetRequests(&asked);
            std::snprintf(line, sizeof line, " back %u %08x %08x\n", asked.modifications,
                          asked.lastAddress, asked.lastMask);
            out += line;
        }
    }
    return out;
}

TEST(PagePingShop, ThePartnerOnAVethPeerAnswersAndACutOffOneDoesNot)
{
    const std::string f = shop_ns::runScenario(&pingInShop);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_NE(f.find("present GOOD |GOOD  modify 1 0a4d0002 ffffff00 back 2 0a4d0009 ffff0000\n"),
              std::string::npos)
        << "the seat's address set, the partner answered, the entry's address asked back\n"
        << f;
    EXPECT_NE(f.find("gone BAD  |BAD   modify 1 0a4d0002 ffffff00 back 2 0a4d0009 ffff0000\n"),
              std::string::npos)
        << "ten attempts without an answer\n"
        << f;
}

} // namespace page_network_ping_test
