#pragma once
// _vlmPlaceDrawSoft (2039): the leaf texture's cells as a grid of quads around the leaf's origin,
// read from its record at every draw (the program may rewrite it), with the shadows of the
// leaf's shadow module one sort group below. A grid without columns draws nothing.
#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;
class _vlmShadowDraw;

class _vlmPlaceDrawSoft : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 11;
    static uint32_t GetId() { return 2039; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t {
        kCELL_WIDTH = 0, kCELL_HEIGHT = 1, kGAP_X = 2, kGAP_Y = 3, kCOLUMNS = 4, kROWS = 5,
        kCOLUMN_ORDER = 6, kPIVOT = 9, kALIGNMENT = 10,
    };

    _vlmPlaceDrawSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmPlaceDrawSoft() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    cMomPrimitive* primitive = nullptr;
    _vlmShadowDraw* shadow;
};
