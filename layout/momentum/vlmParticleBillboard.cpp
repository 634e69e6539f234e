/*
 * Runs one particle system whose memory, a byte buffer for the system and an array of emitter
 * matrices, is built in ExecCalling1st and freed in ExecCallingAfter, or in the destructor if the
 * window is still open. ExecCallingNow brings the system to the frame's time, and DrawCallingNow
 * submits that same system once under each emitter matrix. In wind mode 1 the constructor picks
 * the first setting; then _SetWindInnerSet spends frame time on the list, _SetWindParam draws each
 * new target and curve turns progress into _windVelocity. Building, stepping and drawing all
 * return at once when IsDisabled holds.
 */
#include "layout/momentum/vlmParticleBillboard.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvMatrix.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmList.h"

namespace {

constexpr uint32_t kWIND_MODE = 67;
constexpr uint32_t kWIND_LOOP = 68;
constexpr uint32_t kWIND_LIST = 69;
constexpr uint32_t kEMITTER_LIST = 70;
constexpr uint32_t kEMITTER_FLOATS = 9;
constexpr float kVLM_ANGLE_TO_RADIAN = 9.5873802e-5f; // 2 pi / 65536

// Words of a wind setting.
enum : uint32_t {
    // The values follow from position, kW_SOURCE 0 to kW_SLOW_START 13, so moving an entry changes
    // which word of the item is read.
    kW_SOURCE,
    kW_ACCUMULATE,
    kW_X_MIN,
    kW_X_MAX,
    kW_Y_MIN,
    kW_Y_MAX,
    kW_Z_MIN,
    kW_Z_MAX,
    kW_DURATION_MIN,
    kW_DURATION_MAX,
    kW_CURVE,
    kW_POWER_MIN,
    kW_POWER_MAX,
    kW_SLOW_START,
};

// A setting whose record is missing: an unknown source, so every drawn value is 0.
constexpr uint32_t kMISSING_SETTING[_vlmParticleBillboard::kWIND_WORDS] = {0xFFFFFFFFu};

TzVector vec3(const VlkMomParamView& p, uint32_t first)
{
    return TzVector{p.f32(first), p.f32(first + 1), p.f32(first + 2), 0.0f};
}

} // namespace

_vlkMomBase* _vlmParticleBillboard::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                          _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmParticleBillboard>(trunk, branch, leaf);
}

_vlmParticleBillboard::_vlmParticleBillboard(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                             _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
    _windValue = _windVelocity = _windFrom = TzVector{0.0f, 0.0f, 0.0f, 0.0f};
    const VlkMomParamView& p = param();
    if (p.s32(kWIND_MODE) != 1)
        return;
    _windNum = VlmList::at(p, kWIND_LIST).count();
    if (_windNum == 0) {
        _windless = true;
        _state |= kSTATE_FAILED;
        return;
    }
    // _SetWindParam takes a null _pWindSetting to mean that no setting came before and leaves
    // _windFrom at zero, so the first curve rises from still air.
    _pWindSetting = nullptr;
    _windTarget = TzVector{0.0f, 0.0f, 0.0f, 0.0f};
    _windIndex = 0;
    _windPending = 0.0f;
    _SetWindParam(1);
}

_vlmParticleBillboard::~_vlmParticleBillboard()
{
    if (!(_state & kSTATE_ENDED))
        _release();
}

void _vlmParticleBillboard::_release()
{
    // _pSystem points into _pSystemBytes, so only the byte buffer is deleted and both pointers are
    // cleared together. The nulls also make ExecCallingNow and DrawCallingNow return early after
    // the window has closed.
    delete[] _pSystemBytes;
    delete[] _pEmitterMatrices;
    _pSystemBytes = nullptr;
    _pSystem = nullptr;
    _pEmitterMatrices = nullptr;
    _emitterNum = 0;
    _state |= kSTATE_ENDED;
}

const uint32_t* _vlmParticleBillboard::windSetting(uint32_t index) const
{
    // The item is asked for at its full 14 words, so reads up to kW_SLOW_START stay inside it. A
    // null result is replaced, which lets callers index the setting without a test.
    const uint32_t* setting =
        VlmList::at(param(), kWIND_LIST).item<uint32_t>(index, kWIND_WORDS);
    return setting ? setting : kMISSING_SETTING;
}

// First index for the draws of one setting, taken from a clock plus the leaf's make index so that
// leaves made together draw differently. With source 0, a counter of 12.7 and make index 3 the
// base is 12 + 3 = 15: duration uses 15, x 16, y 17, z 18 and power 19. Sources 2 and 3 ignore the
// index, so 0 serves for them.
uint32_t _vlmParticleBillboard::randomBase() const
{
    const int32_t make = _pLeafStatus ? _pLeafStatus->makeIndex : 0;
    auto through64 = [](float value) {
        // Truncated through a 64-bit integer, 32 bits kept.
        return uint32_t(_vlkTruncChecked<int64_t>(value));
    };
    switch (int32_t(_pWindSetting ? _pWindSetting[kW_SOURCE] : 0xFFFFFFFFu)) {
    case 0:
        return through64(GetMyCounter()) + uint32_t(make);
    case 1:
        return through64(_pBranchStatus ? _pBranchStatus->time : 0.0f) + uint32_t(make);
    default:
        return 0;
    }
}

float _vlmParticleBillboard::_GetValueRandom(float min, float max, uint32_t index) const
{
    float r;
    switch (int32_t(_pWindSetting ? _pWindSetting[kW_SOURCE] : 0xFFFFFFFFu)) {
    case 0:
    case 1:
        r = _vlkGetEasyRndFloat(index);
        break;
    case 2:
    case 3:
        r = _sRandom::getRandMT_F32();
        break;
    default:
        return 0.0f;
    }
    // With min 2, max 6 and r 0.25 the result is 3; equal bounds give a fixed value.
    return min + (max - min) * r;
}

// Turns the setting at _windIndex into a target, a power and, if asked, a duration. With
// drawDuration 0 the time already spent is kept, so a redraw in mid-curve changes the target
// without starting the curve again.
void _vlmParticleBillboard::_SetWindParam(uint32_t drawDuration)
{
    const uint32_t* w = windSetting(uint32_t(_windIndex));
    // Chooses where the new curve starts. Between settings of the same kind it is the old target.
    // When a plain setting gives way to an accumulating one, the old target becomes the velocity
    // to add to and the acceleration grows from zero; the other way round, the velocity built up
    // so far becomes the starting wind.
    if (_pWindSetting) {
        const bool oldAccumulates = _pWindSetting[kW_ACCUMULATE] != 0;
        const bool newAccumulates = w[kW_ACCUMULATE] != 0;
        if (!oldAccumulates && newAccumulates) {
            _windFrom.x = _windFrom.y = _windFrom.z = 0.0f;
            _windVelocity = _windTarget;
        } else if (oldAccumulates && !newAccumulates) {
            _windFrom = _windVelocity;
        } else {
            _windFrom = _windTarget;
        }
    }
    // Must come before the draws: randomBase and _GetValueRandom read the source through
    // _pWindSetting and would otherwise use the previous setting's.
    _pWindSetting = w;
    const uint32_t b = randomBase();
    if (drawDuration) {
        float d = _GetValueRandom(VlmWordFloat(w, kW_DURATION_MIN), VlmWordFloat(w, kW_DURATION_MAX), b);
        // Written so that not a number counts as 0 too.
        if (!(d > 0.0f))
            d = 0.0f;
        _windDuration = _windRemaining = d;
    }
    // Sources 2 and 3 take the next number of a running generator, so the order duration, z, y, x,
    // power decides which value gets which number. Changing it changes the wind for those sources.
    const float z = _GetValueRandom(VlmWordFloat(w, kW_Z_MIN), VlmWordFloat(w, kW_Z_MAX), b + 3);
    const float y = _GetValueRandom(VlmWordFloat(w, kW_Y_MIN), VlmWordFloat(w, kW_Y_MAX), b + 2);
    const float x = _GetValueRandom(VlmWordFloat(w, kW_X_MIN), VlmWordFloat(w, kW_X_MAX), b + 1);
    _windTarget = TzVector{x, y, z, 0.0f};
    _windPower = _GetValueRandom(VlmWordFloat(w, kW_POWER_MIN), VlmWordFloat(w, kW_POWER_MAX), b + 4);
    // No time is left to travel along a curve, so the target applies at once.
    if (_windRemaining == 0.0f)
        _windValue = _windTarget;
}

TzParticleBillboardParam _vlmParticleBillboard::SetupParam() const
{
    const VlkMomParamView& p = param();
    TzParticleBillboardParam s{};
    // The sign is tested before the cast below because a negative count would become a huge
    // unsigned one and be capped to the full buffer. A count of zero or less passes through
    // unchanged.
    s.particleNum = p.s32(4);
    // The rest could never be drawn: the shared buffer is all a draw can submit.
    if (s.particleNum > 0 && uint32_t(s.particleNum) > OvEnv::_particleVtxBufSize)
        s.particleNum = int32_t(OvEnv::_particleVtxBufSize);
    s.birthSpan = p.f32(5);
    s.endBirth = p.f32(6);
    s.life = p.f32(7);
    s.lifeRange = p.f32(8);
    s.birthType = p.s32(11);
    s.birthRadius = p.f32(12);
    s.birthBox = vec3(p, 13);
    s.radially = p.u32(16);
    s.velocity = vec3(p, 17);
    s.velocityRange = vec3(p, 20);
    s.radialSpeed = p.f32(23);
    s.radialSpeedRange = p.f32(24);
    s.radialElevation = p.f32(25);
    s.radialElevationRange = p.f32(26);
    s.acceleration = vec3(p, 27);
    s.resistance = p.f32(31);
    s.converge = p.u32(32);
    s.spin = p.f32(33);
    s.spinRange = p.f32(34);
    s.velocityWorld = p.u32(35);
    s.accelerationWorld = p.u32(36);
    s.patternTable = p.u32(37);
    s.patternNum = p.u32(38);
    s.patternPeriod = p.f32(39);
    s.size = p.f32(40);
    s.sizeRange = p.f32(41);
    s.scaleSpeed = p.f32(42);
    s.rotationRange = p.f32(44);
    s.rotationSpeed = p.f32(45);
    // Words 56 to 60, between the middle and end colours, hold a switch and a second middle
    // colour, which ExecCalling1st applies after the system is set up.
    for (uint32_t i = 0; i < 4; ++i) {
        s.colorStart[i] = p.f32(48 + i);
        s.colorMiddle[i] = p.f32(52 + i);
        s.colorEnd[i] = p.f32(61 + i);
    }
    s.fadeIn = p.f32(65);
    s.fadeOut = p.f32(66);
    return s;
}

void _vlmParticleBillboard::ExecCalling1st(ZrMatrix*, float)
{
    if (IsDisabled())
        return;
    // A restarted window builds again: the earlier run's memory goes first.
    delete[] _pSystemBytes;
    delete[] _pEmitterMatrices;
    _pSystemBytes = nullptr;
    _pSystem = nullptr;
    _pEmitterMatrices = nullptr;
    // Cleared so that ExecCallingAfter or the destructor will free what is built below.
    _state &= ~kSTATE_ENDED;

    const VlkMomParamView& p = param();
    const VlmList emitters = VlmList::at(p, kEMITTER_LIST);
    _emitterNum = emitters.count();
    if (_emitterNum != 0)
        _pEmitterMatrices = new (std::nothrow) ZrMatrix[_emitterNum];
    // Catches both an empty list, for which nothing was allocated, and a failed allocation,
    // because the pointer was set to null above.
    if (!_pEmitterMatrices) {
        _release();
        _state |= kSTATE_FAILED;
        return;
    }
    _textureIndex = p.u32(0);
    _blendMode = p.u32(2);

    // The same capped block gives both the buffer size and the set-up, so the two agree on the
    // particle count. The setters further down change the system and therefore follow
    // TzParticleBillboardInit.
    const TzParticleBillboardParam block = SetupParam();
    const size_t bytes = TzParticleBillboardCalcSize(&block);
    _pSystemBytes = new (std::nothrow) uint8_t[bytes];
    if (!_pSystemBytes) {
        _release();
        _state |= kSTATE_FAILED;
        return;
    }
    _pSystem = reinterpret_cast<TzParticleBillboard*>(_pSystemBytes);
    TzParticleBillboardInit(_pSystem, &block, p.u32(9) != 0 ? 1u : 0u);
    if (p.u32(56) != 0) {
        float middle2[4];
        for (uint32_t i = 0; i < 4; ++i)
            middle2[i] = p.f32(57 + i);
        TzParticleBillboard_SetColorMiddle2(_pSystem, middle2);
    }
    TzParticleBillboard_SetRotationPatternAnimation(_pSystem, p.u32(46), p.f32(47));
    if (p.f32(43) != 1.0f)
        TzParticleBillboard_SetScaleRatioY(_pSystem, p.f32(43));
    if (p.u32(10) == 0)
        TzParticleBillboard_BirthEndFadeOFF(_pSystem);

    for (uint32_t i = 0; i < _emitterNum; ++i) {
        ZrMatrix& m = _pEmitterMatrices[i];
        m = _sSerial::_sMatrix44::unit;
        // A missing transform leaves its emitter at the identity.
        const float* e = emitters.item<float>(i, kEMITTER_FLOATS);
        if (!e)
            continue;
        ZrMatrixTranslateXYZ(&m, e[0], e[1], e[2]);
        ZrMatrixRotateXYZ(&m, _vlkDegreeToAngle(e[3]), _vlkDegreeToAngle(e[4]),
                          _vlkDegreeToAngle(e[5]));
        ZrMatrixScaleXYZ(&m, e[6], e[7], e[8]);
    }
}

void _vlmParticleBillboard::curve(float dt)
{
    const uint32_t* w = _pWindSetting;
    // Keeps the divisions by _windDuration below from dividing by zero.
    if (_windDuration == 0.0f) {
        _windValue = _windTarget;
        return;
    }
    // Example: duration 4 with 3 remaining gives e = 1 and t = 0.25. The linear curve then yields
    // 0.25. With power 2 the third curve yields 0.25 * 0.25 = 0.0625 for a slow start, or 1 - 0.75
    // * 0.75 = 0.4375 for a fast one.
    const float e = _windDuration - _windRemaining;
    const float t = e / _windDuration;
    const bool slowStart = w[kW_SLOW_START] != 0;
    float factor;
    switch (int32_t(w[kW_CURVE])) {
    case 0:
        factor = t;
        break;
    case 1: {
        // Maps t to a quarter turn, truncated to whole steps of 1/65536 turn. For t = 0.25 that is
        // 22.5 degrees, giving about 0.076 with a slow start and 0.383 without.
        const float a = float(_vlkTruncS32(t * 90.0f * kVLK_DEGREE_TO_ANGLE)) * kVLM_ANGLE_TO_RADIAN;
        factor = slowStart ? 1.0f - std::cos(a) : std::sin(a);
        break;
    }
    case 2:
        factor = slowStart ? std::pow(t, _windPower)
                           : 1.0f - std::pow((_windDuration - e) / _windDuration, _windPower);
        break;
    default:
        factor = 1.0f;
        break;
    }
    _windValue.x = _windFrom.x + factor * (_windTarget.x - _windFrom.x);
    _windValue.y = _windFrom.y + factor * (_windTarget.y - _windFrom.y);
    _windValue.z = _windFrom.z + factor * (_windTarget.z - _windFrom.z);
    _windValue.w = 0.0f;
    // An accumulating setting treats _windValue as an acceleration: 2 on x with dt 0.5 adds 1 to
    // the velocity. Otherwise the value is itself the velocity.
    if (w[kW_ACCUMULATE] != 0) {
        _windVelocity.x += dt * _windValue.x;
        _windVelocity.y += dt * _windValue.y;
        _windVelocity.z += dt * _windValue.z;
    } else {
        _windVelocity = _windValue;
    }
}

void _vlmParticleBillboard::_SetWindInnerSet(float dt)
{
    if (!_pWindSetting || _windNum == 0)
        return;
    // Source 3 draws a new target on every frame in which time passes. The first frame is left
    // out, as its target was drawn when the setting was made current.
    if (int32_t(_pWindSetting[kW_SOURCE]) == 3 && dt != 0.0f
        && (_state & kWIND_STARTED))
        _SetWindParam(0);
    // An ended sequence no longer changes _windVelocity, so the last wind keeps blowing on the
    // particles.
    if (_state & kWIND_ENDED)
        return;
    _state |= kWIND_STARTED;
    const int32_t startIndex = _windIndex;
    bool drewDuration = false;
    // One pass of the list at most: the rest of the time waits for the next frame.
    for (uint32_t walked = 0; walked <= _windNum; ++walked) {
        // A frame's dt is stored and spent on the following call, so the first frame shows the
        // curve at t = 0. With dt 1 and 0.5 remaining, 0.5 is carried into the next setting; if
        // that lasts 2, its curve is first evaluated at t = 0.25.
        if (_windPending < _windRemaining) {
            _windRemaining -= _windPending;
            _windPending = dt;
            curve(dt);
            return;
        }
        _windPending -= _windRemaining;
        if (uint32_t(_windIndex) + 1 >= _windNum) {
            if (param().u32(kWIND_LOOP) == 0) {
                _state |= kWIND_ENDED;
                return;
            }
            _windIndex = 0;
        } else {
            ++_windIndex;
        }
        _SetWindParam(1);
        if (_windDuration == 0.0f)
            _windValue = _windTarget;
        else
            drewDuration = true;
        // The walk is back at the setting it started from and every duration on the way was 0.
        // Another pass would use up no time, so the sequence ends even when the loop switch is
        // set.
        if (_windIndex == startIndex && !drewDuration) {
            _state |= kWIND_ENDED;
            return;
        }
    }
}

void _vlmParticleBillboard::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (IsDisabled() || !_pSystem)
        return;
    const VlkMomParamView& p = param();
    TzParticleBillboard_SetAccelerationPlusV0(_pSystem, p.f32(30));
    if (p.u32(1) != 0 && _pLeafStatus) {
        const OvColorReal& c = _pLeafStatus->color;
        const float colour[4] = {c.r, c.g, c.b, c.a};
        TzParticleBillboard_SetBaseColor(_pSystem, colour);
    }
    // The orbit functions take a point in time, not a step: the module's counter shifted by word
    // 3.
    const float time = GetMyCounter() + p.f32(3);
    switch (p.s32(kWIND_MODE)) {
    case 0:
        TzParticleBillboardCalculateOrbit(_pSystem, time, matrix);
        break;
    case 1: {
        // Runs first because it updates _windVelocity. The orbit call then gets the distance
        // covered in this step: a velocity of 3 with step 0.5 gives 1.5.
        _SetWindInnerSet(step);
        const TzVector wind{step * _windVelocity.x, step * _windVelocity.y,
                            step * _windVelocity.z, 0.0f};
        TzParticleBillboardCalculateOrbit_WithWind(_pSystem, time, &wind, matrix);
        break;
    }
    case 2:
        TzParticleBillboardCalculateOrbit_WithWind(_pSystem, time, &_windValue, matrix);
        break;
    default:
        break;
    }
}

void _vlmParticleBillboard::ExecCallingAfter(ZrMatrix*, float)
{
    if (!(_state & kSTATE_ENDED))
        _release();
}

void _vlmParticleBillboard::DrawCallingNow(ZrMatrix*, float)
{
    if (IsDisabled() || !_pSystem || !_pEmitterMatrices || !g_pEnv || !_pLeafStatus)
        return;
    OvTexture* texture = _pLeafStatus->GetTexturePtr();
    if (!texture)
        return;
    const _sSerial::_sSceneDatabase* database = texture->GetSceneDatabase();
    const int32_t textures = database ? int32_t(database->getTextureNumber()) : 0;
    // The index comes from the parameter block, so it is checked against the number of textures
    // present. Every early return lies before the blend and matrix changes, which leaves nothing
    // to undo.
    if (textures <= 0 || _textureIndex >= uint32_t(textures))
        return;
    g_pEnv->SetTexture(texture, int32_t(_textureIndex));
    OvAttribute* attribute = g_pEnv->GetAttribute();
    // The attribute belongs to the environment and outlives this draw, so its blend mode is put
    // back at the end.
    const OvBlendMode saved = attribute->blendMode;
    attribute->blendMode = OvBlendMode(_blendMode & 0xFFu);
    OvMatrixPush();
    for (uint32_t i = 0; i < _emitterNum; ++i) {
        OvMatrixSet(&_pEmitterMatrices[i]);
        OvParticleBillboardDraw(_pSystem);
    }
    OvMatrixPop();
    attribute->blendMode = saved;
}
