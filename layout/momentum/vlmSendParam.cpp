/*
 * Computes one float per step and sends it to another module as an external control parameter. The
 * constructor reads the channel list and the settings of the kind. ExecCalling1st then looks up
 * the receiver and prepares the starting value, ExecCallingNow brings _value up to date, and Exec
 * turns it into the amount to send and writes it to each channel. If no receiver is found, or a
 * goal sequence stops running, the module is disabled and sends nothing. ControlCallback can move
 * a goal kind to another key in between.
 */
#include "layout/momentum/vlmSendParam.h"

#include <memory>
#include <new>

#include "engine/scene/math/sRandom.h"

VlmSendParam::VlmSendParam(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l,
                           VlmSendKind kind)
    : VlmMotionBase(t, b, l), _kind(kind)
{
    SetSendParam();
    const VlkMomParamView& p = param();
    _channels = VlmList::at(p, 0);
    if (_channels.count() == 0)
        disableForGood();
    // The parameter words after the channel list differ from kind to kind, so the counter and the
    // random source sit at other indices in each case.
    switch (kind) {
    case VlmSendKind::kADD:
    case VlmSendKind::kACCEL:
        _counter = p.u32(2);
        break;
    case VlmSendKind::kSIN:
        _counter = p.u32(5);
        break;
    case VlmSendKind::kRANDOM_NORMAL:
        _random.source = p.s32(3);
        break;
    case VlmSendKind::kRANDOM_ADD:
    case VlmSendKind::kRANDOM_ACCEL:
        _random.source = p.s32(3);
        _counter = p.u32(4);
        break;
    case VlmSendKind::kRANDOM_SIN:
        _random.source = p.s32(9);
        _counter = p.u32(10);
        break;
    case VlmSendKind::kGOAL:
    case VlmSendKind::kADD_GOAL:
    case VlmSendKind::kRANDOM_GOAL:
        _counter = p.u32(kind == VlmSendKind::kRANDOM_GOAL ? 3 : 2);
        if (kind == VlmSendKind::kRANDOM_GOAL)
            _random.source = p.s32(2);
        _sequence.keys = VlmList::at(p, 1);
        _sequence.rates = kind == VlmSendKind::kADD_GOAL;
        _sequence.otherCurve = kind == VlmSendKind::kADD_GOAL ? 1.0f : 0.0f;
        if (_sequence.keys.count() == 0) {
            disableForGood();
        } else {
            // The draws are made on a copy, which leaves _random itself as configured. Key 0 is
            // loaded here so that the sequence has its range before the first step.
            vlm::Random draws = _random;
            draws.begin(*this);
            _sequence.load(0, kind == VlmSendKind::kRANDOM_GOAL, &draws);
        }
        break;
    case VlmSendKind::kSPLINE:
        _counter = p.u32(2);
        // One key spans no time, so a spline needs two.
        if (VlmList::at(p, 1).count() < 2)
            disableForGood();
        break;
    default:
        break;
    }
}

bool VlmSendParam::random() const
{
    return _kind == VlmSendKind::kRANDOM_NORMAL || _kind == VlmSendKind::kRANDOM_ADD
           || _kind == VlmSendKind::kRANDOM_ACCEL || _kind == VlmSendKind::kRANDOM_SIN
           || _kind == VlmSendKind::kRANDOM_GOAL;
}

bool VlmSendParam::goal() const
{
    return _kind == VlmSendKind::kGOAL || _kind == VlmSendKind::kADD_GOAL
           || _kind == VlmSendKind::kRANDOM_GOAL;
}

// Draws the period, then the second end, the first end and the phase, numbered 0 to 3. The redraw
// in ExecCallingNow keeps the same order and numbers; change both together.
void VlmSendParam::drawSin()
{
    const VlkMomParamView& p = param();
    _random.begin(*this);
    _swing.rate = vlm::sinRate(_random.draw(p.f32(1), p.f32(2), 0));
    const float endB = _random.draw(p.f32(5), p.f32(6), 1);
    const float endA = _random.draw(p.f32(3), p.f32(4), 2);
    _swing.phase = _random.draw(p.f32(7), p.f32(8), 3);
    _swing.setEnds(0, endA, endB);
}

// Turns the keys' durations into absolute times. Durations 10, 20 and 5 put the keys at 0, 10 and
// 30; the last duration goes unused.
void VlmSendParam::buildSpline()
{
    const VlmList keys = VlmList::at(param(), 1);
    const uint32_t n = keys.count();
    std::unique_ptr<ZrInterpolationKBSpline::Key[]> array(new (std::nothrow)
                                                              ZrInterpolationKBSpline::Key[n]);
    // A failed allocation comes back as null rather than as an exception, and just switches the
    // module off.
    if (!array) {
        setDisabled();
        return;
    }
    float time = 0.0f;
    float before = 0.0f; // the previous key's time to the next
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* w = keys.itemRef(i).as<uint32_t>(kSPLINE_KEY_WORDS);
        // An unreadable key stays all zeros. Its duration of 0 puts the next key at the same time,
        // and the spline is then refused below.
        float f[kSPLINE_KEY_WORDS] = {};
        if (w)
            for (uint32_t k = 0; k < kSPLINE_KEY_WORDS; ++k)
                f[k] = VlmWordFloat(w, k);
        if (i > 0)
            time += before;
        before = f[0];
        ZrInterpolationKBSpline::SetKey(array[i], time, f[1], 0.0f, 0.0f, f[2], f[3], f[4], f[5],
                                        f[6]);
    }
    // Times that do not increase strictly make no spline: off until a restart.
    if (!_spline.Create(array.get(), n))
        setDisabled();
}

void VlmSendParam::ExecCalling1st(ZrMatrix*, float)
{
    if (disabled())
        return;
    // The receiver: the first module after this one that does not send.
    _target = _pNext;
    // Senders in a row skip one another, so two of them before one ordinary module both drive that
    // module.
    while (_target && _target->IsSendParam())
        _target = _target->_pNext;
    if (!_target) {
        setDisabled();
        return;
    }
    const VlkMomParamView& p = param();
    const float t = clock();
    switch (_kind) {
    case VlmSendKind::kNORMAL:
        _value = p.f32(1);
        break;
    case VlmSendKind::kSIN:
        _swing.rate = vlm::sinRate(p.f32(1));
        _swing.phase = p.f32(4);
        _swing.setEnds(0, p.f32(2), p.f32(3));
        break;
    case VlmSendKind::kRANDOM_NORMAL:
        _random.begin(*this);
        _value = _random.draw(p.f32(1), p.f32(2), 0);
        break;
    case VlmSendKind::kRANDOM_ADD:
        _random.begin(*this);
        _drawn = _random.draw(p.f32(1), p.f32(2), 0);
        // Starts from the total the drawn rate would have reached at clock t; ExecCallingNow then
        // adds to it step by step.
        _value = t * _drawn;
        break;
    case VlmSendKind::kRANDOM_ACCEL:
        _random.begin(*this);
        _drawn = _random.draw(p.f32(1), p.f32(2), 0);
        // The distance covered from rest: t = 10 with a drawn 2 gives 100.
        if (_counter != 0)
            _value = 0.5f * t * t * _drawn;
        break;
    case VlmSendKind::kRANDOM_SIN: {
        drawSin();
        float v[3];
        _swing.value(t, v);
        _value = v[0];
        break;
    }
    case VlmSendKind::kGOAL:
    case VlmSendKind::kADD_GOAL:
    case VlmSendKind::kRANDOM_GOAL:
        _sequence.spend = vlm::finite(t);
        break;
    case VlmSendKind::kSPLINE:
        buildSpline();
        // Returning here skips setActive, so a spline that could not be built is never sent.
        if (disabled())
            return;
        break;
    case VlmSendKind::kEQUAL_SPACE: {
        const int32_t n = _pLeafStatus ? _pLeafStatus->makeCount : 0;
        const int32_t k = _pLeafStatus ? _pLeafStatus->makeIndex : 0;
        const float first = p.f32(1), last = p.f32(2);
        // Spreads the leaves evenly over both ends: from 0 to 100, leaf 1 of 5 gets 25. A lone
        // leaf takes the middle, 50, which also avoids dividing by 0.
        _value = n >= 2 ? first + float(k) * (last - first) / float(n - 1)
                        : first + (last - first) * 0.5f;
        break;
    }
    default:
        break;
    }
    setActive();
}

void VlmSendParam::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled())
        return;
    const VlkMomParamView& p = param();
    const float t = clock();
    // Source 3 draws afresh on each step that moves time; a step of 0 keeps the last draw.
    const bool redraw = _random.source == 3 && step != 0.0f;
    switch (_kind) {
    case VlmSendKind::kADD:
        _value = t * p.f32(1);
        break;
    case VlmSendKind::kACCEL:
        _value = t * t * 0.5f * p.f32(1);
        break;
    case VlmSendKind::kSIN: {
        float v[3];
        _swing.value(t, v);
        _value = v[0];
        break;
    }
    case VlmSendKind::kRANDOM_NORMAL:
        // The first call keeps the value drawn in ExecCalling1st.
        if (hasRun() && redraw)
            _value = p.f32(1) + (p.f32(2) - p.f32(1)) * _sRandom::getRandMT_F32();
        break;
    case VlmSendKind::kRANDOM_ADD:
        // The first call adds nothing, since ExecCalling1st already counted the time up to t.
        // Summing by steps instead of using t * _drawn lets a new rate change only what follows,
        // not the total so far.
        if (hasRun()) {
            if (redraw)
                _drawn = p.f32(1) + (p.f32(2) - p.f32(1)) * _sRandom::getRandMT_F32();
            _value += step * _drawn;
        }
        break;
    case VlmSendKind::kRANDOM_ACCEL:
        if (redraw)
            _drawn = p.f32(1) + (p.f32(2) - p.f32(1)) * _sRandom::getRandMT_F32();
        // The increment worked out in one call is added in the next, so the value trails by one
        // step. Swapping the two lines would remove that delay.
        _value += _pending;
        _pending = VlmAccelStep(t, step, _drawn);
        break;
    case VlmSendKind::kRANDOM_SIN: {
        if (hasRun() && redraw) {
            vlm::Random mt = _random;
            mt.source = 3;
            const float period = mt.draw(p.f32(1), p.f32(2), 0);
            const float endB = mt.draw(p.f32(5), p.f32(6), 1);
            const float endA = mt.draw(p.f32(3), p.f32(4), 2);
            _swing.rate = vlm::sinRate(period);
            _swing.phase = mt.draw(p.f32(7), p.f32(8), 3);
            _swing.setEnds(0, endA, endB);
        }
        float v[3];
        _swing.value(t, v);
        _value = v[0];
        break;
    }
    case VlmSendKind::kGOAL:
    case VlmSendKind::kADD_GOAL:
    case VlmSendKind::kRANDOM_GOAL: {
        const bool drawn = _kind == VlmSendKind::kRANDOM_GOAL;
        vlm::Random draws = _random;
        draws.begin(*this);
        if (drawn && hasRun() && redraw) {
            vlm::Random mt = _random;
            mt.source = 3;
            // The old goal becomes the new start, so the movement goes on from there.
            _sequence.start = _sequence.goal;
            _sequence.goal = mt.draw(_sequence.goalRange[0], _sequence.goalRange[1], 1);
            _sequence.exponent = mt.draw(_sequence.exponentRange[0], _sequence.exponentRange[1], 2);
            // With no time remaining there is nothing left to interpolate, so the value takes the
            // new goal at once.
            if (_sequence.remaining == 0.0f)
                _sequence.value = _sequence.goal;
        }
        const VlmKeySequence::Result r = _sequence.step(step, drawn, &draws);
        // When the sequence is no longer running, _value stays as it was and Exec sends nothing
        // more.
        if (r != VlmKeySequence::kRUNNING) {
            setDisabled();
            break;
        }
        // Here the sequence yields a rate, summed over time: a value of 4 at step 0.5 adds 2.
        if (_kind == VlmSendKind::kADD_GOAL)
            _sum += step * _sequence.value;
        _value = _kind == VlmSendKind::kADD_GOAL ? _sum : _sequence.value;
        break;
    }
    case VlmSendKind::kSPLINE: {
        TzVector v = {0, 0, 0, 0};
        _spline.GetPosition(v, t);
        // The keys carry their value in x, with y and z set to 0.
        _value = v.x;
        break;
    }
    default:
        break;
    }
    // Only the random kinds ask hasRun, to tell their first call from the later ones.
    if (random())
        setHasRun();
}

// The constant kinds are scaled by the step: 4 at step 0.5 sends 2. The others already have time
// in _value, and scaling them would count it twice. The Add and Accel kinds are clamped here on
// the way out, so the running _value itself stays unclamped.
float VlmSendParam::amount(float step) const
{
    const VlkMomParamView& p = param();
    switch (_kind) {
    case VlmSendKind::kNORMAL:
    case VlmSendKind::kRANDOM_NORMAL:
    case VlmSendKind::kEQUAL_SPACE:
        return _value * step;
    case VlmSendKind::kADD:
    case VlmSendKind::kACCEL:
        return _vlkClampF32(_value, p.f32(4), p.f32(5), VLK_CLAMP(p.u32(3)));
    case VlmSendKind::kRANDOM_ADD:
    case VlmSendKind::kRANDOM_ACCEL:
        return _vlkClampF32(_value, p.f32(6), p.f32(7), VLK_CLAMP(p.u32(5)));
    default:
        return _value;
    }
}

void VlmSendParam::Exec(ZrMatrix*, float step)
{
    if (disabled() || !active() || !_target)
        return;
    const float a = amount(step);
    for (uint32_t i = 0; i < _channels.count(); ++i)
        if (const uint32_t* channel = _channels.item<uint32_t>(i))
            _target->SetExternControlParam(*channel, a);
}

// Command 0 jumps to the key stored in the sequence, command 1 to the key given as argument; other
// commands do nothing.
void VlmSendParam::ControlCallback(int32_t command, int32_t argument)
{
    if (!goal() || _emptyDisabled)
        return;
    // 64 bits hold both a negative argument and the whole unsigned key count, so the range test
    // below is exact.
    int64_t target;
    if (command == 0)
        target = _sequence.jump;
    else if (command == 1)
        target = argument;
    else
        return;
    if (target < 0 || target >= int64_t(_sequence.keys.count()))
        return;
    vlm::Random draws = _random;
    draws.begin(*this);
    // Copied out first, because load works on the very sequence that holds the value. Passing it
    // lets the new key set out from the current value.
    const float from = _sequence.value;
    _sequence.load(uint32_t(target), _kind == VlmSendKind::kRANDOM_GOAL, &draws, &from);
}
