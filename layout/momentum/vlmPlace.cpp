#include "layout/momentum/vlmPlace.h"

#include <cmath>

#include "engine/scene/math/sRandom.h"

namespace {

uint32_t batchSize(const _vlkMomBase& m)
{
    return m._pLeafStatus ? uint16_t(m._pLeafStatus->makeCount) : 0u;
}

uint32_t batchIndex(const _vlkMomBase& m)
{
    return m._pLeafStatus ? uint16_t(m._pLeafStatus->makeIndex) : 0u;
}

} // namespace

// ---- fan ----

void _vlmPlaceFanShaped::ExecCalling1st(ZrMatrix*, float)
{
    const uint32_t n = batchSize(*this), i = batchIndex(*this);
    if (n < 2)
        return;
    const int32_t start = param().s32(1), end = param().s32(2);
    const bool circle = start == end;
    // In 64 bits: a span of 32-bit angles times a batch index overflows 32.
    const int64_t span = circle ? 65536 : int64_t(end) - start;
    const int64_t divisor = circle ? n : n - 1;
    _angle = int32_t(uint32_t(int64_t(start) + span * int64_t(i) / divisor));
}

void _vlmPlaceFanShaped::ExecCallingNow(ZrMatrix* matrix, float step)
{
    const uint32_t axis = param().u32(0);
    if (!matrix || axis > 2)
        return;
    const float r = step * param().f32(3);
    if (param().u32(4) != 0) {
        switch (axis) {
        case 0:
            ZrMatrixRotateX(matrix, _angle);
            ZrMatrixTranslateZ(matrix, r);
            break;
        case 1:
            ZrMatrixRotateY(matrix, _angle);
            ZrMatrixTranslateZ(matrix, r);
            break;
        default:
            ZrMatrixRotateZ(matrix, _angle);
            ZrMatrixTranslateX(matrix, r);
            break;
        }
        return;
    }
    const float a = float(_angle) * vlm::kANGLE_TO_RADIAN;
    const float s = std::sin(a) * r, c = std::cos(a) * r;
    if (axis == 0)
        ZrMatrixTranslateXYZ(matrix, 0.0f, s, c);
    else if (axis == 1)
        ZrMatrixTranslateXYZ(matrix, s, 0.0f, c);
    else
        ZrMatrixTranslateXYZ(matrix, c, s, 0.0f);
}

// ---- line ----

void _vlmPlaceLineShaped::ExecCalling1st(ZrMatrix*, float)
{
    const uint32_t n = batchSize(*this), i = batchIndex(*this);
    if (n < 2) {
        _offset = {0, 0, 0, 0};
        return;
    }
    const float t = float(i) / float(n - 1);
    const VlkMomParamView& p = param();
    _offset = {(1.0f - t) * p.f32(0) + t * p.f32(3), (1.0f - t) * p.f32(1) + t * p.f32(4),
               (1.0f - t) * p.f32(2) + t * p.f32(5), 0.0f};
}

void _vlmPlaceLineShaped::ExecCallingNow(ZrMatrix* matrix, float)
{
    if (matrix)
        ZrMatrixTranslate(matrix, &_offset, nullptr);
}

// ---- select location ----

_vlmPlaceSelectLocation::_vlmPlaceSelectLocation(_vlkTrunkStatus* t, _vlkBranchStatus* b,
                                                 _vlkLeafStatus* l)
    : VlmMotionBase(t, b, l)
{
    ZrMatrixInit(&_location);
    _locations = VlmList::at(param(), 0);
    if (_locations.count() == 0)
        disableForGood();
}

uint32_t _vlmPlaceSelectLocation::_SetRandomParam(bool mersenne) const
{
    const uint32_t count = _locations.count();
    if (count == 0)
        return 0;
    const uint32_t i = batchIndex(*this);
    switch (mersenne ? 3u : param().u32(1)) {
    case 0:
        return i % count;
    case 1:
        return (uint32_t(_vlkGetEasyRndInteger(uint32_t(_vlkTruncS32(_localTime)) + i)) & 255u)
               % count;
    case 2:
        return (uint32_t(_vlkGetEasyRndInteger(uint32_t(_vlkTruncS32(GetBranchCounter())) + i))
                & 255u)
               % count;
    case 3:
    case 4:
        return _sRandom::getRandMT_U32() % count;
    default:
        return 0;
    }
}

void _vlmPlaceSelectLocation::build()
{
    const uint32_t* w = _locations.itemRef(_index).as<uint32_t>(kLOCATION_WORDS);
    uint32_t z[kLOCATION_WORDS] = {};
    if (!w)
        w = z;
    float f[kLOCATION_WORDS];
    for (uint32_t k = 0; k < kLOCATION_WORDS; ++k)
        f[k] = VlmWordFloat(w, k);
    ZrMatrixInit(&_location);
    ZrMatrixTranslateXYZ(&_location, f[0], f[1], f[2]);
    ZrMatrixRotateXYZ(&_location, vlm::angle(f[3]), vlm::angle(f[4]), vlm::angle(f[5]));
    ZrMatrixScaleXYZ(&_location, f[6], f[7], f[8]);
}

void _vlmPlaceSelectLocation::ExecCalling1st(ZrMatrix*, float)
{
    if (disabled())
        return;
    _index = _SetRandomParam(false);
    build();
    setActive();
}

void _vlmPlaceSelectLocation::ExecCallingNow(ZrMatrix*, float step)
{
    if (disabled())
        return;
    if (hasRun() && param().u32(1) == 4 && step != 0.0f) {
        _index = _SetRandomParam(true);
        build();
    }
    setHasRun();
}

void _vlmPlaceSelectLocation::Exec(ZrMatrix* matrix, float)
{
    if (active() && matrix)
        ZrMatrixMul(matrix, &_location);
}
