/*
 * Runs the music choice: start builds a selector over the fixed table and a panel that shows the
 * entry under its cursor, tick moves the cursor, and getBGMIndex turns it into a music id. A
 * preset may move the cursor too, but only until the player has pressed the button, which
 * changedByPlayer remembers. Selector and panel are owned here and replaced together on each
 * start.
 */
#include "ui/screens/cVeloBGMSelect.h"

#include "cabinet/cUi.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/ScreenCues.h"
#include "ui/screens/SjisTexts.h"

// The race music's titles are placeholders of the shown form.
const sBGMInfo s_aBGMTable[15] = {
    {2, "01. Title 01 / Artist 01"},  {3, "02. Title 02 / Artist 02"},
    {4, "03. Title 03 / Artist 03"},  {5, "04. Title 04 / Artist 04"},
    {6, "05. Title 05 / Artist 05"},  {7, "06. Title 06 / Artist 06"},
    {8, "07. Title 07 / Artist 07"},  {9, "08. Title 08 / Artist 08"},
    {10, "09. Title 09 / Artist 09"}, {11, "10. Title 10 / Artist 10"},
    {12, "11. Title 11 / Artist 11"}, {13, "12. Title 12 / Artist 12"},
    {14, "13. Title 13 / Artist 13"}, {15, "14. Title 14 / Artist 14"},
    {-1, "$x[14]--- NO BGM ---"},
};

namespace {

constexpr long kBGM_CODE_TITLE = 3;
constexpr long kBGM_CODE_DECIDED = 4;
constexpr uint32_t kBGM_MOMLIST_SHOWN = 0;
constexpr uint32_t kBGM_MOMLIST_EXTRA = 9;

} // namespace

cVeloBGMSelect::~cVeloBGMSelect()
{
    release();
}

void cVeloBGMSelect::release()
{
    if (panel) {
        panel->destroy();
        delete panel;
        panel = nullptr;
    }
    delete selector;
    selector = nullptr;
}

void cVeloBGMSelect::showCurrent()
{
    if (!panel || !selector || selector->getSize() == 0)
        return;
    panel->setOlfTextArrayEx(kBGM_CODE_TITLE, 1, selector->getCurrent()->label, true);
}

void cVeloBGMSelect::start(int32_t mode)
{
    // Frees the previous selector and panel first, so start may be called again while one is
    // running. changedByPlayer is not reset here, which setDecided relies on.
    release();
    selector = new BGMSelecter;
    // The selector stores non-const pointers into the const table, so nothing may write through an
    // item's data.
    for (const sBGMInfo& info : s_aBGMTable)
        selector->addItem(info.title, const_cast<sBGMInfo*>(&info), true);
    selector->cursor = 0;

    panel = new cVeloEffect(VELO_GAMEPATH("TOU000_bgm_select_m"));
    panel->initialize(0);
    panel->active = true;
    panel->visible = true;
    panel->swapMomlist(0, 0, kBGM_MOMLIST_SHOWN, 1);
    if (mode == MODE_EXTRA)
        panel->swapMomlist(0, 0, kBGM_MOMLIST_EXTRA, 1);
    static const char* const kNOTE_UTF8[] = {"♪"};
    // Static, so the note is converted once, at the first start. It goes to element 0 of the title
    // module, and the title itself to element 1.
    static const SjisTexts<1> note(kNOTE_UTF8);
    panel->setOlfTextArrayEx(kBGM_CODE_TITLE, 0, note[0], true);
    showCurrent();
    inputActive = 1;
}

void cVeloBGMSelect::tick()
{
    const cUi* input = cUi::pInstance;
    tick(input ? input->_ulTrigger : 0u);
}

void cVeloBGMSelect::tick(uint32_t pressed)
{
    if (!inputActive || !selector || (pressed & kCHANGE_BUTTON) == 0)
        return;
    const long size = selector->getSize();
    if (size == 0)
        return;
    const long from = selector->cursor;
    long at = from;
    // Steps forward past disabled entries and wraps: from 14 in a list of 15 the next is 0.
    // Stopping at the starting entry ends the loop when no other entry is enabled.
    do {
        at = (at + 1) % size;
    } while (at != from && !selector->getItem(at)->enable);
    selector->cursor = at;
    changedByPlayer = 1;
    showCurrent();
    screen_cues::play("SE:BUTTON02");
}

bool cVeloBGMSelect::selectId(long id)
{
    if (!selector)
        return false;
    for (long i = 0; i < selector->getSize(); ++i) {
        if (selector->getItem(i)->data->id == id) {
            selector->cursor = i;
            return true;
        }
    }
    return false;
}

void cVeloBGMSelect::changePreset(long id)
{
    if (changedByPlayer)
        return;
    if (selectId(id))
        showCurrent();
}

void cVeloBGMSelect::setDecided(int32_t mode, long id)
{
    if (mode == MODE_DECIDED) {
        // The restart builds a new selector; the player's choice survives it.
        const long kept = changedByPlayer ? getBGMIndex() : id;
        // The id had to be read before this call, which deletes the selector; afterwards the
        // cursor is at entry 0, and getBGMIndex would report id 2.
        start(MODE_PLAIN);
        if (selectId(kept))
            showCurrent();
    }
    if (panel)
        panel->setOlfTextArrayEx(kBGM_CODE_DECIDED, 0, "", true);
}

// A result of -1 has two meanings: there is no list yet, or the player chose the "no music" entry,
// whose id is also -1.
long cVeloBGMSelect::getBGMIndex() const
{
    if (!selector || selector->getSize() == 0)
        return -1;
    return selector->getItem(selector->cursor)->data->id;
}

// Hides the panel and ignores further presses but keeps the selector, so the chosen id can still
// be read afterwards.
void cVeloBGMSelect::stop()
{
    if (panel) {
        panel->active = false;
        panel->visible = false;
    }
    inputActive = 0;
}
