/*
 * Keeps a list of enabled makers with a wrapping cursor and mirrors it into the menu layout and a
 * separate logo layout. Makers are added with setEnableMaker; cursor moves and the start, select,
 * none and end calls go through setCurrentMomentumList, which switches the animation list and
 * refreshes the display at once. tick rewrites the whole row from the list, so the layout holds no
 * state of its own to keep in step.
 */
#include "ui/screens/cVeloMakerSelect.h"

#include "ui/layout/cVeloData.h"
#include "ui/screens/SelectScreen.h"

namespace {

// Word 12 of the menu's hide module points to its entry table; word 1 of the cursor module.
constexpr uint32_t kHIDE_TABLE_WORD = 12;
constexpr uint32_t kCURSOR_WORD = 1;

void setHidden(cVeloEffect& menu, long entry, uint32_t hidden)
{
    if (uint32_t* value = menu.getMomTableValue(cVeloMakerSelect::kCODE_HIDE, kHIDE_TABLE_WORD, entry))
        *value = hidden;
}

} // namespace

cVeloMakerSelect::cVeloMakerSelect() : logo(new cVeloEffect(VELO_GAMEPATH("CAR010_make_logo_m")))
{}

cVeloMakerSelect::~cVeloMakerSelect()
{
    if (logo) {
        logo->destroy();
        delete logo;
    }
}

long cVeloMakerSelect::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    // Only the cursor is reset; makers enabled before this call stay in the list.
    cursor = 0;
    if (logo)
        logo->initialize(0);
    return cRawVeloEffect::initialize(inst, trunk, rate);
}

void cVeloMakerSelect::destroy()
{
    // The logo effect is stopped but not deleted, so initialize can start it again; the destructor
    // frees it.
    if (logo)
        logo->destroy();
    cRawVeloEffect::destroy();
}

void cVeloMakerSelect::setEnableMaker(long maker)
{
    if (makerCount >= kMAX_MAKERS)
        return;
    makers[makerCount++] = int32_t(maker);
}

long cVeloMakerSelect::getMaker() const
{
    return cursor >= 0 && cursor < makerCount ? makers[cursor] : 0;
}

void cVeloMakerSelect::incCursor()
{
    // With three makers the cursor goes 0, 1, 2, 0; with none it stays 0.
    cursor = cursor + 1 >= makerCount ? 0 : cursor + 1;
    setCurrentMomentumList(LIST_SELECT);
}

void cVeloMakerSelect::decCursor()
{
    cursor = cursor - 1 < 0 ? (makerCount > 0 ? makerCount - 1 : 0) : cursor - 1;
    setCurrentMomentumList(LIST_SELECT);
}

void cVeloMakerSelect::setCurrentMomentumList(MOMENTUM_LIST_ID id)
{
    using select_screen::listSwitch;
    switch (id) {
    case LIST_START:
        listSwitch(*this, 1, 0, 0);
        break;
    case LIST_SELECT:
        if (logo)
            listSwitch(*logo, 1, 0, 0);
        listSwitch(*this, 1, 0, 1);
        break;
    case LIST_NONE:
        listSwitch(*this, 1, 0, 2);
        break;
    case LIST_END:
        if (logo) {
            listSwitch(*logo, 1, 0, 3);
            logo->setPatternList(kCODE_LOGO, 0, getMaker(), true);
        }
        listSwitch(*this, 1, 0, 3);
        break;
    }
    // Writes the cursor and logos before the run below, so that run already has the new values.
    tick(0.0f);
    select_screen::runOnce(*this);
}

void cVeloMakerSelect::setDisableMakerAll()
{
    for (long i = 0; i < kMAX_MAKERS; ++i) {
        setHidden(*this, i, 1);
        setPatternList(kCODE_LOGOS, i, kNO_LOGO, true);
    }
}

void cVeloMakerSelect::tick(float)
{
    setMomWord(kCODE_CURSOR, kCURSOR_WORD, uint32_t(cursor));
    if (logo)
        logo->setPatternList(kCODE_LOGO, 0, getMaker(), true);
    const bool hideModule = getMom(kCODE_HIDE) != nullptr;
    // Blanks all eight places first, so places past makerCount do not keep an old logo.
    for (long i = 0; i < kMAX_MAKERS; ++i) {
        if (hideModule)
            setHidden(*this, i, 1);
        setPatternList(kCODE_LOGOS, i, kNO_LOGO, true);
    }
    for (long i = 0; i < makerCount; ++i) {
        if (hideModule)
            setHidden(*this, i, 0);
        setPatternList(kCODE_LOGOS, i, makers[i], true);
    }
}
