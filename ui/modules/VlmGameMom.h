#pragma once
// The frame of the game's own layout modules (type ids 2000 to 2065): the flag and state bits
// they share, the registry filing of their constructors and destructors, and the leaf and
// environment values every drawer reads.
//
// A game module class derives from cVlmGameMom and declares its parameter words, its id and its
// set-up; its row in ui/modules/GameMomentums.def registers it:
//
//     class _vlmMyDraw : public cVlmGameMom {
//     public:
//         static constexpr uint32_t kPARAM_WORDS = 4;
//         static uint32_t GetId() { return 2099; }
//         static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
//         { return VlkMomCreate<_vlmMyDraw>(t, b, l); }
//         _vlmMyDraw(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
//             : cVlmGameMom(t, b, l, kFOUND | kDRAWS) {}
//         void _swapCallback(uint32_t) override { replayPackets(); }   // values pushed early
//     };
//
// kFOUND files the module under its trunk and the unique code of its record (nothing for a
// negative code), so that the screens' setters find it; the destructor takes it out again before
// anything it owns goes. The registry (cVeloGlobalSpace) must exist while modules live.
//
// Main thread only.
#include <cstdint>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkMomServer.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmList.h"

class OvContainer;
class OvModel;
class OvTexture;
class _sSceneManager;
struct OvColorReal;
namespace _sSerial {
class _sTexture;
}

// Object flag word bits (the runtime's root class) and the state word's draw bit.
constexpr uint32_t kMOM_FLAG_DEAD = 0x08000000;
constexpr uint32_t kMOM_FLAG_ACTIVE = 0x10000000;
constexpr uint32_t kMOM_FLAG_DISABLED = 0x40000000;
constexpr uint32_t kMOM_STATE_DRAW = _vlkMomBase::kDRAW;

// Tests against zero of layout values: 2^-23.
constexpr float kVLM_EPSILON = 1.1920929e-07f;

class cVlmGameMom : public _vlkMomBase
{
public:
    enum : uint32_t {
        kFOUND = 0x1, // filed in the registry by unique code
        kDRAWS = 0x2, // draws from construction
    };

    cVlmGameMom(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                uint32_t frame);
    ~cVlmGameMom() override;

    bool isDisabled() const { return (_state & kMOM_FLAG_DISABLED) != 0; }
    bool isActive() const { return (_state & kMOM_FLAG_ACTIVE) != 0; }
    void setDisabled() { _state |= kMOM_FLAG_DISABLED; }
    void setActive(bool on)
    {
        _state = on ? (_state | kMOM_FLAG_ACTIVE) : (_state & ~kMOM_FLAG_ACTIVE);
    }
    void setDraws() { _stateBits |= kMOM_STATE_DRAW; }

    // The active flag convention: the first step sets it (not when disabled), the after step
    // clears it unless the record keeps its affection.
    void activateUnlessDisabled()
    {
        if (!isDisabled())
            setActive(true);
    }
    void deactivateUnlessKept()
    {
        if (!_isKeepAffection())
            setActive(false);
    }

    // Replays the values the screens stored for this module before it was made.
    void replayPackets();

    // ---- What drawers read of their leaf and of the environment ----
    // The leaf's quad rectangle x0, y0, x1, y1 (zeros without a leaf control).
    void leafRect(float& x0, float& y0, float& x1, float& y1) const;
    const OvColorReal& leafColor() const;
    // The leaf's own texture resource (a textured-quad leaf's, a sprite's), or null.
    OvTexture* leafTexture() const;
    // Entry `index` of the leaf's first resource list as a texture resource; null when the
    // entry or its slot is missing or holds another kind.
    OvTexture* leafResourceTexture(int32_t index) const;
    // Entries of the leaf's first resource list.
    uint32_t leafResourceCount() const;
    // Entry `index` of that list as a model resource; null as for leafResourceTexture.
    OvModel* leafResourceModel(int32_t index) const;
    // The current environment's sort group (0 without one) and scene manager (null).
    static uint16_t envSortGroup();
    static _sSceneManager* envScene();
    // The primitive shader id of the module's branch, -1 when none.
    long branchShader() const;
    // The leaf's draw parameter value when it is enabled and not 0, else `fallback`.
    int32_t leafSortGroupOr(int32_t fallback) const;

    // Writes into the shared layout data the module reads (a word of its own block, a word of a
    // record its block points to); false, nothing written, outside the block or the chunk.
    bool writeWord(uint32_t index, uint32_t value) const;
    bool writeRecordWord(const VlmRef& record, uint32_t index, uint32_t value) const;

    // m := m x X, X acting in the matrix's own frame: a rotation about axis 0, 1 or 2 (x, y, z)
    // by radians, a scale, a translation.
    static void mulRotate(ZrMatrix* m, int axis, float radians);
    static void mulScale(ZrMatrix* m, float sx, float sy, float sz);
    static void mulTranslate(ZrMatrix* m, float x, float y, float z);

    // The first three rows of a layout matrix.
    static _sSerial::_sMatrix34 to34(const ZrMatrix* matrix);
    // A unit channel as a byte: trunc(value x 255) saturated to 0..255, not a number 0.
    static uint8_t unitByte(float value);
    static _sSerial::_sColor8 unitColor(float r, float g, float b, float a);
    // A byte channel times a factor, truncated and saturated to 0..255 (shadow colours).
    static uint8_t scaleByte(uint8_t channel, float factor);
    // The text modules' colour bytes: trunc(value x 255), low 8 bits.
    static uint8_t wrapByte(float value);

private:
    // Entry `index` of the leaf's first resource list when its slot holds that kind.
    OvContainer* leafResource(int32_t index, uint32_t kind) const;

    bool _found;
};

// Per quad and channel on the drawers' paths: inline.
inline uint8_t cVlmGameMom::unitByte(float value)
{
    return uint8_t(_vlkUnitToByte(value));
}

inline _sSerial::_sColor8 cVlmGameMom::unitColor(float r, float g, float b, float a)
{
    return _sSerial::_sColor8(unitByte(r), unitByte(g), unitByte(b), unitByte(a));
}

inline uint8_t cVlmGameMom::scaleByte(uint8_t channel, float factor)
{
    return uint8_t(_vlkSaturateByte(float(channel) * factor));
}

