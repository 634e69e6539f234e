/*
 * Fills the driver info panel for two players, and the small panel that shows how far the course
 * choice has come. The driver panel's update writes its four pages together, but only when the
 * page, a player pointer or the refill flag has changed; start sets that flag to force a full
 * write. The pages read the player records and never change them. The wait panel unpacks one
 * 32-bit code into the choices made so far, and likewise skips a code it has already shown.
 */
#include "ui/screens/cVeloBattleInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/TextHelpers.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cPlayerData.h"
#include "player/cPrefNameDB.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/PoolText.h"
#include "ui/screens/TimeText.h"
#include "ui/screens/cVeloCourseRecord.h"

namespace {

// Profile page, first player / second player.
struct ProfileCodes
{
    // Module codes of one player's side. The code after emblem is in use too, as the mark of the
    // top class (9 and 11), and texts stands for three elements of one module.
    long name, avatar, title, emblem, sticker, texts, car;
};
constexpr ProfileCodes kBI_PROFILE[2] = {{1, 3, 6, 8, 12, 20, 22}, {2, 4, 7, 10, 14, 21, 23}};
constexpr long kBI_TITLE_PRESENT = 5; // layer draw: colour id of element 0 / 1
// Statistics page, first / second player.
constexpr long kBI_STAT_TEXTS[2] = {30, 31};
constexpr long kBI_STAT_BADGES[2] = {32, 33};
constexpr long kBI_STAT_COUNT[2] = {34, 35};

constexpr int kBI_COURSES = 6;
// Badges 0 to 5 belong to the six courses, so 6 is the value for a course not yet conquered.
constexpr long kBI_BLANK_BADGE = 6;
constexpr long kBI_NO_CAR_PATTERN = 26;
constexpr long kBI_NO_RECORD_MARK = 2;
constexpr const char* kBI_NO_TIME = "-'--\"---";

// Pool entries of the statistics page.
constexpr long kPOOL_BATTLES = 6;
constexpr long kPOOL_WIN_RATE = 7;
constexpr long kPOOL_STREAK = 8;
constexpr long kPOOL_LONGEST = 9;
constexpr long kPOOL_STORY = 10;

// The record's counters by meaning: the online battles, wins, longest and current run of wins.
constexpr int kCOUNTER_BATTLES = 0;
constexpr int kCOUNTER_WINS = 1;
constexpr int kCOUNTER_LONGEST = 3;
constexpr int kCOUNTER_STREAK = cPlayerData::kONLINE_WIN_STREAK;

// One bit for each of the six courses, bit 0 for course 0; higher bits of the record are dropped.
constexpr uint32_t kCONQUERED_BITS = 0x3Fu;

// A pool text in the Shift-JIS the layout draws (" " when it cannot be made).
template <class... T>
std::string poolText(long entry, T... values)
{
    return pool_text::format<256>(entry, values...);
}

// A text field of a card's or a peer's record as the text modules read it: bounded by the field,
// in whole Shift-JIS characters.
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    // N is deduced from the array type, so a field has to be passed as the array itself, not as a
    // pointer. The return copies the buffer into a string before it goes out of scope.
    char shown[N * 2];
    shiftjis::fromRecord(shown, int(sizeof shown), field, int(N));
    return shown;
}

} // namespace

cVeloBattleInfo::cVeloBattleInfo() : cVeloEffect(VELO_GAMEPATH("Z060_driver_info_m")) {}

cVeloBattleInfo::~cVeloBattleInfo() = default;

float cVeloBattleInfo::winRate(uint32_t wins, uint32_t battles)
{
    if (battles == 0)
        return 0.0f;
    // Computes in hundredths of a percent and cuts the rest: 2 wins in 3 battles give 20000 / 3 =
    // 6666, shown as 66.66. The product is taken in 64 bits because 32 bits would overflow from
    // 429497 wins on.
    return float(uint64_t(wins) * 10000u / battles) * 0.01f;
}

void cVeloBattleInfo::start()
{
    swapMomlist(0, 0, 0, 1);
    setOlfText(kBI_PROFILE[0].name, " ", true);
    setOlfText(kBI_PROFILE[1].name, " ", true);
    setLayerDrawColorID(kBI_TITLE_PRESENT, 0, 0);
    setLayerDrawColorID(kBI_TITLE_PRESENT, 1, 0);
    // Blanks what setProfile may leave alone: outside Japanese it does not touch the emblem or its
    // top class mark, so they stay hidden as set here.
    for (const ProfileCodes& side : kBI_PROFILE) {
        setPatternListColor(side.emblem, 0, 0.0f, 0.0f, 0.0f, 0.0f);
        setLayerDrawEnable(side.emblem + 1, false);
        for (long k = 0; k < 3; ++k)
            setOlfTextArray(side.texts, k, " ", true);
    }
    visible = 1;
    refill = 1;
}

void cVeloBattleInfo::update(const Args& args)
{
    // Players are compared by address, not by content. A record changed in place behind the same
    // pointer is therefore not shown until start, or another page or player, brings a new fill.
    if (!refill && args.tab == tab && args.first == first && args.second == second)
        return;
    // The page number is used directly as the module list number, so the two must stay in step.
    if (args.tab != tab)
        swapMomlist(0, 0, uint32_t(args.tab), 1);
    setTab0(args);
    setTab1(args);
    setTab2(args);
    setTab3(args);
    tab = args.tab;
    first = args.first;
    second = args.second;
    refill = 0;
}

void cVeloBattleInfo::setProfile(const cPlayerData& player, long side)
{
    // side indexes a table of two and is not checked: 0 is the first player and 1 the second.
    const ProfileCodes& c = kBI_PROFILE[side];
    const std::string shownName = fieldText(player.name);
    setOlfText(c.name, shownName.empty() ? " " : shownName.c_str(), true);
    setPrimitiveDrawTexture(c.avatar, player.avatarTexture, true);

    if (isLanguageJapanese()) {
        const std::string title = fieldText(player.teamText);
        setOlfText(c.title, title.empty() ? " " : title.c_str(), true);
        setLayerDrawColorID(kBI_TITLE_PRESENT, side, title.empty() ? 0 : 1);
        // A class outside 0 to 16 (a damaged card or packet) shows no emblem.
        const int32_t klass = player.driverClass.classNo;
        // Patterns count from 0 and classes from 1, so class 1 takes pattern 0. Class 0 has no
        // pattern and is hidden as well.
        if (klass < 1 || klass > cDriverClass::kTOP_CLASS) {
            setPatternListColor(c.emblem, 0, 0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            setPatternListColor(c.emblem, 0, 1.0f, 1.0f, 1.0f, 1.0f);
            setPatternList(c.emblem, 0, klass - 1, true);
        }
        setLayerDrawEnable(c.emblem + 1, klass == cDriverClass::kTOP_CLASS);
    } else {
        setOlfText(c.title, " ", true);
    }

    if (player.teamSticker.texture)
        setPatternListTexture(c.sticker, player.teamSticker.texture);

    if (isLanguageJapanese()) {
        const std::string shop = fieldText(player.shopName);
        const std::string team = fieldText(player.teamName);
        char home[64] = {};
        // A failed lookup and an empty name both end as a single space, the blank used for the
        // other texts too.
        if (!cPrefNameDB::getName(player.homeArea, home, sizeof home) || !home[0])
            std::snprintf(home, sizeof home, " ");
        setOlfTextArray(c.texts, 0, shop.empty() ? " " : shop.c_str(), true);
        setOlfTextArray(c.texts, 1, home, true);
        setOlfTextArray(c.texts, 2, team.empty() ? " " : team.c_str(), true);
    } else {
        for (long k = 0; k < 3; ++k)
            setOlfTextArray(c.texts, k, " ", true);
    }

    const int32_t slot = player.garage.currentCar;
    // The current slot comes from the record and may lie outside the garage, so it is checked
    // before it is used as an index; such a slot counts as an empty car.
    const uint16_t carId = slot >= 0 && slot < cGarage::kNUM_SLOTS
                               ? player.garage.cars[slot].carId
                               : cCarSpec::kEMPTY_CAR;
    setPatternList(c.car, 0, cVeloCourseRecord::convCarID(carId), true);
}

// A missing player leaves that side's profile as it was, while the statistics and record pages
// write blank values for one.
void cVeloBattleInfo::setTab0(const Args& args)
{
    if (args.first)
        setProfile(*args.first, 0);
    if (args.second)
        setProfile(*args.second, 1);
}

void cVeloBattleInfo::setTab1(const Args& args)
{
    const cPlayerData* players[2] = {args.first, args.second};
    for (long side = 0; side < 2; ++side) {
        const cPlayerData* p = players[side];
        // These defaults are what a missing player shows: no texts, no conquered course and a
        // story count of 0.
        std::string texts[4];
        long count = 0;
        uint32_t conquered = 0;
        if (p) {
            const uint32_t battles = p->battleCounters[kCOUNTER_BATTLES];
            const uint32_t wins = p->battleCounters[kCOUNTER_WINS];
            // Counters are unsigned on the card; more wins than battles shows no losses.
            const uint32_t losses = battles > wins ? battles - wins : 0;
            texts[0] = poolText(kPOOL_BATTLES, long(battles), long(wins), long(losses));
            texts[1] = poolText(kPOOL_WIN_RATE, double(winRate(wins, battles)));
            texts[2] = poolText(kPOOL_STREAK, long(p->battleCounters[kCOUNTER_STREAK]));
            texts[3] = poolText(kPOOL_LONGEST, long(p->battleCounters[kCOUNTER_LONGEST]));
            // Clamped here only: the record may be the opponent's, which is not ours to change.
            const int32_t rounds = p->storyRounds;
            count = rounds < 0 ? 0 : (rounds > cPlayerData::kSTORY_ROUNDS_MAX ? cPlayerData::kSTORY_ROUNDS_MAX : rounds);
            conquered = p->rivalBattle.conquered & kCONQUERED_BITS;
        }
        for (long k = 0; k < 4; ++k)
            setOlfTextArray(kBI_STAT_TEXTS[side], k, texts[k].empty() ? "" : texts[k].c_str(), true);
        // With conquered = 5 (bits 0 and 2) the six badges become 0, 6, 2, 6, 6, 6. All six are
        // written each time, so none is left over from an earlier player.
        for (long i = 0; i < kBI_COURSES; ++i)
            setLayerDraw(kBI_STAT_BADGES[side], i, (conquered >> i) & 1u ? i : kBI_BLANK_BADGE, true);
        const std::string countText = poolText(kPOOL_STORY, count);
        setOlfText(kBI_STAT_COUNT[side], countText.c_str(), true);
    }
}

// Fills one weather's record page. a, b, c and d are the first player's module codes for the
// times, the cars and the two flag marks; the second player's are each one higher.
void cVeloBattleInfo::setTabRecord(const Args& args, long weather, long a, long b, long c, long d)
{
    const cPlayerData* players[2] = {args.first, args.second};
    for (long side = 0; side < 2; ++side) {
        const cPlayerData* p = players[side];
        for (long k = 0; k < kBI_COURSES; ++k) {
            for (long reverse = 0; reverse < 2; ++reverse) {
                // The page has 12 elements, two directions for each of six courses, while the
                // record has 24 slots because it also splits by weather. Course 2 in reverse with
                // weather 1 is element 5 and slot 4 * 2 + 2 + 1 = 11.
                const long element = 2 * k + reverse;
                const long slot = 4 * k + 2 * reverse + (weather & 1);
                const cRecordData* r = p ? &p->bestTimes[slot] : nullptr;
                // The time is tested as a signed number, so zero and values with the top bit set
                // count as no record, just like a missing car or player.
                const bool counts =
                    r && r->carId != cRecordData::kNO_CAR && int32_t(r->time) > 0;
                if (!counts) {
                    setOlfTextArray(a + side, element, kBI_NO_TIME, true);
                    setPatternList(b + side, element, kBI_NO_CAR_PATTERN, true);
                    setLayerDraw(c + side, element, kBI_NO_RECORD_MARK, true);
                    setLayerDraw(d + side, element, kBI_NO_RECORD_MARK, true);
                    continue;
                }
                const std::string time = makeTimeString(long(int32_t(r->time)));
                setOlfTextArray(a + side, element, time.c_str(), true);
                setPatternList(b + side, element, cVeloCourseRecord::convCarID(r->carId), true);
                // Marks are 0 or 1 for a real record and 2 for none. Flag bit 1 goes to module c
                // and bit 0 to module d.
                setLayerDraw(c + side, element, (r->flags & 2u) ? 1 : 0, true);
                setLayerDraw(d + side, element, (r->flags & 1u) ? 1 : 0, true);
            }
        }
    }
}

// ---- Course wait panel ----

const int32_t cVeloWaitCrsSelection::CourseTypeTbl[8] = {9, 10, 9, 11, 12, 13, 8, 7};

cVeloWaitCrsSelection::cVeloWaitCrsSelection()
    : cVeloEffect(VELO_GAMEPATH("Z060_wait_crs_selection_m"))
{}

cVeloWaitCrsSelection::~cVeloWaitCrsSelection() = default;

void cVeloWaitCrsSelection::start()
{
    pushMomlistSwap(0, 0, 0);
    visible = 1;
}

void cVeloWaitCrsSelection::end()
{
    pushMomlistSwap(0, 0, 5);
    visible = 0;
}

// Unpacks the code: bits 0 to 7 course, 16 to 19 course type, 20 to 23 time of day, 24 to 27
// weather, and the top four the direction. A field with all its bits set is not chosen yet. For
// example 0x11F10005 has course 5, type 1, direction 1, weather 1 and no time, so list 3 is shown
// with the texts 5, 11 and 16.
void cVeloWaitCrsSelection::update(uint32_t newCode)
{
    if (newCode == code)
        return;
    code = newCode;
    const uint32_t index = code & 0xFFu;
    const uint32_t type = (code >> 16) & 0xFu;
    const uint32_t timeOfDay = (code >> 20) & 0xFu;
    const uint32_t weather = (code >> 24) & 0xFu;
    const bool courseChosen = index != 255;
    // Any code from 0xF0000000 up has all four top bits set, so this one comparison tests the
    // direction field.
    const bool directionChosen = code < 0xF0000000u;
    const bool weatherChosen = weather != 15;
    const bool timeChosen = timeOfDay != 15;
    // Tested from the last step back to the first, so the furthest choice made picks the list.
    // With nothing chosen the panel keeps its list and texts.
    if (timeChosen)
        swapMomlist(0, 0, 4, 1);
    else if (weatherChosen)
        swapMomlist(0, 0, 3, 1);
    else if (directionChosen)
        swapMomlist(0, 0, 2, 1);
    else if (courseChosen)
        swapMomlist(0, 0, 1, 1);
    else
        return;
    // Course numbers repeat after six, so index 13 shows the same name as index 1.
    if (courseChosen)
        setOlfText(1, long(index % 6), true);
    // The table holds pairs, one for each of four types, and the lowest direction bit picks within
    // the pair: type 1 with bit 1 is entry 3, text 11. Only the type's remainder by 4 counts, so
    // type 5 reads the same pair.
    if (directionChosen && type != 15)
        setOlfText(2, long(CourseTypeTbl[(type % 4) * 2 + ((code >> 28) & 1u)]), true);
    if (weatherChosen)
        setOlfText(3, weather != 0 ? 16L : 15L, true);
    if (timeChosen)
        setOlfText(4, timeOfDay != 0 ? 19L : 18L, true);
}
