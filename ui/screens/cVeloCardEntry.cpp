/*
 * Drives three hidden-at-start effects, each through its own start, step and end calls that switch
 * module lists on branch 0. The purchase steps share two fields: buy, the current choice, and
 * coins, whose sign selects the free or the paid wording and list. startPurchase sets both, so it
 * comes before the other purchase steps. The operation guide of the shared message dialog is
 * turned on there and off again in decidePurchase.
 */
#include "ui/screens/cVeloCardEntry.h"

#include <string>

#include "app/TextHelpers.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/PoolText.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace {

// One text of the explanation: the layout code, the slot within that code's text array, and the
// string.
struct ExplainText
{
    long code;
    long slot;
    const char* text;
};

// Japanese: one panel's two lines; the layout's own texts stay on codes 1 and 2.
const ExplainText kEXPLAIN_JP[] = {
    {3, 0, "車は最初の所持車のほかに追加で購入することができ、"},
    {3, 1, "ガレージに最大３台分まで保存できます。"},
};
// English replaces the texts on codes 1 and 2 as well, while the Japanese table touches code 3
// only.
const ExplainText kEXPLAIN_EN[] = {
    {1, 0, "If you have an Torvane license, you can save"},
    {1, 1, " the play data below and use it the next time."},
    {2, 0, "Driver Info."},
    {2, 1, "Garage"},
    {2, 2, "Racing Record"},
    {2, 3, "Time Attack"},
    {3, 0, "You can add new cars in addition to your first car and"},
    {3, 1, " save up to 3 cars in your garage."},
};

// Takes the pointer by reference and nulls it, so a second release does nothing and the null
// checks in the steps hold afterwards.
void release(cVeloEffect*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

void operationGuide(bool on)
{
    cVeloManager* manager = cVeloManager::get();
    cVeloMessageDialog* dialog = manager ? manager->messageDialog : nullptr;
    if (!dialog)
        return;
    if (on)
        dialog->startOperationGuide();
    else
        dialog->endOperationGuide();
}

} // namespace

cVeloCardEntry::~cVeloCardEntry()
{
    destroy();
}

void cVeloCardEntry::initialize(const char* stem)
{
    // A repeated initialize drops the earlier screens first instead of losing their pointers.
    destroy();
    auto make = [stem](long trunk) {
        cVeloEffect* e = new cVeloEffect(stem);
        e->initialize(trunk);
        select_screen::hide(*e);
        return e;
    };
    insert = make(kTRUNK_INSERT);
    purchase = make(kTRUNK_PURCHASE);
    explain = make(kTRUNK_EXPLAIN);
    buy = 0;
    explainShown = false;
}

void cVeloCardEntry::destroy()
{
    release(insert);
    release(purchase);
    release(explain);
}

// Insert
// ------------------------------------------------------------------------------------------------

void cVeloCardEntry::startInsert()
{
    if (!insert)
        return;
    select_screen::show(*insert);
    select_screen::listSwitch(*insert, 0, 0, 0);
}

void cVeloCardEntry::cardInsert()
{
    if (insert)
        select_screen::listSwitch(*insert, 0, 0, 1);
}

void cVeloCardEntry::skipInsert()
{
    if (insert)
        select_screen::listSwitch(*insert, 0, 0, 2);
}

// Purchase
// ------------------------------------------------------------------------------------------------

void cVeloCardEntry::purchaseList(unsigned long list)
{
    if (purchase)
        select_screen::listSwitch(*purchase, 0, 0, list);
}

void cVeloCardEntry::putPurchaseText(long poolEntry)
{
    if (!purchase)
        return;
    // Only the coin entry is formatted with a number; the other entries are taken without
    // arguments.
    const std::string text = poolEntry == kPOOL_COINS
                                 ? pool_text::format<kTEXT_BYTES>(poolEntry, coins)
                                 : pool_text::format<kTEXT_BYTES>(poolEntry);
    purchase->setOlfTextEx(kCODE_PURCHASE_TEXT, text.c_str(), true);
}

void cVeloCardEntry::putBuyText()
{
    // Zero coins still counts as a paid card and shows the number 0; only a negative count means
    // free.
    putPurchaseText(coins < 0 ? kPOOL_FREE : kPOOL_COINS);
}

void cVeloCardEntry::startPurchase(long coinCount)
{
    if (!purchase)
        return;
    // The choice starts at playing without a card, which matches the text put below, so deciding
    // at once takes the no-card path.
    buy = 0;
    coins = coinCount;
    purchaseList(0);
    putPurchaseText(kPOOL_NO_CARD);
    select_screen::show(*purchase);
    operationGuide(true);
}

// Can alternate with cancelPurchase as the player moves between the choices; each call switches
// the list and the text together, so the two stay in step.
void cVeloCardEntry::buyPurchase()
{
    buy = 1;
    purchaseList(1);
    putBuyText();
}

void cVeloCardEntry::cancelPurchase()
{
    buy = 0;
    purchaseList(2);
    putPurchaseText(kPOOL_NO_CARD);
}

void cVeloCardEntry::decidePurchase()
{
    // Picks the closing list from the choice and the price: no card gives list 4, a paid card list
    // 3, and a free card (coins at -1, for example) list 7.
    if (buy != 1) {
        purchaseList(4);
        putPurchaseText(kPOOL_NO_CARD);
    } else {
        purchaseList(coins < 0 ? 7 : 3);
        putBuyText();
    }
    operationGuide(false);
}

void cVeloCardEntry::coinPurchase()
{
    purchaseList(5);
}

void cVeloCardEntry::execPurchase()
{
    purchaseList(6);
}

void cVeloCardEntry::setCoinPurchase(long count)
{
    // Changes the counter alone. The coins field keeps the price given to startPurchase, so the
    // buying text does not follow the countdown.
    if (purchase)
        purchase->setCounterDraw(kCODE_COINS, count < 0 ? 0 : count);
}

// Explanation
// ------------------------------------------------------------------------------------------------

void cVeloCardEntry::startCardExplain()
{
    // Repeated calls do not restart the opening list while the panel is up.
    if (!explain || explainShown)
        return;
    select_screen::show(*explain);
    select_screen::listSwitch(*explain, 0, 0, 0);
    setStringCardExplain();
    explainShown = true;
}

void cVeloCardEntry::endCardExplain()
{
    if (!explain || !explainShown)
        return;
    select_screen::listSwitch(*explain, 0, 0, 3);
    // The texts are put again after the switch to the closing list, just as they are after the
    // opening one.
    setStringCardExplain();
    explainShown = false;
}

void cVeloCardEntry::setStringCardExplain()
{
    if (!explain)
        return;
    if (isLanguageJapanese()) {
        // The table is UTF-8 in the source, so each string passes through sjis before the layout
        // gets it.
        for (const ExplainText& t : kEXPLAIN_JP)
            explain->setOlfTextArrayEx(t.code, t.slot, select_screen::sjis(t.text), true);
        return;
    }
    for (const ExplainText& t : kEXPLAIN_EN)
        explain->setOlfTextArrayEx(t.code, t.slot, t.text, true);
}
