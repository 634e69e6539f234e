#pragma once
// The parameter-sending members (ids 700 to 712): each works out one scalar a frame by a
// value-motion kind and hands it, on the channels of its list, to the next module of its leaf's
// chain that does not send itself (a camera roll or perspective, a UV set, a blend draw), which
// adds up what it receives until the leaf clears it after the step. Every record starts with the
// channel list (a counted list of u32 channel numbers). One class serves every kind; the members
// differ by their kind and their record. Main thread only.
#include <cstdint>

#include "layout/adaptor/ZrInterpolation.h"
#include "layout/momentum/VlmMotion.h"

enum class VlmSendKind {
    kNORMAL,
    kADD,
    kACCEL,
    kSIN,
    kRANDOM_NORMAL,
    kRANDOM_ADD,
    kRANDOM_ACCEL,
    kRANDOM_SIN,
    kGOAL,
    kADD_GOAL,
    kSPLINE,
    kRANDOM_GOAL,
    kEQUAL_SPACE,
};

class VlmSendParam : public VlmMotionBase
{
public:
    // Words of each kind's record, in kind order.
    static constexpr uint32_t kWORDS[] = {2, 6, 6, 6, 4, 8, 8, 11, 3, 3, 3, 4, 3};
    static constexpr uint32_t kSPLINE_KEY_WORDS = 7;

    VlmSendParam(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l, VlmSendKind kind);

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;
    // Goal kinds: command 0 to the current key's jump index, 1 to key `argument`.
    void ControlCallback(int32_t command, int32_t argument) override;

    // What Exec hands on: value x dt, the limited value, or the value.
    float amount(float step) const;

    VlmSendKind _kind;
    VlmList _channels;
    _vlkMomBase* _target = nullptr;
    float _value = 0.0f;
    float _drawn = 0.0f;   // rate or acceleration of the random kinds
    float _pending = 0.0f; // RandomAccel's next step
    float _sum = 0.0f;     // AddGoal's running sum
    VlmSwing _swing;
    vlm::Random _random;
    VlmKeySequence _sequence;
    ZrInterpolationKBSpline _spline;

private:
    bool random() const;
    bool goal() const;
    void drawSin();
    void buildSpline();
};

#define VLM_SEND_CLASS(Class, Kind, Id)                                                            \
    class Class final : public VlmSendParam                                                        \
    {                                                                                              \
    public:                                                                                        \
        static constexpr uint32_t kPARAM_WORDS = kWORDS[uint32_t(Kind)];                           \
        static uint32_t GetId() { return Id; }                                                     \
        static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)      \
        {                                                                                          \
            return VlkMomCreate<Class>(t, b, l);                                                   \
        }                                                                                          \
        Class(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)                          \
            : VlmSendParam(t, b, l, Kind)                                                          \
        {}                                                                                         \
    };

VLM_SEND_CLASS(_vlmSendParamNormal, VlmSendKind::kNORMAL, 700)
VLM_SEND_CLASS(_vlmSendParamAdd, VlmSendKind::kADD, 701)
VLM_SEND_CLASS(_vlmSendParamAccel, VlmSendKind::kACCEL, 702)
VLM_SEND_CLASS(_vlmSendParamSin, VlmSendKind::kSIN, 703)
VLM_SEND_CLASS(_vlmSendParamRandomNormal, VlmSendKind::kRANDOM_NORMAL, 704)
VLM_SEND_CLASS(_vlmSendParamRandomAdd, VlmSendKind::kRANDOM_ADD, 705)
VLM_SEND_CLASS(_vlmSendParamRandomAccel, VlmSendKind::kRANDOM_ACCEL, 706)
VLM_SEND_CLASS(_vlmSendParamRandomSin, VlmSendKind::kRANDOM_SIN, 707)
VLM_SEND_CLASS(_vlmSendParamGoal, VlmSendKind::kGOAL, 708)
VLM_SEND_CLASS(_vlmSendParamAddGoal, VlmSendKind::kADD_GOAL, 709)
VLM_SEND_CLASS(_vlmSendParamSpline, VlmSendKind::kSPLINE, 710)
VLM_SEND_CLASS(_vlmSendParamRandomGoal, VlmSendKind::kRANDOM_GOAL, 711)
VLM_SEND_CLASS(_vlmSendParamEqualSpace, VlmSendKind::kEQUAL_SPACE, 712)
