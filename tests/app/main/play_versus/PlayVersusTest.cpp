// An in-shop versus between a shop's pair of cabinets (tests/app/main/play_online/OnlinePair.h
// with seats A1 and A2), played by scripts/play/versus-a.play and versus-b.play at real pace on
// the small data set, each with a new player's card in its own keshdaemon (each in a name of its
// own, B's of a class that shows the start's aura), after each operator's set-up
// (scripts/play/operator-versus-a.play, -b.play: the seat, the in-shop win limit of one win).
// A's player finds nobody in the 16 s search and waits in a time attack; B's entry breaks into
// that race with the found-opponent dialog; both meet in the condition select, start 10 s after
// the in-shop server's start time with the aura cue, exchange the goal, are paid the race's
// points and are asked at the continue, where both decline. Each card then holds its player's
// in-shop record; each shot shows the texts its frame drew, both drivers' names where both stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/PngFile.h"
#include "tests/app/main/PlayTestSupport.h"
#include "tests/app/main/play_online/OnlinePair.h"

namespace play_versus_test {
namespace {

#if defined(RC_NETFAKES_PROGRAM) && defined(KESHDAEMON_PATH) && defined(RC_TORVANE_PROGRAM)        \
    && defined(RC_CARDINFO_PROGRAM) && defined(RC_ONLINE_ROAD_DATA)

online_road::Programs programs()
{
    online_road::Programs p;
    p.torvane = RC_TORVANE_PROGRAM;
    p.netfakes = RC_NETFAKES_PROGRAM;
    p.keshdaemon = KESHDAEMON_PATH;
    p.dataSet = RC_ONLINE_ROAD_DATA;
    return p;
}

using play_support::cardValue;
using play_support::readText;
using play_support::repositoryTop;

std::string cardinfo(const std::string& args, int* status)
{
    return play_support::cardinfo(RC_CARDINFO_PROGRAM, args, status);
}

// The first match of `pattern` in `text`, its groups in *m; false when none.
bool search(const std::string& text, const std::string& pattern, std::smatch* m)
{
    return std::regex_search(text, *m, std::regex(pattern));
}

// The number after "KEY = " in the data set's game settings, or NaN.
double gameSetting(const std::string& key)
{
    const std::string text =
        readText(std::string(RC_ONLINE_ROAD_DATA) + "/data/GAME/GAME_SETTING.ini");
    std::smatch m;
    if (!search(text, "(^|\n)" + key + " = ([-0-9.]+)", &m))
        return std::nan("");
    return std::stod(m[2]);
}

// The players' names on their cards, cabinet A's and B's: each screen that shows both tells them
// apart. B's card is of driver class 10, the lowest class whose drivers show the start's aura:
// both races of the pair play the aura cue, for B's own car and for A's opponent.
constexpr const char* kPLAYER_A = "HERON";
constexpr const char* kPLAYER_B = "OSPREY";
constexpr int kCLASS_B = 10;
// The car of a new player's card on the small data set: its first car (tools/gamedbgen).
constexpr const char* kFIRST_CAR = "アーケル D15";

// One cabinet's folder: the shared data set, its card folder with a new player's card in
// `player`'s name and of `driverClass`, its script with the shots redirected, its operator's
// set-up, and settings that log the cues played.
bool prepare(const std::string& top, const std::string& data, const std::string& name,
             const std::string& player, int driverClass, online_pair::Cabinet* c,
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
    const std::string made =
        cardinfo("--new " + online_road::quoted(c->folder + "/card/play.crd") + " --name "
                     + online_road::quoted(player) + " --class " + std::to_string(driverClass),
                 &status);
    if (status != 0) {
        *why = made;
        return false;
    }
    const std::string original =
        readText(repositoryTop() + "scripts/play/versus-" + name + ".play");
    if (original.empty()) {
        *why = "no scripts/play/versus-" + name + ".play";
        return false;
    }
    c->playScript = c->folder + "/versus.play";
    std::ofstream(c->playScript) << play_support::scriptFor(original, "versus", top + "/shots", shots);
    c->operatorScript = repositoryTop() + "scripts/play/operator-versus-" + name + ".play";
    c->extraIni = c->folder + "/cues.ini";
    std::ofstream(c->extraIni) << "[ DebugSetting ]\nCUE_LOG = 1\n";
    return true;
}

// A "[seqVSRace] the goal settled ..." line taken apart.
struct Settled
{
    bool found = false, merged = false;
    unsigned total0 = 0, total1 = 0;
    double difference = 0.0;
    int reason = -1, actor = -1;
    bool won = false;
};

Settled settledOf(const std::string& output)
{
    Settled s;
    std::smatch m;
    if (!search(output,
                "\\[seqVSRace\\] the goal settled \\((merged with the peer's|ours alone), [0-9]+ "
                "sent\\): totals ([0-9]+) and ([0-9]+) ms, difference (-?[0-9.]+) m \\(actor 0's "
                "view\\), abort reason (-?[0-9]+); the player, actor ([01]), (won|lost)",
                &m))
        return s;
    s.found = true;
    s.merged = m[1] == "merged with the peer's";
    s.total0 = unsigned(std::stoul(m[2]));
    s.total1 = unsigned(std::stoul(m[3]));
    s.difference = std::stod(m[4]);
    s.reason = std::stoi(m[5]);
    s.actor = std::stoi(m[6]);
    s.won = m[7] == "won";
    return s;
}

// What each shot shows, by its file name: the fewest texts its screen draws, each checked where
// its frame drew it (scripts/check_shot.py --texts), and the drivers' names among them (the
// player's, or both) and the car.
enum Names { NO_NAMES, PLAYER_NAME, BOTH_NAMES };
struct ShotTexts
{
    const char* file;
    int least;
    Names names = NO_NAMES;
    bool car = false;
};
const ShotTexts kSHOT_TEXTS[] = {
    {"a_01_card_insert.png", 2},
    {"a_02_card_data.png", 1},
    {"a_03_garage.png", 1},
    {"a_04_mode_select.png", 1},
    {"a_05_searching.png", 1},
    {"a_06_waiting_mode_select.png", 1},
    // The time attack's course selection under the in-shop banner.
    {"a_07_ta_course.png", 2},
    // The time attack's HUD, before and as the found-opponent dialog breaks in: the player's
    // driver block.
    {"a_08_ta_race.png", 2, PLAYER_NAME, true},
    {"a_09_found_opponent.png", 2, PLAYER_NAME, true},
    // The opponent's profile; the start layout, the player's block and the opponent's; the
    // countdown's HUD, both drivers' names and cars in its right block.
    {"a_10_profile.png", 2, BOTH_NAMES},
    {"a_11_course.png", 1},
    {"a_12_boost.png", 1},
    {"a_13_race_start.png", 2, BOTH_NAMES},
    {"a_13_race.png", 4, BOTH_NAMES, true},
    {"a_14_result.png", 1},
    {"a_15_continue.png", 1},
    {"a_16_session_end.png", 1},
    {"a_17_attract.png", 1},
    {"b_01_card_insert.png", 2},
    {"b_02_card_data.png", 1},
    {"b_03_garage.png", 1},
    {"b_04_mode_select.png", 1},
    {"b_05_searching.png", 1},
    {"b_06_profile.png", 2, BOTH_NAMES},
    {"b_07_course.png", 1},
    {"b_08_boost.png", 1},
    {"b_09_race_start.png", 2, BOTH_NAMES},
    {"b_09_race.png", 4, BOTH_NAMES, true},
    {"b_10_result.png", 1},
    {"b_11_continue.png", 1},
    {"b_12_session_end.png", 1},
    {"b_13_attract.png", 1},
};

TEST(PlayVersus, TheWaitingTimeAttackIsBrokenIntoAndBothCabinetsRaceKirimiAndKeepTheirRecords)
{
    play_support::TempFolder work("play_versus", "PLAY_VERSUS_KEEP");
    ASSERT_FALSE(work.path.empty());
    std::string log;
    ASSERT_TRUE(online_road::writeData(programs(), work.path, &log)) << log;
    std::filesystem::create_directories(work.path + "/shots");
    online_pair::Options options;
    options.folder = work.path;
    options.a.seat = "A1";
    options.b.seat = "A2";
    std::vector<std::string> shots;
    std::string why;
    ASSERT_TRUE(prepare(work.path, work.path + "/data", "a", kPLAYER_A, 0, &options.a, &shots, &why))
        << why;
    ASSERT_TRUE(
        prepare(work.path, work.path + "/data", "b", kPLAYER_B, kCLASS_B, &options.b, &shots, &why))
        << why;
    const std::string cardA = online_road::quoted(options.a.folder + "/card/play.crd");
    const std::string cardB = online_road::quoted(options.b.folder + "/card/play.crd");
    int status = -1;
    const std::string beforeA = cardinfo(cardA, &status);
    ASSERT_EQ(status, 0) << beforeA;
    const std::string beforeB = cardinfo(cardB, &status);
    ASSERT_EQ(status, 0) << beforeB;

    const std::string out = online_pair::run(programs(), options);
    if (out.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << out.substr(5);
    ASSERT_NE(out.find("servers ready"), std::string::npos) << out;
    const std::string& a = options.a.output;
    const std::string& b = options.b.output;
    play_support::FailureDigest digest;
    digest.add("A", &a);
    digest.add("B", &b);
    const struct
    {
        const char* name;
        const std::string& text;
        int seat;
    } cabinets[] = {{"A", a, 1}, {"B", b, 2}};
    std::smatch m;
    for (const auto& c : cabinets) {
        SCOPED_TRACE(std::string("cabinet ") + c.name);
        EXPECT_NE(c.text.find("online_road status 0\n"), std::string::npos) << c.text;
        // The operator's set-up: the pair's seat and the in-shop limit of one win.
        EXPECT_NE(c.text.find("online_road operator in-shop win limit 1 seat "
                              + std::to_string(c.seat) + "\n"),
                  std::string::npos)
            << c.text;
        EXPECT_EQ(c.text.find("is not in the program"), std::string::npos) << c.text;
        EXPECT_EQ(c.text.find("no in-shop link"), std::string::npos) << c.text;
        EXPECT_EQ(c.text.find("runtime error"), std::string::npos) << c.text;
        // Both start 10 s after the in-shop server's start time.
        EXPECT_TRUE(search(c.text,
                           "\\[seqVSRace\\] the server's start time -?[0-9]+ passed: the race "
                           "starts 10000 ms later \\(race clock -?[0-9]+ at host [0-9]+ ms\\)\n",
                           &m))
            << c.text;
    }
    // A waited in a time attack (the mode select's option 1, story and time attack only) until
    // B's entry came in: the found-opponent dialog for 5 s ended that race, and the condition
    // select followed without a second matching.
    const size_t taRace = a.find("[seqTimeAttackMode] seqTARace\n");
    const size_t brokenIn = a.find(
        "[seqTARace] an incoming match ends the run: the found-opponent dialog for 5000 ms\n");
    const size_t versusStart = a.find("[seqVSRace] the server's start time");
    ASSERT_NE(taRace, std::string::npos) << a;
    ASSERT_NE(brokenIn, std::string::npos) << a;
    EXPECT_LT(taRace, brokenIn);
    EXPECT_LT(brokenIn, versusStart);
    EXPECT_EQ(a.find("[seqTARace] the run ended"), std::string::npos) << "the race timed out\n"
                                                                      << a;
    EXPECT_EQ(b.find("seqTARace"), std::string::npos) << b;
    // The start's aura cue: in each versus race as it starts, B's class earning it for B's car on
    // both cabinets; not in A's time attack, whose only driver is of class 0. (The small data set
    // has no cue sheet: the log line names the cue the race played, and that it is not there.)
    const std::string aura = "\n[cue] race_start_aura";
    for (const auto& c : cabinets) {
        SCOPED_TRACE(std::string("cabinet ") + c.name);
        const size_t start = c.text.find("[seqVSRace] the server's start time");
        ASSERT_NE(start, std::string::npos) << c.text;
        EXPECT_NE(c.text.find(aura, start), std::string::npos) << c.text;
    }
    EXPECT_EQ(a.find(aura), a.find(aura, versusStart)) << "the time attack played the aura\n" << a;
    // The time attack and the versus race both on KIRIMI, the course the chooser took: its files
    // loaded for each race.
    const std::string kirimi = "\"./data/COURSE/KIRIMI/";
    EXPECT_NE(a.find(kirimi), std::string::npos) << a;
    EXPECT_LT(a.find(kirimi), brokenIn) << "the time attack on KIRIMI";
    EXPECT_NE(a.find(kirimi, brokenIn), std::string::npos) << "the versus race on KIRIMI";
    EXPECT_NE(b.find(kirimi), std::string::npos) << b;

    // The goal exchanged: both hold the merged result, the same totals and difference, from
    // actor 0's view; one player won, the other lost.
    const Settled sa = settledOf(a), sb = settledOf(b);
    ASSERT_TRUE(sa.found) << a;
    ASSERT_TRUE(sb.found) << b;
    EXPECT_TRUE(sa.merged);
    EXPECT_TRUE(sb.merged);
    for (const std::string* text : {&a, &b})
        EXPECT_EQ(text->find("[seqVSRace] the peer's goal was far from ours"), std::string::npos)
            << "the cabinets saw the race apart\n"
            << *text;
    EXPECT_EQ(sa.reason, 0);
    EXPECT_EQ(sb.reason, 0);
    EXPECT_NE(sa.actor, sb.actor);
    EXPECT_NE(sa.won, sb.won);
    EXPECT_EQ(sa.total0, sb.total0);
    EXPECT_EQ(sa.total1, sb.total1);
    EXPECT_DOUBLE_EQ(sa.difference, sb.difference);

    // The result pays the race bonus to both, and the winner the winner's bonus and the
    // advantage: the player's difference at the data set's rate, truncated, within its cap.
    const double raceBonus = gameSetting("RaceBonus"), winnerBonus = gameSetting("VSWinnerBonus");
    const double rate = gameSetting("VSAdvantageBonusRate"),
                 cap = gameSetting("VSAdvantageBonusMax");
    ASSERT_FALSE(std::isnan(raceBonus) || std::isnan(winnerBonus) || std::isnan(rate)
                 || std::isnan(cap));
    const struct
    {
        const char* name;
        const std::string& text;
        const Settled& settled;
        const std::string& before;
        const std::string card;
    } players[] = {{"A", a, sa, beforeA, cardA}, {"B", b, sb, beforeB, cardB}};
    for (const auto& p : players) {
        SCOPED_TRACE(std::string("cabinet ") + p.name);
        ASSERT_TRUE(
            search(p.text,
                   "\\[seqVSResult\\] (won|lost), difference (-?[0-9.]+) m: points ([0-9]+) "
                   "\\+ ([0-9]+) \\+ ([0-9]+) = ([0-9]+), total ([0-9]+); ([0-9]+) "
                   "consecutive victories",
                   &m))
            << p.text;
        EXPECT_EQ(m[1] == "won", p.settled.won);
        const double difference = std::stod(m[2]);
        EXPECT_NEAR(difference, p.settled.actor == 1 ? -p.settled.difference : p.settled.difference,
                    0.01);
        const int battle = std::stoi(m[3]), win = std::stoi(m[4]), advantage = std::stoi(m[5]);
        EXPECT_EQ(battle, int(raceBonus));
        EXPECT_EQ(win, p.settled.won ? int(winnerBonus) : 0);
        const int expectedAdvantage =
            p.settled.won ? std::max(0, std::min(int(difference * rate), int(cap))) : 0;
        EXPECT_EQ(advantage, expectedAdvantage);
        EXPECT_EQ(std::stoi(m[6]), battle + win + advantage);
        const long total = std::stol(m[7]);
        EXPECT_EQ(total, battle + win + advantage) << "a new player's card starts at 0 points";
        EXPECT_EQ(std::stoi(m[8]), p.settled.won ? 1 : 0);
        // The in-shop limit of one win reports no streak: the winner is asked as the loser is,
        // and both decline.
        EXPECT_TRUE(search(p.text,
                           "\\[seqVSContinue\\] the player is asked \\(race won "
                               + std::string(p.settled.won ? "1" : "0") + ", in-shop limit 1\\)\n",
                           &m))
            << p.text;
        EXPECT_NE(p.text.find("[seqVSContinue] the continue ends with 0\n"), std::string::npos)
            << p.text;

        // The card holds the in-shop record (the counters after the online five: battles,
        // wins, no contests, the best run of wins, the current run), the points, one play.
        const std::string after = cardinfo(p.card, &status);
        ASSERT_EQ(status, 0) << after;
        EXPECT_EQ(cardValue(p.before, "battle counters"), "0 0 0 0 0 0 0 0 0 0") << p.before;
        EXPECT_EQ(cardValue(after, "battle counters"),
                  p.settled.won ? "0 0 0 0 0 1 1 0 1 1" : "0 0 0 0 0 1 0 0 0 0")
            << after;
        EXPECT_EQ(cardValue(after, "points"), std::to_string(total)) << after;
        EXPECT_EQ(cardValue(after, "play count"), "1") << after;
    }

    // Every screen was shot at the window's size, something drawn, and shows the texts its frame
    // drew: each inside the window where the frame drew it, none on another, and on the screens
    // of the drivers their names (and on the race's HUD the car).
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
        const auto screen =
            std::find_if(std::begin(kSHOT_TEXTS), std::end(kSHOT_TEXTS),
                         [&file](const ShotTexts& s) { return file == s.file; });
        ASSERT_NE(screen, std::end(kSHOT_TEXTS)) << "no texts are expected in this shot";
        const bool ofA = file.rfind("a_", 0) == 0;
        std::vector<std::string> names;
        if (screen->names != NO_NAMES)
            names.push_back(ofA ? kPLAYER_A : kPLAYER_B);
        if (screen->names == BOTH_NAMES)
            names.push_back(ofA ? kPLAYER_B : kPLAYER_A);
        if (screen->car)
            names.push_back(kFIRST_CAR);
        std::string report;
        EXPECT_TRUE(play_support::shotShowsItsTexts(path, screen->least, &report, names)) << report;
    }
}

#else
TEST(PlayVersus, NeedsTheGameTheFakesAndTheDataSet)
{
    GTEST_SKIP() << "torvane, netfakes, keshdaemon, cardinfo or the small data set is not built";
}
#endif

} // namespace
} // namespace play_versus_test
