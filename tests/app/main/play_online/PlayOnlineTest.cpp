// An online battle between two cabinets of one shop (tests/app/main/OnlinePair.h), played by
// scripts/play/online-a.play and online-b.play at real pace on the small data set, each with a
// new player's card (cardinfo --new, each in a name of its own; cabinet B's at 9 avatar points)
// in its own keshdaemon. The match server pairs them; the chooser takes KIRIMI forward, dry, at
// night while cabinet A holds the brake (the boost stays on); both race from the server's start
// time to the goal, settle the same battle, and decline the continue. Each card then holds its
// player's online record, class points, points and avatar points, and B's a part in its closet;
// each shot shows the texts its frame drew, both players' names where both drivers stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/base/PngFile.h"
#include "tests/app/main/PlayTestSupport.h"
#include "tests/app/main/play_online/OnlinePair.h"

namespace play_online_test {
namespace {

#if defined(RC_NETFAKES_PROGRAM) && defined(KESHDAEMON_PATH) && defined(RC_TORVANE_PROGRAM)        \
    && defined(RC_GAMEDBGEN_TOOL) && defined(RC_LAYOUTGEN_TOOL) && defined(RC_SCENEGEN_TOOL)       \
    && defined(RC_OLFGEN_TOOL) && defined(RC_FONTGEN_TOOL) && defined(RC_CARDINFO_PROGRAM)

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

using play_support::cardValue;
using play_support::readText;
using play_support::repositoryTop;
using play_support::lineOf;

std::string cardinfo(const std::string& args, int* status)
{
    return play_support::cardinfo(RC_CARDINFO_PROGRAM, args, status);
}

// The players' names on their cards, cabinet A's and B's: each screen that shows both tells them
// apart.
constexpr const char* kPLAYER_A = "KESTREL";
constexpr const char* kPLAYER_B = "MERLIN";
// The car of a new player's card on the small data set: its first car (tools/gamedbgen).
constexpr const char* kFIRST_CAR = "アーケル D15";

// One cabinet's folder: the shared data set, its card folder with a new player's card in
// `player`'s name, its script with the shots redirected.
bool prepare(const std::string& top, const std::string& data, const std::string& name,
             const std::string& player, int avatarPoints, online_pair::Cabinet* c,
             std::vector<std::string>* shots, std::string* why)
{
    c->folder = top + "/" + name;
    std::filesystem::create_directories(c->folder + "/card");
    std::error_code error;
    std::filesystem::create_directory_symlink(data, c->folder + "/data", error);
    if (error) {
        *why = "no data link: " + error.message();
        return false;
    }
    int status = -1;
    const std::string made = cardinfo("--new " + online_road::quoted(c->folder + "/card/play.crd")
                                          + " --name " + online_road::quoted(player)
                                          + " --avatar-points " + std::to_string(avatarPoints),
                                      &status);
    if (status != 0) {
        *why = made;
        return false;
    }
    const std::string original =
        readText(repositoryTop() + "scripts/play/online-" + name + ".play");
    if (original.empty()) {
        *why = "no scripts/play/online-" + name + ".play";
        return false;
    }
    c->playScript = c->folder + "/online.play";
    std::ofstream(c->playScript) << play_support::scriptFor(original, "online", top + "/shots", shots);
    c->operatorScript = repositoryTop() + "scripts/play/operator-online.play";
    return true;
}

// A "[seqNetRace] the battle settled: ..." line taken apart.
struct Settled
{
    bool found = false;
    unsigned total0 = 0, total1 = 0;
    double difference = 0.0;
    int reason = -1, actor = -1;
    bool goal = false, won = false;
};

Settled settledOf(const std::string& output)
{
    Settled s;
    const std::regex re("\\[seqNetRace\\] the battle settled: totals ([0-9]+) and ([0-9]+) ms, "
                        "difference (-?[0-9.]+) m \\(actor 0's view\\), abort reason (-?[0-9]+); "
                        "the player, actor ([01]), (reached|did not reach) the goal, (won|lost)");
    std::smatch m;
    if (!std::regex_search(output, m, re))
        return s;
    s.found = true;
    s.total0 = unsigned(std::stoul(m[1]));
    s.total1 = unsigned(std::stoul(m[2]));
    s.difference = std::stod(m[3]);
    s.reason = std::stoi(m[4]);
    s.actor = std::stoi(m[5]);
    s.goal = m[6] == "reached";
    s.won = m[7] == "won";
    return s;
}

// A "[seqNetRace] the goal exchange: ..." line taken apart: this cabinet's measurement of the
// goal, the peer's as its packet brought it, and the merge's outcome.
struct Exchange
{
    bool found = false;
    unsigned own0 = 0, own1 = 0, peer0 = 0, peer1 = 0;
    float ownDifference = 0.0f, peerDifference = 0.0f;
    int outcome = -1;
};

Exchange exchangeOf(const std::string& output)
{
    Exchange e;
    const std::string number = "(-?[0-9.eE+-]+)";
    const std::regex re("\\[seqNetRace\\] the goal exchange: ours ([0-9]+) and ([0-9]+) ms, " + number
                        + " m; the peer's ([0-9]+) and ([0-9]+) ms, " + number + " m; outcome ([0-9])");
    std::smatch m;
    if (!std::regex_search(output, m, re))
        return e;
    e.found = true;
    e.own0 = unsigned(std::stoul(m[1]));
    e.own1 = unsigned(std::stoul(m[2]));
    e.ownDifference = std::stof(m[3]);
    e.peer0 = unsigned(std::stoul(m[4]));
    e.peer1 = unsigned(std::stoul(m[5]));
    e.peerDifference = std::stof(m[6]);
    e.outcome = std::stoi(m[7]);
    return e;
}

// The merge's rule: the peer's values count when its totals lie within 2 s of ours (a missing
// total, 0, yields) and its difference within 50 m; 2 and 3 name which one was far.
int expectedOutcome(const Exchange& e)
{
    auto near = [](unsigned a, unsigned b) {
        return a == 0 || b == 0 || (a > b ? a - b : b - a) <= 2000u;
    };
    if (!near(e.own0, e.peer0) || !near(e.own1, e.peer1))
        return 2;
    return std::fabs(double(e.ownDifference) - double(e.peerDifference)) <= 50.0 ? 0 : 3;
}

// What each cabinet's shot shows, by its file name after the cabinet's "a_" or "b_": the fewest
// texts its screen draws, each checked where its frame drew it (scripts/check_shot.py --texts),
// and whether both players' names and the car, or the player's own name, are among them.
struct ShotTexts
{
    const char* file;
    int least;
    bool names = false, car = false, ownName = false;
};
const ShotTexts kSHOT_TEXTS[] = {
    {"01_card_insert.png", 2},
    {"02_card_data.png", 1},
    {"03_garage.png", 1},
    {"04_mode_select.png", 1},
    {"05_matching.png", 1},
    // The opponent's profile: both players' names.
    {"06_profile.png", 2, true},
    {"07_course.png", 1},
    {"08_time_of_day.png", 1},
    {"09_boost.png", 1},
    // The start layout: the player's block and the opponent's.
    {"10_race_start.png", 2, true},
    // The countdown: the HUD's right block, both drivers' names and cars.
    {"10_race.png", 4, true, true},
    // The driver-class result: the player's name (a new card's driver has no team).
    {"11_class_result.png", 1, false, false, true},
    {"12_result.png", 1},
    {"13_continue.png", 1},
    {"14_session_end.png", 1},
    {"15_attract.png", 1},
};

TEST(PlayOnline, TwoCabinetsAreMatchedRaceKirimiAtNightAndKeepTheirRecords)
{
    play_support::TempFolder work("play_online", "PLAY_ONLINE_KEEP");
    ASSERT_FALSE(work.path.empty());
    std::string log;
    ASSERT_TRUE(online_road::writeData(programs(), work.path, &log)) << log;
    std::filesystem::create_directories(work.path + "/shots");
    online_pair::Options options;
    options.folder = work.path;
    std::vector<std::string> shots;
    std::string why;
    ASSERT_TRUE(prepare(work.path, work.path + "/data", "a", kPLAYER_A, 0, &options.a, &shots, &why))
        << why;
    ASSERT_TRUE(prepare(work.path, work.path + "/data", "b", kPLAYER_B, 9, &options.b, &shots, &why))
        << why;
    ASSERT_GE(shots.size(), 20u);
    const std::string cardA = online_road::quoted(options.a.folder + "/card/play.crd");
    const std::string cardB = online_road::quoted(options.b.folder + "/card/play.crd");
    int status = -1;
    const std::string beforeA = cardinfo(cardA, &status);
    ASSERT_EQ(status, 0) << beforeA;
    const std::string beforeB = cardinfo(cardB, &status);
    ASSERT_EQ(status, 0) << beforeB;
    EXPECT_EQ(cardValue(beforeB, "avatar points"), "9") << beforeB;
    EXPECT_EQ(cardValue(beforeB, "avatar parts"), "none") << beforeB;

    const std::string out = online_pair::run(programs(), options);
    if (out.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << out.substr(5);
    ASSERT_NE(out.find("servers ready"), std::string::npos) << out;
    const std::string& a = options.a.output;
    const std::string& b = options.b.output;
    play_support::FailureDigest digest;
    digest.add("A", &a);
    digest.add("B", &b);
    for (const std::string* text : {&a, &b}) {
        SCOPED_TRACE(text == &a ? "cabinet A" : "cabinet B");
        EXPECT_NE(text->find("online_road status 0\n"), std::string::npos) << *text;
        // The operator set the online win limit to one win first: the winner's continue then
        // ends the mode instead of searching again.
        EXPECT_NE(text->find("online_road operator online win limit 1\n"), std::string::npos)
            << *text;
        EXPECT_EQ(text->find("is not in the program"), std::string::npos) << *text;
        EXPECT_EQ(text->find("runtime error"), std::string::npos) << *text;
        // Matched, the course fixed by the server, the race on its start time.
        EXPECT_NE(lineOf(*text, "\\] WAIT_COURSE_SELECTED -> WAIT_RESOURCE_LOAD_READY$"), "")
            << *text;
        EXPECT_NE(lineOf(*text, "\\[seqNetRace\\] the server's start time -?[0-9]+ passed: the "
                                "race starts 10000 ms later"),
                  "")
            << *text;
        // The online battle played once, no continue.
        EXPECT_NE(text->find("[BookKeeping] modes played 0 0 1 0 continued 0 0 0 0"),
                  std::string::npos)
            << *text;
    }
    // The server paired the two and made one of them the chooser (index 1), who took the first
    // course (KIRIMI, record 0) forward, dry, at night (time nibble 1); the boost stayed on,
    // one cabinet having held the brake.
    const std::string match = readText(work.path + "/matchserver.out");
    EXPECT_NE(lineOf(match, "^decided [0-9]+ index 0$"), "") << match;
    EXPECT_NE(lineOf(match, "^decided [0-9]+ index 1$"), "") << match;
    EXPECT_NE(match.find("course 00100000 boost 1\n"), std::string::npos) << match;

    // Both races ended at the goal (abort reason 0, not the time-up), where the first car to
    // reach it ends the race for both: the winner's driver reached the goal on its own cabinet,
    // the other's car was stopped short of it, unless it reached the goal on its own cabinet
    // before the winner's goal came there (a finish 11 ms apart was seen). Each cabinet measured
    // the goal (the winner's time, none or its own for the other car, and the difference), the
    // one with the opponent's car as its
    // packets drew it, and sent its measurement to the other, which received it exactly.
    const Exchange ea = exchangeOf(a), eb = exchangeOf(b);
    ASSERT_TRUE(ea.found) << a;
    ASSERT_TRUE(eb.found) << b;
    EXPECT_EQ(ea.peer0, eb.own0);
    EXPECT_EQ(ea.peer1, eb.own1);
    EXPECT_EQ(ea.peerDifference, eb.ownDifference);
    EXPECT_EQ(eb.peer0, ea.own0);
    EXPECT_EQ(eb.peer1, ea.own1);
    EXPECT_EQ(eb.peerDifference, ea.ownDifference);
    // Both merged by the same rule, with the same outcome.
    EXPECT_EQ(ea.outcome, expectedOutcome(ea));
    EXPECT_EQ(eb.outcome, expectedOutcome(eb));
    EXPECT_EQ(ea.outcome, eb.outcome);
    const Settled sa = settledOf(a), sb = settledOf(b);
    ASSERT_TRUE(sa.found) << a;
    ASSERT_TRUE(sb.found) << b;
    EXPECT_EQ(sa.reason, 0);
    EXPECT_EQ(sb.reason, 0);
    EXPECT_NE(sa.actor, sb.actor);
    // One won, at the goal. The other did not reach it, or reached it later by less than a goal
    // packet's way between the cabinets (a second is far more than the shop's network and a
    // frame take), and then both settled its time too.
    EXPECT_NE(sa.won, sb.won);
    const Settled& winning = sa.won ? sa : sb;
    const Settled& losing = sa.won ? sb : sa;
    EXPECT_TRUE(winning.goal);
    const int winner = winning.actor;
    for (const Settled* settled : {&sa, &sb}) {
        const unsigned winnerTotal = winner == 0 ? settled->total0 : settled->total1;
        const unsigned loserTotal = winner == 0 ? settled->total1 : settled->total0;
        EXPECT_GT(winnerTotal, 0u);
        if (losing.goal) {
            EXPECT_GT(loserTotal, winnerTotal);
            EXPECT_LT(loserTotal - winnerTotal, 1000u);
        } else {
            EXPECT_EQ(loserTotal, 0u);
        }
    }
    if (ea.outcome == 0) {
        // Merged: both settled the same battle, the means of the two measurements.
        EXPECT_EQ(sa.total0, sb.total0);
        EXPECT_EQ(sa.total1, sb.total1);
        EXPECT_DOUBLE_EQ(sa.difference, sb.difference);
        EXPECT_NEAR(sa.difference, (double(ea.ownDifference) + double(ea.peerDifference)) / 2.0, 0.005);
    } else {
        // Each copy of the other car strayed too far from it for the two measurements to be
        // one: each cabinet's own stands.
        EXPECT_NE(lineOf(a, "\\[seqNetRace\\] the peer's goal was far from ours"), "") << a;
        EXPECT_NE(lineOf(b, "\\[seqNetRace\\] the peer's goal was far from ours"), "") << b;
        for (const auto& [settled, exchange] : {std::pair{&sa, &ea}, std::pair{&sb, &eb}}) {
            EXPECT_EQ(settled->total0, exchange->own0);
            EXPECT_EQ(settled->total1, exchange->own1);
            EXPECT_NEAR(settled->difference, double(exchange->ownDifference), 0.005);
        }
    }
    EXPECT_NE(lineOf(a, std::string("\\[seqNetResult\\] ") + (sa.won ? "won" : "lost")), "") << a;
    EXPECT_NE(lineOf(b, std::string("\\[seqNetResult\\] ") + (sb.won ? "won" : "lost")), "") << b;

    // Each card holds its player's online record: one battle, won or lost; the class points
    // moved by the class update (a new player's class and its 0 points: the winner's rise, the
    // loser's stay at the floor of the lowest class), the points earned, the avatar points;
    // cabinet B's card, at 9 avatar points before, wrapped into a part in its closet.
    const std::string afterA = cardinfo(cardA, &status);
    ASSERT_EQ(status, 0) << afterA;
    const std::string afterB = cardinfo(cardB, &status);
    ASSERT_EQ(status, 0) << afterB;
    const struct
    {
        const char* name;
        const std::string& before;
        const std::string& after;
        bool won;
    } cards[] = {{"A", beforeA, afterA, sa.won}, {"B", beforeB, afterB, sb.won}};
    for (const auto& c : cards) {
        SCOPED_TRACE(std::string("card ") + c.name);
        EXPECT_EQ(cardValue(c.before, "class"), "0, class points 0") << c.before;
        if (c.won)
            EXPECT_TRUE(std::regex_match(cardValue(c.after, "class"),
                                         std::regex("0, class points [1-9][0-9]*")))
                << c.after;
        else
            EXPECT_EQ(cardValue(c.after, "class"), "0, class points 0") << c.after;
        EXPECT_NE(cardValue(c.after, "points"), "0") << c.after;
        // Battles, wins, no contests, the best run of wins, the current run.
        const std::string counters = cardValue(c.after, "battle counters");
        EXPECT_EQ(counters.rfind(c.won ? "1 1 0 1 1 " : "1 0 0 0 0 ", 0), 0u) << c.after;
        EXPECT_EQ(cardValue(c.after, "play count"), "1") << c.after;
    }
    EXPECT_NE(cardValue(afterA, "avatar points"), "0") << afterA;
    EXPECT_NE(cardValue(afterB, "avatar parts"), "none") << afterB;
    EXPECT_NE(lineOf(b, "\\[seqNetResult\\] .*avatar points 9 \\+ [0-9]+ gives [0-9]+, a new part"),
              "")
        << b;

    // Every screen was shot at the window's size, something drawn, and shows the texts its frame
    // drew: each inside the window where the frame drew it, none on another, and on the screens
    // of both players their names (and on the race's HUD the car).
    for (const std::string& path : shots) {
        SCOPED_TRACE(path);
        PngImage image;
        std::string error;
        ASSERT_TRUE(png_file::read(path.c_str(), &image, &error)) << error;
        EXPECT_EQ(image.width, 800u);
        EXPECT_EQ(image.height, 600u);
        size_t lit = 0;
        for (size_t i = 0; i < image.rgb.size(); ++i)
            lit += image.rgb[i] != 0;
        EXPECT_GT(lit, 0u) << "nothing drawn";
        const std::string file = path.substr(path.rfind('/') + 1);
        const bool ofA = file.rfind("a_", 0) == 0;
        const std::string player = ofA ? kPLAYER_A : kPLAYER_B;
        const std::string opponent = ofA ? kPLAYER_B : kPLAYER_A;
        const auto screen =
            std::find_if(std::begin(kSHOT_TEXTS), std::end(kSHOT_TEXTS),
                         [&file](const ShotTexts& s) { return file.substr(2) == s.file; });
        ASSERT_NE(screen, std::end(kSHOT_TEXTS)) << "no texts are expected in this shot";
        std::vector<std::string> names;
        if (screen->names)
            names = {player, opponent};
        else if (screen->ownName)
            names = {player};
        if (screen->car)
            names.push_back(kFIRST_CAR);
        std::string report;
        EXPECT_TRUE(play_support::shotShowsItsTexts(path, screen->least, &report, names)) << report;
    }
}

#else
TEST(PlayOnline, NeedsTheGameTheFakesAndTheGenerators)
{
    GTEST_SKIP() << "torvane, netfakes, keshdaemon, cardinfo or a data generator is not built";
}
#endif

} // namespace
} // namespace play_online_test
