/*
 * Puts prepared texts, patterns, colours and textures on the modules of the card view and its
 * button guide. initialize makes both effects, showLook picks a page's list, and the fill methods
 * then write that page's values; the order matters because a swap erases what was pushed earlier.
 * Each fill method returns at once without a view, and setGuide without a guide, so the calls may
 * still be made when initialize has returned false.
 */
#include "ui/screens/cVeloCardDataView.h"

#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloOpInst.h"

namespace {

// Module codes of "S160_view_card_data_m".
enum : long {
    kCDV_NAME = 1,
    kCDV_STICKER = 3,
    kCDV_TITLE_COLOUR = 5,
    kCDV_TITLE = 6,
    kCDV_CLASS = 8,
    kCDV_TOP_CLASS = 9,
    kCDV_AVATAR = 12,
    kCDV_PROFILE_TEXTS = 20,
    kCDV_PROFILE_CAR = 22,
    kCDV_BATTLE_TEXTS = 30,
    kCDV_CONQUERED = 33,
    kCDV_CLEARS = 34,
    kCDV_DRY_TIMES = 40,
    kCDV_DRY_CARS = 42,
    kCDV_DRY_FLAG1 = 44,
    kCDV_DRY_FLAG0 = 46,
    kCDV_WET_OFFSET = 10, // wet codes are the dry ones + 10
    kCDV_GARAGE_CAR = 60,
    kCDV_GARAGE_GEARBOX = 61,
    kCDV_GARAGE_FIRST = 62,
    kCDV_GARAGE_SECOND = 63,
    kCDV_GARAGE_GREY = 64,
    kCDV_GARAGE_PAINT = 65,
    kCDV_GARAGE_COLOUR = 66,
    kCDV_SETTINGS_CURSOR = 70,
    kCDV_EXPLANATION = 71,
    kCDV_PASS_A = 90,
    kCDV_PASS_B = 91,
    kCDV_GARAGE_NUMBERED = 98,
    kCDV_GARAGE_NUMBER = 99,
};
// The settings lines, one text module each, items 0 to 6.
constexpr long kCDV_SETTING_CODES[cVeloCardDataView::kSETTING_LINES] = {80, 81, 82, 83, 84, 86, 87};

} // namespace

bool cVeloCardDataView::initialize()
{
    // A second call keeps the existing effects and returns true; without the manager nothing is
    // made, and a later call can try again.
    if (view || !cVeloManager::get())
        return view != nullptr;
    view = new cVeloEffect(VELO_GAMEPATH("S160_view_card_data_m"));
    view->initialize(kTRUNK);
    guide = createOpInst();
    show(true);
    return true;
}

// Also run by the destructor, so it can meet a view and guide that were never made or are already
// gone.
void cVeloCardDataView::destroy()
{
    destroyEffect(view);
    disposeOpInst(guide);
    guide = nullptr;
    page = -1;
}

void cVeloCardDataView::show(bool on)
{
    showEffect(view, on);
    showEffect(guide, on);
}

void cVeloCardDataView::showLook(long momlist)
{
    page = momlist;
    if (view)
        view->swapMomlist(0, 0, static_cast<unsigned long>(momlist), 1);
}

void cVeloCardDataView::fillProfile(const sProfile& p)
{
    if (!view)
        return;
    view->setPrimitiveDrawTexture(kCDV_STICKER, p.sticker, true);
    view->setOlfTextEx(kCDV_NAME, p.name.c_str(), true);
    // With classShown false the title is blanked, while the colour, class pattern and top-class
    // layers are left as the list has them.
    if (p.classShown) {
        view->setLayerDrawColorID(kCDV_TITLE_COLOUR, 0, static_cast<unsigned long>(p.titleColour));
        view->setOlfTextEx(kCDV_TITLE, p.title.c_str(), true);
        view->setPatternList(kCDV_CLASS, 0, p.classPattern, true);
        view->setLayerDraw(kCDV_TOP_CLASS, 0, p.topClass, true);
        view->setLayerDraw(kCDV_TOP_CLASS, 1, p.topClass, true);
    } else {
        view->setOlfTextEx(kCDV_TITLE, " ", true);
    }
    view->setPrimitiveDrawTexture(kCDV_AVATAR, p.avatar, true);
    if (p.areaTexts) {
        view->setOlfTextArrayEx(kCDV_PROFILE_TEXTS, 0, p.store.c_str(), true);
        view->setOlfTextArrayEx(kCDV_PROFILE_TEXTS, 1, p.home.c_str(), true);
        view->setOlfTextArrayEx(kCDV_PROFILE_TEXTS, 2, p.team.c_str(), true);
    }
    view->setOlfTextArrayEx(kCDV_PROFILE_TEXTS, 3, p.points.c_str(), true);
    view->setOlfTextArrayEx(kCDV_PROFILE_TEXTS, 4, p.playsLeft.c_str(), true);
    view->setPatternList(kCDV_PROFILE_CAR, 0, p.carPattern, true);
}

void cVeloCardDataView::fillGarage(const sGarageSlot (&slots)[kGARAGE_SLOTS])
{
    if (!view)
        return;
    // Every module of every slot is written, so a slot left at its defaults replaces an earlier
    // car with pattern 26 and a blank colour text.
    for (long i = 0; i < kGARAGE_SLOTS; ++i) {
        const sGarageSlot& s = slots[i];
        view->setPatternList(kCDV_GARAGE_CAR, i, s.carPattern, true);
        view->setLayerDraw(kCDV_GARAGE_GEARBOX, i, s.gearbox, true);
        view->setLayerDraw(kCDV_GARAGE_FIRST, i, s.swatch, true);
        view->setLayerDrawIndexColor(kCDV_GARAGE_FIRST, i, s.first[0], s.first[1], s.first[2], 1.0f);
        view->setLayerDraw(kCDV_GARAGE_SECOND, i, s.secondSwatch, true);
        view->setLayerDrawIndexColor(kCDV_GARAGE_SECOND, i, s.second[0], s.second[1], s.second[2], 1.0f);
        view->setLayerDraw(kCDV_GARAGE_GREY, i, s.grey, true);
        view->setLayerDrawIndexColor(kCDV_GARAGE_GREY, i, s.greyValue[0], s.greyValue[1],
                                     s.greyValue[2], 1.0f);
        view->setLayerDraw(kCDV_GARAGE_PAINT, i, s.paint, true);
        view->setLayerDrawIndexColor(kCDV_GARAGE_PAINT, i, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
        view->setOlfTextArrayEx(kCDV_GARAGE_COLOUR, i, s.colour.c_str(), true);
        view->setLayerDraw(kCDV_GARAGE_NUMBERED, i, s.numbered, true);
        view->setOlfTextArrayEx(kCDV_GARAGE_NUMBER, i, s.number.c_str(), true);
    }
}

void cVeloCardDataView::fillBattles(const sBattles& b)
{
    if (!view)
        return;
    view->setOlfTextEx(kCDV_CLEARS, b.clears.c_str(), true);
    // courses is capped by the array: 15 would stop after 12. Layers from courses on are not
    // written, whereas all four text lines below are.
    for (int32_t i = 0; i < b.courses && i < kCOURSES; ++i)
        view->setLayerDraw(kCDV_CONQUERED, i, b.conquered[i], true);
    for (long line = 0; line < 4; ++line)
        view->setOlfTextArrayEx(kCDV_BATTLE_TEXTS, line, b.lines[line].c_str(), true);
}

void cVeloCardDataView::fillBestTimes(bool wet, const sTimeRow* rows, int32_t count)
{
    if (!view || !rows)
        return;
    const long offset = wet ? long(kCDV_WET_OFFSET) : 0L;
    // Course 3 on wet roads has rows 6 and 7 on codes 50, 52, 54 and 56. The bare pointer carries
    // no length, so rows must hold count entries, or 24 if count is larger.
    for (long row = 0; row < count && row < 2 * kCOURSES; ++row) {
        const sTimeRow& r = rows[row];
        view->setPatternList(kCDV_DRY_CARS + offset, row, r.carPattern, true);
        view->setLayerDraw(kCDV_DRY_FLAG1 + offset, row, r.flag1, true);
        view->setLayerDraw(kCDV_DRY_FLAG0 + offset, row, r.flag0, true);
        view->setOlfTextArrayEx(kCDV_DRY_TIMES + offset, row, r.time.c_str(), true);
    }
}

void cVeloCardDataView::fillPass()
{
    if (!view)
        return;
    // No record takes part: both columns are blanked over all twelve rows.
    for (long row = 0; row < kPASS_ROWS; ++row) {
        view->setOlfTextArrayEx(kCDV_PASS_A, row, " ", true);
        view->setOlfTextArrayEx(kCDV_PASS_B, row, " ", true);
    }
}

void cVeloCardDataView::fillSettings(long cursor, const std::string (&explanation)[2],
                                     const std::string (&lines)[kSETTING_LINES])
{
    if (!view)
        return;
    view->setTransMatrixSoftRow(kCDV_SETTINGS_CURSOR, cursor);
    view->setOlfTextArrayEx(kCDV_EXPLANATION, 0, explanation[0].c_str(), true);
    view->setOlfTextArrayEx(kCDV_EXPLANATION, 1, explanation[1].c_str(), true);
    // The codes come from a table because they are not consecutive: item 4 is on 84 but item 5 on
    // 86.
    for (int32_t i = 0; i < kSETTING_LINES; ++i)
        view->setOlfTextEx(kCDV_SETTING_CODES[i], lines[i].c_str(), true);
}

void cVeloCardDataView::setGuide(const sGuide& g)
{
    if (!guide)
        return;
    // The look first: a swap erases the values pushed before it.
    guide->swapMomlist(1, 0, static_cast<unsigned long>(g.momlist), 1);
    // sGuide has three patterns and three texts, so kROWS must not grow past 3 without it.
    for (int i = 0; i < cVeloOpInst::kROWS; ++i) {
        guide->buttonKind[i] = int32_t(g.patterns[i]);
        // Borrowed from g, whose strings may be gone once this method returns; the pointers are
        // therefore cleared, but not before setparam has used them.
        guide->rowText[i] = g.texts[i].c_str();
    }
    guide->titleText1 = g.title[0].c_str();
    guide->titleText2 = g.title[1].c_str();
    guide->setparam();
    // The panel keeps pointers to the texts only while it applies them.
    for (const char*& text : guide->rowText)
        text = nullptr;
    guide->titleText1 = guide->titleText2 = nullptr;
}
