#pragma once
// _vlmAlignDraw (2040): a row or column of the leaf texture's cells, cell i showing cell i of the
// grid, spread plainly over a length or aligned with gaps; a shadow module earlier in the chain
// gives every cell a shadow one sort group below.
#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;
class _vlmShadowDraw;

class _vlmAlignDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 11;
    static uint32_t GetId() { return 2040; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t {
        kCELL_WIDTH = 0, kCELL_HEIGHT = 1, kALIGNED = 2, kGAP = 3, kCOUNT = 4,
        kCOLUMN_ORDER = 5, kDIRECTION = 6, kALIGNMENT = 7, kPIVOT = 9, kNO_CELL_STEP = 10,
    };

    _vlmAlignDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmAlignDraw() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    cMomPrimitive* primitive = nullptr;
    _vlmShadowDraw* shadow;
};
