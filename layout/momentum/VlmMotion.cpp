/*
 * Moves values over time in three ways: sine swings, goal lists for three axes and scalar key
 * sequences. Goal lists and sequences share one scheme: load reads an item within the chunk's
 * bounds and sets start, goal, duration and remaining, then the run loop spends time against
 * remaining, moves on through the list while time is left, and blends start to goal by
 * vlm::goalWeight. A run spends the time stored earlier and, while still moving, stores the amount
 * for the next one; takeStart supplies a goal list's first amount.
 */
#include "layout/momentum/VlmMotion.h"

#include <cmath>

#include "engine/scene/math/sRandom.h"

namespace vlm {

float sinRate(float period)
{
    // A rate of 0 holds the swing at its phase instead of dividing by zero; a period of 90 gives 4
    // degrees per unit of time.
    if (period == 0.0f || !std::isfinite(period))
        return 0.0f;
    return 360.0f / period;
}

float sinSwing(float t, float rate, float phase)
{
    // The angle is truncated to whole counts of 1/65536 turn: t 15, rate 6 and phase 0 make 90
    // degrees, 16384 counts, and a sine of about 1.
    const int32_t a = _vlkTruncS32((t * rate + phase) * kVLK_DEGREE_TO_ANGLE);
    return std::sin(float(a) * kANGLE_TO_RADIAN);
}

float goalWeight(int32_t interpolation, int32_t direction, float d, float r, float exponent)
{
    // q is the share of the duration already spent, so d must not be 0; the callers test for that
    // first. With d 20 and r 5, q is 0.75.
    const float q = (d - r) / d;
    switch (interpolation) {
    case 0:
        return q;
    case 1: {
        const int32_t a = _vlkTruncS32(q * 90.0f * kVLK_DEGREE_TO_ANGLE);
        const float angle = float(a) * kANGLE_TO_RADIAN;
        // A non-zero direction starts slowly, zero ends slowly: halfway through, the weights are
        // about 0.29 and 0.71.
        return direction != 0 ? 1.0f - std::cos(angle) : std::sin(angle);
    }
    case 2:
        // With d 20, r 5 and exponent 2 the weight is 0.5625 for a non-zero direction and 0.9375
        // for zero.
        return direction != 0 ? std::pow(q, exponent) : 1.0f - std::pow(r / d, exponent);
    default:
        return 0.0f;
    }
}

void Random::begin(const _vlkMomBase& module)
{
    const uint32_t index = module._pLeafStatus ? uint32_t(module._pLeafStatus->makeIndex) : 0u;
    switch (source) {
    case 0:
        // Adding makeIndex gives leaves with neighbouring indices different table entries at the
        // same count, while the same count and index repeat the same draws.
        base = uint32_t(_vlkTruncS32(module.GetMyCounter())) + index;
        return;
    case 1:
        base = uint32_t(_vlkTruncS32(module.GetBranchCounter())) + index;
        return;
    default:
        base = 0;
        return;
    }
}

float Random::draw(float min, float max, uint32_t offset) const
{
    float r;
    switch (source) {
    case 0:
    case 1:
        // The offset separates draws made at one base. Entry 1 is 128, so base 0, offset 1 and a
        // range of 10 to 20 give 15.
        r = _vlkGetEasyRndFloat(base + offset);
        break;
    case 2:
    case 3:
        // This generator takes no offset, so the order of the calls decides which value gets which
        // number.
        r = _sRandom::getRandMT_F32();
        break;
    default:
        return 0.0f;
    }
    return min + (max - min) * r;
}

} // namespace vlm

// ---- VlmMotionBase ----

void VlmMotionBase::initializeState(float time)
{
    _vlkMomBase::initializeState(time);
    if (_emptyDisabled)
        setDisabled();
}

void VlmMotionBase::ExecCallingAfter(ZrMatrix*, float)
{
    if (!_isKeepAffection())
        _state &= ~vlm::kACTIVE;
}

void VlmMotionBase::readTail(uint32_t at, bool transType, bool uniform, uint32_t execOffBit)
{
    if (transType) {
        _execOff = execOffBit;
        _type = param().u32(at);
        _drawArg = param().s32(at + 1);
        if (_type == TRANS_VEC_DRAW_A || _type == TRANS_VEC_DRAW_B) {
            _state |= execOffBit;
            _stateBits |= kDRAW;
        }
    }
    if (uniform)
        _uniform = param().u32(at) != 0;
}

// ---- swings ----

void VlmSwing::setEnds(uint32_t axis, float a, float b)
{
    // Ends 2 and 10 give centre 6 and amplitude 4, and swapping them changes nothing.
    centre[axis] = (a + b) * 0.5f;
    amplitude[axis] = std::fabs(a - b) * 0.5f;
}

void VlmSwing::value(float t, float out[3]) const
{
    const float s = vlm::sinSwing(t, rate, phase);
    for (int i = 0; i < 3; ++i)
        out[i] = centre[i] + s * amplitude[i];
}

// ---- goal items ----

uint32_t VlmGoalItemWords(bool random, bool positions)
{
    // These counts must match the words VlmReadGoalItem consumes, since its reads are bounded only
    // by one check of this size.
    return (random ? 14u : 9u) + (positions ? 2u : 0u);
}

VlmGoalItem VlmReadGoalItem(VlmRef ref, bool random, bool positions)
{
    VlmGoalItem item;
    // An item that does not lie whole in the chunk reads as all zeros: it holds where it is.
    const uint32_t* w = ref.as<uint32_t>(VlmGoalItemWords(random, positions));
    if (!w)
        return item;
    uint32_t at = 0;
    auto f = [&] { return VlmWordFloat(w, at++); };
    auto s = [&] { return int32_t(w[at++]); };
    if (random) {
        for (auto& r : item.range) {
            r[0] = f();
            r[1] = f();
        }
    } else {
        for (float& v : item.value)
            v = f();
    }
    item.interpolation = s();
    item.duration = vlm::duration(f());
    if (random) {
        // Read without moving the cursor: the raw word is kept for the jump test in load, and the
        // next line reads the same word again.
        item.rawDurationMax = VlmWordFloat(w, at);
        item.durationMax = vlm::duration(f());
    }
    item.exponent = f();
    if (random)
        item.exponentMax = f();
    item.direction = s();
    if (positions) {
        item.position = s();
        item.node = s();
    }
    item.cont = s();
    item.next = s();
    return item;
}

// ---- the goal loops ----

namespace {

// After this many rounds of the list in one call, E is dropped: a list of drawn durations can
// come round again and again with an E just above each new round's time.
constexpr uint32_t kGOAL_MAX_ROUNDS = 4;

} // namespace

void VlmGoalBase::drawGoal(bool mersenne)
{
    vlm::Random random = _random;
    if (mersenne)
        random.source = 3;
    else
        random.begin(*this);
    if (_uniform) {
        _goal[0] = _goal[1] = _goal[2] = random.draw(_item.range[0][0], _item.range[0][1], 1);
    } else {
        // Axis 2 is drawn first; with a generator that ignores offsets, turning the loop round
        // would hand the axes different numbers.
        for (int i = 2; i >= 0; --i)
            _goal[i] = random.draw(_item.range[i][0], _item.range[i][1], 1 + uint32_t(i));
    }
    _exponent = random.draw(_item.exponent, _item.exponentMax, 4);
}

void VlmGoalBase::load(uint32_t index, bool jumping)
{
    const bool random = _mode == VlmGoalMode::kRANDOM_GOAL;
    // The start is taken before the goal is replaced: a jump leaves from where the value is now,
    // ordinary progress from the old goal.
    for (int i = 0; i < 3; ++i)
        _start[i] = jumping ? _cur[i] : _goal[i];
    if (_positions && _haveItem)
        _prevLocal = _item.position == 0;
    _index = index;
    _item = VlmReadGoalItem(_list.itemRef(index), random, _positions);
    _haveItem = true;
    bool jump;
    if (random) {
        _random.begin(*this);
        _duration = vlm::duration(_random.draw(_item.duration, _item.durationMax, 0));
        if (_uniform) {
            _goal[0] = _goal[1] = _goal[2] = _random.draw(_item.range[0][0], _item.range[0][1], 1);
        } else {
            for (int i = 2; i >= 0; --i)
                _goal[i] = _random.draw(_item.range[i][0], _item.range[i][1], 1 + uint32_t(i));
        }
        _exponent = _random.draw(_item.exponent, _item.exponentMax, 4);
        // The upper limit decides the jump, not the drawn duration; a draw that comes out as 0 is
        // left to runGoal.
        jump = _item.rawDurationMax == 0.0f;
    } else {
        _duration = _item.duration;
        _exponent = _item.exponent;
        for (int i = 0; i < 3; ++i)
            _goal[i] = _item.value[i];
        jump = _duration == 0.0f;
    }
    _remaining = _duration;
    if (!jump)
        return;
    for (int i = 0; i < 3; ++i)
        _cur[i] = _goal[i];
    // In add mode the value is a rate that runAddGoal scales by the step, so it is not committed
    // here.
    if (_mode != VlmGoalMode::kADD_GOAL)
        commit();
}

void VlmGoalBase::takeStart(float t)
{
    _E = vlm::finite(t);
}

bool VlmGoalBase::holdAt(const ZrMatrix* matrix, const VlmGoalOps& ops)
{
    float p[3];
    // When ops.end gives false, the current value stays and nothing is committed.
    if (!ops.end(*this, matrix, p))
        return false;
    for (int i = 0; i < 3; ++i)
        _cur[i] = p[i];
    commit();
    return true;
}

void VlmGoalBase::runGoal(const ZrMatrix* matrix, float step, const VlmGoalOps& ops)
{
    if (_mode == VlmGoalMode::kRANDOM_GOAL) {
        // Source 3 draws a new goal on each later call with a non-zero step while remaining is
        // left alone, so the target moves without restarting the time.
        if (_random.source == 3 && step != 0.0f && hasRun()) {
            for (int i = 0; i < 3; ++i)
                _start[i] = _goal[i];
            if (_positions)
                _prevLocal = _item.position == 0;
            drawGoal(true);
            if (_item.rawDurationMax == 0.0f) {
                for (int i = 0; i < 3; ++i)
                    _cur[i] = _goal[i];
                commit();
            }
        }
        setHasRun();
    }
    const uint32_t n = _list.count();
    const uint32_t first = _index;
    bool progress = false;
    float round = 0.0f;
    uint32_t rounds = 0;
    while (_E >= _remaining) {
        // An item that holds leaves remaining and E as they are, so later calls come back to this
        // branch.
        if (_item.cont == 0) {
            holdAt(matrix, ops);
            return;
        }
        // Time left over passes to the next item: E 7 against remaining 5 leaves 2, and a next
        // item of duration 10 then ends with remaining 8, a fifth of its way.
        _E -= _remaining;
        load(_index + 1 >= n ? 0 : _index + 1, false);
        round += _duration;
        if (_duration != 0.0f)
            progress = true;
        if (_index != first)
            continue;
        // Round the list once: without time consumed it would loop for ever; with it, whole
        // further rounds change nothing but E.
        if (!progress) {
            setDisabled();
            return;
        }
        if (++rounds >= kGOAL_MAX_ROUNDS)
            _E = 0.0f;
        else if (std::isfinite(round))
            _E = std::fmod(_E, round);
        round = 0.0f;
    }
    _remaining -= _E;
    _E = vlm::finite(step);
    float s[3], p[3];
    ops.start(*this, matrix, s);
    if (!ops.end(*this, matrix, p))
        return;
    if (_duration == 0.0f) {
        for (int i = 0; i < 3; ++i)
            _cur[i] = p[i];
    } else {
        const float w =
            vlm::goalWeight(_item.interpolation, _item.direction, _duration, _remaining, _exponent);
        for (int i = 0; i < 3; ++i)
            _cur[i] = (1.0f - w) * s[i] + w * p[i];
    }
    commit();
}

void VlmGoalBase::runAddGoal(float step)
{
    const uint32_t n = _list.count();
    const uint32_t first = _index;
    bool held = false;
    while (_E >= _remaining) {
        if (_item.cont == 0) {
            for (int i = 0; i < 3; ++i)
                _cur[i] = _goal[i];
            held = true;
            break;
        }
        _E -= _remaining;
        const uint32_t next = _index + 1 >= n ? 0 : _index + 1;
        // Unlike in runGoal, coming back to the entry item disables the module even when time was
        // spent; a list of one item with a non-zero cont does so at its first end.
        if (next == first) {
            setDisabled();
            return;
        }
        load(next, false);
    }
    if (!held) {
        _remaining -= _E;
        // Durations count calls, whatever the step.
        _E = 1.0f;
        if (_duration == 0.0f) {
            for (int i = 0; i < 3; ++i)
                _cur[i] = _goal[i];
        } else {
            const float w = vlm::goalWeight(_item.interpolation, _item.direction, _duration,
                                            _remaining, _exponent);
            for (int i = 0; i < 3; ++i)
                _cur[i] = (1.0f - w) * _start[i] + w * _goal[i];
        }
    }
    const float v[3] = {step * _cur[0], step * _cur[1], step * _cur[2]};
    commitAdd(v);
}

void VlmGoalBase::ControlCallback(int32_t kind, int32_t value)
{
    int64_t target;
    if (kind == 1)
        target = value;
    else if (kind == 0)
        target = _item.next;
    else
        return;
    // The 64-bit target lets a negative index and a large count be compared without wrapping; an
    // index outside the list leaves the current item running.
    if (target < 0 || target >= int64_t(_list.count()))
        return;
    load(uint32_t(target), true);
}

// ---- scalar key sequences ----

namespace {

// These counts size the bounds check and the zero record, so they must cover the highest word load
// reads, 6 or 9.
constexpr uint32_t kSEQUENCE_KEY_WORDS = 7;
constexpr uint32_t kSEQUENCE_RANDOM_KEY_WORDS = 10;
constexpr uint32_t kSEQUENCE_MAX_ROUNDS = 4;

} // namespace

void VlmKeySequence::load(uint32_t i, bool random, const vlm::Random* draws, const float* from)
{
    start = from ? *from : goal;
    index = i;
    hasKey = true;
    const uint32_t* w =
        keys.itemRef(i).as<uint32_t>(random ? kSEQUENCE_RANDOM_KEY_WORDS : kSEQUENCE_KEY_WORDS);
    // A key outside the chunk reads as zeros: it reaches 0 at once and holds there.
    uint32_t z[kSEQUENCE_RANDOM_KEY_WORDS] = {};
    if (!w)
        w = z;
    if (random) {
        goalRange[0] = VlmWordFloat(w, 0);
        goalRange[1] = VlmWordFloat(w, 1);
        curve = int32_t(w[2]);
        exponentRange[0] = VlmWordFloat(w, 5);
        exponentRange[1] = VlmWordFloat(w, 6);
        curveFlag = w[7];
        cont = w[8];
        jump = int32_t(w[9]);
        duration = vlm::duration(draws->draw(VlmWordFloat(w, 3), VlmWordFloat(w, 4), 0));
        goal = draws->draw(goalRange[0], goalRange[1], 1);
        exponent = draws->draw(exponentRange[0], exponentRange[1], 2);
    } else {
        goal = VlmWordFloat(w, 0);
        curve = int32_t(w[1]);
        duration = vlm::duration(VlmWordFloat(w, 2));
        exponent = VlmWordFloat(w, 3);
        curveFlag = w[4];
        cont = w[5];
        jump = int32_t(w[6]);
    }
    remaining = duration;
    if (remaining == 0.0f)
        value = goal;
}

VlmKeySequence::Result VlmKeySequence::step(float dt, bool random, const vlm::Random* draws)
{
    const uint32_t n = keys.count();
    const uint32_t entry = index;
    bool allZero = true;
    float round = 0.0f;
    uint32_t rounds = 0;
    for (;;) {
        // With start 0, goal 10, duration 10 and spend 4, remaining becomes 6 and a linear curve
        // gives 4. A spend equal to remaining moves on to the next key.
        if (spend < remaining) {
            remaining -= spend;
            spend = vlm::finite(dt);
            if (duration == 0.0f) {
                value = goal;
            } else {
                // goalWeight would give 0 for a curve outside 0 to 2; here otherCurve stands in as
                // the weight.
                const float f = curve < 0 || curve > 2
                                    ? otherCurve
                                    : vlm::goalWeight(curve, curveFlag != 0 ? 1 : 0, duration,
                                                      remaining, exponent);
                value = start + (goal - start) * f;
            }
            return kRUNNING;
        }
        if (cont == 0) {
            value = goal;
            return kRUNNING;
        }
        spend -= remaining;
        const uint32_t next = index + 1 >= n ? 0 : index + 1;
        // With rates set, the round is reported before loading, so the last key stays current and
        // the time left stays in spend.
        if (rates && next == entry)
            return kCAME_ROUND;
        load(next, random, draws);
        round += duration;
        if (duration != 0.0f)
            allZero = false;
        if (index != entry)
            continue;
        // Once round the list: without time spent it would loop for ever (the value holds its
        // last goal); with time, whole rounds change nothing but the time to spend.
        if (allZero)
            return kSTOPPED;
        if (++rounds >= kSEQUENCE_MAX_ROUNDS)
            spend = 0.0f;
        else if (std::isfinite(round))
            spend = std::fmod(spend, round);
        round = 0.0f;
    }
}
