#pragma once
// The material colour members (ids 200 to 206): every frame each works out an RGBA colour and
// blends it into one of its leaf's two colours with SetColor (target 0: colour A, the material
// colour, marking it changed; otherwise colour B, the vertex or text colour). The kinds are the
// value-motion kinds on four channels: a fixed colour, a swing between trough and crest, drawn
// colours, a goal-key sequence per channel, and a colour looked up by the distance to the
// camera. The leaf resets both colours every frame, so the modules act anew and combine in chain
// order. Main thread only.
#include <cstdint>

#include "layout/adaptor/OvAttribute.h"
#include "layout/momentum/VlmMotion.h"

// The blending common to the family; the tail of the record (target flag, blend mode) at `at`.
class VlmColorBase : public VlmMotionBase
{
public:
    VlmColorBase(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l, uint32_t at);

    void Exec(ZrMatrix* matrix, float step) override;

    OvColorReal _color = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t _target = 0;
    uint32_t _blend = 0;
};

class _vlmMaterialColorNormal final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 200; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorNormal>(t, b, l);
    }
    _vlmMaterialColorNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : VlmColorBase(t, b, l, 4)
    {}
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
};

// A swing of every channel: trough + (s + 1) x half, half = (crest - trough) / 2.
struct VlmColorSwing
{
    float rate = 0.0f, phase = 0.0f;
    float trough[4] = {0, 0, 0, 0};
    float half[4] = {0, 0, 0, 0};
    void value(float t, OvColorReal* out) const;
};

class _vlmMaterialColorSin final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 13;
    static uint32_t GetId() { return 201; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorSin>(t, b, l);
    }
    _vlmMaterialColorSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    VlmColorSwing _swing;
};

class _vlmMaterialColorRandomNormal final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 11;
    static uint32_t GetId() { return 202; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorRandomNormal>(t, b, l);
    }
    _vlmMaterialColorRandomNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    vlm::Random _random;

private:
    void draw();
};

class _vlmMaterialColorRandomSin final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 24;
    static uint32_t GetId() { return 203; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorRandomSin>(t, b, l);
    }
    _vlmMaterialColorRandomSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    vlm::Random _random;
    VlmColorSwing _swing;

private:
    void draw();
};

class _vlmMaterialColorGoal final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 7;
    static uint32_t GetId() { return 204; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorGoal>(t, b, l);
    }
    _vlmMaterialColorGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    // Command 0: each selected channel (argument bits 0 to 3: r, g, b, a) to its key's jump
    // index; command 1: to key (argument >> 16).
    void ControlCallback(int32_t command, int32_t argument) override;

    VlmKeySequence _channels[4];
};

class _vlmMaterialColorRandomGoal final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 8;
    static uint32_t GetId() { return 205; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorRandomGoal>(t, b, l);
    }
    _vlmMaterialColorRandomGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    vlm::Random _random;
    VlmKeySequence _channels[4];

private:
    // The draws of channel c: the key base of the moment plus the channel number.
    vlm::Random channelDraws(uint32_t c);
};

class _vlmMaterialColorSetByCamDist final : public VlmColorBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 3;
    static constexpr uint32_t kENTRY_WORDS = 5;
    static uint32_t GetId() { return 206; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMaterialColorSetByCamDist>(t, b, l);
    }
    _vlmMaterialColorSetByCamDist(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : VlmColorBase(t, b, l, 0)
    {
        _table = VlmList::at(param(), 2);
    }
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    VlmList _table;
};
