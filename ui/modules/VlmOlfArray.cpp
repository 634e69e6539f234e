/*
 * Construction makes one font object and one empty Shift-JIS entry per list element, so the two
 * vectors run in parallel by index. A derived class then walks them up to liveCount(), which reads
 * the list afresh on each call.
 */
#include "ui/modules/VlmOlfArray.h"

#include "text/sOlfFont.h"

cVlmOlfArray::cVlmOlfArray(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                           _vlkLeafStatus* leaf, uint32_t listWord)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), _listWord(listWord)
{
    uint32_t n = VlmList::at(param(), _listWord).count();
    if (n > kMAX_ELEMENTS)
        n = kMAX_ELEMENTS;
    const uint16_t slot = uint16_t(param().u32(1));
    fonts.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        fonts.push_back(new _sOlfFont(slot));
    entries.resize(n);
    for (sOlfTextEntry& e : entries) {
        e.text[0] = 0;
        e.encoding = kVLM_ENCODING_SJIS;
    }
}

cVlmOlfArray::~cVlmOlfArray()
{
    for (_sOlfFont* f : fonts)
        delete f;
}

void cVlmOlfArray::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

uint32_t cVlmOlfArray::liveCount() const
{
    const uint32_t now = VlmList::at(param(), _listWord).count();
    // With 5 objects made, a list now holding 3 gives 3, and one holding 9 gives 5, as no font
    // exists past index 4.
    return now < count() ? now : count();
}

VlmRef cVlmOlfArray::element(uint32_t i) const
{
    return VlmList::at(param(), _listWord).itemRef(i);
}
