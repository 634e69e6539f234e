#pragma once
// The camera members: the environment's current camera follows the element's position (450),
// target (451) and the roll sent to it (452); its field of view takes the value sent to it
// (550); and an element turns to face the camera, as a billboard or about one axis, and may move
// toward it (150). Nothing happens in a frame without a current camera. Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

class OvCamera;

// The current camera of the environment, or null.
OvCamera* VlmCurrentCamera();

// 450: [mode]; mode non-zero keeps the camera's position at the window's start as an offset in
// the element's axes.
class _vlmCameraPosition final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static uint32_t GetId() { return 450; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmCameraPosition>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    TzVector _offset = {0, 0, 0, 0};
    TzVector _position = {0, 0, 0, 0};
};

// 451: [mode]; mode non-zero carries the camera's current target by the leaf matrix.
class _vlmCameraTarget final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static uint32_t GetId() { return 451; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmCameraTarget>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    TzVector _target = {0, 0, 0, 0};
};

// 452: [mode]; receives degrees on channel 0.
class _vlmCameraRoll final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 1;
    static uint32_t GetId() { return 452; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmCameraRoll>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void SetExternControlParam(uint32_t channel, float value) override;
    void ClearExternControlParam() override { _received = 0.0f; }

    float _received = 0.0f;
    int32_t _roll = 0; // the last roll set
};

// 550: no record; receives the vertical field of view in degrees on channel 0.
class _vlmScreenPerspective final : public VlmMotionBase
{
public:
    static uint32_t GetId() { return 550; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmScreenPerspective>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void SetExternControlParam(uint32_t channel, float value) override;
    void ClearExternControlParam() override
    {
        _received = 0.0f;
        _any = false;
    }

    float _received = 0.0f;
    bool _any = false; // a value arrived in this frame
};

// 150: [turn mode][distance][axis].
class _vlmTurnCamera final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 3;
    static uint32_t GetId() { return 150; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmTurnCamera>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
};
