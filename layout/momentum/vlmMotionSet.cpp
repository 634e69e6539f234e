/*
 * Plays a list of motion entries on one leaf, which may be a model, camera, screen or light.
 * ExecCalling1st fetches the leaf's lists and calls setMotionInfo, which picks an entry and has
 * setUpInfo turn it into a start frame, range, loop count and holds. ExecCallingNow then applies
 * the current frame and afterwards lets advance move it. When an entry has run out, advance
 * reports it and goes through setMotionInfo again, so selection, set-up and playback form a cycle
 * over the shared _index, _frame and _state. A screen or light made on the way belongs to the
 * module until releaseObject.
 */
#include "layout/momentum/vlmMotionSet.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/scene/math/sRandom.h"
#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvLight.h"
#include "layout/adaptor/OvMotion.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvScreen.h"
#include "layout/adaptor/ZrUtility.h"

namespace {

constexpr uint32_t kLIST_OBJECT = VLD_RESOURCE_LIST_A;
constexpr uint32_t kLIST_MOTION = VLD_RESOURCE_LIST_B;
constexpr uint32_t kLIST_MORPH = VLD_RESOURCE_LIST_C;

// The environment is still registered (an environment ended before the module is not touched).
bool envAlive(const OvEnv* env)
{
    // Compares addresses and does not dereference env, so the pointer of an environment that has
    // ended may be passed.
    if (!env || !OvEnv::_pEnvMap)
        return false;
    for (const auto& entry : *OvEnv::_pEnvMap)
        if (entry.second == env)
            return true;
    return false;
}

} // namespace

_vlmMotionSet::_vlmMotionSet(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    : VlmMotionBase(t, b, l)
{
    // A positive number counts down at each wrap of the list, 0 ends the sequence at the next
    // wrap, and a negative one repeats without end.
    _repeatsLeft = param().s32(1);
    _count = VlmList::at(param(), 5).count();
    // 1 / 0 or a tiny duration would give an infinite rate, and a step of 0 times it NaN.
    const float d = param().f32(4);
    // A duration of 4 gives a rate of 0.25; a zero, negative or non-finite one gives FLT_MAX,
    // which ends the link in the first frame that moves.
    _linkRate = d > 0.0f && d <= FLT_MAX ? std::fmin(1.0f / d, FLT_MAX) : FLT_MAX;
    // The selection takes numbers modulo _count, so an empty list must never reach it;
    // ExecCalling1st returns early on a disabled module.
    if (_count == 0)
        disableForGood();
}

_vlmMotionSet::~_vlmMotionSet()
{
    releaseObject();
}

void _vlmMotionSet::initializeState(float time)
{
    VlmMotionBase::initializeState(time);
    _frame = 0.0f;
}

// ---- the leaf's lists ----

uint32_t _vlmMotionSet::listCount(uint32_t list) const
{
    // Before ExecCalling1st, or on a leaf without control data, there are no lists: the count is 0
    // and range checks against it fail.
    return _lists ? _lists[list].num : 0;
}

void* _vlmMotionSet::listResource(uint32_t list, int32_t index, uint32_t kind) const
{
    // The lookup has two stages: the leaf's list gives a reference, and that gives the slot in the
    // data's resources. Both indices are checked.
    if (!_lists || !_pDataInst || index < 0 || uint32_t(index) >= _lists[list].num)
        return nullptr;
    const _vldResourceRef* ref = _pDataInst->NativeTableEntry<_vldResourceRef>(
        _lists[list].table, _lists[list].num, uint32_t(index));
    if (!ref || ref->index < 0 || uint32_t(ref->index) >= _pDataInst->GetResourceNum())
        return nullptr;
    const uint32_t slot = uint32_t(ref->index);
    // The result is an untyped pointer that callers cast, so a resource of another kind must come
    // back as null.
    if (_pDataInst->GetResourceKind(slot) != kind)
        return nullptr;
    return _pDataInst->GetResourcePtr(slot);
}

// ---- selection and set-up ----

bool _vlmMotionSet::determineInfoNum()
{
    const uint32_t mode = param().u32(0);
    // kRANDOM_ONCE draws until the module has run and keeps its entry afterwards. A sequential
    // list likewise leaves _index alone on the first selection, so the starting entry is not
    // skipped.
    if (mode == kRANDOM || (mode == kRANDOM_ONCE && !hasRun())) {
        const uint32_t source = param().u32(2);
        const uint32_t batch = _pLeafStatus ? uint32_t(uint16_t(_pLeafStatus->makeIndex)) : 0;
        if (source == 0 || source == 1) {
            const float clock = source == 0 ? _localTime : GetBranchCounter();
            // The make index separates leaves that read the same clock: clock 12.7 with index 3
            // gives 15 as the number to draw from.
            const uint32_t n = uint32_t(_vlkTruncS32(clock)) + batch;
            // The mask gives 0 to 255 before the modulo, so a negative number cannot yield an
            // index out of range: 200 with three entries gives 2.
            _index = (uint32_t(_vlkGetEasyRndInteger(n)) & 255u) % _count;
        } else if (source == 2) {
            _index = _sRandom::getRandMT_U32() % _count;
        }
        return true;
    }
    if (mode == kSEQUENTIAL && hasRun()) {
        // Three entries with one repeat play 0, 1, 2, 0, 1, 2; the next wrap then sets kFINISHED
        // and selects nothing.
        if (_index + 1 >= _count) {
            if (_repeatsLeft == 0) {
                _state |= kFINISHED;
                return false;
            }
            if (_repeatsLeft > 0)
                --_repeatsLeft;
            _index = 0;
        } else {
            ++_index;
        }
    }
    return true;
}

bool _vlmMotionSet::setMotionInfo(bool select)
{
    // ControlCallback passes false because it has already put the wanted entry into _index.
    if (select && !determineInfoNum())
        return false;
    setUpInfo();
    return true;
}

void _vlmMotionSet::setMotionLink()
{
    // A link still running is ended before another begins. The first entry gets none, since
    // hasRun() is false and no earlier motion exists to link from.
    if (linking() && _pLeafStatus->object)
        _pLeafStatus->object->ResetLink();
    _state &= ~kLINKING;
    if (param().u32(3) != 0 && hasRun()) {
        _linkTime = 0.0f;
        _state |= kLINKING;
    }
}

void _vlmMotionSet::setUpInfo()
{
    const VlmList motions = VlmList::at(param(), 5);
    // An entry that cannot be read is taken as all zeros, so set-up still works with defined
    // values.
    const uint32_t* w = motions.itemRef(_index).as<uint32_t>(kINFO_WORDS);
    const uint32_t zeros[kINFO_WORDS] = {};
    if (!w)
        w = zeros;
    // Non-finite floats would carry NaN into every frame after them.
    _info.resource = int32_t(w[0]);
    _info.speed = vlm::finite(VlmWordFloat(w, 1));
    _info.start = vlm::finite(VlmWordFloat(w, 2));
    _info.end = vlm::finite(VlmWordFloat(w, 3));
    _info.loops = int32_t(w[4]);
    _info.kindValue = int32_t(w[5]);
    _info.timeBase = w[6];
    _info.countElapsed = w[7];
    _info.loopHold = vlm::finite(VlmWordFloat(w, 8));
    _info.endHold = vlm::finite(VlmWordFloat(w, 9));
    _info.loopFromStart = w[10];

    // The sign of the speed picks the direction, and the range below is read differently for each;
    // speed 0 counts as forwards.
    _speed = _info.speed;
    if (_speed < 0.0f)
        _state |= kBACKWARDS;
    else
        _state &= ~kBACKWARDS;

    float last = 0.0f; // M: the motion's last frame number
    const uint32_t kind = _pLeafStatus ? _pLeafStatus->kind : UINT32_MAX;
    if (kind == kLEAF_MODEL && _info.kindValue == 0) {
        // The pointer goes back to OvContainer before it is narrowed to OvMotion; a direct cast
        // from void would skip any address adjustment between the two.
        _motion = static_cast<OvMotion*>(static_cast<OvContainer*>(
            listResource(kLIST_MOTION, _info.resource, VlkDataInst::kKIND_OMTN)));
        if (!_motion) {
            setDisabled();
            return;
        }
        last = _motion->GetMaxMotionFrame();
        setMotionLink();
    } else if (kind == kLEAF_MODEL) {
        // Morph motions are not played here: their last frame number is always 0.
        if (_info.resource < 0 || uint32_t(_info.resource) >= listCount(kLIST_MORPH)) {
            setDisabled();
            return;
        }
        _motion = nullptr;
    } else if (kind == kLEAF_CAMERA || kind == kLEAF_SCREEN || kind == kLEAF_LIGHT) {
        // For these kinds the index is just checked against the list and no motion is fetched. The
        // frame still runs, so loops, reports and changes of entry keep their timing.
        if (_info.resource < 0 || uint32_t(_info.resource) >= listCount(kLIST_MOTION)) {
            setDisabled();
            return;
        }
        _motion = nullptr;
    } else {
        setDisabled();
        return;
    }

    float rest;
    if (!backwards()) {
        // Negative ends stand for the motion's own limits. With last = 60 and both ends -1,
        // forwards starts at 0 with _end 60 and rests at 59, while backwards starts at 59 and
        // rests at 0.
        _frame = std::fmax(_info.start, 0.0f);
        _loopStart = _info.loopFromStart ? 0.0f : _frame;
        _end = _info.end < 0.0f ? last : _info.end;
        rest = _info.end < 0.0f ? last - 1.0f : _end;
    } else {
        _frame = _info.start < 0.0f ? last - 1.0f : _info.start;
        _loopStart = _info.loopFromStart ? last - 1.0f : _frame;
        _end = std::fmax(_info.end, 0.0f);
        rest = _end;
    }
    _loopsLeft = _info.loops;
    _loopHoldLeft = _info.loopHold;
    _endHoldLeft = _info.endHold;
    const float span = spanOf();

    // A span of 0 has no phase and no whole spans to count.
    if (_info.timeBase == 0 || !(span > 0.0f))
        return;
    // Starts the entry in phase with a counter. For range 0 to 40, speed 1 and counter 100, the
    // remainder 20 is added to the frame. fmod keeps the sign, so a backwards entry moves down.
    const float offset = vlm::finite(GetGTCounter(GT_COUNTER(_info.timeBase)) * _speed);
    _frame = vlm::finite(_frame + std::fmod(offset, span));
    if (_info.countElapsed == 0 || _loopsLeft < 0)
        return;
    // Whole spans already passed use up loops: 100 over 40 is 2, so 5 loops become 3, while 1 loop
    // is exceeded and the entry goes to its rest frame. The test comes before the cast, which
    // keeps n within int32_t.
    const double n = std::floor(std::fabs(double(offset) / double(span)));
    if (n > double(_loopsLeft)) {
        _loopsLeft = 0;
        _frame = rest;
    } else {
        _loopsLeft -= int32_t(n);
    }
}

// ---- hooks ----

void _vlmMotionSet::ExecCalling1st(ZrMatrix*, float)
{
    if (disabled())
        return;
    _lists = _pLeafControl ? _pLeafControl->list : nullptr;
    setMotionInfo(true);
}

void _vlmMotionSet::applyToElement(ZrMatrix* matrix)
{
    const uint32_t kind = _pLeafStatus->kind;
    const int32_t resource = _info.resource;
    if (kind == kLEAF_MODEL) {
        OvObject3D* model = _pLeafStatus->object;
        if (_info.kindValue != 0 || !model || !_motion)
            return;
        if (model->GetMotion() != _motion)
            model->SetMotion(_motion);
        model->SetFrameMotion(_frame, matrix);
    } else if (kind == kLEAF_CAMERA) {
        OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
        if (!camera) {
            // Without a current camera the leaf's own camera is driven; beyond list 0 there is
            // no camera to drive and the step is skipped.
            _camera = static_cast<OvCamera*>(static_cast<OvContainer*>(
                listResource(kLIST_OBJECT, resource, VlkDataInst::kKIND_OCMR)));
            camera = _camera;
        }
        if (!camera)
            return;
        // The data has no camera motion resources: the camera motion runs on none.
        if (_info.kindValue & 1)
            camera->ExecOffsetMotion(nullptr);
        else
            camera->ExecMotion(nullptr);
        // Kind values 0 and 1 also carry the camera along with the leaf; from 2 on the motion's
        // result stays as it is.
        if (_info.kindValue >= 2 || !matrix)
            return;
        TzVector position, target, moved;
        // Position and target go through the same matrix, so the view direction turns and moves
        // with the leaf.
        camera->GetPosition(&position);
        camera->GetTarget(&target);
        ZrMatrixCalcPoint(&moved, matrix, &position);
        camera->SetPosition(&moved);
        ZrMatrixCalcPoint(&moved, matrix, &target);
        camera->SetTarget(&moved);
    } else if (kind == kLEAF_SCREEN) {
        // An environment that already has a screen keeps it, which also makes this branch idle
        // once our own screen is installed.
        if (!g_pEnv || g_pEnv->GetScreen())
            return;
        if (resource >= 0 && uint32_t(resource) < listCount(kLIST_OBJECT)) {
            // No screen resource exists in the data: an entry of list 0 installs nothing.
            return;
        }
        // The screen stands in one environment at a time: while the one it went into lives, a
        // change of the current environment leaves it there.
        if (_screenEnv && _screenEnv != g_pEnv && envAlive(_screenEnv))
            return;
        if (!_screen) {
            _screen = new (std::nothrow) OvScreen();
            if (!_screen)
                return;
            _state |= kOWNS_OBJECT;
        }
        g_pEnv->SetScreen(_screen);
        // Remembered so that releaseObject can take the screen out of this environment even if
        // another is current by then.
        _screenEnv = g_pEnv;
    } else if (kind == kLEAF_LIGHT) {
        // The first entry with a non-negative value fixes the light index; later entries do not
        // change it.
        if (_lightIndex < 0 && _info.kindValue >= 0)
            _lightIndex = _info.kindValue;
        if (resource >= 0 && uint32_t(resource) < listCount(kLIST_OBJECT))
            return; // no light resource exists in the data either
        if (!_light) {
            _light = new (std::nothrow) OvLight();
            if (_light)
                _state |= kOWNS_OBJECT;
        }
    }
}

void _vlmMotionSet::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (disabled() || !_pLeafStatus)
        return;
    // Must come before advance: a change of entry inside it relies on hasRun() to step the
    // sequence and to start a link.
    setHasRun();
    // Applying before advancing shows the start frame itself. A finished module still gets here
    // and keeps applying its last frame.
    applyToElement(matrix);
    if (disabled())
        return;
    if (!finished())
        advance(step);
    OvObject3D* model = _pLeafStatus->object;
    if (model && linking()) {
        // With duration 4 and step 1 the link gets 0, 0.25, 0.5, 0.75 and 1, and is reset once the
        // time passes 1.
        model->SetLink(_linkTime);
        _linkTime += step * _linkRate;
        if (_linkTime > 1.0f) {
            model->ResetLink();
            _state &= ~kLINKING;
        }
    }
}

float _vlmMotionSet::spanOf() const
{
    // Ends far apart would give an infinite span, and a frame stepped by it no number at all.
    return vlm::finite(std::fabs(_end - _loopStart));
}

void _vlmMotionSet::advance(float step)
{
    // A frame past the float range is held where it was: the animation is never asked for it.
    const float next = _frame + step * _speed;
    if (std::isfinite(next))
        _frame = next;
    const float span = spanOf();
    // A negative count loops without end, since just positive ones are lowered below. A count of 2
    // gives three passes.
    if (_loopsLeft != 0) {
        if (!backwards() && _frame >= _end) {
            // While hold time is left the frame is set back to the last one of the range, and
            // neither the report nor the loop count is touched.
            if (_loopHoldLeft > 0.0f) {
                _loopHoldLeft -= step;
                _frame = _end - 1.0f;
                return;
            }
            report();
            // Subtracting the span keeps the overshoot: in a range 0 to 40, frame 40.5 becomes
            // 0.5, so the loop does not lose time.
            _frame = vlm::finite(_frame - span);
        } else if (backwards() && _frame <= _end) {
            if (_loopHoldLeft > 0.0f) {
                _loopHoldLeft -= step;
                _frame = _end;
                return;
            }
            report();
            _frame = vlm::finite(_frame + span);
        } else {
            return;
        }
        if (_loopsLeft > 0)
            --_loopsLeft;
        _loopHoldLeft = _info.loopHold;
        return;
    }
    // The final pass stops one frame earlier than a looping one: with _end 40 it ends past 39,
    // because it must rest on the last frame and does not wrap.
    if (!backwards() ? !(_frame > _end - 1.0f) : !(_frame < _end))
        return;
    _frame = !backwards() ? _end - 1.0f : _end;
    if (_endHoldLeft > 0.0f) {
        _endHoldLeft -= step;
        return;
    }
    if (param().u32(0) == kRANDOM_ONCE)
        return; // holds the chosen motion's end for good
    report();
    // If the sequence is over, this selects nothing and the frame stays at the end set above.
    setMotionInfo(true);
}

void _vlmMotionSet::ExecCallingAfter(ZrMatrix*, float)
{
    // Without keep-affection the module's work ends with its active time: what it owns is released
    // and it counts as finished.
    if (disabled() || finished() || _isKeepAffection())
        return;
    releaseObject();
    _state |= kFINISHED;
}

void _vlmMotionSet::ControlCallback(int32_t kind, int32_t value)
{
    float bits;
    // Commands 1 and 2 carry a float in the integer argument: 0x3F800000 arrives as 1.0. Copying
    // the bytes avoids reading an int through a float pointer.
    std::memcpy(&bits, &value, sizeof bits);
    switch (kind) {
    case 0:
        // Null lists mean that ExecCalling1st has not fetched them yet, so no entry can be set up.
        if (!_lists || value < 0 || uint32_t(value) >= _count)
            return;
        _index = uint32_t(value);
        setMotionInfo(false);
        break;
    case 1:
        if (std::isfinite(bits))
            _frame = bits;
        break;
    case 2:
        if (!std::isfinite(bits))
            return;
        _speed = bits;
        // The direction bit has to follow the sign, because advance picks its end test by it.
        if (_speed < 0.0f)
            _state |= kBACKWARDS;
        else
            _state &= ~kBACKWARDS;
        break;
    default:
        break;
    }
}

// ---- reports and release ----

void _vlmMotionSet::report() const
{
    // Word 6 switches reports on; words 7 and 8 are handed to the callback unchanged.
    if (param().u32(6) == 0 || !_pTrunkStatus || !_pTrunkStatus->messageCallBack)
        return;
    _pTrunkStatus->messageCallBack(kREPORT_MESSAGE, _localTime, intptr_t(param().s32(7)),
                                   param().s32(8));
}

void _vlmMotionSet::releaseObject()
{
    // The screen is taken out before it is deleted, or the environment would keep a dangling
    // pointer. A screen that has since replaced ours is left alone.
    if (_screen && envAlive(_screenEnv) && _screenEnv->GetScreen() == _screen)
        _screenEnv->SetScreen(nullptr);
    if (ownsObject()) {
        delete _screen;
        delete _light;
    }
    // Clearing the pointers and the ownership bit lets the destructor call this again after
    // ExecCallingAfter without a second delete.
    _screen = nullptr;
    _light = nullptr;
    _camera = nullptr;
    _screenEnv = nullptr;
    _state &= ~kOWNS_OBJECT;
}
