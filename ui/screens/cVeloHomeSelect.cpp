#include "ui/screens/cVeloHomeSelect.h"

#include <algorithm>

#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "ui/layout/cVeloData.h"

namespace {

// The map module's value chain starts at word 7; the picture and mark modules read word 3.
constexpr uint32_t kMAP_TABLE_WORD = 7;
constexpr uint32_t kAREA_WORD = 3;
// Rows 1..11 show areas; the last top keeps row 11 on area 45 and row 12 on area 46.
constexpr int32_t kTOP_LAST = cVeloHomeMenu::kAREAS - cVeloHomeMenu::kROWS;
constexpr int32_t kCURSOR_ROW = 6;

} // namespace

int32_t cVeloHomeMenu::topOf(int32_t c)
{
    return std::clamp(c - kCURSOR_ROW, 0, kTOP_LAST);
}

long cVeloHomeMenu::rowText(int32_t c, int32_t row)
{
    const int32_t top = topOf(c);
    if (row <= 0)
        return top > 0 ? kMORE_ABOVE : 0;
    if (row >= kROWS - 1)
        return top + kROWS - 1 > kAREAS - 2 ? kAREAS - 1 : kMORE_BELOW;
    return top + row;
}

long cVeloHomeMenu::highlightOf(int32_t c)
{
    if (c <= 5)
        return c + 4;
    if (c > 40)
        return c - 30;
    return kCURSOR_ROW + 4;
}

bool cVeloHomeMenu::holds(long code) const
{
    bool found = false;
    if (const VlkDataInst* inst = getDataInst())
        cVeloUtility::forEachVldMom(inst, uint32_t(_trunkIndexObject), [&](_vldMom& m) {
            found = found || m.controlId == code;
        });
    return found;
}

void cVeloHomeMenu::tick(float)
{
    // The privacy policy screen is a second list on a trunk of its own: the writes take effect
    // only on the codes its trunk has, and the others are no miss.
    if (holds(kCODE_LIST))
        for (int32_t row = 0; row < kROWS; ++row)
            setOlfTextArrayEx(kCODE_LIST, row, rowText(cursor, row), true);
    if (holds(kCODE_HIGHLIGHT))
        setTransMatrixSoftRow(kCODE_HIGHLIGHT, highlightOf(cursor));
}

long cVeloHomeSelect::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    const long started = cRawVeloEffect::initialize(inst, trunk, rate);
    if (started)
        place = kPLACE_FIRST;
    return started;
}

long cVeloHomeSelect::incPlace()
{
    place = place >= kPLACE_LAST ? kPLACE_FIRST : place + 1;
    return place;
}

long cVeloHomeSelect::decPlace()
{
    place = place <= kPLACE_FIRST ? kPLACE_LAST : place - 1;
    return place;
}

void cVeloHomeSelect::tick(float)
{
    if (uint32_t* value = getMomTableValue(kCODE_MAP, kMAP_TABLE_WORD, 0))
        *value = uint32_t(area);
    setMomWord(kCODE_PICTURE, kAREA_WORD, uint32_t(area));
    setOlfTextEx(kCODE_NAME, long(area), true);
    setMomWord(kCODE_MARK, kAREA_WORD, uint32_t(area));

}
