// The live cast between two cabinets, each a cabinet harness in a network namespace of its own on
// the shop bridge, linked directly: A (10.77.0.2) races two scripted cars and casts every racing
// frame to B's port 19999; B (10.77.0.3) runs its attract loop, whose live race shows A's race.
// Pinned from both transcripts: B relays 5, its screen ends with 5, the live race loads A's
// description, sends 1, starts on A's 4097, its cars take exactly the positions of A's packets
// (the newest packet of each frame looked up in A's log by its race time), its local actors
// race, it ends at once on A's 4098 (no wait, no fade), sends 3, and the loop ends with 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/net/ShopNamespace.h"

namespace live_race_shop_test {
namespace {

#if defined(RC_CABINET_HARNESS)

using shop_ns::Member;
using shop_ns::runScenario;
using shop_ns::Shop;

// A races on for this long after B's ready before it leaves the race.
constexpr int kCAST_MS = 3000;
constexpr const char* kSPLIT = "==== B\n";

std::string castBetweenTwoCabinets(Shop& shop)
{
    Member* a = shop.cabinet("A", 2, "A1",
                             {"--pair-link", "10.77.0.3", "--race-live", std::to_string(kCAST_MS)});
    Member* b = shop.cabinet("B", 3, "A2", {"--pair-link", "10.77.0.2", "--live-view"});
    if (a == nullptr || b == nullptr)
        return "skip a member could not join the bridge\n";
    // The loop's end after the live race, then A hearing the 3 that B sent at the end.
    const bool ended = !b->waitLine("^loop child ended 0", 90000).empty();
    const bool heard = ended && !a->waitEvent("control received 3", 10000).empty();
    a->read(100);
    b->read(100);
    return std::string(ended ? "" : "B's live race did not end\n")
           + (heard ? "" : "A did not hear 3\n") + "==== A\n" + a->text + kSPLIT + b->text;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool startsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

std::vector<std::string> withPrefix(const std::vector<std::string>& all, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : all)
        if (startsWith(line, prefix))
            out.push_back(line);
    return out;
}

// The index of the first line equal to `line` at or after `from`; -1 when none.
long find(const std::vector<std::string>& all, const std::string& line, long from = 0)
{
    for (size_t i = size_t(from < 0 ? 0 : from); i < all.size(); ++i)
        if (all[i] == line)
            return long(i);
    return -1;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

TEST(LiveRaceShop, TheIdleCabinetsLoopShowsThePairedRaceFromItsPackets)
{
    const std::string f = runScenario(&castBetweenTwoCabinets);
    if (f.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here (unshare needs "
                        "CAP_SYS_ADMIN, the bridge CAP_NET_ADMIN): "
                     << f.substr(5);
    const size_t split = f.find(kSPLIT);
    ASSERT_NE(split, std::string::npos) << f;
    ASSERT_EQ(f.rfind("==== A\n", 0), 0u) << f;
    const std::vector<std::string> a = lines(f.substr(7, split - 7));
    const std::vector<std::string> b = lines(f.substr(split + std::string(kSPLIT).size()));
    SCOPED_TRACE(f.size() > 20000 ? f.substr(0, 10000) + "\n...\n" + f.substr(f.size() - 10000) : f);

    // A's race and B's copy of its description: two cars on A's course, A's player on car 0.
    ASSERT_NE(find(a, "race ready cars 2 course 00000000"), -1);
    EXPECT_NE(find(b, "live description cars 2 course 00000000 paired 0"), -1);

    // B's loop: the relay of 5, the screen shown then ending with 5, the live race's state.
    const long relayed = find(b, "loop signalled live");
    ASSERT_NE(relayed, -1);
    const long screenEnded = find(b, "loop child ended 5", relayed);
    ASSERT_NE(screenEnded, -1);
    const long shown = find(b, "loop state 9", screenEnded);
    ASSERT_NE(shown, -1);
    for (long i = screenEnded + 1; i < shown; ++i)
        EXPECT_FALSE(startsWith(b[size_t(i)], "loop ")) << "the live race is the next screen";
    std::vector<int> states;
    for (const std::string& line : withPrefix(b, "live state "))
        if (int s = std::atoi(line.c_str() + 11); s >= 0)
            states.push_back(s);
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 5})) << "no wait after a finish, no fade";
    // Loaded, it says so (the states are sampled after each frame, so the 1 sent in the last
    // tick of state 2 comes before the line of that state), and it starts only after A's start.
    const long ready = find(b, "cast control sent 1");
    EXPECT_GT(ready, find(b, "live state 1"));
    EXPECT_LT(ready, find(b, "live state 3"));
    EXPECT_LT(find(b, "cast control received 4097"), find(b, "live state 5"));

    // The control codes each monitor sent and heard, in order (A's 4097 goes out from its
    // monitor's own answer to 1, so only B's side shows it).
    EXPECT_EQ(withPrefix(b, "cast control "),
              (std::vector<std::string>{"cast control sent 1", "cast control received 4097",
                                        "cast control received 4098", "cast control sent 3"}));
    EXPECT_EQ(withPrefix(a, "cast control "),
              (std::vector<std::string>{"cast control received 1", "cast control sent 4098",
                                        "cast control received 3"}));
    // The end notice ends the live race, and then the loop, at once: 3 and the loop's end
    // follow it.
    const long notice = find(b, "cast control received 4098");
    EXPECT_GT(find(b, "loop child ended 0", notice), notice);
    EXPECT_GT(find(b, "cast control sent 3", notice), notice);

    // A's packets by race time: car 0's and car 1's x, both conditions.
    std::map<int, std::vector<std::string>> sent;
    for (const std::string& line : withPrefix(a, "sent ")) {
        const std::vector<std::string> w = words(line);
        ASSERT_EQ(w.size(), 6u) << line;
        sent[std::atoi(w[1].c_str())] = {w[2], w[3], w[4], w[5]};
    }
    ASSERT_FALSE(sent.empty());
    const std::vector<std::string> exits = withPrefix(a, "race exit ");
    ASSERT_EQ(exits.size(), 1u);
    const std::vector<std::string> exit = words(exits[0]);

    // B's frames in the race: each car's newest packet is one A sent, with the same x to the
    // last bit; the local actors take the packets' conditions (3 standing at the start, 4
    // racing). Once a car has raced ten frames (its speed estimate settled) the shown pose is
    // that packet's carried on for at most 0.1 s at the car's speed: 30 and 24 m/s.
    const std::vector<std::string> follows = withPrefix(b, "follow ");
    int previous = -1, matched = 0, racing = 0;
    for (const std::string& line : follows) {
        SCOPED_TRACE(line);
        const std::vector<std::string> w = words(line);
        ASSERT_EQ(w.size(), 11u);
        const int t0 = std::atoi(w[1].c_str()), t1 = std::atoi(w[3].c_str());
        EXPECT_EQ(t0, t1) << "both cars take every packet";
        EXPECT_GT(t0, 0) << "the race has started";
        EXPECT_GT(t0, previous) << "the packets in their order";
        previous = t0;
        const auto packet = sent.find(t0);
        ASSERT_NE(packet, sent.end()) << "a race time A sent";
        EXPECT_EQ(w[2], packet->second[0]);
        EXPECT_EQ(w[4], packet->second[1]);
        EXPECT_TRUE(w[9] == "3" || w[9] == "4");
        EXPECT_TRUE(w[10] == "3" || w[10] == "4");
        if (packet->second[2] == "4" && packet->second[3] == "4" && ++racing > 10) {
            EXPECT_LE(std::fabs(std::atof(w[6].c_str()) - std::atof(w[2].c_str())), 3.0 + 1e-3);
            EXPECT_LE(std::fabs(std::atof(w[7].c_str()) - std::atof(w[4].c_str())), 2.4 + 1e-3);
        }
        ++matched;
    }
    EXPECT_EQ(matched, int(follows.size()));
    EXPECT_GE(racing, 30) << "about 3 s of racing frames";
    ASSERT_FALSE(follows.empty());
    EXPECT_EQ(words(follows.back())[9], "4") << "the actors race when A leaves";
    ASSERT_EQ(exit.size(), 3u);
    EXPECT_LE(previous, std::atoi(exit[2].c_str())) << "nothing after A left the race";
}

#endif

} // namespace
} // namespace live_race_shop_test
