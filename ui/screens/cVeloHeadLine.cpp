#include "ui/screens/cVeloHeadLine.h"

#include <cstring>

#include "ui/layout/cVeloData.h"

namespace {

constexpr long kCODE_SWITCH = 0;
constexpr long kCODE_TITLE = 1;

// The chain from the title module's record to its item's pattern word: record byte 68 -> list
// record, its byte 4 -> entry pointers, entry 0's byte 4 -> item, item byte 32.
constexpr size_t kLIST_WORD = 68;
constexpr size_t kENTRIES_WORD = 4;
constexpr size_t kITEM_WORD = 4;
constexpr size_t kPATTERN_WORD = 32;

} // namespace

cVeloHeadLine::cVeloHeadLine() : cVeloEffect(VELO_GAMEPATH("Common_basic_m")) {}

cVeloHeadLine::~cVeloHeadLine() = default;

void cVeloHeadLine::setHeadName(long title, bool highlighted)
{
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
    if (changeState != CHANGE_IDLE)
        writeParamWord(kCODE_SWITCH, {}, 0, changeState == CHANGE_CHANGING ? 1u : 0u);
    if (loaded)
        pushMomlistSwap(1, 0, uint32_t(displayState - DISPLAY_PLAIN));
    writeParamWord(kCODE_TITLE, {kLIST_WORD, kENTRIES_WORD, 0, kITEM_WORD}, kPATTERN_WORD,
                   uint32_t(shownTitleNumber));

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
    if (displayState == DISPLAY_TURNING_ON || displayState == DISPLAY_TURNING_OFF) {
        timer = kSETTLE_FRAMES;
        displayState = highlight ? DISPLAY_HIGHLIGHTED : DISPLAY_PLAIN;
    }
}
