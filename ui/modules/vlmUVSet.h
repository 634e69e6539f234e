#pragma once
// _vlmUVSet (2027): picks the texture rectangle its leaf shows, from key frames that move from
// rectangle to rectangle (cMomKeyFrame) or, with exactly one key, from the rectangle the program
// selects by index (cVeloEffect::setUvControl writes that key's word). The rectangle becomes the
// leaf's texture coordinates and, through a pivot code, its quad, so the pixels show at their
// own size whatever the leaf matrix's scale. Filed under its code; draws nothing itself.
#include <cstdint>
#include <vector>

#include "layout/momentum/VlmList.h"
#include "ui/modules/VlmGameMom.h"

struct StructUV
{
    float x, y, w, h; // pixels, y downwards
    bool flipU, flipV;
};

struct StructUVAnim
{
    StructUV rect;
    int32_t interpolation; // 0 hold, 1 linear, 2 power; others count as 0
    float duration;
    float exponent;
    int32_t easeIn;
    int32_t next;
};

class cMomKeyFrame
{
public:
    void ResetFrame(float width, float height);
    void addFrame(const StructUVAnim& key);
    // The rectangle at the current time; at most one key is passed per call. False (out left
    // alone) without keys.
    bool getInterpolate(bool interpolate, StructUV& out);

    std::vector<StructUVAnim> keys;
    float time = 0;
    int32_t index = 0;
    int32_t count = 0;
    StructUV previous = {0, 0, 1, 1, false, false};
};

class _vlmUVSet : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 8;
    static uint32_t GetId() { return 2027; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);
    enum : uint32_t {
        kRESOURCE = 0, kTEXTURE = 1, kINTERPOLATE = 2, kSCALE_U = 3, kSCALE_V = 4, kPIVOT = 5,
        kRECTS = 6, kKEYS = 7,
    };

    _vlmUVSet(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
        : cVlmGameMom(trunk, branch, leaf, kFOUND)
    {}

    void _swapCallback(uint32_t) override { replayPackets(); }
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    void calcUV(const StructUV* r);
    void getUV(long index, StructUV& out) const;

    float left = 0, right = 0, top = 0, bottom = 0;
    float width = 0, height = 0;
    cMomKeyFrame player;
};
