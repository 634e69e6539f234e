/*
 * Runs the title strip as a small state machine on one shared frame timer. setHeadName records the
 * new title and highlight and starts the timer; tick writes the current state to the layout, then
 * counts down and moves to the next state. Because the writes come first, a state reached in one
 * tick appears on screen in the next.
 */
#include "ui/screens/cVeloHeadLine.h"

#include "layout/VlkMomBase.h"
#include "ui/layout/cVeloData.h"

namespace {

constexpr long kHL_CODE_SWITCH = 0;
constexpr long kHL_CODE_TITLE = 1;

// The chain from the title module's record to its item's pattern word (in words): record word
// 17 -> list record {count, -> entries}, entry 0 -> {word, -> item}, item word 8.
constexpr uint32_t kHL_LIST_WORD = 17;
constexpr uint32_t kHL_PATTERN_WORD = 8;

// Each step is checked against the loaded layout: a chain leaving it writes nothing.
void writeTitle(const _vlkMomBase* mom, uint32_t value)
{
    if (!mom)
        return;
    const VlkMomParamView& view = mom->param();
    const uint32_t* list = view.followWritable<uint32_t>(kHL_LIST_WORD, 2);
    if (!list || list[0] == 0)
        return;
    const uint32_t* entries = view.recordAt<uint32_t>(list[1], 1);
    const uint32_t* entry = entries ? view.recordAt<uint32_t>(entries[0], 2) : nullptr;
    // Asks for 9 words, so that word 8 lies inside the checked range.
    uint32_t* item = entry ? view.recordAt<uint32_t>(entry[1], kHL_PATTERN_WORD + 1) : nullptr;
    if (item)
        item[kHL_PATTERN_WORD] = value;
}

} // namespace

cVeloHeadLine::cVeloHeadLine() : cVeloEffect(VELO_GAMEPATH("Common_basic_m")) {}

cVeloHeadLine::~cVeloHeadLine() = default;

void cVeloHeadLine::setHeadName(long title, bool highlighted)
{
    // The old number stays shown while the change plays; tick puts the new one in when the 45
    // frames run out.
    shownTitleNumber = titleNumber;
    titleNumber = int32_t(title);
    if (titleNumber != shownTitleNumber) {
        changeState = CHANGE_CHANGING;
        timer = kCHANGE_FRAMES;
        changing = 1;
    }
    if ((highlight != 0) != highlighted) {
        timer = kCHANGE_FRAMES;
        changing = 1;
        if (displayState == DISPLAY_PLAIN)
            displayState = DISPLAY_TURNING_ON;
        else if (displayState == DISPLAY_HIGHLIGHTED)
            displayState = DISPLAY_TURNING_OFF;
    }
    highlight = highlighted ? 1 : 0;
}

void cVeloHeadLine::tick(float step)
{
    if (const _vlkMomBase* mom = getMom(kHL_CODE_SWITCH); mom && changeState != CHANGE_IDLE)
        mom->param().setU32(0, changeState == CHANGE_CHANGING ? 1u : 0u);
    // States 3 to 6 become lists 0 to 3, so DISPLAY_HIGHLIGHTED (5) selects list 2.
    if (loaded)
        pushMomlistSwap(1, 0, uint32_t(displayState - DISPLAY_PLAIN));
    writeTitle(getMom(kHL_CODE_TITLE), uint32_t(shownTitleNumber));

    timer -= step;
    if (timer > 0.0f)
        return;
    changing = 0;
    if (changeState == CHANGE_CHANGING) {
        changeState = CHANGE_SETTLED;
        timer = kSETTLE_FRAMES;
        shownTitleNumber = titleNumber;
    } else {
        changeState = CHANGE_IDLE;
        timer = 0.0f;
    }
    // Overrides the zero timer set just above when only the highlight changed. The end state
    // follows the latest flag, so a flip back in mid-turn still ends right.
    if (displayState == DISPLAY_TURNING_ON || displayState == DISPLAY_TURNING_OFF) {
        timer = kSETTLE_FRAMES;
        displayState = highlight ? DISPLAY_HIGHLIGHTED : DISPLAY_PLAIN;
    }
}
