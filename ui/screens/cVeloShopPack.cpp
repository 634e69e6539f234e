/*
 * Runs the layouts of the parts shop: a menu bar, an item list with a detail panel, help and
 * button lines, and the purchase, exit and result dialogs. initialize makes the effects hidden,
 * startBasic records the submenu and opens the screen, and the setters then write texts and
 * patterns by module number. subWindow is the shared state that picks the module lists and
 * columns. Rows are reset before they are filled, since some setters only add a mark. The effects
 * are owned here, while the message dialog is borrowed from cVeloManager on each call.
 */
#include "ui/screens/cVeloShopPack.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/TextHelpers.h"
#include "layout/VlkMomBase.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/SjisTexts.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace {

// SHOP_WORDING_LIST_DATA: Japanese, then English, by kSHOP_WORDING_LIST; texts as stored.
const char* const kWORDING_JAPANESE[kSHOP_WORDING_COUNT] = {
    "選択",
    "決定",
    "チューニング項目を選択してください",
    "パーツを選択してください",
    "装着していたパーツはパーツストッカーに格納されます",
    "購入しますか？",
    "                                  装着中のパーツは破棄されます",
    "    廃棄しない場合はNOを選択しTorvane.NETでストッカーを整理してください",
    "                                  購入をキャンセルします",
    "チューニングパーツの購入を終了します",
    "ご利用ありがとうございました",
    "　チューニングショップは閉店の時間となりました。",
    "ご利用ありがとうございました。",
    "トランスミッションを選択してください",
    "チューニングを終了します",
    "パーツ購入を終了します",
    "購入パーツを選択してください",
    "EXIT",
    "　　オートマチック",
    "マニュアル",
};
// Entries pair with the Japanese table by position, so an entry added to one needs its partner in
// the other. The two literals in parentheses join into a single entry, index 7.
const char* const kWORDING_ENGLISH[kSHOP_WORDING_COUNT] = {
    "$p[10]SELECT$p",
    "$p[10]OK$p",
    "Please select a section to customize.",
    "You can purchase ground effects",
    "Currently installed parts will be stored inthe Stocker on 'Torvane.NET'.",
    "Purchase?",
    "                            Installed parts will be discarded.",
    ("If you do not want to discard the parts, select NO and organize your Stocker on "
     "Torvane.NET."),
    "                                 Canceling purchase.",
    "      Finishes purchasing.",
    "Finished purchasing parts.",
    "The customizing shop is now closed.",
    "Thank you very much",
    " Please select transmission.",
    "Finished purchasing parts",
    "Finishes purchasing.",
    "Please select parts to purchase.",
    "Exit",
    "　　AUTOMATIC",
    "MANUAL",
};
// step_num_zenkaku: a hyphen and a full-width digit for steps 0 to 9.
const char* const kSTEP_NUMBERS[10] = {"-０", "-１", "-２", "-３", "-４",
                                       "-５", "-６", "-７", "-８", "-９"};
const char* const kCOLOUR_TITLE[1] = {"カラー"};

const SjisTexts<kSHOP_WORDING_COUNT>& japaneseWording()
{
    // Built on the first call, not at program start, and shared by later calls.
    static const SjisTexts<kSHOP_WORDING_COUNT> texts(kWORDING_JAPANESE);
    return texts;
}

const SjisTexts<kSHOP_WORDING_COUNT>& englishWording()
{
    static const SjisTexts<kSHOP_WORDING_COUNT> texts(kWORDING_ENGLISH);
    return texts;
}

const char* shopStepNumber(long step)
{
    static const SjisTexts<10> texts(kSTEP_NUMBERS);
    // There is no range check here: step must be 0 to 9, which stepText makes sure of.
    return texts[size_t(step)];
}

const char* shopColourTitle()
{
    static const SjisTexts<1> texts(kCOLOUR_TITLE);
    return texts[0];
}

// The category icons: the pattern-list module of the item list, its pattern, whether surface 2
// is selected first, and the string-pool text of the category, by category 0 to 17.
struct ShopIconRow
{
    long module;
    long pattern;
    bool surface2;
    long poolText;
};
// evalTuningIcon checks a category against CAR_SHOP_CATEGORY_EXIT and not against the size of this
// table, so each category below that constant needs a row here. Categories 3 and 15 share module
// 14 and pattern 2 and differ in the surface and the text.
constexpr ShopIconRow kSHOP_ICONS[18] = {
    {14, 0, false, 0},  {14, 1, false, 1},  {24, 0, true, 5},   {14, 2, false, 2},
    {24, 1, true, 6},   {34, 8, false, 12}, {34, 9, false, 13}, {34, 10, false, 14},
    {34, 11, false, 15}, {34, 12, false, 16}, {34, 13, false, 17}, {24, 4, false, 9},
    {24, 5, false, 10}, {14, 3, false, 3},  {14, 4, false, 4},  {14, 2, true, 7},
    {24, 6, true, 11},  {24, 3, true, 8},
};

// The pattern put in the icon place when an item has no note.
constexpr long kSHOP_NO_ICON = 63;

void shopShow(cVeloEffect* effect)
{
    // Null is accepted here and in the helpers below, so a caller may run while the effects do not
    // exist.
    if (effect != nullptr) {
        effect->active = 1;
        effect->visible = 1;
    }
}

void shopHide(cVeloEffect* effect)
{
    if (effect != nullptr) {
        effect->active = 0;
        effect->visible = 0;
    }
}

void shopSwap(cVeloEffect* effect, unsigned long branch, unsigned long leaf, unsigned long momlist)
{
    if (effect != nullptr)
        effect->swapMomlist(branch, leaf, momlist, 1);
}

cVeloEffect* shopStarted(const char* stem, long trunk)
{
    // The effect comes back initialised but hidden, so it stays unseen until shopShow is called on
    // it. The caller owns it and gives it up through shopRelease.
    auto* effect = new cVeloEffect(VELO_GAMEPATH(stem));
    effect->initialize(trunk);
    shopHide(effect);
    return effect;
}

// Takes the pointer by reference and nulls it, so a second release does nothing and initialize can
// see that the effects have to be made again. The effect is destroyed before it is deleted.
template <class T>
void shopRelease(T*& effect)
{
    if (effect == nullptr)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

bool shopValidRow(long row)
{
    return row >= 0 && row < cVeloShopPack::kROWS;
}

const char* shopPriceText(char* out, size_t size, long price)
{
    std::snprintf(out, size, "%ld", price);
    return out;
}

cVeloMessageDialog* shopMessageDialog()
{
    // Either the manager or its dialog may be absent, so callers test the result for null.
    cVeloManager* manager = cVeloManager::get();
    return manager != nullptr ? manager->messageDialog : nullptr;
}

} // namespace

const char* getShopWording(long index)
{
    // An index outside the table gives an empty text instead of null, so the result can be passed
    // on unchecked. The language is asked on each call.
    if (index < 0 || index >= kSHOP_WORDING_COUNT)
        return "";
    return isLanguageJapanese() ? japaneseWording()[size_t(index)]
                                : englishWording()[size_t(index)];
}

const char* createFieldWord(char* buffer, const char* text, bool grey)
{
    constexpr size_t kSIZE = cVeloShopPack::kTEXT_SIZE;
    // buffer must hold kTEXT_SIZE bytes, since that is the limit used for each append. A null text
    // becomes a single space.
    const char* shown = text != nullptr ? text : " ";
    if (!grey) {
        sjisAppendCut(buffer, 0, kSIZE, shown);
        return buffer;
    }
    // The length of the closing marker is set aside before the text goes in; otherwise a long name
    // could push the marker out and leave the grey markup open.
    const size_t end = std::strlen(cVeloShopPack::s_szStaticOlfGreyOutCharEnd);
    size_t length = sjisAppendCut(buffer, 0, kSIZE, cVeloShopPack::s_szStaticOlfGreyOutCharBegin);
    // The closing marker always fits: the text is cut before it.
    length = sjisAppendCut(buffer, length, kSIZE - end, shown);
    sjisAppendCut(buffer, length, kSIZE, cVeloShopPack::s_szStaticOlfGreyOutCharEnd);
    return buffer;
}

const char* cVeloShopPack::stepText(char* out, long step)
{
    // out must hold 32 bytes. Step 5 gives "STEP-５", while -1 or 10 gives a bare "STEP".
    std::snprintf(out, 32, "STEP%s", step >= 0 && step <= 9 ? shopStepNumber(step) : "");
    return out;
}

// ---- Life cycle ----

cVeloShopPack::~cVeloShopPack()
{
    // Covers deletion without destroy. After destroy the pointers are already null and this does
    // nothing.
    releaseEffects();
}

void cVeloShopPack::releaseEffects()
{
    shopRelease(menuBar);
    shopRelease(carName);
    shopRelease(helpLine);
    shopRelease(timeLeft);
    shopRelease(detail);
    shopRelease(guide);
    shopRelease(baseFrame);
    shopRelease(itemList);
    shopRelease(result);
    shopRelease(background);
}

void cVeloShopPack::initMember()
{
    // Tuning is the submenu until startBasic sets another.
    subWindow = SUBMENU_TUNING;
    text[0] = '\0';
}

void cVeloShopPack::initialize()
{
    cVeloPack::initialize();
    initMember();
    if (menuBar != nullptr)
        return; // already made: initialise once per destroy
    // menuBar also serves as the sign that the whole set exists, so it must be made here and
    // nulled in releaseEffects together with the others.
    menuBar = shopStarted("TUN000_common_menu_bar_m", 0);
    carName = shopStarted("TUN000_common_carname_m", 0);
    // The help line, the detail panel and the button guide come from one stem on trunks 3, 4 and
    // 2, as separate effects that can be shown and switched on their own.
    helpLine = shopStarted("TUN000_common_basic_m", 3);
    timeLeft = createTimeLeft(false);
    shopHide(timeLeft);
    detail = shopStarted("TUN000_common_basic_m", 4);
    guide = shopStarted("TUN000_common_basic_m", 2);
    baseFrame = shopStarted("Common_basic_m", 0);
    itemList = shopStarted("TUN000_tune_menu_base_m", 0);
    result = shopStarted("TUN090_report_equip_m", 0);
    // Made directly because shopStarted builds plain cVeloEffect objects. It ends hidden like the
    // rest.
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(12);
    background->setShopMode();
    shopHide(background);
}

void cVeloShopPack::destroy()
{
    initMember();
    // The members above are reset even if the pack was not initialised. Past this check the
    // effects go first and the base class last.
    if (!initialised)
        return;
    releaseEffects();
    cVeloPack::destroy();
}

bool cVeloShopPack::setParamWord(cVeloEffect* effect, long code, uint32_t word, long value)
{
    const _vlkMomBase* mom = effect != nullptr ? effect->getMom(code) : nullptr;
    // False means that the effect or module is absent or that setU32 reported failure. The value
    // is stored as an unsigned word, so -1 would go in as 0xFFFFFFFF.
    return mom != nullptr && mom->param().setU32(word, uint32_t(value));
}

void cVeloShopPack::hideDetailInSubWindow()
{
    if (isSubWindow())
        shopHide(detail);
}

void cVeloShopPack::standardButtonGuide()
{
    if (guide == nullptr)
        return;
    guide->setLayerDrawEnable(0, true);
    guide->setLayerDrawEnable(1, true);
    guide->setLayerDraw(1, 0, 0, true);
    guide->setLayerDraw(1, 1, 4, true);
    guide->setLayerDraw(1, 2, 3, true);
    // A list switch on the guide drops texts written before it, so callers switch first and then
    // call this. The third place gets a blank to clear it.
    guide->setOlfTextArray(2, 0, getShopWording(0), true);
    guide->setOlfTextArray(2, 1, getShopWording(1), true);
    guide->setOlfTextArray(2, 2, " ", true);
}

// ---- Main menu and headline ----

void cVeloShopPack::startBasic(long window, long headline)
{
    // Set before anything else, because isSubWindow and the list numbers below read it.
    subWindow = int32_t(window);
    shopShow(guide);
    shopSwap(guide, 1, 0, 0);
    standardButtonGuide();

    shopShow(baseFrame);
    shopSwap(baseFrame, 1, 0, 0);
    if (baseFrame != nullptr)
        baseFrame->setPatternList(1, 0, 18, true);

    shopShow(detail);
    shopSwap(carName, 0, 0, 0);
    shopShow(carName);
    if (carName != nullptr)
        carName->setPatternList(1, 0, headline, true);
    shopShow(helpLine);
    shopSwap(helpLine, 0, 0, 0);
    shopShow(menuBar);
    shopShow(itemList);

    if (isSubWindow()) {
        // Lists of the menu bar count from 0 and those of the item list from 1: submenu 2 takes
        // list 1 on the bar and list 2 on the items.
        shopSwap(menuBar, 0, 0, unsigned(subWindow - 1));
        shopSwap(itemList, 1, 0, unsigned(subWindow));
        const bool tuning = subWindow == SUBMENU_TUNING;
        // One of the two detail branches is on list 1 and the other on list 0. Tuning opens branch
        // 1, the other submenus branch 0, and evalTuningIcon makes the same choice.
        shopSwap(detail, 1, 0, tuning ? 1 : 0);
        shopSwap(detail, 0, 0, tuning ? 0 : 1);
        if (helpLine != nullptr)
            helpLine->setOlfTextArrayEx(2, 0, getShopWording(tuning ? 2 : 3), true);
    }

    shopShow(background);
    shopSwap(background, 1, 1, 5);
}

void cVeloShopPack::resetMenuName()
{
    if (menuBar == nullptr)
        return;
    for (long entry = 0; entry < kMENU_ENTRIES; ++entry) {
        menuBar->setPatternList(1, entry, 0, true);
        menuBar->setOlfTextArrayEx(8, entry, " ", true);
        menuBar->setOlfTextArrayEx(9, entry, " ", true);
    }
    // Entry 7 is the exit. It is written after the loop so that the blanking cannot wipe it.
    menuBar->setPatternList(1, 7, 2, true);
    menuBar->setOlfTextArrayEx(8, 7, getShopWording(17), true);
}

void cVeloShopPack::setMenuName(long entry, const char* text1, const char* text2)
{
    if (menuBar == nullptr || entry < 0 || entry >= kMENU_ENTRIES)
        return;
    // Pattern 0 is an empty entry, 1 a named one, 2 the exit and 3 the entry at the cursor.
    // setMenuCursor does not restore the entry it leaves, so this has to be called again for that
    // entry.
    menuBar->setPatternList(1, entry, 1, true);
    menuBar->setOlfTextArrayEx(8, entry, text1, true);
    menuBar->setOlfTextArrayEx(9, entry, text2, true);
}

void cVeloShopPack::setMenuCursor(long entry, bool leaving)
{
    if (itemList == nullptr || menuBar == nullptr || menuBar->getMom(4) == nullptr)
        return;
    if (!leaving) {
        setParamWord(menuBar, 4, 0, entry);
        menuBar->setPatternList(1, entry, 3, true);
        return;
    }
    // The cursor place for leaving, by submenu 1, 2 and 3. It must agree with kCURSOR in
    // arrangeSeqExit, and isSubWindow has to hold before subWindow is used as an index.
    static constexpr long kLEAVING[3] = {5, 7, 6};
    if (isSubWindow())
        setParamWord(menuBar, 4, 0, kLEAVING[subWindow - 1]);
}

void cVeloShopPack::setMenuTitleTextOther()
{
    if (itemList == nullptr)
        return;
    itemList->setOlfText(25, 0L, true);
    itemList->setOlfText(26, 0L, true);
}

void cVeloShopPack::setMenuTitleTextBodyColor()
{
    if (itemList == nullptr)
        return;
    itemList->setOlfText(25, shopColourTitle(), true);
    itemList->setOlfText(26, " ", true);
}

void cVeloShopPack::dispPoint(long points)
{
    if (helpLine != nullptr)
        helpLine->setCounterDrawEx(1, points);
}

void cVeloShopPack::dispExpireTime(long seconds)
{
    if (timeLeft != nullptr)
        timeLeft->shownSeconds = int32_t(seconds);
}

void cVeloShopPack::setLogoBlank()
{
    hideDetailInSubWindow();
}

// ---- Item list ----

void cVeloShopPack::setListCursor(long row)
{
    // The row goes into word 1 of module 3 on the item list, while the menu cursor is word 0 of
    // module 4 on the menu bar.
    setParamWord(itemList, 3, 1, row);
}

void cVeloShopPack::resetSubMenuData_Tuning()
{
    if (itemList == nullptr)
        return;
    // Modules 10, 11 and 13 hold the step, name and price. Pattern 3 in module 12 is the state
    // without an owned mark, which the transmission setter relies on.
    for (long row = 0; row < kROWS; ++row) {
        itemList->setOlfTextArray(10, row, " ", true);
        itemList->setOlfTextArray(11, row, " ", true);
        itemList->setOlfTextArray(13, row, " ", true);
        itemList->setPatternList(12, row, 3, true);
    }
}

void cVeloShopPack::resetSubMenuData_Transmission()
{
    // Transmission rows are drawn in the tuning modules, so the same reset serves both.
    resetSubMenuData_Tuning();
}

void cVeloShopPack::resetSubMenuData_Parts()
{
    if (itemList == nullptr)
        return;
    // The base must be chosen as in setSubMenuData_Parts, or the reset would blank one set of
    // modules while the setter fills the other. Dress-up uses 20 to 23, other submenus 30 to 33.
    const long base = subWindow == SUBMENU_DRESS_UP ? 20 : 30;
    for (long row = 0; row < kROWS; ++row) {
        itemList->setOlfTextArray(base, row, " ", true);
        itemList->setOlfTextArray(base + 1, row, " ", true);
        itemList->setOlfTextArray(base + 3, row, " ", true);
        itemList->setPatternList(base + 2, row, 3, true);
    }
}

void cVeloShopPack::resetSubMenuData_BodyColor()
{
    if (itemList == nullptr)
        return;
    // Colours use modules 20 to 23 whatever the submenu is. They fill no detail panel, so it is
    // hidden afterwards.
    for (long row = 0; row < kROWS; ++row) {
        itemList->setOlfTextArray(20, row, " ", true);
        itemList->setOlfTextArray(21, row, " ", true);
        itemList->setOlfTextArray(23, row, " ", true);
        itemList->setPatternList(22, row, 3, true);
    }
    hideDetailInSubWindow();
}

void cVeloShopPack::setSubMenuData_Tuning(long row, const sTuningDetail* item, bool owned,
                                          bool unavailable, bool focused, bool resultShown)
{
    if (itemList == nullptr || item == nullptr || !shopValidRow(row))
        return;
    // An owned part is marked with pattern 1, except on the focused row while its result is shown,
    // which gives 3. Since one of the two is written on each call, an old mark is cleared here
    // too.
    const long pattern = owned && !(focused && resultShown) ? 1 : 3;
    itemList->setPatternList(12, row, pattern, true);
    char field[kTEXT_SIZE];
    char number[32];
    // field and number are reused for the columns, so each text is handed to the list before the
    // next one is built.
    itemList->setOlfTextArray(10, row, createFieldWord(field, stepText(number, item->step), unavailable),
                              true);
    itemList->setOlfTextArray(11, row, createFieldWord(field, item->name, unavailable), true);
    itemList->setOlfTextArray(
        13, row, createFieldWord(field, shopPriceText(number, sizeof number, item->price), unavailable),
        true);
    // Only the focused row fills the detail panel, so the panel changes when that row is set
    // again.
    if (!focused || detail == nullptr)
        return;
    // A note icon of -1 means no note. Both cases write the text, the icon and the two UV
    // controls, so that nothing of the previous item stays on the panel.
    const bool note = item->noteIcon != -1;
    detail->setOlfText(12, note ? (item->note != nullptr ? item->note : " ") : " ", true);
    detail->setPatternList(15, 0, note ? item->noteIcon : kSHOP_NO_ICON, true);
    detail->setUvControl(18, note ? 1 : 0, true);
    detail->setUvControl(21, note ? 1 : 0, true);
    if (helpLine != nullptr)
        helpLine->setOlfTextArrayEx(2, 1, item->help, true);
    detail->setOlfText(5, item->name, true);
    // Steps count from 1 and patterns from 0: step 3 shows pattern 2.
    detail->setPatternList(2, 0, long(item->step) - 1, true);
}

void cVeloShopPack::setSubMenuData_Parts(long row, const sPartsDetail* item, bool unavailable,
                                         bool focused, bool resultShown)
{
    if (itemList == nullptr || item == nullptr || !shopValidRow(row))
        return;
    const long base = subWindow == SUBMENU_DRESS_UP ? 20 : 30;
    char field[kTEXT_SIZE];
    itemList->setOlfTextArray(base, row, createFieldWord(field, item->label, unavailable), true);
    itemList->setOlfTextArray(base + 1, row, createFieldWord(field, item->name, unavailable), true);
    // States 0 and 2 show pattern 1, each in its own colour, and states 1 and 3 show no mark. Any
    // other state leaves the mark as it was, so it depends on resetSubMenuData_Parts having run.
    switch (item->state) {
    case 0: {
        const float* c = kPARTS_STATE0_COLOUR;
        // The mark gives way on the focused row while the result is shown. State 2 has no such
        // exception and keeps its mark.
        itemList->setPatternList(base + 2, row, focused && resultShown ? 3 : 1, true);
        itemList->setPatternListColor(base + 2, row, c[0], c[1], c[2], c[3]);
        break;
    }
    case 1:
    case 3:
        itemList->setPatternList(base + 2, row, 3, true);
        break;
    case 2: {
        const float* c = kPARTS_STATE2_COLOUR;
        itemList->setPatternList(base + 2, row, 1, true);
        itemList->setPatternListColor(base + 2, row, c[0], c[1], c[2], c[3]);
        break;
    }
    default:
        break;
    }
    char number[32];
    itemList->setOlfTextArray(
        base + 3, row,
        createFieldWord(field, shopPriceText(number, sizeof number, item->price), unavailable), true);
    if (!focused || detail == nullptr)
        return;
    detail->setOlfText(4, item->name, true);
    detail->setPatternList(3, 0, item->kindPicture, true);
    // The two notes are tested apart, so an item may have the second without the first. Each one
    // blanks its own places when absent.
    const bool note1 = item->note1Icon != -1;
    detail->setOlfText(10, note1 ? item->note1 : " ", true);
    detail->setPatternList(13, 0, note1 ? item->note1Icon : kSHOP_NO_ICON, true);
    detail->setUvControl(16, note1 ? 1 : 0, true);
    detail->setUvControl(19, note1 ? 1 : 0, true);
    const bool note2 = item->note2Icon != -1;
    detail->setOlfText(11, note2 ? item->note2 : " ", true);
    detail->setPatternList(14, 0, note2 ? item->note2Icon : kSHOP_NO_ICON, true);
    detail->setUvControl(17, note2 ? 1 : 0, true);
    detail->setUvControl(20, note2 ? 1 : 0, true);
}

void cVeloShopPack::setSubMenuData_BodyColor(long row, const sBodyColorDetail* item, bool current,
                                             bool unavailable, bool /*focused*/, bool resultShown)
{
    if (itemList == nullptr || item == nullptr || !shopValidRow(row))
        return;
    // This only ever sets the mark. When the current colour moves to another row,
    // resetSubMenuData_BodyColor has to run first, or the old row would stay marked.
    if (current && !resultShown)
        itemList->setPatternList(22, row, 1, true);
    char field[kTEXT_SIZE];
    char number[32];
    itemList->setOlfTextArray(20, row, createFieldWord(field, item->name, unavailable), true);
    itemList->setOlfTextArray(
        23, row, createFieldWord(field, shopPriceText(number, sizeof number, item->price), unavailable),
        true);
}

void cVeloShopPack::setSubMenuData_Transmission(long row, long price, bool owned, bool unavailable,
                                                bool /*focused*/, bool resultShown)
{
    if (itemList == nullptr || !shopValidRow(row))
        return;
    char field[kTEXT_SIZE];
    char number[32];
    // Row 0 is the automatic transmission, and any other valid row is the manual one.
    itemList->setOlfTextArray(10, row,
                              createFieldWord(field, getShopWording(row == 0 ? 18 : 19), unavailable),
                              true);
    itemList->setOlfTextArray(
        13, row, createFieldWord(field, shopPriceText(number, sizeof number, price), unavailable), true);
    // As with the colours, the mark is set here but not cleared, so resetSubMenuData_Transmission
    // must have put the row back to pattern 3.
    if (owned && !resultShown)
        itemList->setPatternList(12, row, 1, true);
}

void cVeloShopPack::evalTuningIcon(long category, bool showList, bool keepList)
{
    if (helpLine == nullptr || itemList == nullptr || detail == nullptr)
        return;
    // Exit has no row in kSHOP_ICONS, so this case has to return before the icon lookup.
    if (category == CAR_SHOP_CATEGORY_EXIT) {
        helpLine->setOlfTextArrayEx(2, 0, getShopWording(subWindow == SUBMENU_TUNING ? 14 : 15),
                                    true);
        helpLine->setOlfTextArrayEx(2, 1, " ", true);
        shopSwap(itemList, 1, 0, 4);
        hideDetailInSubWindow();
        return;
    }
    // The gearbox takes list 1 whatever showList and keepList say, and then still goes on to its
    // icon.
    if (category == CAR_SHOP_CATEGORY_GEARBOX) {
        helpLine->setOlfTextArrayEx(2, 0, getShopWording(13), true);
        shopSwap(itemList, 1, 0, 1);
        hideDetailInSubWindow();
    } else if (showList) {
        // keepList skips the pass through list 0, but the switch to the list of the submenu still
        // follows. With showList false, an ordinary category changes nothing but its icon and
        // text.
        if (!keepList) {
            shopShow(itemList);
            shopSwap(itemList, 1, 0, 0);
        }
        shopShow(detail);
        if (isSubWindow())
            shopSwap(itemList, 1, 0, unsigned(subWindow));
        if (subWindow == SUBMENU_TUNING) {
            shopSwap(detail, 1, 0, 1);
            shopSwap(detail, 0, 0, 0);
            helpLine->setOlfTextArrayEx(2, 0, getShopWording(2), true);
        } else if (isSubWindow()) {
            shopSwap(detail, 0, 0, 1);
            shopSwap(detail, 1, 0, 0);
            helpLine->setOlfTextArrayEx(2, 0, getShopWording(16), true);
        }
    }
    if (category < 0 || category >= CAR_SHOP_CATEGORY_EXIT)
        return;
    // Category 16, for example, selects surface 2 of module 24, then sets pattern 6 and pool text
    // 11.
    const ShopIconRow& icon = kSHOP_ICONS[category];
    if (icon.surface2)
        itemList->setPatternListSurface(icon.module, 2);
    itemList->setPatternList(icon.module, 0, icon.pattern, true);
    itemList->setOlfTextEx(1, icon.poolText, true);
}

// ---- Dialogs ----

void cVeloShopPack::setupDialog(long type, long mode, const char* title, const char* message)
{
    cVeloMessageDialog* dialog = shopMessageDialog();
    // Both are required for each type, even for those that use just one of them; if either is
    // absent the call does nothing.
    if (result == nullptr || dialog == nullptr)
        return;
    const char* shownTitle = title != nullptr ? title : " ";
    switch (type) {
    case SETUP_PURCHASE_SHORT:
    case SETUP_PURCHASE:
        dialog->set(type == SETUP_PURCHASE_SHORT ? rscDialogMessages::purchase_short()
                                                 : rscDialogMessages::purchase());
        dialog->start();
        // A purchase dialog opens with Yes chosen.
        dialog->setYes();
        break;
    case SETUP_EXIT_WIDE:
    case SETUP_EXIT:
        dialog->set(type == SETUP_EXIT_WIDE ? rscDialogMessages::exitshop_wide()
                                            : rscDialogMessages::exitshop());
        dialog->start();
        // The screen around the exit dialog is rearranged too, and mode decides there how much of
        // it is hidden.
        arrangeSeqExit(mode);
        break;
    case SETUP_RESULT:
    case SETUP_RESULT_NOTE:
        // Both switches before the texts: a switch drops the values pushed before it.
        shopShow(result);
        shopSwap(result, 2, 0, 1);
        if (type == SETUP_RESULT_NOTE)
            shopSwap(result, 2, 1, 1);
        result->setOlfTextEx(1, shownTitle, true);
        // Copied as bytes: a result text is never a format.
        sjisAppendCut(text, 0, sizeof text, message != nullptr ? message : " ");
        // The message is kept in the member text because the close types write it once more. They
        // ignore their own message argument.
        result->setOlfTextEx(2, text, true);
        if (type == SETUP_RESULT_NOTE) {
            result->setOlfTextEx(3, getShopWording(4), true);
            shopSwap(itemList, 2, 0, unsigned(subWindow));
        } else {
            // Mode 3 takes list 1 in any submenu; other modes take the list numbered like the
            // submenu.
            shopSwap(itemList, 2, 0, mode == 3 ? 1u : unsigned(subWindow));
        }
        break;
    case SETUP_RESULT_CLOSE:
    case SETUP_RESULT_NOTE_CLOSE:
        shopSwap(itemList, 2, 0, 0);
        shopSwap(result, 2, 0, 3);
        if (type == SETUP_RESULT_NOTE_CLOSE)
            shopSwap(result, 2, 1, 3);
        // The switch to list 3 drops the texts, so they are written again for the closing list.
        // The title is not stored, so the caller has to pass it again.
        result->setOlfTextEx(1, shownTitle, true);
        result->setOlfTextEx(2, text, true);
        break;
    case SETUP_CLOSE_ALL: {
        // Copied first, so that setMessage is not given pointers into the dialog it is changing.
        // The title and first line are blanked and the other two lines stay.
        const std::string line2 = dialog->message2;
        const std::string line3 = dialog->message3;
        dialog->setTitle(" ");
        dialog->setMessage(" ", line2.c_str(), line3.c_str());
        dialog->end();
        shopHide(menuBar);
        shopHide(carName);
        shopHide(helpLine);
        shopHide(timeLeft);
        shopHide(detail);
        shopHide(baseFrame);
        shopHide(guide);
        shopHide(itemList);
        shopHide(background);
        break;
    }
    default:
        break;
    }
}

void cVeloShopPack::dispDialog(long type, long value)
{
    cVeloMessageDialog* dialog = shopMessageDialog();
    if (itemList == nullptr || dialog == nullptr || guide == nullptr)
        return;
    switch (type) {
    case DISP_ANSWER:
        // Kind 6 explains what each answer leads to: Yes gives wordings 6 and 7, No gives wording
        // 8. Other kinds just ask. DISP_YES and DISP_NO change the answer but not this text, so
        // DISP_ANSWER has to be sent again after them.
        if (dialog->kind == 6) {
            dialog->setTitle(getShopWording(5));
            if (dialog->isYes())
                dialog->setMessage(getShopWording(6), getShopWording(7), nullptr);
            else
                dialog->setMessage(getShopWording(8), " ", nullptr);
        } else {
            dialog->setMessage(getShopWording(5), nullptr, nullptr);
        }
        shopHide(guide);
        break;
    case DISP_CLOSE:
        dialog->end();
        // Brings back the guide that DISP_ANSWER hid, with the list switch before the texts that
        // it would drop.
        shopShow(guide);
        shopSwap(guide, 1, 0, 0);
        standardButtonGuide();
        break;
    case DISP_YES:
        dialog->setYes();
        break;
    case DISP_NO:
        dialog->setNo();
        break;
    case DISP_LIST_CURSOR:
        // This is module 4 of the item list, not module 3 that setListCursor writes.
        setParamWord(itemList, 4, 1, value);
        break;
    case DISP_FINISHED:
        dialog->setTitle(getShopWording(9));
        dialog->setMessage(getShopWording(10), nullptr, nullptr);
        break;
    case DISP_SHOP_CLOSED:
        dialog->setTitle(getShopWording(9));
        dialog->setMessage(getShopWording(11), getShopWording(12), nullptr);
        break;
    default:
        break;
    }
}

void cVeloShopPack::arrangeSeqExit(long mode)
{
    if (isSubWindow()) {
        // Each leaving list is three above the one startBasic opened: submenu 2 opens on list 1
        // and leaves on list 4.
        static constexpr unsigned kMENU_LISTS[3] = {3, 4, 5};
        static constexpr long kCURSOR[3] = {5, 7, 6};
        shopSwap(menuBar, 0, 0, kMENU_LISTS[subWindow - 1]);
        if (itemList != nullptr && menuBar != nullptr && menuBar->getMom(4) != nullptr)
            setParamWord(menuBar, 4, 0, kCURSOR[subWindow - 1]);
    }
    // The button texts are written after this switch, since it drops the earlier ones.
    shopSwap(guide, 1, 0, 3);
    standardButtonGuide();
    // Mode 4 hides these effects at once. Other modes leave them visible and switch three of them
    // to another list.
    if (mode == 4) {
        shopHide(carName);
        shopHide(helpLine);
        shopHide(timeLeft);
        shopHide(itemList);
    } else {
        shopSwap(helpLine, 1, 0, 3);
        shopSwap(timeLeft, 0, 0, 4);
        shopSwap(itemList, 1, 0, 4);
    }
    // Needed for modes other than 4, where the branch above leaves the car name showing.
    shopHide(carName);
    shopHide(detail);
    shopHide(baseFrame);
    // The same branch and leaf that startBasic put on list 5.
    shopSwap(background, 1, 1, 6);
}
