#pragma once
// The motion set (500): plays a list of motions on its leaf's element, one after another or
// picked at random. A model leaf plays its skeletal motion (list 1) frame by frame; a camera
// leaf runs the camera motion on the environment's current camera and moves it by the leaf's
// matrix; a screen leaf installs a screen object and a light leaf takes a light object (list 0).
// The data holds no screen or light resources, so an index beyond list 0 gives the module an
// empty screen or a default light of its own, freed when it lets the object go. Each motion
// has its own frame range, speed, loops and holds; loop and motion ends can be reported through
// the trunk's message callback (message 3).
//
// Record: [mode][repeats][random source][link][link duration][-> motions][report][user 1]
// [user 2]; a motion is [resource][speed][start][end][loops][kind value][time base]
// [count elapsed][loop hold][end hold][loop from start].
//
// Bits of the inherited state word: has-run (0), linking (1), owns object (2), backwards (3),
// finished (27, kept through a restart), disabled (30). Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

class OvCamera;
class OvEnv;
class OvLight;
class OvMotion;
class OvScreen;
struct _vldResourceList;

class _vlmMotionSet final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 9;
    static constexpr uint32_t kINFO_WORDS = 11;
    static constexpr uint32_t kREPORT_MESSAGE = 3;
    static constexpr uint32_t kLINKING = 0x02u;
    static constexpr uint32_t kOWNS_OBJECT = 0x04u;
    static constexpr uint32_t kBACKWARDS = 0x08u;
    static constexpr uint32_t kFINISHED = 0x08000000u;
    // Leaf kinds the set plays on.
    static constexpr uint32_t kLEAF_MODEL = 0, kLEAF_CAMERA = 5, kLEAF_SCREEN = 6, kLEAF_LIGHT = 7;
    enum Mode : uint32_t { kSEQUENTIAL = 0, kRANDOM = 1, kRANDOM_ONCE = 2 };

    static uint32_t GetId() { return 500; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmMotionSet>(t, b, l);
    }
    _vlmMotionSet(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    ~_vlmMotionSet() override;

    void initializeState(float time) override;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void ControlCallback(int32_t kind, int32_t value) override;

    bool finished() const { return (_state & kFINISHED) != 0; }
    bool backwards() const { return (_state & kBACKWARDS) != 0; }
    bool linking() const { return (_state & kLINKING) != 0; }
    bool ownsObject() const { return (_state & kOWNS_OBJECT) != 0; }

    // One motion of the list as read (zeros outside the chunk; non-finite floats as 0).
    struct Info
    {
        int32_t resource = 0;
        float speed = 0.0f, start = 0.0f, end = 0.0f;
        int32_t loops = 0, kindValue = 0;
        uint32_t timeBase = 0, countElapsed = 0;
        float loopHold = 0.0f, endHold = 0.0f;
        uint32_t loopFromStart = 0;
    };

    uint32_t _index = 0;
    uint32_t _count = 0;
    int32_t _repeatsLeft = 0;
    Info _info;
    float _frame = 0.0f, _loopStart = 0.0f, _end = 0.0f, _speed = 0.0f;
    int32_t _loopsLeft = 0;
    const _vldResourceList* _lists = nullptr; // the leaf's lists 0 to 2, once taken
    int32_t _lightIndex = -1;
    float _linkTime = 0.0f, _linkRate = 1.0f;
    float _loopHoldLeft = 0.0f, _endHoldLeft = 0.0f;
    // The object in use: at most one of the three, owned when kOWNS_OBJECT is set.
    OvCamera* _camera = nullptr;
    OvScreen* _screen = nullptr;
    OvLight* _light = nullptr;
    OvEnv* _screenEnv = nullptr; // the environment the screen was installed in
    OvMotion* _motion = nullptr;

private:
    // The selection step then the info set-up; false when the list ran out.
    bool setMotionInfo(bool select);
    // The selection step; false when a sequential list ran out (finished set).
    bool determineInfoNum();
    void setUpInfo();
    void setMotionLink();
    void releaseObject();
    void report() const;
    // Entries of list `list` of the leaf (0 before the lists are taken), and the runtime
    // resource of entry `index` when it is of that kind (null else).
    uint32_t listCount(uint32_t list) const;
    void* listResource(uint32_t list, int32_t index, uint32_t kind) const;
    void applyToElement(ZrMatrix* matrix);
    void advance(float step);
    // |end - loop start|, 0 when not finite.
    float spanOf() const;
};
