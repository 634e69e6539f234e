#pragma once
// The body shared by the two outline-font text arrays: one text object per element of the
// record's element list, each element at its own position plus a step per index, with its own
// values or the module's shared ones. The element count is fixed at construction (and capped
// at kMAX_ELEMENTS); a list rewritten shorter later draws only the elements it still holds.
#include <cstdint>
#include <vector>

#include "layout/momentum/VlmList.h"
#include "ui/modules/VlmGameMom.h"
#include "ui/modules/VlmOlfText.h"

class _sOlfFont;

class cVlmOlfArray : public cVlmGameMom
{
public:
    // More elements than a screen can show; bounds what a damaged list makes at construction.
    static constexpr uint32_t kMAX_ELEMENTS = 256;

    struct sOlfTextEntry
    {
        char text[kVLM_TEXT_BYTES];
        int32_t encoding;
    };

    cVlmOlfArray(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                 uint32_t listWord);
    ~cVlmOlfArray() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;

    uint32_t count() const { return uint32_t(fonts.size()); }

    std::vector<_sOlfFont*> fonts;
    std::vector<sOlfTextEntry> entries;
    uint8_t snapToPixel = 1;

protected:
    // Elements to walk this step: the list's count now, never more than were made.
    uint32_t liveCount() const;
    VlmRef element(uint32_t i) const;
    uint32_t _listWord;
};
