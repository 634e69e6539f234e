/*
 * Computes a colour per update and folds it into the leaf's main or sub colour. The subclasses
 * fill the shared colour array in ExecCalling1st and ExecCallingNow: from a constant, a random
 * draw, a sine, a chain of goal keys or the angle to the camera. cVlmMaterialValue::Exec then
 * blends it in with the record's mode, provided the module is active. The goal modules keep their
 * place in the chain between updates in keyIndex, remaining and carried.
 */
#include "ui/modules/vlmMaterialValue.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvAttribute.h"

namespace {

constexpr float kRADIAN_TO_DEGREE = 57.29578f;

// Goal key words: goal, curve, duration, exponent, easeIn, next, jump.
constexpr uint32_t kGOAL_KEY_WORDS = 7;
// Random goal key words: goal pair, curve, duration pair, exponent pair, easeIn, next.
constexpr uint32_t kRANDOM_GOAL_KEY_WORDS = 9;
// Direction key words: curve, exponent, easeIn, angle, red, green, blue, alpha.
constexpr uint32_t kDIR_KEY_WORDS = 8;

// A null record reads as zeros, so a key that cannot be found has no duration and, with its next
// word 0, ends the chain.
float wordF(const uint32_t* w, uint32_t i)
{
    return w ? VlmWordFloat(w, i) : 0.0f;
}
int32_t wordS(const uint32_t* w, uint32_t i)
{
    return w ? int32_t(w[i]) : 0;
}

} // namespace

// ---- the frame ----

cVlmMaterialValue::cVlmMaterialValue(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf, uint32_t targetWord,
                                     bool guardDisabled)
    : cVlmGameMom(trunk, branch, leaf, 0), _targetWord(targetWord), _guardDisabled(guardDisabled)
{}

OvColorReal* cVlmMaterialValue::targetColour() const
{
    if (!_pLeafStatus)
        return nullptr;
    return target() == 0 ? &_pLeafStatus->color : &_pLeafStatus->subColor;
}

void cVlmMaterialValue::Exec(ZrMatrix*, float)
{
    // Only modules built with the guard stay out when disabled; the goal and direction modules ask
    // for it, as they have no colour without keys.
    if (!isActive() || (_guardDisabled && isDisabled()))
        return;
    OvColorReal* t = targetColour();
    const int32_t mode = blendMode();
    if (!t || mode < 0 || mode > 2)
        return;
    const OvColorReal c = {colour[0], colour[1], colour[2], colour[3]};
    SetColor(t, COLOR_BLEND_MODE(mode), &c, nullptr);
    // The changed flag concerns the main colour alone; a write to the sub colour does not raise
    // it.
    if (target() == 0)
        _pLeafStatus->flags |= _vlkLeafStatus::kFLAG_COLOR_CHANGED;
}

void cVlmMaterialValue::ExecCallingAfter(ZrMatrix*, float)
{
    deactivateUnlessKept();
}

// ---- 2007 ----

_vlkMomBase* _vlmMaterialValueNormal::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                            _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialValueNormal>(t, b, l);
}

void _vlmMaterialValueNormal::ExecCalling1st(ZrMatrix*, float)
{
    grey(f32(0));
    setActive(true);
}

// ---- 2008 ----

_vlkMomBase* _vlmMaterialValueRandomNormal::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                  _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialValueRandomNormal>(t, b, l);
}

float _vlmMaterialValueRandomNormal::_GetValueRandom(float min, float max, uint32_t seed)
{
    vlm::Random random;
    random.source = s32(2);
    random.begin(*this);
    return random.draw(min, max, seed);
}

void _vlmMaterialValueRandomNormal::ExecCalling1st(ZrMatrix*, float)
{
    // Source 3 means a new draw at each update, so ExecCallingNow does it instead. A step of 0
    // keeps the last value there.
    if (s32(2) != 3)
        grey(_GetValueRandom(f32(0), f32(1), 0));
    setActive(true);
}

void _vlmMaterialValueRandomNormal::ExecCallingNow(ZrMatrix*, float step)
{
    if (s32(2) == 3 && step != 0.0f)
        grey(_GetValueRandom(f32(0), f32(1), 0));
}

// ---- 2009 and 2010 ----

void cVlmMaterialSine::evaluate(float t, float lowLevel, float phaseDegrees)
{
    const float s = vlm::sinSwing(t, rate, phaseDegrees);
    // Maps a swing of -1 to 1 onto the range: with low 0.2 and high 0.8, half is 0.3, and swings
    // of -1, 0 and 1 give 0.2, 0.5 and 0.8.
    grey(lowLevel + (1.0f + s) * half);
}

_vlkMomBase* _vlmMaterialValueSin::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                         _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialValueSin>(t, b, l);
}

void _vlmMaterialValueSin::ExecCalling1st(ZrMatrix*, float)
{
    rate = vlm::sinRate(f32(0));
    half = (f32(1) - f32(2)) * 0.5f;
    setActive(true);
}

void _vlmMaterialValueSin::ExecCallingNow(ZrMatrix*, float)
{
    evaluate(GetGTCounter(GT_COUNTER(s32(4))), f32(2), f32(3));
}

_vlkMomBase* _vlmMaterialValueRandomSin::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                               _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialValueRandomSin>(t, b, l);
}

void _vlmMaterialValueRandomSin::_SetValueRandomVector()
{
    vlm::Random random;
    random.source = s32(8);
    random.begin(*this);
    period = random.draw(f32(0), f32(1), 0);
    low = random.draw(f32(4), f32(5), 1);
    high = random.draw(f32(2), f32(3), 5);
    phase = random.draw(f32(6), f32(7), 9);
    // evaluate reads rate and half, not period and high, so both have to be derived again after
    // each draw.
    rate = vlm::sinRate(period);
    half = (high - low) * 0.5f;
}

void _vlmMaterialValueRandomSin::ExecCalling1st(ZrMatrix*, float)
{
    _SetValueRandomVector();
    evaluate(GetGTCounter(GT_COUNTER(s32(9))), low, phase);
    setActive(true);
}

void _vlmMaterialValueRandomSin::ExecCallingNow(ZrMatrix*, float step)
{
    // The first update keeps the values ExecCalling1st has just drawn; redrawing starts with the
    // second, and a step of 0 skips it.
    if (s32(8) == 3 && step != 0.0f && firstUpdateRan())
        _SetValueRandomVector();
    evaluate(GetGTCounter(GT_COUNTER(s32(9))), low, phase);
    markFirstUpdate();
}

// ---- goal keys ----

cVlmMaterialGoal::cVlmMaterialGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l,
                                   bool alpha, bool random)
    : cVlmMaterialValue(t, b, l, random ? 3 : 2, true), _alpha(alpha), _random(random),
      _clockWord(random ? 2 : 1)
{
    _keys = VlmList::at(param(), 0);
    if (_keys.count() == 0) {
        setDisabled();
        return;
    }
    // The random modules draw key 0 here, at construction, and the plain ones in ExecCalling1st.
    // goal is set first because _SetParam takes it as the start.
    if (_random) {
        goal = 1.0f;
        keyIndex = 0;
        carried = 0.0f;
        _SetParam(0, true);
    }
}

const uint32_t* cVlmMaterialGoal::keyWords(uint32_t i) const
{
    return _keys.item<uint32_t>(i, _random ? kRANDOM_GOAL_KEY_WORDS : kGOAL_KEY_WORDS);
}

cVlmMaterialGoal::Key cVlmMaterialGoal::keyAt(uint32_t i) const
{
    const uint32_t* w = keyWords(i);
    // Random keys have no jump word; -1 makes control ignore the jump command for them.
    if (_random)
        return Key{wordS(w, 2), wordS(w, 7), wordS(w, 8), -1};
    return Key{wordS(w, 1), wordS(w, 4), wordS(w, 5), wordS(w, 6)};
}

// Enters key i, starting from the previous key's goal. With drawDuration false, only goal and
// exponent are drawn anew, and the time already run in the key is kept.
void cVlmMaterialGoal::_SetParam(uint32_t i, bool drawDuration)
{
    start = goal;
    keyIndex = i;
    hasKey = true;
    const uint32_t* w = keyWords(i);
    if (!_random) {
        // A duration below 0 or not finite counts as 0: the key jumps to its goal.
        duration = remaining = vlm::duration(wordF(w, 2));
        goal = wordF(w, 0);
        exponent = wordF(w, 3);
    } else {
        vlm::Random random;
        random.source = s32(1);
        random.begin(*this);
        if (drawDuration)
            duration = remaining = vlm::duration(random.draw(wordF(w, 3), wordF(w, 4), 0));
        goal = random.draw(wordF(w, 0), wordF(w, 1), 1);
        exponent = random.draw(wordF(w, 5), wordF(w, 6), 2);
    }
    // With no time left there is nothing to interpolate, so the goal holds at once.
    if (remaining == 0.0f)
        value = goal;
}

float cVlmMaterialGoal::clockNow() const
{
    return GetGTCounter(GT_COUNTER(s32(_clockWord)));
}

void cVlmMaterialGoal::output()
{
    if (_alpha)
        colour[3] = value;
    else
        grey(value);
}

void cVlmMaterialGoal::ExecCallingNow(ZrMatrix*, float step)
{
    if (isDisabled() || !hasKey)
        return;
    // Source 3 redraws the current key at each moving update. The first is left out, since the key
    // was drawn at construction.
    if (_random && s32(1) == 3 && step != 0.0f && firstUpdateRan())
        _SetParam(keyIndex, false);
    const uint32_t began = keyIndex;
    bool anyDuration = false;
    // Spends the carried time along the chain. With 12 carried and 10 remaining, 2 pass to the
    // next key; if that lasts 5, 3 remain and its curve is taken there. A carried time equal to
    // the remaining one already finishes the key.
    for (uint32_t walked = 0;; ++walked) {
        if (carried < remaining) {
            remaining -= carried;
            // The step is stored for the next update, so this one spends the time carried from
            // before; at the first update that is the clock's reading.
            carried = step;
            if (duration == 0.0f) {
                value = goal;
            } else {
                const Key k = keyAt(keyIndex);
                // A curve outside 0 to 2 has weight 1: the value sits at the goal while the key's
                // time still runs out.
                const float w = k.curve >= 0 && k.curve <= 2
                                    ? vlm::goalWeight(k.curve, k.easeIn, duration, remaining,
                                                      exponent)
                                    : 1.0f;
                value = start + (goal - start) * w;
            }
            break;
        }
        // A next word of 0 ends the chain: the key stays current and later updates hold its goal.
        if (keyAt(keyIndex).next == 0) {
            value = goal;
            break;
        }
        // Bounds the work of one update when a long time meets many short keys; what is unspent
        // stays in carried.
        if (walked >= kMAX_KEYS_PER_UPDATE)
            break;
        carried -= remaining;
        _SetParam((keyIndex + 1) % _keys.count(), true);
        if (duration != 0.0f)
            anyDuration = true;
        // A full round without any duration would use up no time and never end. Clearing hasKey
        // stops the walk and holds the last goal.
        if (keyIndex == began && !anyDuration) {
            hasKey = false;
            value = goal;
            break;
        }
    }
    output();
    if (_random)
        markFirstUpdate();
}

// Moves to key j without a visible jump: start is put back to the value shown now, since _SetParam
// sets it to the old goal. The value is saved first because a key without duration overwrites it.
void cVlmMaterialGoal::goToKey(uint32_t j)
{
    const float from = value;
    _SetParam(j, true);
    start = from;
}

// Acts only when the lowest bit of v is set. Command 0 follows the current key's jump word;
// command 1 takes the key from the upper half, so 0x00030001 goes to key 3. Keys outside the list
// are ignored.
void cVlmMaterialGoal::control(int32_t command, int32_t v)
{
    if ((v & 1) == 0)
        return;
    if (command == 0) {
        if (!hasKey)
            return;
        const int32_t j = keyAt(keyIndex).jump;
        if (j >= 0 && uint32_t(j) < _keys.count())
            goToKey(uint32_t(j));
    } else if (command == 1) {
        const uint32_t j = uint32_t(v) >> 16;
        if (j < _keys.count())
            goToKey(j);
    }
}

// The plain goal modules' start: value 0, start 1, key 0, the clock's time carried in.
static void startGoal(cVlmMaterialGoal& m, float clock)
{
    m.colour[0] = m.colour[1] = m.colour[2] = m.colour[3] = 1.0f;
    m.value = 0.0f;
    m.goal = 1.0f;
    m.carried = clock;
}

void cVlmMaterialPlainGoal::ExecCalling1st(ZrMatrix*, float)
{
    if (!isDisabled()) {
        startGoal(*this, clockNow());
        // Must follow startGoal, whose goal of 1 becomes this key's start.
        _SetParam(0, true);
    }
    setActive(true);
}

void cVlmMaterialPlainGoal::ControlCallback(int32_t command, int32_t bits)
{
    if (!isDisabled())
        control(command, bits);
}

void cVlmMaterialRandomGoal::ExecCalling1st(ZrMatrix*, float)
{
    if (!isDisabled())
        carried = clockNow();
    setActive(true);
}

_vlkMomBase* _vlmMaterialAlphaGoal::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                          _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialAlphaGoal>(t, b, l);
}

_vlkMomBase* _vlmMaterialValueGoal::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                          _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialValueGoal>(t, b, l);
}

_vlkMomBase* _vlmMaterialAlphaRandomGoal::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialAlphaRandomGoal>(t, b, l);
}

_vlkMomBase* _vlmMaterialValueRandomGoal::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialValueRandomGoal>(t, b, l);
}

// ---- 2014 ----

_vlkMomBase* _vlmMaterialColorDir::SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                         _vlkLeafStatus* l)
{
    return VlkMomCreate<_vlmMaterialColorDir>(t, b, l);
}

_vlmMaterialColorDir::_vlmMaterialColorDir(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                           _vlkLeafStatus* l)
    : cVlmMaterialValue(t, b, l, 3, true)
{
    _keys = VlmList::at(param(), 5);
    // Without keys there is no colour to choose: nothing is folded in.
    if (_keys.count() == 0)
        setDisabled();
}

void _vlmMaterialColorDir::ExecCalling1st(ZrMatrix*, float)
{
    direction[0] = f32(0);
    direction[1] = f32(1);
    direction[2] = f32(2);
    if (const OvColorReal* c = targetColour()) {
        // The leaf's colour at the start is kept as base, the colour for angle 0 from which
        // calcColor blends to the first key.
        base[0] = colour[0] = c->r;
        base[1] = colour[1] = c->g;
        base[2] = colour[2] = c->b;
        base[3] = colour[3] = c->a;
    }
    setActive(true);
}

void _vlmMaterialColorDir::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !matrix)
        return;
    calcColor(calcRad(to34(matrix)), colour);
}

// Gives the angle, 0 to pi, between the camera's line of sight and the record's direction turned
// by the matrix; the matrix's translation plays no part. Without a camera, or with a vector of
// length 0, the angle is 0.
float _vlmMaterialColorDir::calcRad(const _sSerial::_sMatrix34& m) const
{
    _sSceneManager* scene = envScene();
    const _sCamera* cam = scene ? scene->getAttachedCamera() : nullptr;
    if (!cam)
        return 0.0f;
    float s[3] = {cam->vTarget.x - cam->vEye.x, cam->vTarget.y - cam->vEye.y,
                  cam->vTarget.z - cam->vEye.z};
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = m.m[i][0] * direction[0] + m.m[i][1] * direction[1] + m.m[i][2] * direction[2];
    auto unit = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0f)
            for (int i = 0; i < 3; ++i)
                v[i] /= l;
        return l > 0.0f ? 1.0f : 0.0f;
    };
    const float product = unit(s) * unit(d);
    if (product == 0.0f)
        return 0.0f;
    const float c = (s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) / product;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    return std::acos(std::isnan(c) ? 1.0f : std::clamp(c, -1.0f, 1.0f));
}

// Finds the last key whose angle lies below the given one and blends from it to the next, so keys
// must be stored by rising angle. With keys at 30 and 90 degrees, 60 is halfway between them, 10
// is a third of the way from base to the first, and 120 takes the last key's colour.
void _vlmMaterialColorDir::calcColor(float radians, float out[4]) const
{
    const float a = radians * kRADIAN_TO_DEGREE;
    const uint32_t n = _keys.count();
    int64_t k = -1;
    for (uint32_t i = 0; i < n; ++i)
        if (wordF(_keys.item<uint32_t>(i, kDIR_KEY_WORDS), 3) < a)
            k = int64_t(i);
    if (k == int64_t(n) - 1 && n > 0) {
        const uint32_t* last = _keys.item<uint32_t>(uint32_t(k), kDIR_KEY_WORDS);
        for (uint32_t c = 0; c < 4; ++c)
            out[c] = wordF(last, 4 + c);
        return;
    }
    const uint32_t* upper = _keys.item<uint32_t>(uint32_t(k + 1), kDIR_KEY_WORDS);
    const uint32_t* lowerKey = k >= 0 ? _keys.item<uint32_t>(uint32_t(k), kDIR_KEY_WORDS) : nullptr;
    float lower[4];
    for (uint32_t c = 0; c < 4; ++c)
        lower[c] = k >= 0 ? wordF(lowerKey, 4 + c) : base[c];
    const float lo = k >= 0 ? wordF(lowerKey, 3) : 0.0f;
    const float hi = wordF(upper, 3);
    const float span = hi - lo;
    float e = 0.0f;
    // Two equal angles leave no span to divide by; the lower colour is then kept.
    if (span != 0.0f) {
        const float x = (a - lo) / span;
        const float power = wordF(upper, 1);
        switch (wordS(upper, 0)) {
        case 0: e = std::min(1.0f, x); break;
        case 1:
            // With x = 0.5 and power 2, easing in gives 0.25, and easing out gives 1 - 0.25 =
            // 0.75.
            e = wordS(upper, 2) != 0 ? std::min(1.0f, std::pow(x, power))
                                     : std::min(1.0f, 1.0f - std::pow((span - (a - lo)) / span, power));
            break;
        // Any other curve holds the lower colour until the angle has passed the upper key.
        default: e = 0.0f; break;
        }
    }
    for (uint32_t c = 0; c < 4; ++c)
        out[c] = lower[c] + (wordF(upper, 4 + c) - lower[c]) * e;
}
