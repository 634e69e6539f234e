/*
 * Turns each kind's parameters into one RGBA value in _color and blends it into the leaf. The
 * division of work is fixed: ExecCalling1st and ExecCallingNow of a kind write _color, and the
 * shared Exec hands it to SetColor. The fixed colour is read once, swings are worked out from the
 * clock, drawn colours come from _random, and goal keys keep a running state per channel. Exec
 * blends nothing until a kind's ExecCalling1st has made the module active.
 */
#include "layout/momentum/vlmMaterialColor.h"

#include <cmath>

#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"

namespace {

// Gives loops over channels access by number to the separate fields. i must be below 4, and the
// order r, g, b, a is the one the records and the control bits use.
float* colorChannel(OvColorReal& c, uint32_t i)
{
    float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
    return ch[i];
}

} // namespace

// ---- the family's blending ----

VlmColorBase::VlmColorBase(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l, uint32_t at)
    : VlmMotionBase(t, b, l)
{
    // The tail sits behind the kind's own words, so its offset differs: the sine kind passes 11,
    // which puts the target in word 11 and the blend mode in word 12 of its 13.
    _target = param().u32(at);
    _blend = param().u32(at + 1);
}

void VlmColorBase::Exec(ZrMatrix*, float)
{
    if (!active() || disabled() || !_pLeafStatus)
        return;
    // Just the first colour raises a changed flag; a blend into subColor sets none here.
    if (_target == 0) {
        SetColor(&_pLeafStatus->color, COLOR_BLEND_MODE(_blend), &_color, nullptr);
        _pLeafStatus->flags |= _vlkLeafStatus::kFLAG_COLOR_CHANGED;
    } else {
        SetColor(&_pLeafStatus->subColor, COLOR_BLEND_MODE(_blend), &_color, nullptr);
    }
}

void _vlmMaterialColorNormal::ExecCalling1st(ZrMatrix*, float)
{
    const VlkMomParamView& p = param();
    _color = {p.f32(0), p.f32(1), p.f32(2), p.f32(3)};
    setActive();
}

// ---- swings ----

void VlmColorSwing::value(float t, OvColorReal* out) const
{
    // With crest 1 and trough 0.2, half is 0.4: s = -1 gives 0.2, s = 0 gives 0.6 and s = 1 gives
    // 1.
    const float s = vlm::sinSwing(t, rate, phase);
    for (uint32_t i = 0; i < 4; ++i)
        *colorChannel(*out, i) = trough[i] + (s + 1.0f) * half[i];
}

_vlmMaterialColorSin::_vlmMaterialColorSin(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                           _vlkLeafStatus* l)
    : VlmColorBase(t, b, l, 11)
{
    _counter = param().u32(10);
}

void _vlmMaterialColorSin::ExecCalling1st(ZrMatrix*, float)
{
    // Sets the swing's constants and leaves _color alone; the first swing value is written by
    // ExecCallingNow.
    const VlkMomParamView& p = param();
    _swing.rate = vlm::sinRate(p.f32(0));
    _swing.phase = p.f32(9);
    for (uint32_t i = 0; i < 4; ++i) {
        // Crest comes before trough in the record: green (i = 1) has its crest in word 3 and its
        // trough in word 4.
        _swing.trough[i] = p.f32(2 + 2 * i);
        _swing.half[i] = (p.f32(1 + 2 * i) - p.f32(2 + 2 * i)) * 0.5f;
    }
    setActive();
}

void _vlmMaterialColorSin::ExecCallingNow(ZrMatrix*, float)
{
    _swing.value(clock(), &_color);
}

// ---- drawn colours ----

_vlmMaterialColorRandomNormal::_vlmMaterialColorRandomNormal(_vlkTrunkStatus* t,
                                                             _vlkBranchStatus* b, _vlkLeafStatus* l)
    : VlmColorBase(t, b, l, 9)
{
    _random.source = param().s32(8);
}

void _vlmMaterialColorRandomNormal::draw()
{
    _random.begin(*this);
    const VlkMomParamView& p = param();
    // Draws run from alpha down to red. With a source that hands out numbers in sequence, another
    // order would give the channels other numbers.
    for (int i = 3; i >= 0; --i) {
        const uint32_t c = uint32_t(i);
        *colorChannel(_color, c) = _random.draw(p.f32(2 * c), p.f32(2 * c + 1), c);
    }
}

void _vlmMaterialColorRandomNormal::ExecCalling1st(ZrMatrix*, float)
{
    // Source 3 draws in the frames that move, not in the first call.
    if (_random.source != 3)
        draw();
    setActive();
}

void _vlmMaterialColorRandomNormal::ExecCallingNow(ZrMatrix*, float step)
{
    // A frame with step 0 keeps the colour, so a paused layout does not flicker.
    if (_random.source == 3 && step != 0.0f)
        draw();
}

_vlmMaterialColorRandomSin::_vlmMaterialColorRandomSin(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                       _vlkLeafStatus* l)
    : VlmColorBase(t, b, l, 22)
{
    _random.source = param().s32(20);
    _counter = param().u32(21);
}

// Draws a whole new swing. The order is period, troughs from alpha to red, crests from alpha to
// red, phase, and the ten draws use the separate keys 0 to 9.
void _vlmMaterialColorRandomSin::draw()
{
    _random.begin(*this);
    const VlkMomParamView& p = param();
    // Pairs: 0 period, then per channel (crest, trough) at 1 + 2c and 2 + 2c, 9 phase.
    auto pair = [&](uint32_t n, uint32_t key) {
        // Pair n takes words 2n and 2n + 1: green's trough is pair 4, words 8 and 9, drawn with
        // key 2.
        return _random.draw(p.f32(2 * n), p.f32(2 * n + 1), key);
    };
    _swing.rate = vlm::sinRate(pair(0, 0));
    float trough[4], crest[4];
    for (int i = 3; i >= 0; --i)
        trough[i] = pair(2 + 2 * uint32_t(i), 1 + uint32_t(i));
    for (int i = 3; i >= 0; --i)
        crest[i] = pair(1 + 2 * uint32_t(i), 5 + uint32_t(i));
    _swing.phase = pair(9, 9);
    for (uint32_t i = 0; i < 4; ++i) {
        _swing.trough[i] = trough[i];
        _swing.half[i] = (crest[i] - trough[i]) * 0.5f;
    }
}

void _vlmMaterialColorRandomSin::ExecCalling1st(ZrMatrix*, float)
{
    draw();
    _swing.value(clock(), &_color);
    setActive();
}

void _vlmMaterialColorRandomSin::ExecCallingNow(ZrMatrix*, float step)
{
    // The first ExecCallingNow finds hasRun() false and so uses the swing drawn in ExecCalling1st;
    // source 3 draws again from the next moving frame on.
    if (hasRun() && _random.source == 3 && step != 0.0f)
        draw();
    _swing.value(clock(), &_color);
    setHasRun();
}

// ---- goal-key sequences ----

_vlmMaterialColorGoal::_vlmMaterialColorGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                             _vlkLeafStatus* l)
    : VlmColorBase(t, b, l, 5)
{
    _counter = param().u32(4);
    for (uint32_t c = 0; c < 4; ++c) {
        _channels[c].keys = VlmList::at(param(), c);
        // One channel without keys disables the whole module, not just that channel.
        if (_channels[c].keys.count() == 0)
            disableForGood();
    }
}

void _vlmMaterialColorGoal::ExecCalling1st(ZrMatrix*, float)
{
    if (!disabled()) {
        for (VlmKeySequence& ch : _channels) {
            // A restart rewinds the channels to key 0 from the neutral value 1. The clock goes
            // into spend after the load, which runs with spend at 0.
            ch.start = ch.goal = 1.0f;
            ch.index = 0;
            ch.spend = 0.0f;
            ch.load(0, false, nullptr);
        }
    }
    _color = {1.0f, 1.0f, 1.0f, 1.0f};
    const float t = vlm::finite(clock());
    for (VlmKeySequence& ch : _channels)
        ch.spend = t;
    setActive();
}

void _vlmMaterialColorGoal::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled())
        return;
    for (uint32_t c = 0; c < 4; ++c) {
        VlmKeySequence& ch = _channels[c];
        // A stopped channel is stepped no more, but its last value is still copied below while the
        // other channels go on.
        if (ch.hasKey && ch.step(step, false, nullptr) == VlmKeySequence::kSTOPPED)
            ch.hasKey = false;
        *colorChannel(_color, c) = ch.value;
    }
}

void _vlmMaterialColorGoal::ControlCallback(int32_t command, int32_t argument)
{
    if (disabled() && _emptyDisabled)
        return;
    for (uint32_t c = 0; c < 4; ++c) {
        // Argument 0x00020005 with command 1 has bits 0 and 2 set, so it sends red and blue to key
        // 2.
        if (!(uint32_t(argument) & (1u << c)))
            continue;
        VlmKeySequence& ch = _channels[c];
        int64_t target;
        if (command == 0) {
            if (!ch.hasKey)
                continue;
            target = ch.jump;
        } else if (command == 1) {
            target = int64_t(uint32_t(argument) >> 16);
        } else {
            return;
        }
        if (target < 0 || target >= int64_t(ch.keys.count()))
            continue;
        // The value now shown is copied before the load changes the channel, and is passed on as
        // the value to start from.
        const float from = ch.value;
        ch.load(uint32_t(target), false, nullptr, &from);
    }
}

_vlmMaterialColorRandomGoal::_vlmMaterialColorRandomGoal(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                         _vlkLeafStatus* l)
    : VlmColorBase(t, b, l, 6)
{
    _random.source = param().s32(4);
    _counter = param().u32(5);
    for (uint32_t c = 0; c < 4; ++c) {
        _channels[c].keys = VlmList::at(param(), c);
        if (_channels[c].keys.count() == 0)
            disableForGood();
    }
    // Key 0 is loaded here and not in ExecCalling1st, which sets just the spent time. Leaving
    // early keeps load away from empty lists.
    if (disabled())
        return;
    for (uint32_t c = 0; c < 4; ++c) {
        VlmKeySequence& ch = _channels[c];
        ch.start = ch.goal = 1.0f;
        const vlm::Random draws = channelDraws(c);
        ch.load(0, true, &draws);
    }
}

vlm::Random _vlmMaterialColorRandomGoal::channelDraws(uint32_t c)
{
    // Works on a copy, so _random keeps its own base; the shift by c lets the channels use the
    // same draw keys with different bases.
    vlm::Random r = _random;
    r.begin(*this);
    r.base += c;
    return r;
}

void _vlmMaterialColorRandomGoal::ExecCalling1st(ZrMatrix*, float)
{
    const float t = vlm::finite(clock());
    for (VlmKeySequence& ch : _channels)
        ch.spend = t;
    setActive();
}

void _vlmMaterialColorRandomGoal::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled())
        return;
    for (uint32_t c = 0; c < 4; ++c) {
        VlmKeySequence& ch = _channels[c];
        if (ch.hasKey) {
            const vlm::Random draws = channelDraws(c);
            if (hasRun() && _random.source == 3 && step != 0.0f) {
                // The old goal becomes the start of the new stretch, so the target moves on from
                // there with a fresh goal and exponent.
                ch.start = ch.goal;
                ch.goal = draws.draw(ch.goalRange[0], ch.goalRange[1], 1);
                ch.exponent = draws.draw(ch.exponentRange[0], ch.exponentRange[1], 2);
                // With no time remaining there is nothing to interpolate, so the value takes the
                // new goal at once.
                if (ch.remaining == 0.0f)
                    ch.value = ch.goal;
            }
            if (ch.step(step, true, &draws) == VlmKeySequence::kSTOPPED)
                ch.hasKey = false;
        }
        *colorChannel(_color, c) = ch.value;
    }
    setHasRun();
}

// ---- by distance ----

void _vlmMaterialColorSetByCamDist::ExecCalling1st(ZrMatrix*, float)
{
    setActive();
}

void _vlmMaterialColorSetByCamDist::ExecCallingNow(ZrMatrix* matrix, float)
{
    OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    const uint32_t n = _table.count();
    // Without a camera, matrix or table _color keeps its last value, and Exec still blends it.
    if (!camera || !matrix || n == 0)
        return;
    TzVector eye;
    camera->GetPosition(&eye);
    // Column 3 of the matrix holds the translation, so this is the straight distance from the
    // leaf's origin to the camera.
    const float dx = matrix->m[0][3] - eye.x, dy = matrix->m[1][3] - eye.y,
                dz = matrix->m[2][3] - eye.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    auto entry = [&](uint32_t i, float* distance, OvColorReal* colour) {
        const uint32_t* w = _table.itemRef(i).as<uint32_t>(kENTRY_WORDS);
        // An entry that cannot be read counts as distance 0 with all channels 0.
        uint32_t z[kENTRY_WORDS] = {};
        if (!w)
            w = z;
        *distance = VlmWordFloat(w, 0);
        *colour = {VlmWordFloat(w, 1), VlmWordFloat(w, 2), VlmWordFloat(w, 3), VlmWordFloat(w, 4)};
    };
    float d0, d1;
    OvColorReal c0, c1;
    entry(0, &d0, &c0);
    if (d <= d0) {
        _color = c0;
        return;
    }
    // Expects distances in ascending order, as the first entry at or beyond d ends the search.
    // With entries at 10 and 20 and d = 15, f is 0.5 and the colour lies halfway.
    for (uint32_t i = 1; i < n; ++i) {
        entry(i, &d1, &c1);
        if (d <= d1) {
            // Entries of one distance give the later colour rather than a division by zero.
            const float f = d1 > d0 ? (d - d0) / (d1 - d0) : 1.0f;
            _color = {c0.r + f * (c1.r - c0.r), c0.g + f * (c1.g - c0.g), c0.b + f * (c1.b - c0.b),
                      c0.a + f * (c1.a - c0.a)};
            return;
        }
        d0 = d1;
        c0 = c1;
    }
    // Beyond the last entry, or with a single entry, the last colour holds without extrapolation.
    _color = c0;
}
