#pragma once
// _vlmPrimitiveDraw (2045): one textured quad of the leaf, its texture and colour replaceable by
// the program (cVeloEffect::setPrimitiveDrawTexture and setPrimitiveDrawColor write texture,
// colourOverride and colour). A texture stored by the screens before the module exists is
// replayed when it is made.
#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;

class _vlmPrimitiveDraw : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 2045; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    enum : uint32_t { kWIDTH = 0, kHEIGHT = 1, kBLEND_MODE = 2, kSORT_GROUP = 4, kPIVOT = 5 };
    // The pivot code that keeps the helper's centred default.
    static constexpr int32_t kKEEP_PIVOT = 9;

    _vlmPrimitiveDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                      uint32_t pivotWord = kPIVOT);
    ~_vlmPrimitiveDraw() override;

    void _swapCallback(uint32_t swapped) override;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    void setEnableAlphaBlend(bool enable);

    cMomPrimitive* primitive;
    float width, height;
    int32_t pivot;
    int32_t sortGroupOverride = 0;
    _sSerial::_sTexture* texture = nullptr;
    uint8_t colourOverride = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

protected:
    // Steps shared by the three quad drawers: the helper's size, pivot, texture and UV from the
    // leaf, begun; with the record's blend mode and sort group when withBlend.
    void prepareQuad(bool withBlend);
    _sSerial::_sColor8 quadColor() const;
};
