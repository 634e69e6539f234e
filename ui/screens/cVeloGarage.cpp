/*
 * Puts the garage's rows, texts and counters onto the modules of four effects, which initialize
 * makes together, with the menu pointer marking that they exist. Most row items of the menu have
 * two modules, a plain and a highlighted one, and drawMenu fills one and blanks the other
 * according to the cursor. It redraws every row on each call, so nothing from an earlier list
 * stays behind. setCursor moves only the bars; changing which row is highlighted takes another
 * drawMenu.
 */
#include "ui/screens/cVeloGarage.h"

#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/ScreenEffects.h"

namespace {

// Module codes of "S190_garage_m": the menu (trunk 0) ...
enum : long {
    kGR_FRAME = 1,
    kGR_FRAME_HI = 2,
    // drawMenu clears the swatch codes from here to kGR_THIRD_HI in one loop, so these six must
    // stay consecutive.
    kGR_SWATCH = 3,
    kGR_SWATCH_HI = 4,
    kGR_SECOND = 5,
    kGR_SECOND_HI = 6,
    kGR_THIRD = 7,
    kGR_THIRD_HI = 8,
    kGR_COLOUR = 11,
    kGR_COLOUR_HI = 12,
    kGR_MISSION = 13,
    kGR_MISSION_HI = 14,
    kGR_CURSOR = 16,
    kGR_SCRAP_CURSOR = 17,
    kGR_PLATE = 20,
    kGR_PLATE_HI = 21,
    kGR_NEW = 22,
    kGR_NEW_HI = 23,
};
// ... the details panel (trunk 1) ...
enum : long {
    kGR_PART_NAMES = 1,
    kGR_TUNING = 2,
    kGR_RECORD = 3,
    kGR_PART_ICONS = 4,
};
// ... the banner's plate and name, the coin panel's counter, and the layouts' string-pool texts.
constexpr long kGR_BANNER_PLATE = 1;
constexpr long kGR_BANNER_NAME = 2;
constexpr long kGR_COIN_COUNTER = 1;
constexpr long kGR_COIN_TRUNK = 8;
// Indices for setOlfTextArray, which picks a text by number, where setOlfTextArrayEx takes the
// string itself. Blanking a new-car text therefore needs an entry of its own.
constexpr long kGR_TEXT_NEW = 0;
constexpr long kGR_TEXT_SCRAP_NEW = 1;
constexpr long kGR_TEXT_SCRAP = 2;
constexpr long kGR_TEXT_BLANK = 3;

// The effect belongs to the caller; the garage releases its four through destroyEffect in
// destroy().
cVeloEffect* made(const char* stem, long trunk)
{
    auto* effect = new cVeloEffect(VELO_GAMEPATH(stem));
    effect->initialize(trunk);
    return effect;
}

void colour(cVeloEffect* e, long code, long row, const float* rgb, float a)
{
    e->setPatternListColor(code, row, rgb[0], rgb[1], rgb[2], a);
}

} // namespace

bool cVeloGarage::initialize()
{
    // A second call makes nothing and reports true; without the layout manager the result is
    // false.
    if (menu || !cVeloManager::get())
        return menu != nullptr;
    menu = made("S190_garage_m", 0);
    details = made("S190_garage_m", 1);
    banner = made("S190_garage_car_name_m", 0);
    coins = made("S000_Dcard_m", kGR_COIN_TRUNK);
    showEffect(menu, true);
    showEffect(details, true);
    showEffect(banner, true);
    showEffect(coins, false);
    // The details panel has no look setter, so its list is started here.
    details->swapMomlist(1, 0, 0, 1);
    return true;
}

void cVeloGarage::destroy()
{
    destroyEffect(menu);
    destroyEffect(details);
    destroyEffect(banner);
    destroyEffect(coins);
}

void cVeloGarage::setMenuLook(long look)
{
    if (menu)
        menu->swapMomlist(1, 0, static_cast<unsigned long>(look), 1);
}

void cVeloGarage::setBannerLook(long look)
{
    if (banner)
        banner->swapMomlist(0, 0, static_cast<unsigned long>(look), 1);
}

void cVeloGarage::drawMenu(const sRow* rows, int32_t cars, bool newEntry, bool room, int32_t cursor)
{
    if (!menu)
        return;
    cVeloEffect* m = menu;
    // A missing row array counts as an empty list. Capping at 5 keeps the new-car row at index 5
    // or below, the last menu row.
    if (cars < 0 || !rows)
        cars = 0;
    if (cars > kCAR_ROWS)
        cars = kCAR_ROWS;
    // All six rows are cleared, because the new-car row stands right after the cars and can be any
    // of them. With 3 cars and newEntry, rows 0 to 2 are cars, row 3 is the new one, and rows 4
    // and 5 stay hidden.
    for (long row = 0; row < kMENU_ROWS; ++row) {
        m->setPatternList(kGR_FRAME, row, kHIDDEN, true);
        m->setPatternList(kGR_FRAME_HI, row, kHIDDEN, true);
        m->setOlfTextArray(kGR_NEW, row, kGR_TEXT_BLANK, true);
        m->setOlfTextArray(kGR_NEW_HI, row, kGR_TEXT_BLANK, true);
    }
    // Only rows past the last car need this: the car loop below writes both modules of the colour
    // and mission pairs itself.
    for (long row = cars; row < kCAR_ROWS; ++row) {
        m->setOlfTextArrayEx(kGR_COLOUR, row, " ", true);
        m->setOlfTextArrayEx(kGR_COLOUR_HI, row, " ", true);
        m->setPatternList(kGR_MISSION, row, kHIDDEN, true);
        m->setPatternList(kGR_MISSION_HI, row, kHIDDEN, true);
    }
    // Here the car rows are included, since the car loop shows one swatch module of each pair and
    // relies on the other being hidden already. An empty plate is kNO_CAR_PATTERN, not kHIDDEN.
    for (long row = 0; row < kCAR_ROWS; ++row) {
        m->setPatternList(kGR_PLATE, row, kNO_CAR_PATTERN, true);
        m->setPatternList(kGR_PLATE_HI, row, kNO_CAR_PATTERN, true);
        for (long code = kGR_SWATCH; code <= kGR_THIRD_HI; ++code)
            m->setPatternList(code, row, kHIDDEN, true);
    }
    for (long j = 0; j < cars; ++j) {
        const sRow& r = rows[j];
        // The highlighted row uses the second module of each pair; the other rows the first.
        const bool hi = j == cursor;
        // These index the frame pair below: for the cursor row on is 1, which picks kGR_FRAME_HI,
        // and off is 0, which hides kGR_FRAME.
        const long on = hi ? 1 : 0, off = hi ? 0 : 1;
        const long frame[2] = {kGR_FRAME, kGR_FRAME_HI};
        m->setPatternList(frame[on], j, 0, true);
        m->setPatternList(frame[off], j, kHIDDEN, true);
        const long swatch = hi ? kGR_SWATCH_HI : kGR_SWATCH;
        m->setPatternList(swatch, j, 0, true);
        colour(m, swatch, j, r.first, 1.0f);
        // A one-tone car skips this, and its second swatch stays hidden from the clearing above.
        if (r.twoTone) {
            const long second = hi ? kGR_SECOND_HI : kGR_SECOND;
            m->setPatternList(second, j, 1, true);
            colour(m, second, j, r.second, 1.0f);
        }
        const long third = hi ? kGR_THIRD_HI : kGR_THIRD;
        m->setPatternList(third, j, 2, true);
        // The third colour brings its own alpha as a fourth component; the first two are drawn
        // opaque.
        colour(m, third, j, r.third, r.third[3]);
        // From here each pair is written twice, the unused module blanked and the used one filled,
        // so that a row never shows its plate, colour name or mission in both styles.
        m->setPatternList(hi ? kGR_PLATE : kGR_PLATE_HI, j, kNO_CAR_PATTERN, true);
        m->setPatternList(hi ? kGR_PLATE_HI : kGR_PLATE, j, r.namePlate, true);
        m->setOlfTextArrayEx(hi ? kGR_COLOUR : kGR_COLOUR_HI, j, " ", true);
        m->setOlfTextArrayEx(hi ? kGR_COLOUR_HI : kGR_COLOUR, j, r.colour.c_str(), true);
        m->setPatternList(hi ? kGR_MISSION : kGR_MISSION_HI, j, kHIDDEN, true);
        m->setPatternList(hi ? kGR_MISSION_HI : kGR_MISSION, j, r.mission, true);
    }
    if (newEntry) {
        // The row index equals the number of cars, so the new-car row is highlighted when the
        // cursor stands one past the last car. Its frame uses pattern 1, where car rows use 0.
        const long row = cars;
        const bool hi = row == cursor;
        const long offer = room ? kGR_TEXT_NEW : kGR_TEXT_SCRAP_NEW;
        m->setPatternList(kGR_FRAME, row, hi ? kHIDDEN : 1, true);
        m->setPatternList(kGR_FRAME_HI, row, hi ? 1 : kHIDDEN, true);
        m->setOlfTextArray(kGR_NEW, row, hi ? kGR_TEXT_BLANK : offer, true);
        m->setOlfTextArray(kGR_NEW_HI, row, hi ? offer : kGR_TEXT_BLANK, true);
    }
    setCursor(cursor);
}

void cVeloGarage::markScrapRow(int32_t row)
{
    // Only the highlighted module is changed, and the next drawMenu overwrites the text.
    if (menu)
        menu->setOlfTextArray(kGR_NEW_HI, row, kGR_TEXT_SCRAP, true);
}

void cVeloGarage::setCursor(int32_t cursor)
{
    if (!menu)
        return;
    // Both bars get the same row, whatever mode the menu is in.
    menu->setTransMatrixSoftRow(kGR_CURSOR, cursor);
    menu->setTransMatrixSoftRow(kGR_SCRAP_CURSOR, cursor);
}

void cVeloGarage::setDetails(const sDetails& d)
{
    if (!details)
        return;
    // An empty tuning text or part name is written as a blank, so the previous car's entry is
    // replaced. record and winRate go through as they are and start out as " ".
    for (long row = 0; row < 5; ++row)
        details->setOlfTextArrayEx(kGR_TUNING, row, d.tuning[row].empty() ? " " : d.tuning[row].c_str(), true);
    details->setOlfTextArrayEx(kGR_RECORD, 0, d.record.c_str(), true);
    details->setOlfTextArrayEx(kGR_RECORD, 1, d.winRate.c_str(), true);
    for (long row = 0; row < kPART_ROWS; ++row) {
        const std::string& name = d.partNames[row];
        details->setOlfTextArrayEx(kGR_PART_NAMES, row, name.empty() ? " " : name.c_str(), true);
        details->setLayerDraw(kGR_PART_ICONS, row, d.partIcons[row], true);
    }
}

void cVeloGarage::setBanner(long namePlate, const char* name)
{
    if (!banner)
        return;
    banner->setPatternList(kGR_BANNER_PLATE, 0, namePlate, true);
    // The pointer is tested before its first character, so null and an empty name both give the
    // blank.
    banner->setOlfTextEx(kGR_BANNER_NAME, name && *name ? name : " ", true);
}

void cVeloGarage::openCoins(long needed)
{
    if (!coins)
        return;
    // The opening list is switched before the panel is shown, and the count is written last.
    coins->swapMomlist(0, 0, 0, 1);
    showEffect(coins, true);
    showCoins(needed);
}

void cVeloGarage::showCoins(long needed)
{
    if (coins)
        coins->setCounterDraw(kGR_COIN_COUNTER, needed);
}

void cVeloGarage::closeCoins(long needed)
{
    if (!coins)
        return;
    // Closing only starts the list and writes the count again after the switch. The panel stays
    // shown until hideCoins(), which leaves time for the list to play.
    coins->swapMomlist(0, 0, 1, 1);
    showCoins(needed);
}

void cVeloGarage::hideCoins()
{
    showEffect(coins, false);
}
