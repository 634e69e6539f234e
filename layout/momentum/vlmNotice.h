#pragma once
// The notice members: they report moments of a layout through the trunk's message callback
// (message 3): at scheduled times of a clock (606) or at frames of the animation of the model
// the branch follows (603). Without a callback nothing is delivered; the schedule moves on.
// Main thread only.
#include <cstdint>
#include <vector>

#include "layout/momentum/VlmMotion.h"

class OvObject3D;

// 606: [repeats][-> notices]; a notice is [interval][first value][second value][GT_COUNTER].
class _vlmSimpleNoticeByFrame final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static constexpr uint32_t kNOTICE_WORDS = 4;
    static constexpr uint32_t kFINISHED = 0x08000000u;
    static uint32_t GetId() { return 606; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmSimpleNoticeByFrame>(t, b, l);
    }
    _vlmSimpleNoticeByFrame(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    VlmList _notices;
    int32_t _repeat = 0;
    uint32_t _index = 0;
    float _next = 0.0f, _current = 0.0f, _previous = 0.0f;

private:
    // Words of notice i (zeros outside the chunk).
    void notice(uint32_t i, float* interval, float* a, float* b, uint32_t* counter) const;
};

// 603: [-> notices]; a notice is [frame][first value][second value].
class _vlmSimpleNoticeByMotion final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static constexpr uint32_t kNOTICE_WORDS = 3;
    static uint32_t GetId() { return 603; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmSimpleNoticeByMotion>(t, b, l);
    }
    _vlmSimpleNoticeByMotion(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    VlmList _notices;
    std::vector<uint8_t> _sent;
    float _current = 0.0f, _previous = 0.0f;

private:
    void send(uint32_t i);
};

// 604: [-> notices]; a notice is [frame (negative: every frame)][node][translation x, y, z]
// [rotation x, y, z degrees][scale x, y, z]. Delivers the node's world matrix at the notice's
// frame, moved by the notice's transform, as the message's first value (its address).
class _vlmSimpleNoticeNMByMotion final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static constexpr uint32_t kNOTICE_WORDS = 11;
    static uint32_t GetId() { return 604; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmSimpleNoticeNMByMotion>(t, b, l);
    }
    _vlmSimpleNoticeNMByMotion(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    VlmList _notices;
    std::vector<uint8_t> _sent;
    float _current = 0.0f, _previous = 0.0f;

private:
    void _Callback(const float* notice, OvObject3D* model);
};
