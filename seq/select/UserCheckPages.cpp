/*
 * Turns a player's record into the values and texts that the card data view shows, one function
 * per page. The functions keep nothing between calls and read the record without changing it, so
 * they can be called in any order. Numbers from the record are clamped or tested before they index
 * a table or choose a pattern. Japanese texts reach the layout as Shift-JIS: short ones are
 * written as such bytes already, longer ones stand in the code as UTF-8 and pass through
 * shiftJisOf.
 */
#include "seq/select/UserCheckPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "player/cPlayerData.h"
#include "player/cPrefNameDB.h"
#include "player/database/cCarDB.h"
#include "seq/select/SelectIo.h"
#include "seq/select/UserCheckRules.h"
#include "text/CodeUtils.h"

namespace user_check {

namespace {

using View = cVeloCardDataView;

// A text field of the record, read only within its size whether or not it is terminated.
std::string field(const char* text, size_t size)
{
    // The search stops at `size`, so a field filled to its last byte gives exactly `size`
    // characters and nothing behind it is read.
    const void* end = std::memchr(text, '\0', size);
    return std::string(text, end ? static_cast<const char*>(end) - text : size);
}

std::string orBlank(std::string text)
{
    return text.empty() ? std::string(" ") : text;
}

// The message pool's Japanese texts are UTF-8; the layout's text modules read Shift-JIS.
std::string shiftJisOf(const char* utf8)
{
    uint16_t units[128] = {};
    const uint32_t bytes = sarith::CodeUtils::decodeStrUTF8toUCS2(
        units, utf8, uint32_t(std::strlen(utf8) + 1), sizeof units - sizeof units[0]);
    // The decoder's result is a byte count, so half of it is the unit index. The limit of 127
    // keeps the terminator inside the array.
    units[std::min<size_t>(bytes / 2, 127)] = 0;
    char out[256] = {};
    sarith::CodeUtils::convertStrUCS2toSJIS(out, units, sizeof out);
    out[sizeof out - 1] = '\0';
    return out;
}

void rgbOf(const float* chip, float (&out)[3])
{
    std::copy(chip, chip + 3, out);
}

} // namespace

View::sProfile profilePage(const cPlayerData& record, const cCarDB* cars, bool japanese,
                           long leftCount)
{
    View::sProfile p;
    p.sticker = record.teamSticker.texture;
    p.avatar = record.avatarTexture;
    p.name = orBlank(field(record.name, sizeof record.name));
    char text[96];
    // In the other language the class, title, store, home and team keep the defaults of sProfile.
    if (japanese) {
        p.classShown = true;
        const std::string title = field(record.teamText, sizeof record.teamText);
        // Taken from the raw title, because orBlank turns an empty one into a space and the
        // difference would be lost.
        p.titleColour = title.empty() ? 1 : 0;
        p.title = orBlank(title);
        // Class numbers count from 1 and patterns from 0: class 1 gives 0, class 16 gives 15 and
        // counts as the top class, and a class of 0 also gives 0.
        p.classPattern = std::clamp<long>(long(record.driverClass.classNo) - 1, 0, 15);
        p.topClass = p.classPattern == 15 ? 1 : 0;
        p.areaTexts = true;
        p.store = orBlank(field(record.shopName, sizeof record.shopName));
        char home[64] = {};
        cPrefNameDB::getName(record.homeArea, home, sizeof home);
        p.home = orBlank(home);
        p.team = orBlank(field(record.teamName, sizeof record.teamName));
    }
    std::snprintf(text, sizeof text, "%9ldpts", long(record.points));
    p.points = text;
    // The converted string is a temporary that lives until the whole call has ended, so its
    // c_str() is valid while snprintf reads it.
    if (japanese)
        std::snprintf(text, sizeof text, "%3ld %s", leftCount, shiftJisOf("プレイ").c_str());
    else
        std::snprintf(text, sizeof text, "%3ld times left until expiration.", leftCount);
    p.playsLeft = text;
    const cGarage& garage = record.garage;
    // The index is checked before the slot's address is taken. An index outside the garage, an
    // empty slot or a car count of 0 all lead to the pattern for no car.
    const cCarSpec* current = garage.currentCar >= 0 && garage.currentCar < cGarage::kNUM_SLOTS
                                  ? &garage.cars[garage.currentCar]
                                  : nullptr;
    p.carPattern = current && !current->isEmpty() && garage.carCount > 0
                       ? select_io::carPicture(cars, current->carId)
                       : View::kNO_CAR_PATTERN;
    return p;
}

void garagePage(const cPlayerData& record, const cCarDB* cars, bool japanese,
                View::sGarageSlot (&slots)[View::kGARAGE_SLOTS])
{
    static const char* const kNUMBERS[View::kGARAGE_SLOTS] = {
        "\x82\x6d\x82\x8f\x81\x44\x82\x50", "\x82\x6d\x82\x8f\x81\x44\x82\x51",
        "\x82\x6d\x82\x8f\x81\x44\x82\x52"}; // "Ｎｏ.１" to "Ｎｏ.３"
    (void)japanese;
    for (int32_t i = 0; i < View::kGARAGE_SLOTS; ++i) {
        View::sGarageSlot& s = slots[i];
        // Resets the slot first, so values of an earlier filling do not remain when one of the
        // branches below leaves early.
        s = View::sGarageSlot{};
        const cCarSpec& car = record.garage.cars[i];
        if (car.isEmpty()) {
            // An empty slot still shows its number, wrapped in a colour tag, and keeps the
            // defaults for the rest.
            s.number = std::string("$c[808080FF]") + kNUMBERS[i] + "$c";
            continue;
        }
        s.carPattern = select_io::carPicture(cars, car.carId);
        s.gearbox = car.isManual() ? 0 : 1;
        s.numbered = 1;
        s.number = kNUMBERS[i];
        const cCarData* data = cars ? cars->getCar(car.carId) : nullptr;
        // A colour index from the record can lie past the end of the car's list, and the car
        // itself can be unknown. Either gives a null colour, and the slot then shows the car
        // without its colour name.
        const cCarColor* colour = data && car.bodyColor < data->colors.size()
                                      ? &data->colors[car.bodyColor]
                                      : nullptr;
        s.swatch = 0;
        s.paint = 0;
        if (!colour) {
            s.secondSwatch = 1;
            s.grey = 0;
            continue;
        }
        // The chip holds at least 11 floats: 0 to 2 the first colour, 3 the grey value, 4 to 7 the
        // RGBA values and 8 to 10 the second colour.
        rgbOf(colour->chip, s.first);
        // Bit 2 set gives 0; clear gives 1, the value a car without a known colour gets as well.
        // Flags of 12 thus give secondSwatch 0 and, through bit 3, grey 1.
        s.secondSwatch = (colour->flags & 4) ? 0 : 1;
        rgbOf(colour->chip + 8, s.second);
        s.grey = (colour->flags >> 3) & 1;
        std::fill(std::begin(s.greyValue), std::end(s.greyValue), colour->chip[3]);
        std::copy(colour->chip + 4, colour->chip + 8, s.rgba);
        s.colour = std::string((colour->flags & 2) ? "\x81\x9b" : "\x81\x9c") + colour->name;
    }
}

View::sBattles battlesPage(const cPlayerData& record, int32_t courses, bool japanese)
{
    View::sBattles b;
    char text[64];
    const long clears = limitClearCount(record.storyRounds);
    if (japanese)
        std::snprintf(text, sizeof text, "%2ld\x89\xf1", clears);
    else
        std::snprintf(text, sizeof text, "%2ld", clears);
    b.clears = text;
    b.courses = std::clamp<int32_t>(courses, 0, View::kCOURSES);
    // A conquered course shows the pattern of its own number and any other shows 6: with bits 101
    // and three courses the patterns are 0, 6 and 2.
    for (int32_t i = 0; i < b.courses; ++i)
        b.conquered[i] = (record.rivalBattle.conquered >> i) & 1 ? i : 6;
    // The online battle counters: 0 battles, 1 wins, 3 the best and 4 the current streak (as the
    // driver profile reads them).
    const uint32_t battles = record.battleCounters[0], wins = record.battleCounters[1];
    formatBattles(text, battles, wins, japanese);
    b.lines[0] = text;
    formatWinRate(text, battles, wins, japanese);
    b.lines[1] = text;
    const long streak = long(record.battleCounters[cPlayerData::kONLINE_WIN_STREAK]);
    const long best = long(record.battleCounters[3]);
    if (japanese)
        std::snprintf(text, sizeof text, "\x8c\xbb\x8d\xdd %5ld \x98\x41\x8f\x9f\x92\x86", streak);
    else
        std::snprintf(text, sizeof text, "Currently %5ld Consecutive Wins", streak);
    b.lines[2] = text;
    if (japanese)
        std::snprintf(text, sizeof text, "\x8d\xc5\x91\xe5 %5ld \x98\x41\x8f\x9f", best);
    else
        std::snprintf(text, sizeof text, "Max %5ld Consecutive Wins", best);
    b.lines[3] = text;
    return b;
}

// Fills two rows per course, one for each direction, for a single kind of weather. Returns the
// number of rows filled; rows past it are left as the caller had them.
int32_t bestTimesPage(const cPlayerData& record, const cCarDB* cars, int32_t courses, bool wet,
                      View::sTimeRow (&rows)[2 * View::kCOURSES])
{
    const int32_t count = std::clamp<int32_t>(courses, 0, View::kCOURSES);
    char text[16];
    for (int32_t course = 0; course < count; ++course) {
        for (int32_t direction = 0; direction < 2; ++direction) {
            // Records by course x 4 + direction x 2 + weather.
            const cRecordData& r = record.bestTimes[course * 4 + direction * 2 + (wet ? 1 : 0)];
            View::sTimeRow& row = rows[course * 2 + direction];
            row = View::sTimeRow{};
            // Either sign is enough to count as no record: the marker in place of a car, or a time
            // that is not positive. The time text is still written for such a row, while its car
            // and flags keep their defaults.
            const bool empty = r.carId == cRecordData::kNO_CAR || int32_t(r.time) <= 0;
            row.time = formatBestTime(text, int32_t(r.time & cRecordData::kTIME_MAX), empty);
            if (empty)
                continue;
            row.carPattern = select_io::carPicture(cars, r.carId);
            row.flag1 = (r.flags >> 1) & 1;
            row.flag0 = r.flags & 1;
        }
    }
    return count * 2;
}

View::sGuide pageGuide(int32_t page, int32_t configCursor, long momlist, bool japanese)
{
    View::sGuide g;
    g.momlist = momlist;
    const char* const skip = japanese ? "\x83\x58\x83\x4c\x83\x62\x83\x76" : "Skip";
    const char* const next = japanese ? "\x8e\x9f\x83\x79\x81\x5b\x83\x57" : "Next Page";
    // Page 6 is the one with the configuration cursor. Its second button reads OK only while the
    // cursor is on the restore item, and skip on the other items.
    if (page == 6) {
        g.patterns[0] = 0;
        g.texts[0] = japanese ? "\x91\x49\x91\xf0" : "Select";
        g.texts[1] = configCursor == ITEM_RESTORE ? (japanese ? "\x8c\x88\x92\xe8" : "OK") : skip;
    } else {
        g.texts[0] = " ";
        g.texts[1] = skip;
    }
    g.texts[2] = next;
    if (japanese) {
        // These literals must be compiled as UTF-8, or the conversion reads the wrong bytes.
        g.title[0] = shiftJisOf("あなたのプロフィール、ガレージ、戦績、タイムアタックの");
        g.title[1] = shiftJisOf("データを見たり、コンフィグの内容を確認／変更ができます。");
    } else {
        g.title[0] = "$x[9]You can view your profile, garage, racing record and time attack data.";
        g.title[1] = "$x[9]You can also check/change your configurations.";
    }
    return g;
}

void explanation(int32_t item, bool japanese, std::string (&lines)[2])
{
    // The rows stand in the order of the item numbers, and both tables need a row for each item: a
    // missing one would hold null pointers, which neither strlen nor std::string can take. An
    // unused second line is a space.
    static const char* const kJA[ITEM_COUNT][2] = {
        {"ヴィラネ戦記プレイ時の難易度を変更します。",
         "制覇回数によって変更できる難易度の範囲が変わります。"},
        {"レース中の音量を調節します。", " "},
        {"レース中のライバルのボイス有無を切り替えます。", " "},
        {"レース中のナビ画面の表示／非表示を切り替えます。", " "},
        {"ステアリングの反力の強さを調整します。", " "},
        {"レース中、スタートボタンとビューチェンジボタンを同時に押すことで",
         "レースを強制終了させる機能の有無を切り替えます。"},
        {"このページの全ての内容をデフォルト設定に戻します。", "決定ボタンを押してください。"},
    };
    static const char* const kEN[ITEM_COUNT][2] = {
        {"$x[8]Changes the difficulty of Virane Chronicle Mode.",
         "$x[8]The range of difficulty you can set changes according to the number of times "
         "cleared."},
        {"Adjusts in-game volume.", " "},
        {"Adjusts the volume of your rival's voice during the race.", " "},
        {"Switches between displaying and not displaying the navigator.", " "},
        {"Adjusts the reaction force of your steering wheel.", " "},
        {"$x[8]During a race, simultaneously pressing the Start button and View Change button "
         "forcibly",
         "$x[8] terminates the game. You can either have this function on or off."},
        {"All configurations on this page will be reset to their default settings.",
         "Please press the OK button."},
    };
    // An item below 0 shows the first row's text and one past the end the last row's.
    const int32_t i = std::clamp<int32_t>(item, 0, ITEM_COUNT - 1);
    for (int line = 0; line < 2; ++line)
        lines[line] = japanese ? shiftJisOf(kJA[i][line]) : std::string(kEN[i][line]);
}

} // namespace user_check
