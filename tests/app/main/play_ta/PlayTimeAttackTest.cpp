// A time attack played by scripts/play/ta.play on the online road (tests/app/main/OnlineRoad.h):
// the small data set, a stepped clock, an X server of its own, the server fakes serving ranking
// tables of this test's, and keshdaemon (kesh_test::DaemonProcess) on a key and a control FIFO of
// its own with a new player's card (cardinfo --new) that the script puts in the slot. The script
// passes the entry, picks the second course (SORAGATA), reverse, rain, drives the race to the
// goal, answers the result, buys a continue and retries the course (straight to the race),
// drives it again, answers "no" to the second continue and leaves the tuning shop by its exit.
// The run ends with status 0; the card holds the better run's time with its splits on the rain
// record; all four kinds of ranking table were fetched and the backup holds them as served,
// entry by entry; each new record was checked at both servers with its time; the bookkeeping
// counts one time attack, two wet course choices and one continue; the continue was billed
// once; and every shot shows its screen's module lists and the texts its frame drew, each
// inside the window where it was drawn and none on another (scripts/check_shot.py --texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/PngFile.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "seq/ranking/cRankingUpdater.h"
#include "tests/app/main/OnlineRoad.h"
#include "tests/app/main/PlayTestSupport.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tools/layoutgen/LayoutGenGame.h"

namespace play_time_attack_test {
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

std::string cardinfo(const std::string& args, int* status)
{
    return play_support::cardinfo(RC_CARDINFO_PROGRAM, args, status);
}

uint32_t word16(const std::string& bytes, size_t at)
{
    if (at + 2 > bytes.size())
        return 0xFFFFFFFFu;
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

uint32_t word32(const std::string& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        return 0xFFFFFFFFu;
    return word16(bytes, at) | word16(bytes, at + 2) << 16;
}

// The time field of each rank check of `type` among `kept`, in the order they came; the time
// sits at `timeAt` and the three splits after it at `splitsAt`, each 32 bits.
struct Check
{
    uint32_t time, splits[3];
};
std::vector<Check> rankChecks(const std::vector<std::string>& kept, uint32_t type, size_t timeAt,
                              size_t splitsAt)
{
    std::vector<Check> out;
    for (const std::string& request : kept)
        if (word16(request, 0) == type)
            out.push_back({word32(request, timeAt),
                           {word32(request, splitsAt), word32(request, splitsAt + 4),
                            word32(request, splitsAt + 8)}});
    return out;
}

// A run's record as the race prints it: "[seqTARace] the run's time: T ms, splits A B C" and
// ", a new record" when it was one.
struct PlayedRun
{
    uint32_t time = 0, splits[3] = {};
    bool newRecord = false;
};
std::vector<PlayedRun> playedRuns(const std::string& out)
{
    std::vector<PlayedRun> found;
    const std::string head = "[seqTARace] the run's time: ";
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
        const std::string line = out.substr(at, out.find('\n', at) - at);
        PlayedRun r;
        unsigned t = 0, a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str() + head.size(), "%u ms, splits %u %u %u", &t, &a, &b, &c) != 4)
            continue;
        r.time = t;
        r.splits[0] = a;
        r.splits[1] = b;
        r.splits[2] = c;
        r.newRecord = line.find(", a new record") != std::string::npos;
        found.push_back(r);
    }
    return found;
}

// The ranking tables the two servers serve every download of the run (their replies' files
// "type-16.bin" and "type-18.bin", tests/app/main/OnlineRoad.h): the ten best of two races, the
// one played (SORAGATA reverse in the rain, race 7) and KIRIMI forward in the dry (race 0), and
// the car best of race 23, whose reply is the last a download asks for. Each server's entries
// differ (names, times), so that a table stored under the other mode shows.
constexpr uint32_t kPLAYED_RACE = 7;
constexpr uint32_t kOTHER_RACE = 0;
constexpr uint32_t kCAR_BEST_RACE = 23;

struct ServedEntry
{
    std::string name;
    uint32_t total, player, date;
    uint16_t car;
    uint8_t transmission, night, driverClass;
    uint32_t sections[3];
};

// Entry `place` of a served table: mode 0 the network's, 1 the shop's.
ServedEntry servedEntry(int mode, uint32_t race, int place)
{
    ServedEntry e;
    const uint32_t seed = uint32_t(mode) * 1000 + race * 40 + uint32_t(place);
    e.name = std::string(mode == 0 ? "NATION " : "SHOP ") + std::to_string(race) + "-"
             + std::to_string(place + 1);
    e.total = 52000 + uint32_t(mode) * 3000 + race * 211 + uint32_t(place) * 1370;
    e.player = 0x00100000u + seed;
    e.date = 1767225600u + seed * 3600u;
    e.car = uint16_t(0x0100 * (1 + place % 3) + place);
    e.transmission = uint8_t(place & 1);
    e.night = uint8_t((place >> 1) & 1);
    e.driverClass = uint8_t(place % 9);
    e.sections[0] = e.total / 3;
    e.sections[1] = e.total / 3 + 100;
    e.sections[2] = e.total - 2 * (e.total / 3) - 100;
    return e;
}

void put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A ten-best reply (17): two blocks of 416 bytes, each the race, the seats it covers (all), the
// first place's section times and ten records of 40 bytes.
std::string tenBestReply(int mode)
{
    std::string b(1252, '\0');
    put16(b, 0, 17);
    put16(b, 2, 2);
    const uint32_t races[2] = {kPLAYED_RACE, kOTHER_RACE};
    for (size_t k = 0; k < 2; ++k) {
        const size_t block = 4 + 416 * k;
        put16(b, block, races[k]);
        put16(b, block + 2, 0xFFFF);
        const ServedEntry first = servedEntry(mode, races[k], 0);
        for (size_t d = 0; d < 3; ++d)
            put32(b, block + 4 + 4 * d, first.sections[d]);
        for (int place = 0; place < sRankingStore::kTEN_BEST; ++place) {
            const ServedEntry e = servedEntry(mode, races[k], place);
            const size_t r = block + 16 + 40 * size_t(place);
            put32(b, r, e.total);
            put32(b, r + 4, e.player);
            put32(b, r + 8, e.date);
            put16(b, r + 12, e.car);
            b[r + 14] = char(e.transmission);
            b[r + 15] = char(e.night);
            b[r + 16] = char(e.driverClass);
            b.replace(r + 20, e.name.size(), e.name);
        }
    }
    return b;
}

// A car-best reply (19): one table, the race, its seats (all) and 26 records of 52 bytes.
std::string carBestReply(int mode)
{
    std::string b(1360, '\0');
    put16(b, 0, 19);
    put16(b, 2, 1);
    put16(b, 4, kCAR_BEST_RACE);
    put16(b, 6, 0xFFFF);
    for (int i = 0; i < sRankingStore::kCAR_BEST; ++i) {
        const ServedEntry e = servedEntry(mode, kCAR_BEST_RACE, i);
        const size_t r = 8 + 52 * size_t(i);
        put32(b, r, e.total);
        put32(b, r + 4, e.player);
        for (size_t d = 0; d < 3; ++d)
            put32(b, r + 8 + 4 * d, e.sections[d]);
        put32(b, r + 20, e.date);
        put16(b, r + 24, e.car);
        b[r + 26] = char(e.transmission);
        b[r + 27] = char(e.night);
        b[r + 28] = char(e.driverClass);
        b.replace(r + 32, e.name.size(), e.name);
    }
    return b;
}

// The course code of a race index (course, wet in bits 24-27, reverse in bits 28-31).
uint32_t courseOfRace(uint32_t race)
{
    return race / 4 | (race & 1) << 24 | ((race >> 1) & 1) << 28;
}

// One backup entry against what was served; `withSections`: a ten-best entry below the first
// place carries no section times of its own.
void expectEntry(const cRanker& got, const ServedEntry& want, bool withSections)
{
    EXPECT_EQ(std::string(got.name), want.name);
    EXPECT_EQ(got.totalTime, want.total);
    EXPECT_EQ(got.playerId, want.player);
    EXPECT_EQ(got.date, want.date);
    EXPECT_EQ(got.carId, want.car);
    EXPECT_EQ(got.driverClass, want.driverClass);
    EXPECT_EQ(got.flags, 0x80 | want.transmission | want.night << 1);
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(got.sectionTime[d], withSections ? want.sections[d] : 0u) << "section " << d;
}

// The game's backup after the run (state/backup of its folder), compared with the tables the
// servers served, entry by entry, with their update times (the newest entry's date).
void expectBackupHoldsTheServedTables(const std::string& folder)
{
    const std::string backupFolder = folder + "/state/backup";
    ASSERT_EQ(amBackupInit(backupFolder.c_str()), AM_BACKUP_OK) << backupFolder;
    const bool resident = cBackup::_bResident;
    cBackup::_bResident = true;
    {
        cBackup backup;
        EXPECT_EQ(backup.create(), cBackup::CREATE_LOADED);
        for (int mode = 0; mode < 2; ++mode) {
            for (uint32_t race : {kPLAYED_RACE, kOTHER_RACE}) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " ten best of race "
                             + std::to_string(race));
                uint32_t newest = 0;
                for (int place = 0; place < sRankingStore::kTEN_BEST; ++place) {
                    SCOPED_TRACE("place " + std::to_string(place));
                    const cRanker* got = backup.getTenBestRecord(mode, courseOfRace(race), place);
                    ASSERT_NE(got, nullptr);
                    const ServedEntry want = servedEntry(mode, race, place);
                    expectEntry(*got, want, place == 0);
                    newest = std::max(newest, want.date);
                }
                EXPECT_EQ(backup.getTenBestUpdateTime(mode, courseOfRace(race)), newest);
            }
            SCOPED_TRACE("mode " + std::to_string(mode) + " car best of race "
                         + std::to_string(kCAR_BEST_RACE));
            uint32_t newest = 0;
            for (uint32_t i = 0; i < uint32_t(sRankingStore::kCAR_BEST); ++i) {
                SCOPED_TRACE("entry " + std::to_string(i));
                const cRanker* got =
                    backup.getCarBestRecordByIndex(mode, courseOfRace(kCAR_BEST_RACE), i);
                ASSERT_NE(got, nullptr);
                const ServedEntry want = servedEntry(mode, kCAR_BEST_RACE, int(i));
                expectEntry(*got, want, true);
                newest = std::max(newest, want.date);
            }
            EXPECT_EQ(backup.getCarBestUpdateTime(mode, courseOfRace(kCAR_BEST_RACE)), newest);
        }
        backup.terminate();
    }
    cBackup::_bResident = resident;
    amBackupExit();
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A module list of a generated layout: each carries a square of its own colour at its leaf's
// place along the top of the screen (tools/layoutgen/GameLayouts.def).
struct ListMark
{
    const char* stem;
    uint32_t trunk, branch, leaf, list;
};

// What each of the script's shots shows, by file name: the lists whose squares lie on top at
// their places. The leaves of every layout share one row of places, so at a place only the list
// drawn last shows; the marks are those of the screen shot, or of the pack it runs on where the
// screen itself draws nothing there.
struct ShotScreen
{
    const char* file;
    std::vector<ListMark> marks;
    // The fewest texts the screen draws: each is looked for where the frame drew it.
    int texts = 1;
};

const std::vector<ShotScreen>& shotScreens()
{
    // The selection steps' button guide; the time attack's course base, on its list 8 through
    // the four steps; the race HUD's info blocks and the start intro.
    static const ListMark kGUIDE = {"Common_basic_m", 2, 1, 0, 0};
    static const ListMark kCOURSE_BASE = {"TOU000_course_base_m", 0, 0, 0, 8};
    static const std::vector<ListMark> kRACE = {{"RAC000_info_LR_block_m", 1, 0, 0, 0},
                                                {"RAC000_info_LR_block_m", 1, 1, 0, 0},
                                                {"RAC000_info_LR_block_m", 4, 0, 0, 0},
                                                {"RAC010_pre_l", 2, 0, 0, 0}};
    // The continue's time left (trunk 1); the result's layout (its background's list 0 has the
    // same colour at the same place); the rank-in.
    static const ListMark kTIME_LEFT = {"Common_basic_m", 1, 0, 0, 0};
    static const ListMark kRESULT = {"T050_result_m", 0, 0, 0, 0};
    static const std::vector<ShotScreen> kSCREENS = {
        // The attract loop's version line.
        {"00_attract.png", {{"A000_version_m", 0, 0, 0, 0}}},
        // The card insert prompt.
        {"01_card_insert.png", {{"S000_Dcard_m", 0, 0, 0, 0}}},
        // The card data view: its button guide, drawn over the view's own layout.
        {"02_card_data.png", {kGUIDE}},
        {"03_garage.png", {kGUIDE}},
        // The mode select's menu rows.
        {"04_mode_select.png",
         {kGUIDE,
          {"S220_mode_m", 0, 0, 1, 0},
          {"S220_mode_m", 0, 2, 0, 1},
          {"S220_mode_m", 0, 3, 0, 1}}},
        {"05_course.png", {kCOURSE_BASE}},
        {"06_direction.png", {kCOURSE_BASE, {"TOU020_route_direction_m", 0, 1, 0, 2}}},
        {"07_weather.png", {kCOURSE_BASE, {"TOU000_course_condition_m", 0, 2, 0, 0}}},
        {"08_time_of_day.png", {kCOURSE_BASE, {"TOU000_course_condition_m", 0, 2, 0, 0}}},
        {"09_race.png", kRACE},
        {"10_result.png", {kRESULT}},
        {"11_rank_in.png", {{"T100_rank_up_m", 0, 0, 0, 0}}},
        {"12_continue.png", {kTIME_LEFT}},
        {"13_retry_or_new_course.png", {kTIME_LEFT}},
        {"14_retry_race.png", kRACE},
        {"15_retry_result.png", {kRESULT}},
        {"16_continue.png", {kTIME_LEFT}},
        // The tuning shop's item list on its three rows.
        {"17_shop.png",
         {{"TUN000_tune_menu_base_m", 0, 0, 0, 0},
          {"TUN000_tune_menu_base_m", 0, 1, 0, 1},
          {"TUN000_tune_menu_base_m", 0, 2, 0, 0}}},
        // The session end's question whether to issue a temporary password: the message
        // dialog's kind 6.
        {"18_session_end.png", {{"Common_dialog_m", 6, 0, 0, 0}}},
        // Back in the attract loop, no credit left.
        {"19_attract.png", {{"A000_version_m", 0, 0, 0, 0}}},
    };
    return kSCREENS;
}

// The colour found over most of the inside of the list's square (two pixels in from its edges,
// which take the rounding of the quad's corners), and the colour at its centre in *centre.
bool showsList(const PngImage& image, const ListMark& m, uint32_t* centre)
{
    const int32_t w = int32_t(image.width), h = int32_t(image.height);
    const layoutgen::GameMarker at =
        layoutgen::gameListMarker(m.stem, m.trunk, m.branch, m.leaf, w, h);
    const uint32_t colour = layoutgen::gameListColour(m.stem, m.trunk, m.branch, m.leaf, m.list);
    auto pixel = [&image](int32_t x, int32_t y) {
        const uint8_t* p = image.rgb.data() + (size_t(y) * image.width + size_t(x)) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    *centre = at.x >= 0 && at.x < w && at.y >= 0 && at.y < h ? pixel(at.x, at.y) : 0xFFFFFFFFu;
    const int32_t inner = at.half - 2;
    int found = 0, total = 0;
    for (int32_t y = at.y - inner; y < at.y + inner; ++y)
        for (int32_t x = at.x - inner; x < at.x + inner; ++x)
            if (x >= 0 && x < w && y >= 0 && y < h) {
                ++total;
                found += realframe::colourNear(pixel(x, y), colour);
            }
    return total > 0 && found * 2 > total;
}

std::string baseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

TEST(PlayTimeAttack, TheScriptPlaysSoragataReverseInTheRainAndTheCardKeepsTheBestTime)
{
    play_support::TempFolder work("play_ta");
    ASSERT_FALSE(work.path.empty());
    std::string log;
    ASSERT_TRUE(online_road::writeData(programs(), work.path, &log)) << log;
    std::filesystem::create_directories(work.path + "/card");
    const std::string card = work.path + "/card/play.crd";
    int status = -1;
    const std::string made = cardinfo("--new " + online_road::quoted(card), &status);
    ASSERT_EQ(status, 0) << made;
    const std::string before = cardinfo(online_road::quoted(card), &status);
    ASSERT_EQ(status, 0) << before;
    EXPECT_EQ(cardValue(before, "best times"), "none") << before;

    const std::string original = readText(repositoryTop() + "scripts/play/ta.play");
    ASSERT_FALSE(original.empty()) << "scripts/play/ta.play";
    std::vector<std::string> shots;
    const std::string script = work.path + "/ta.play";
    std::ofstream(script) << play_support::scriptFor(original, "ta", work.path + "/shots", &shots);
    ASSERT_GE(shots.size(), 10u);

    // The network's tables at the database server, the shop's at its record server.
    std::filesystem::create_directories(work.path + "/db-replies");
    std::filesystem::create_directories(work.path + "/record-replies");
    std::ofstream(work.path + "/db-replies/type-16.bin", std::ios::binary) << tenBestReply(0);
    std::ofstream(work.path + "/db-replies/type-18.bin", std::ios::binary) << carBestReply(0);
    std::ofstream(work.path + "/record-replies/type-16.bin", std::ios::binary) << tenBestReply(1);
    std::ofstream(work.path + "/record-replies/type-18.bin", std::ios::binary) << carBestReply(1);

    online_road::Options options;
    options.folder = work.path;
    options.playScript = script;
    options.limitMs = 420000;
    const std::string out = online_road::run(programs(), options);
    if (out.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << out.substr(5);
    play_support::FailureDigest digest;
    digest.add("A", &out);

    EXPECT_NE(out.find("online_road status 0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("is not in the program yet"), std::string::npos) << out;
    // Every program the game missed was named once and counted. The small data set holds no
    // shader programs yet (their full-screen passes would double the run's time), so the count
    // is not 0.
    play_support::missingProgramCount(out);
    // Both runs, the first and the retry, ended at the goal; the retry went straight to the
    // race: the condition select ran once, the race, the result and the continue twice.
    EXPECT_EQ(occurrences(out, "[seqTARace] the run ended: reason 0 (goal)"), 2u) << out;
    EXPECT_EQ(occurrences(out, "[seqTimeAttackMode] seqTACondSelect\n"), 1u) << out;
    EXPECT_EQ(occurrences(out, "[seqTimeAttackMode] seqTARace\n"), 2u) << out;
    EXPECT_EQ(occurrences(out, "[seqTimeAttackMode] seqTAResult\n"), 2u) << out;
    EXPECT_EQ(occurrences(out, "[seqTimeAttackMode] seqTAContinue\n"), 2u) << out;
    const size_t firstContinue = out.find("[seqTimeAttackMode] seqTAContinue\n");
    ASSERT_NE(firstContinue, std::string::npos) << out;
    EXPECT_NE(out.find("[seqTimeAttackMode] seqTARace\n", firstContinue), std::string::npos)
        << "the retry's race follows the first continue: " << out;
    const std::vector<PlayedRun> played = playedRuns(out);
    ASSERT_EQ(played.size(), 2u) << out;
    EXPECT_TRUE(played[0].newRecord) << "a new card's first run is its record";
    EXPECT_GT(played[0].time, 0u);
    EXPECT_EQ(played[1].newRecord, played[1].time < played[0].time)
        << "a record only for a better time, none for an equal one";
    const PlayedRun& better = played[1].newRecord ? played[1] : played[0];

    // The card holds the better run's time and splits.
    const std::string after = cardinfo(online_road::quoted(card), &status);
    ASSERT_EQ(status, 0) << after << "\n" << out;
    EXPECT_EQ(cardValue(after, "best times"), "1") << after;
    const std::string best = cardValue(after, "best time course 1 reverse rain");
    ASSERT_FALSE(best.empty()) << after;
    EXPECT_NE(best.find("(" + std::to_string(better.time) + " ms), "), std::string::npos) << best;
    EXPECT_EQ(best.find("car 0x0000"), best.find("ms), ") + 5) << best;
    const std::string splits = " splits " + std::to_string(better.splits[0]) + " "
                               + std::to_string(better.splits[1]) + " "
                               + std::to_string(better.splits[2]);
    EXPECT_EQ(best.substr(best.find(" splits ")), splits) << best;
    EXPECT_NE(better.splits[0], 0u) << "the first split is kept: " << best;
    EXPECT_EQ(cardValue(after, "play count"), "1") << after;

    // The condition select's ranking update asked the database server for both network tables
    // (ten best 16, car best 18).
    const std::vector<int> types = online_road::savedRequestTypes(work.path + "/db-requests");
    EXPECT_GT(std::count(types.begin(), types.end(), 16), 0) << out;
    EXPECT_GT(std::count(types.begin(), types.end(), 18), 0) << out;
    // And the shop's record server for the in-shop tables: all four kinds.
    const std::vector<int> shopTypes =
        online_road::savedRequestTypes(work.path + "/record-requests");
    EXPECT_GT(std::count(shopTypes.begin(), shopTypes.end(), 16), 0) << out;
    EXPECT_GT(std::count(shopTypes.begin(), shopTypes.end(), 18), 0) << out;
    // No kind of the boot's or the condition select's update ran out of its time: each overrun
    // counts a net error of type 4.
    unsigned netErrors[8] = {};
    const size_t errorsAt = out.find("[BookKeeping] net errors ");
    ASSERT_NE(errorsAt, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + errorsAt,
                          "[BookKeeping] net errors %u %u %u %u %u %u %u %u", &netErrors[0],
                          &netErrors[1], &netErrors[2], &netErrors[3], &netErrors[4], &netErrors[5],
                          &netErrors[6], &netErrors[7]),
              8)
        << out;
    EXPECT_EQ(netErrors[cRankingUpdater::kOVERRUN_ERROR], 0u) << out;
    // The backup holds what the servers served, in the right modes.
    expectBackupHoldsTheServedTables(work.path);
    // Each new record was checked against both rankings with its time and splits: the network
    // check (14: time at 108, splits at 204) at the database server, the in-shop check (99: time
    // at 16, splits at 20) at the shop's record server.
    std::vector<PlayedRun> records;
    for (const PlayedRun& r : played)
        if (r.newRecord)
            records.push_back(r);
    const std::vector<Check> network =
        rankChecks(online_road::savedRequests(work.path + "/db-requests"), 14, 108, 204);
    const std::vector<Check> shop =
        rankChecks(online_road::savedRequests(work.path + "/record-requests"), 99, 16, 20);
    ASSERT_EQ(network.size(), records.size()) << out;
    ASSERT_EQ(shop.size(), records.size()) << out;
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(network[i].time, records[i].time);
        EXPECT_EQ(shop[i].time, records[i].time);
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(network[i].splits[d], records[i].splits[d]);
            EXPECT_EQ(shop[i].splits[d], records[i].splits[d]);
        }
    }

    // One time attack chosen at the mode select, its course raced twice (the choice counted at
    // each race), one continue; the continue bought is billed once as item 2.
    EXPECT_NE(out.find("[BookKeeping] modes played 0 1 0 0 continued 0 1 0 0"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[BookKeeping] time attack courses 1 day wet reverse 2\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(occurrences(out, "[NetService] report item 2, 1 unit(s): sent"), 1u) << out;
    EXPECT_EQ(occurrences(out, "[NetService] report item 2,"), 1u) << out;
    // Every screen was shot: the window's size, each screen's lists on top at their places and
    // its texts where they were drawn.
    std::vector<std::string> shotNames;
    for (const std::string& path : shots)
        shotNames.push_back(baseName(path));
    for (const ShotScreen& screen : shotScreens())
        EXPECT_NE(std::find(shotNames.begin(), shotNames.end(), screen.file), shotNames.end())
            << "the script takes no shot " << screen.file;
    for (const std::string& path : shots) {
        SCOPED_TRACE(path);
        PngImage image;
        std::string error;
        ASSERT_TRUE(png_file::read(path.c_str(), &image, &error)) << error;
        EXPECT_EQ(image.width, 800u);
        EXPECT_EQ(image.height, 600u);
        const auto screen =
            std::find_if(shotScreens().begin(), shotScreens().end(),
                         [&path](const ShotScreen& s) { return baseName(path) == s.file; });
        ASSERT_NE(screen, shotScreens().end()) << "no screen is expected in this shot";
        for (const ListMark& m : screen->marks) {
            uint32_t centre = 0;
            const uint32_t colour =
                layoutgen::gameListColour(m.stem, m.trunk, m.branch, m.leaf, m.list) & 0xFFFFFFu;
            EXPECT_TRUE(showsList(image, m, &centre))
                << m.stem << " trunk " << m.trunk << " branch " << m.branch << " leaf " << m.leaf
                << " list " << m.list << ": 0x" << std::hex << colour << " expected, 0x" << centre
                << " at its centre";
        }
        std::string report;
        EXPECT_TRUE(play_support::shotShowsItsTexts(path, screen->texts, &report)) << report;
    }
}

#else
TEST(PlayTimeAttack, NeedsTheGameTheFakesAndTheGenerators)
{
    GTEST_SKIP() << "torvane, netfakes, keshdaemon or a data generator is not built";
}
#endif

} // namespace
} // namespace play_time_attack_test
