// The battle race's start screen: the values written to the player's (100-111) and the rival's
// (200-211) elements from a table of records, the win rate's exact integer and float steps, the
// class emblem with 17 for class 0 and the special layer only at class 16, the store-name rule,
// the module list 1 only for one team, and a peer's corrupt record bounded (texts without a
// terminator, more wins than battles, counts past 32 bits, classes out of range).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/cPlayerData.h"
#include "seq/battle/StartScreen.h"

namespace start_screen_test {
namespace {

using namespace battle;

// Builds a well-formed record for the tests below: snprintf cuts a long text to its field and
// still terminates it. Only battles and wins go in, since losses are worked out by the code under
// test. A test that passes no team id gets -1, which counts as no team.
cPlayerData record(const char* name, const char* team, const char* shop, int32_t driverClass,
                   uint32_t battles, uint32_t wins, int32_t teamId = -1)
{
    cPlayerData r;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.teamName, sizeof r.teamName, "%s", team);
    std::snprintf(r.shopName, sizeof r.shopName, "%s", shop);
    r.driverClass.classNo = driverClass;
    r.battleCounters[0] = battles;
    r.battleCounters[1] = wins;
    // The in-shop versus record must not show: the screen reads the online one.
    r.battleCounters[5] = 77;
    // Read by mistake, this pair would show a rate of 714 (550000 / 77 = 7142) and 22 losses,
    // figures that no table below expects.
    r.battleCounters[6] = 55;
    r.teamId = teamId;
    return r;
}

// Classes 1 to 16 map to emblem class - 1, so class 2 gives 1. Anything above stays at 15, and 0
// or less gives 17.
TEST(StartScreenFigures, EmblemsAndTheSpecialLayer)
{
    struct Row
    {
        int32_t driverClass;
        int32_t emblem;
        int32_t layerPattern;
        // Must follow the class itself and not the emblem: classes 16, 17 and 1000 all end at
        // emblem 15, yet only 16 turns the layer on.
        bool layerOn;
    } rows[] = {
        {-5, 17, 0, false}, // a peer's class below the range
        {0, 17, 0, false},  {1, 0, 0, false},   {2, 1, 0, false}, {15, 14, 0, false},
        {16, 15, 15, true}, // the top class: its special layer
        {17, 15, 0, false}, {1000, 15, 0, false}, // a peer's class above the range
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.driverClass);
        EXPECT_EQ(classEmblem(r.driverClass), r.emblem);
        // The emblem is checked again through startDriver, so the driver's figures can't drift
        // from classEmblem.
        const sStartDriver d = startDriver(record("A", "T", "S", r.driverClass, 0, 0), false);
        EXPECT_EQ(d.emblem, r.emblem);
        EXPECT_EQ(d.topPattern, r.layerPattern);
        EXPECT_EQ(d.topLayer, r.layerOn);
    }
}

// The rate is in tenths of a percent, so 1000 is all won. Two wins of three: 20000 / 3 = 6666 in
// integers, then 666.6, truncated to 666. No battles gives 0 without a division.
TEST(StartScreenFigures, WinRateBattlesWinsAndLosses)
{
    struct Row
    {
        const char* name;
        uint32_t battles, wins;
        // The shown counts are signed and stop at INT32_MAX, but losses come from the full
        // counters: 4000000000 - 3000000000 leaves 1000000000, where the two capped counts would
        // leave 0. With more wins than battles the wins are still shown as they came (9 of 8),
        // while the rate stops at 1000 and losses at 0.
        int32_t rate, shownBattles, shownWins, losses;
    } rows[] = {
        {"no battles", 0, 0, 0, 0, 0, 0},
        // 10000 / 3 = 3333 in integers, / 100.0 x 10.0 = 333.3, truncated.
        {"one of three", 3, 1, 333, 3, 1, 2},
        {"two of three", 3, 2, 666, 3, 2, 1},
        {"all won", 7, 7, 1000, 7, 7, 0},
        {"a sixth", 6, 1, 166, 6, 1, 5},
        // 10000 / 1,000,000 is 0 in integers before the float steps.
        {"one of a million", 1000000, 1, 0, 1000000, 1, 999999},
        // 12 x 10000 / 17 = 7058, then 705.8.
        {"twelve of seventeen", 17, 12, 705, 17, 12, 5},
        // 25 x 10000 / 27 = 9259, then 925.9; a scale one larger gives 9260 and 926.
        {"twenty-five of twenty-seven", 27, 25, 925, 27, 25, 2},
        // wins x 10000 passes 32 bits.
        {"wins x 10000 past 32 bits", 4000000000u, 3000000000u, 750, INT32_MAX, INT32_MAX, 1000000000},
        // A corrupt record from the peer: more wins than battles.
        {"more wins than battles", 8, 9, 1000, 8, 9, 0},
        {"wins past 32-bit counters", 1, 4000000000u, 1000, 1, INT32_MAX, 0},
        {"battles without wins", 5, 0, 0, 5, 0, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(winRateTenths(r.battles, r.wins), r.rate);
        const sStartDriver d = startDriver(record("A", "T", "S", 1, r.battles, r.wins), false);
        EXPECT_EQ(d.winRate, r.rate);
        EXPECT_EQ(d.battles, r.shownBattles);
        EXPECT_EQ(d.wins, r.shownWins);
        EXPECT_EQ(d.losses, r.losses);
    }
}

// Equal ids are not enough, as 0 and -1 both mean no team. A sign test would not do either: -7 is
// an id like any other and two drivers sharing it are one team.
TEST(StartScreenFigures, TheModuleListIsOneOnlyForOneTeam)
{
    struct Row
    {
        const char* name;
        int32_t playerTeam, rivalTeam, momlist;
    } rows[] = {
        {"one team", 4711, 4711, 1},
        {"one team, a negative id", -7, -7, 1},
        {"both without a team (0)", 0, 0, 0},
        {"both without a team (-1)", -1, -1, 0},
        {"two teams", 4711, 4712, 0},
        {"only the player has a team", 4711, -1, 0},
        {"only the rival has a team", 0, 4711, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const cPlayerData player = record("P", "", "", 1, 0, 0, r.playerTeam);
        const cPlayerData rival = record("R", "", "", 1, 0, 0, r.rivalTeam);
        EXPECT_EQ(startMomlist(player, rival), r.momlist);
        EXPECT_EQ(startMomlist(rival, player), r.momlist) << "the same on the other cabinet";
    }
}

// Finds the first write to an element that carries a text, looking only at the first count
// entries. The marker returned otherwise keeps an element never written apart from one written as
// a blank.
std::string text(const sStartWrites& w, long code)
{
    for (int i = 0; i < w.count; ++i)
        if (w.writes[i].code == code && w.writes[i].text)
            return w.writes[i].text;
    return "<none>";
}

TEST(StartScreenWrites, EveryElementOfBothDriversInOrder)
{
    // The two records take opposite branches: class 16 with its layer on against class 0 with
    // emblem 17 and the layer off.
    cPlayerData player = record("Mika", "Kirimi Runners", "Shop East", 16, 12, 7, 30);
    cPlayerData rival = record("Reno", "Pass Wolves", "Shop West", 0, 17, 12, 31);
    // Made-up addresses, compared as pointers only and not to be dereferenced. Each driver gets
    // just one of the two pictures, so a swap of elements 104 and 103 would show.
    auto* avatar = reinterpret_cast<_sSerial::_sTexture*>(0x1000);
    auto* sticker = reinterpret_cast<_sSerial::_sTexture*>(0x2000);
    player.avatarTexture = avatar;
    rival.teamSticker.texture = sticker;
    sStartWrites w;
    startWrites(player, &rival, true, &w);
    struct Expected
    {
        long code;
        StartWriteKind kind;
        // Fields that a write's kind doesn't use are expected at zero, false or null, so a value
        // left over from another kind fails the row.
        long value;
        bool enabled;
        const char* text;
        _sSerial::_sTexture* texture;
    } expected[] = {
        {100, WRITE_TEXT, 0, false, "Mika", nullptr},
        {101, WRITE_TEXT, 0, false, "Kirimi Runners", nullptr},
        {110, WRITE_PATTERN, 15, false, nullptr, nullptr},
        {111, WRITE_LAYER, 15, true, nullptr, nullptr},
        {104, WRITE_TEXTURE, 0, false, nullptr, avatar},
        {103, WRITE_TEXTURE, 0, false, nullptr, nullptr},
        {102, WRITE_TEXT, 0, false, "Shop East", nullptr},
        {105, WRITE_COUNTER, 583, false, nullptr, nullptr}, // 70000 / 12 = 5833 -> 583.3
        {108, WRITE_COUNTER, 12, false, nullptr, nullptr},
        {107, WRITE_COUNTER, 7, false, nullptr, nullptr},
        {106, WRITE_COUNTER, 5, false, nullptr, nullptr},
        {200, WRITE_RIVAL_NAME, 0, false, "Reno", nullptr},
        {201, WRITE_TEXT, 0, false, "Pass Wolves", nullptr},
        {210, WRITE_PATTERN, 17, false, nullptr, nullptr},
        {211, WRITE_LAYER, 0, false, nullptr, nullptr},
        {204, WRITE_TEXTURE, 0, false, nullptr, nullptr},
        {203, WRITE_TEXTURE, 0, false, nullptr, sticker},
        {202, WRITE_TEXT, 0, false, "Shop West", nullptr},
        {205, WRITE_COUNTER, 705, false, nullptr, nullptr},
        {208, WRITE_COUNTER, 17, false, nullptr, nullptr},
        {207, WRITE_COUNTER, 12, false, nullptr, nullptr},
        {206, WRITE_COUNTER, 5, false, nullptr, nullptr},
    };
    // Has to stop the test on a mismatch, because the loop below indexes the expected table by the
    // count of writes.
    ASSERT_EQ(w.count, int(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < w.count; ++i) {
        const sStartWrite& got = w.writes[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.code);
        EXPECT_EQ(got.code, e.code);
        EXPECT_EQ(got.kind, e.kind);
        EXPECT_EQ(got.value, e.value);
        EXPECT_EQ(got.enabled, e.enabled);
        EXPECT_EQ(got.texture, e.texture);
        // A null text in the table means the text is not compared for that row.
        if (e.text)
            EXPECT_STREQ(got.text, e.text);
    }
}

// The flag governs only the player's own shop name, which becomes a single space when it is false.
// A null rival is valid input and yields the player's block alone.
TEST(StartScreenWrites, TheStoreNameRuleAndNoRival)
{
    const cPlayerData player = record("P", "T", "Own Shop", 1, 0, 0);
    const cPlayerData rival = record("R", "U", "Their Shop", 1, 0, 0);
    struct Row
    {
        bool japanese;
        const char* own;
    } rows[] = {{true, "Own Shop"}, {false, " "}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.japanese);
        sStartWrites w;
        startWrites(player, &rival, r.japanese, &w);
        EXPECT_EQ(text(w, 102), r.own);
        EXPECT_EQ(text(w, 202), "Their Shop") << "the rival's always";
    }
    sStartWrites alone;
    startWrites(player, nullptr, true, &alone);
    EXPECT_EQ(alone.count, sStartWrites::kPER_DRIVER) << "no rival block without a rival";
    EXPECT_EQ(text(alone, 200), "<none>");
}

// The fields are filled to their last byte, so nothing inside them ends the string. Each text must
// come out one character shorter than its field, leaving room for the terminator.
TEST(StartScreenWrites, APeersTextsWithoutTerminatorStayInTheirFields)
{
    cPlayerData player = record("P", "T", "S", 1, 0, 0);
    cPlayerData rival;
    std::memset(rival.name, 'N', sizeof rival.name);
    std::memset(rival.teamName, 'T', sizeof rival.teamName);
    std::memset(rival.shopName, 'S', sizeof rival.shopName);
    sStartWrites w;
    startWrites(player, &rival, true, &w);
    // Each field has its own letter, so a read running on into another field would show up as
    // foreign letters as well as a wrong length.
    EXPECT_EQ(text(w, 200), std::string(sizeof rival.name - 1, 'N'));
    EXPECT_EQ(text(w, 201), std::string(sizeof rival.teamName - 1, 'T'));
    EXPECT_EQ(text(w, 202), std::string(sizeof rival.shopName - 1, 'S'));
}

} // namespace
} // namespace start_screen_test
