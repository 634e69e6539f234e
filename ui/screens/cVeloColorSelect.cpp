#include "ui/screens/cVeloColorSelect.h"

#include <cstdio>

#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cColorChipEditor.h"

namespace {

constexpr long kPATTERN_NONE = 2;     // codes 1 and 2 of an empty slot
constexpr long kPATTERN_OFF = 7;      // codes 3 to 10 of an empty slot (and of chips not shown)
constexpr long kPATTERN_ON = 0;       // the chip and its frame
constexpr long kPATTERN_TWO_TONE = 4; // the two-tone marker
constexpr long kPATTERN_MARKER_B = 3; // the second marker's picture of flag bit 3
constexpr long kPATTERN_MARKER_A = 2;
constexpr long kPATTERN_HIGHLIGHT = 1;

// Codes of one chip: the frame, the base chip, the two-tone, the reflect marker, the highlight
// and the label; the cursor's chip uses the second of each pair.
struct ChipCodes
{
    long frame, base, twoTone, marker, highlight, label;
};
constexpr ChipCodes kNORMAL = {1, 3, 5, 7, 9, 11};
constexpr ChipCodes kCURSOR = {2, 4, 6, 8, 10, 12};

} // namespace

const cCarData* cVeloColorSelect::getCarData() const
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? db->getCar(uint16_t(carId)) : nullptr;
}

void cVeloColorSelect::start()
{
    cursor = 0;
    select_screen::listSwitch(*this, 1, 0, 0);
    tick(0.0f);
    select_screen::runOnce(*this);
    select_screen::show(*this);
}

void cVeloColorSelect::end()
{
    select_screen::listSwitch(*this, 1, 0, 3);
    tick(0.0f);
    select_screen::runOnce(*this);
}

void cVeloColorSelect::wrapCursor()
{
    if (cursor < 0)
        cursor = slotCount - 1;
    if (cursor >= slotCount)
        cursor = 0;
    // Without a slot the first rule leaves -1, an index the cursor module must never read.
    if (cursor < 0)
        cursor = 0;
}

void cVeloColorSelect::tick(float)
{
    offeredColors = 0;
    if (const cCarData* car = getCarData()) {
        for (const cCarColor& colour : car->colors)
            offeredColors += (colour.flags & kFLAG_HIDDEN) ? 0 : 1;
    }
    slotCount = offeredColors < kSLOTS ? offeredColors : kSLOTS;
    wrapCursor();
    changeCursor();
}

void cVeloColorSelect::changeCursor()
{
    for (long s = 0; s < kSLOTS; ++s) {
        setPatternList(kNORMAL.frame, s, kPATTERN_NONE, true);
        setPatternList(kCURSOR.frame, s, kPATTERN_NONE, true);
        for (long code = kNORMAL.base; code <= kCURSOR.highlight; ++code)
            setPatternList(code, s, kPATTERN_OFF, true);
        setOlfTextArrayEx(kNORMAL.label, s, " ", true);
        setOlfTextArrayEx(kCURSOR.label, s, " ", true);
    }
    const cCarData* car = getCarData();
    long s = 0;
    for (int32_t j = 0; car && j < slotCount && s < kSLOTS; ++j) {
        const size_t k = size_t(firstColor) + size_t(j);
        if (k >= car->colors.size())
            break;
        const cCarColor& colour = car->colors[k];
        if (colour.flags & kFLAG_HIDDEN)
            continue;
        char label[kLABEL_SIZE];
        std::snprintf(label, sizeof label, "%s%s", select_screen::sjis("●"), colour.name.c_str());
        const ChipCodes& c = s == cursor ? kCURSOR : kNORMAL;
        setPatternList(c.frame, s, kPATTERN_ON, true);
        setPatternList(c.base, s, kPATTERN_ON, true);
        setPatternList(c.twoTone, s, (colour.flags & kFLAG_TWO_TONE) ? kPATTERN_TWO_TONE : kPATTERN_OFF,
                       true);
        setPatternList(c.marker, s, (colour.flags & kFLAG_MARKER) ? kPATTERN_MARKER_B : kPATTERN_MARKER_A,
                       true);
        setPatternList(c.highlight, s, kPATTERN_HIGHLIGHT, true);
        setOlfTextArrayEx(c.label, s, label, true);
        ++s;
    }
    setMomWord(kCODE_CURSOR, 1, uint32_t(cursor));
}

void cVeloColorSelect::setColor(cColorChipEditor* editor)
{
    wrapCursor();
    if (editor) {
        editor->cursor = cursor;
        editor->carId = carId;
    }
    const cCarData* car = getCarData();
    long s = 0;
    for (int32_t j = 0; car && j < slotCount && s < kSLOTS; ++j) {
        const size_t k = size_t(firstColor) + size_t(j);
        if (k >= car->colors.size())
            break;
        const cCarColor& colour = car->colors[k];
        if (colour.flags & kFLAG_HIDDEN)
            continue;
        if (s == cursor && editor)
            editor->colorIndex = int32_t(k);
        const float* v = colour.chip;
        // The cursor's chip is the one whose normal pattern was left off.
        auto target = [&](long normal) {
            return getPatternList(normal, s) == kPATTERN_OFF ? normal + 1 : normal;
        };
        setPatternListColor(target(kNORMAL.base), s, v[0], v[1], v[2], 1.0f);
        if (colour.flags & kFLAG_TWO_TONE)
            setPatternListColor(target(kNORMAL.twoTone), s, v[8], v[9], v[10], 1.0f);
        setPatternListColor(target(kNORMAL.marker), s, v[3], v[3], v[3], v[3]);
        setPatternListColor(target(kNORMAL.highlight), s, v[4], v[5], v[6], v[7]);
        ++s;
    }
}
