// A shop in network namespaces: the test's own namespace (a forked child unshares it, so the
// machine's network is untouched) holds a bridge, and each program runs in a namespace of its
// own with an "eth0" on 10.77.0.0/24 joined to it: the box-host fake at .1, cabinet A (seat A1)
// at .2 and cabinet B (A2) at .3, both the cabinet harness. They find the box by real broadcast,
// link, match through A's match server and run a live cast; killing B, or the box, shows in A's
// link words; a denying box, a foreign magic and a monitor switched off end as they should.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/net/ShopNamespace.h"

namespace store_shop_test {
namespace {

#if defined(RC_CABINET_HARNESS) && defined(RC_NETFAKES_PROGRAM)

using shop_ns::Member;
using shop_ns::runScenario;
using shop_ns::Shop;

std::string field(const std::string& line, const std::string& name)
{
    const std::regex re(name + " (-?[0-9A-Za-z]+)");
    std::smatch m;
    return std::regex_search(line, m, re) ? m[1].str() : "?";
}

std::string linkMatchCastAndLosePair(Shop& shop)
{
    std::string out;
    Member* box = shop.box();
    Member* a = shop.cabinet("A", 2, "A1", {"--match", "--livecast"});
    Member* b = shop.cabinet("B", 3, "A2", {"--match", "--attract"});
    if (box == nullptr || a == nullptr || b == nullptr)
        return "skip a member could not join the bridge\n";
    if (box->waitLine("boxhost ready", 5000).empty())
        return "skip the box-host fake did not start\n";
    out += "a-linked " + a->waitLine("link 3 .*primary 1", 30000) + "\n";
    const size_t afterLink = a->seen;
    out += "b-linked " + b->waitLine("link 3", 30000) + "\n";
    // A stranger at .9 forges box, partner and login records at A while the matching runs.
    Member* stranger = shop.start("X", 9, {RC_NETFAKES_PROGRAM, "forger", "10.77.0.2", "3"});
    if (stranger == nullptr)
        return "skip the stranger could not join the bridge\n";
    out += "stranger " + stranger->waitLine("^forged [1-9]", 10000) + "\n";
    // Live cast: B in attract accepts A's request; ready, start, end follow, each a record the
    // other's monitor handles.
    out += "b-viewer " + b->waitEvent("role 2 received 1 casting 0", 10000) + "\n";
    out += "a-casting " + a->waitEvent("role 1 received 0 casting 1", 10000) + "\n";
    out += "b-casting " + b->waitEvent("role 2 received 0 casting 1", 10000) + "\n";
    // Matching.
    const std::string aCourse = a->waitLine("^course ", 20000);
    const std::string bCourse = b->waitLine("^course ", 20000);
    out += "a-course " + aCourse + "\nb-course " + bCourse + "\n";
    const std::string aStart = a->waitLine("^start ", 20000);
    const std::string bStart = b->waitLine("^start ", 20000);
    out += "a-start " + field(aStart, "start") + "\nb-start " + field(bStart, "start") + "\n";
    out += "a-result " + a->waitLine("^result ", 20000) + "\n";
    out += "b-result " + b->waitLine("^result ", 20000) + "\n";
    const std::string server = a->waitLine("^server ready", 5000);
    out += "server-ready " + field(server, "ready") + "\nserver-start " + field(server, "start")
           + "\n";
    out += "b-cast-ended " + b->waitEvent("role 0 received 0 casting 0", 10000) + "\n";
    // Nothing the stranger sent changed A's states.
    const std::string since = a->text.substr(afterLink);
    const bool changed = since.find("state 3") != std::string::npos
                         || since.find("state 1 link") != std::string::npos
                         || since.find("link 0 ") != std::string::npos
                         || since.find("link 1 ") != std::string::npos;
    out += std::string("a-unchanged ") + (changed ? "no" : "yes") + "\n";
    // B killed: A falls back to looking for its pair.
    b->kill();
    const auto killed = std::chrono::steady_clock::now();
    const std::string lost = a->waitLine("state 2 link 1", 30000);
    const long seconds = long(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - killed)
            .count());
    out += "a-pair-lost " + lost + " after " + std::to_string(seconds) + "\n";
    return out;
}

std::string loseTheBox(Shop& shop)
{
    std::string out;
    Member* box = shop.box();
    Member* a = shop.cabinet("A", 2, "A1");
    if (box == nullptr || a == nullptr)
        return "skip a member could not join the bridge\n";
    if (box->waitLine("boxhost ready", 5000).empty())
        return "skip the box-host fake did not start\n";
    out += "a-found " + a->waitLine("state 2 link 1", 10000) + "\n";
    box->kill();
    out += "a-searching " + a->waitLine("state 1 link 1", 30000) + "\n";
    return out;
}

std::string refusals(Shop& shop)
{
    std::string out;
    Member* box = shop.box({"--deny"});
    Member* a = shop.cabinet("A", 2, "A1");
    Member* off = shop.cabinet("C", 4, "B1", {}, false);
    if (box == nullptr || a == nullptr || off == nullptr)
        return "skip a member could not join the bridge\n";
    out += "a-denied " + a->waitLine("state 3 link 0 result 2", 10000) + "\n";

    out += "c-off " + off->waitLine("state 0 link 0", 5000) + "\n";
    box->kill();
    a->kill();
    // Another name: the kernel removes the killed box's link pair only some time later.
    Member* magic = shop.box({"--foreign-magic"}, "box2");
    Member* a2 = shop.cabinet("A2", 5, "A1");
    Member* b2 = shop.cabinet("B2", 6, "A2");
    if (magic == nullptr || a2 == nullptr || b2 == nullptr)
        return out + "skip a member could not join the bridge\n";
    // Whichever cabinet hears the other's relayed search first refuses the shop and stops
    // searching, so the other may never hear one.
    const char* kMagic = "state 3 link 0 result 5";
    for (int i = 0; i < 300 && a2->text.find(kMagic) == std::string::npos
                    && b2->text.find(kMagic) == std::string::npos;
         ++i) {
        a2->read(25);
        b2->read(25);
    }
    const bool refused =
        a2->text.find(kMagic) != std::string::npos || b2->text.find(kMagic) != std::string::npos;
    out += std::string("magic ") + (refused ? kMagic : "not seen") + "\n";
    return out;
}

std::string pairLink(Shop& shop)
{
    std::string out;
    Member* a = shop.cabinet("A", 2, "A1", {"--pair-link", "10.77.0.3", "--match"});
    Member* b = shop.cabinet("B", 3, "A2", {"--pair-link", "10.77.0.2", "--match"});
    if (a == nullptr || b == nullptr)
        return "skip a member could not join the bridge\n";
    out += "a-linked " + a->waitLine("link 3 .*primary 1", 15000) + "\n";
    out += "b-linked " + b->waitLine("link 3", 15000) + "\n";
    out += "a-result " + a->waitLine("^result ", 20000) + "\n";
    out += "b-result " + b->waitLine("^result ", 20000) + "\n";
    return out;
}

bool has(const std::string& findings, const std::string& line)
{
    return findings.find(line) != std::string::npos;
}

TEST(StoreShop, CabinetsLinkMatchCastAndNoticeALostPartner)
{
    const std::string f = runScenario(&linkMatchCastAndLosePair);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "b-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "b-viewer cast role 2 received 1 casting 0")) << f;
    EXPECT_TRUE(has(f, "a-casting cast role 1 received 0 casting 1")) << f;
    EXPECT_TRUE(has(f, "b-casting cast role 2 received 0 casting 1")) << f;
    EXPECT_TRUE(has(f, "a-course course 00000002 boost 1")) << f;
    EXPECT_TRUE(has(f, "b-course course 00000002 boost 1")) << f;
    const std::regex starts("a-start ([0-9]+)\nb-start ([0-9]+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(f, m, starts)) << f;
    EXPECT_EQ(m[1].str(), m[2].str()) << "one start time";
    const std::regex server("server-ready ([0-9]+)\nserver-start ([0-9]+)\n");
    std::smatch s;
    ASSERT_TRUE(std::regex_search(f, s, server)) << f;
    EXPECT_EQ(std::stoul(s[2].str()), std::stoul(s[1].str()) + 9000) << f;
    EXPECT_EQ(s[2].str(), m[1].str()) << f;
    // Each cabinet's clock was aligned by at least one answered ping. How close the best
    // correction comes to 2 ms in the few seconds the pings run depends on how the host schedules
    // four processes (under a heavy load it stays above); the pacing and its 2 ms stop are pinned
    // on a scripted server in StoreMatchTest.
    const std::regex latency("-course course [0-9a-f]+ boost 1 latency ([0-9-]+)");
    int aligned = 0;
    for (auto it = std::sregex_iterator(f.begin(), f.end(), latency); it != std::sregex_iterator();
         ++it, ++aligned) {
        const int correction = std::stoi((*it)[1].str());
        EXPECT_GE(correction, 0) << f;
        EXPECT_LT(correction, 9999999) << "no ping was answered:\n" << f;
    }
    EXPECT_EQ(aligned, 2) << f;
    EXPECT_TRUE(has(f, "a-result result 1 opponent B count 99 pointers 0 garage 1")) << f;
    EXPECT_TRUE(has(f, "b-result result 1 opponent A count 99 pointers 0 garage 1")) << f;
    EXPECT_TRUE(has(f, "b-cast-ended cast role 0 received 0 casting 0")) << f;
    EXPECT_TRUE(has(f, "stranger forged")) << f;
    EXPECT_TRUE(has(f, "a-unchanged yes")) << "forged records moved A's states:\n" << f;
    const std::regex lost("a-pair-lost state 2 link 1 .* after ([0-9]+)");
    std::smatch l;
    ASSERT_TRUE(std::regex_search(f, l, lost)) << f;
    EXPECT_LE(std::stoi(l[1].str()), 22) << f;
}

TEST(StoreShopBox, ALostBoxStartsANewSearch)
{
    const std::string f = runScenario(&loseTheBox);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-found state 2 link 1")) << f;
    EXPECT_TRUE(has(f, "a-searching state 1 link 1")) << f;
}

TEST(StoreShopRefusals, DenyForeignMagicAndMonitorOff)
{
    const std::string f = runScenario(&refusals);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-denied state 3 link 0 result 2")) << f;
    EXPECT_TRUE(has(f, "c-off state 0 link 0")) << f;
    EXPECT_TRUE(has(f, "magic state 3 link 0 result 5")) << f;
}

TEST(StoreShopPairLink, TwoCabinetsLinkedDirectlyMatch)
{
    const std::string f = runScenario(&pairLink);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << f.substr(5);
    EXPECT_TRUE(has(f, "a-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "b-linked state 2 link 3")) << f;
    EXPECT_TRUE(has(f, "a-result result 1 opponent B count 99 pointers 0 garage 1")) << f;
    EXPECT_TRUE(has(f, "b-result result 1 opponent A count 99 pointers 0 garage 1")) << f;
}

#endif

} // namespace
} // namespace store_shop_test
