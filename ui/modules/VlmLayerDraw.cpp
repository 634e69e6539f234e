/*
 * Resolves a leaf's pattern, layer and motion lists into vectors once at construction, then turns
 * them into quads at each draw. The execution step moves the motion clocks on; the draw reads them
 * through getFactor and getMatrix and does not advance them. For each layer, calcUV leaves the
 * cell in members shared by the whole object, so the draw uses them before it goes on to the next
 * layer. The finished quad goes to handOver, which a derived class supplies. Sort group and
 * position run from layer to layer, so the order of the layer list matters.
 */
#include "ui/modules/VlmLayerDraw.h"

#include <cmath>
#include <cstring>

#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sPrimitive.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "ui/modules/VlmQuadWriter.h"
#include "ui/modules/cMomPrimitive.h"

namespace {

constexpr float kLayerDegree = 0.017453292f;
// More layers, patterns or motions than an image of a screen has; bounds a damaged list.
constexpr uint32_t kMAX_LIST = 256;

uint32_t bounded(uint32_t n)
{
    return n < kMAX_LIST ? n : kMAX_LIST;
}

float wordFloat(const uint32_t* w, uint32_t index)
{
    return VlmWordFloat(w, index);
}

} // namespace

// ---- cLayerMotion ----

void cLayerMotion::initialize(const VlmRef& record, const cVlmGameMom* owner)
{
    // The three views of the record are looked up here by length, and a view that is null later
    // turns its reader into a harmless default instead of a read past the record.
    param = record;
    _owner = owner;
    _builtValid = false;
    _head = record.as<uint32_t>(4);
    _transform = record.as<uint32_t>(cVlmLayerDraw::kMOTION_WORDS);
    _scaled = record.as<uint32_t>(cVlmLayerDraw::kMOTION2_WORDS);
    const uint32_t* w = words(4);
    // A motion that starts backwards begins at its full duration and counts down; any other
    // direction value begins at 0. With a duration of 2, direction 1 starts at time 2.
    time = w && int32_t(w[kDIRECTION]) == 1 ? wordFloat(w, kDURATION) : 0.0f;
}

// With the record views cleared, update returns -1, getFactor gives 0 and getMatrix gives the
// identity.
void cLayerMotion::destroy()
{
    param = VlmRef();
    _head = _transform = _scaled = nullptr;
    _builtValid = false;
    time = 0.0f;
}

// The cached matrix is dropped even when the record has no header, since getMatrix may rely on it
// only between two updates. Only the clock moves here; the curve is applied later in getFactor.
int32_t cLayerMotion::update(float step)
{
    _builtValid = false;
    const uint32_t* w = words(4);
    if (!w)
        return -1;
    const float T = wordFloat(w, kDURATION);
    const int32_t loop = int32_t(w[kLOOP]);
    const bool backwards = int32_t(w[kDIRECTION]) == 1;
    float t = backwards ? time - step : time + step;
    // Mode 1 wraps to the other end and drops the overshoot: with duration 1, time 0.9 and step
    // 0.2 give 0, not 0.1. Mode 2 stops at the end it reaches. A mode not listed lets the time run
    // on without a limit.
    switch (loop) {
    case 1:
        if (backwards && t <= 0.0f)
            t = T;
        else if (!backwards && t >= T)
            t = 0.0f;
        break;
    case 2:
        if (backwards && t <= 0.0f)
            t = 0.0f;
        else if (!backwards && t >= T)
            t = T;
        break;
    case 0:
        // At an end the time is clamped and the direction is turned over in the record itself, not
        // in this object. With duration 1, time 0.9 and step 0.2 the time becomes 1, and the next
        // step of 0.2 brings it back to 0.8.
        if (!backwards && t >= T) {
            t = T;
            if (_owner)
                _owner->writeRecordWord(param, kDIRECTION, 1);
        } else if (backwards && t <= 0.0f) {
            t = 0.0f;
            if (_owner)
                _owner->writeRecordWord(param, kDIRECTION, 0);
        }
        break;
    default:
        break;
    }
    time = t;
    return loop;
}

// Maps the running time to a blend weight between the two values of each pair. The result is not
// clamped, so a time outside the duration can give a weight outside 0 to 1.
float cLayerMotion::getFactor() const
{
    const uint32_t* w = words(4);
    if (!w)
        return 0.0f;
    // The comparison below is negated so that a NaN duration is caught with the near-zero ones and
    // never reaches the division.
    const float T = wordFloat(w, kDURATION);
    // A pass of no length stands at its end.
    if (!(std::fabs(T) >= kVLM_EPSILON))
        return int32_t(w[kCURVE]) >= 0 && int32_t(w[kCURVE]) <= 3 ? 1.0f : 0.0f;
    const float s = time / T;
    // Halfway through (s = 0.5) curve 0 gives 0.5 with a slow start and end, curve 1 gives 0.5,
    // curve 2 gives 0.25 and curve 3 gives 0.75. An unknown curve holds the first value of each
    // pair.
    switch (int32_t(w[kCURVE])) {
    case 0:
        return (std::cos(s * 3.14159265f + 3.14159265f) + 1.0f) * 0.5f;
    case 1:
        return s;
    case 2:
        return s * s;
    case 3: {
        const float r = (T - time) / T;
        return 1.0f - r * r;
    }
    default:
        return 0.0f;
    }
}

// Layers that share a motion within a frame get a copy of the matrix built for the first of them.
// The scale flag is part of the match because the two forms read different parts of the record.
_sSerial::_sMatrix34* cLayerMotion::getMatrix(_sSerial::_sMatrix34* out, bool withScale) const
{
    // Bitwise: a time written from outside, or a NaN, builds anew.
    if (_builtValid && _builtScale == withScale
        && std::memcmp(&_builtTime, &time, sizeof time) == 0) {
        *out = _built;
        return out;
    }
    *out = _sSerial::_sMatrix34::unit;
    const uint32_t* w =
        words(withScale ? cVlmLayerDraw::kMOTION2_WORDS : cVlmLayerDraw::kMOTION_WORDS);
    if (!w)
        return out;
    const float f = getFactor();
    auto lerp = [&](uint32_t i) {
        return wordFloat(w, i) + (wordFloat(w, i + 1) - wordFloat(w, i)) * f;
    };
    // Whole-unit translations: the difference in integers, then scaled.
    const float tx = float(int32_t(w[4])) + float(int32_t(w[5] - w[4])) * f;
    const float ty = float(int32_t(w[6])) + float(int32_t(w[7] - w[6])) * f;
    // Angles are stored in degrees and blended before the conversion, so a pair from 0 to 180 at
    // factor 0.5 turns by 90 degrees, about 1.5708 radians.
    const float ax = lerp(8) * kLayerDegree, ay = lerp(10) * kLayerDegree;
    const float az = lerp(12) * kLayerDegree;
    // The order is X, Y, Z and then scale. Matrix products do not commute, so changing it changes
    // the picture as soon as two of them are in play.
    ZrMatrix m;
    ZrMatrixInit(&m);
    // A turn by 0 is exactly the identity (cosine 1, sine 0), so it is left out.
    if (ax != 0.0f)
        cVlmGameMom::mulRotate(&m, 0, ax);
    if (ay != 0.0f)
        cVlmGameMom::mulRotate(&m, 1, ay);
    if (az != 0.0f)
        cVlmGameMom::mulRotate(&m, 2, az);
    if (withScale)
        cVlmGameMom::mulScale(&m, lerp(14), lerp(16), lerp(18));
    *out = cVlmGameMom::to34(&m);
    // The translation is written in after the turns and the scale, so neither of them affects it;
    // depth is left to the caller's base matrix.
    out->m[0][3] = tx;
    out->m[1][3] = ty;
    out->m[2][3] = 0.0f;
    _built = *out;
    _builtTime = time;
    _builtScale = withScale;
    _builtValid = true;
    return out;
}

// ---- cVlmLayerDraw ----

cVlmLayerDraw::cVlmLayerDraw(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                             bool second)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), _second(second)
{
    // The image is hidden by its record at every draw; only a leaf without any resource
    // reference has nothing to show for its life.
    if (leafResourceCount() == 0) {
        setDisabled();
        return;
    }
    const VlkMomParamView& p = param();
    // One helper is made per layer, up to the bound, even if the layer's record turns out to be
    // null, so helpers and layerRecords share one index.
    const uint32_t layers = bounded(VlmList::at(p, kLAYERS).count());
    const long shader = branchShader();
    for (uint32_t i = 0; i < layers; ++i) {
        helpers.push_back(new cMomPrimitive);
        helpers.back()->initialize(shader);
    }
    // Every list is walked once here, each reference checked against the chunk: the layout data
    // neither moves nor changes its lists while the module lives (the screens write values into
    // the records, never the references).
    const VlmList patterns = VlmList::at(p, kPATTERNS);
    // This keeps the list's full count, while the vectors stop at the bound. With 300 patterns,
    // index 299 passes the clamp in the draw but is turned down by calcUV, which checks the
    // vector's size of 256.
    patternCount = patterns.count();
    for (uint32_t i = 0; i < bounded(patterns.count()); ++i) {
        const uint32_t* pat = patterns.item<uint32_t>(i, kPATTERN_WORDS);
        // Null records and null textures are pushed too, so that a pattern index picks matching
        // entries from both vectors.
        patternRecords.push_back(pat);
        OvTexture* resource = pat ? leafResourceTexture(int32_t(pat[kP_RESOURCE])) : nullptr;
        textures.push_back(resource ? resource->GetSurface(int32_t(pat[kP_TEXTURE])) : nullptr);
    }
    const VlmList layerList = VlmList::at(p, kLAYERS);
    // The second form's entry has one word more than the first, the one at kL_MASKED, so a longer
    // record must fit inside the chunk.
    for (uint32_t i = 0; i < layers; ++i)
        layerRecords.push_back(layerList.item<uint32_t>(i, _second ? 14 : 13));
    const VlmList transforms = VlmList::at(p, kMOTIONS);
    // The vector gets its final size before the motions are filled in; each one keeps this object
    // as the owner that writes its direction word.
    motions.resize(bounded(transforms.count()));
    for (uint32_t i = 0; i < motions.size(); ++i)
        motions[i].initialize(transforms.itemRef(i), this);
    const VlmList colours = VlmList::at(p, kCOLOR_MOTIONS);
    colorMotions.resize(bounded(colours.count()));
    for (uint32_t i = 0; i < colorMotions.size(); ++i)
        colorMotions[i].initialize(colours.itemRef(i), this);
}

cVlmLayerDraw::~cVlmLayerDraw()
{
    for (cMomPrimitive* h : helpers)
        h->destroy();
}

void cVlmLayerDraw::_swapCallback(uint32_t)
{
    replayPackets();
}

void cVlmLayerDraw::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void cVlmLayerDraw::ExecCallingNow(ZrMatrix*, float step)
{
    if (isDisabled())
        return;
    // Each motion advances once per step however many layers use it, so layers that share one stay
    // in step.
    for (cLayerMotion& m : motions)
        m.update(step);
    for (cLayerMotion& m : colorMotions)
        m.update(step);
}

uint32_t cVlmLayerDraw::layerCount() const
{
    return uint32_t(layerRecords.size());
}

// On false the members may still hold the cell of an earlier layer, so the caller must not use
// them.
bool cVlmLayerDraw::calcUV(long index)
{
    const VlkMomParamView& p = param();
    if (p.s32(kGRID_MODE) != 0) {
        const _sSerial::_sTexture* texture = textures.empty() ? nullptr : textures[0];
        const float cw = p.f32(kCELL_WIDTH), ch = p.f32(kCELL_HEIGHT);
        if (!texture || index < 0 || !(cw > kVLM_EPSILON) || !(ch > kVLM_EPSILON))
            return false;
        const float W = float(texture->width), H = float(texture->height);
        // Only whole cells count. A texture 100 wide with cells of 30 has 3 columns, and fu is
        // 0.9, which keeps the leftover strip of 10 out of the coordinates: column 2 runs from 0.6
        // to 0.9.
        const int32_t cols = _vlkTruncS32(W / cw), rows = _vlkTruncS32(H / ch);
        if (cols <= 0 || rows <= 0)
            return false;
        long column, row;
        // In a grid of 4 by 4, index 6 is column 2, row 1 when counted along the rows, and column
        // 1, row 2 when counted down the columns.
        if (p.s32(kCOLUMN_ORDER) != 0) {
            column = index / rows;
            row = index % rows;
        } else {
            column = index % cols;
            row = index / cols;
        }
        const float fu = cw * float(cols) / W, fv = ch * float(rows) / H;
        left = float(column) / float(cols) * fu;
        right = float(column + 1) / float(cols) * fu;
        top = float(row) / float(rows) * fv;
        bottom = float(row + 1) / float(rows) * fv;
        // A flip exchanges texture coordinates and leaves width and height positive, so the quad
        // keeps its place and size.
        if (p.s32(kFLIP_U) != 0)
            std::swap(left, right);
        if (p.s32(kFLIP_V) != 0)
            std::swap(top, bottom);
        width = cw;
        height = ch;
        return true;
    }
    if (index < 0 || uint64_t(index) >= patternRecords.size())
        return false;
    const uint32_t* pat = patternRecords[size_t(index)];
    const _sSerial::_sTexture* texture = textures[size_t(index)];
    // The size test also guards the divisions below against zero.
    if (!pat || !texture || texture->width == 0 || texture->height == 0)
        return false;
    const float W = float(texture->width), H = float(texture->height);
    const float u = wordFloat(pat, kP_U), v = wordFloat(pat, kP_V);
    const float w = wordFloat(pat, kP_W), h = wordFloat(pat, kP_H);
    // Pattern rectangles are in texels: u 64 and w 32 on a texture 256 wide give left 0.25 and
    // right 0.375.
    left = u / W;
    right = (u + w) / W;
    top = v / H;
    bottom = (v + h) / H;
    if (int32_t(pat[kP_FLIP_U]) != 0)
        std::swap(left, right);
    if (int32_t(pat[kP_FLIP_V]) != 0)
        std::swap(top, bottom);
    width = w;
    height = h;
    return true;
}

void cVlmLayerDraw::DrawCallingNow(ZrMatrix* matrix, float)
{
    const VlkMomParamView& p = param();
    const uint32_t n = layerCount();
    if (isDisabled() || p.s32(kHIDDEN) != 0 || n == 0 || !matrix)
        return;
    const bool grid = p.s32(kGRID_MODE) != 0;
    const int64_t baseGroup = _second ? leafSortGroupOr(envSortGroup()) : envSortGroup();
    const float baseX = matrix->m[0][3], baseY = matrix->m[1][3], baseZ = matrix->m[2][3];
    // The chain starts from the leaf's own values, so a chained first layer is placed like an
    // unchained one.
    int64_t prevGroup = baseGroup;
    float prevX = baseX, prevY = baseY;
    const OvColorReal& leaf = leafColor();
    const _sSerial::_sMatrix34 origin = to34(matrix);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* e = layerRecords[i];
        if (!e)
            continue;
        const int32_t motion = int32_t(e[kL_MOTION]);
        const int32_t colorMotion = int32_t(e[kL_COLOR_MOTION]);
        // A negative colour motion is valid and selects the entry's fixed colour, whereas each
        // layer needs a motion that exists.
        if (motion < 0 || uint32_t(motion) >= motions.size()
            || (colorMotion >= 0 && uint32_t(colorMotion) >= colorMotions.size()))
            continue;
        // An index past the end of the list falls back to the last pattern: 7 in a list of 5 draws
        // pattern 4. Negative indices are left alone and calcUV refuses them.
        long index = int32_t(e[kL_PATTERN]);
        if (!grid && patternCount > 0 && uint64_t(index) >= patternCount && index >= 0)
            index = long(patternCount) - 1;
        if (!calcUV(index))
            continue;
        cMomPrimitive* helper = helpers[i];
        _sPrimitive* prim = helper->primitive;
        if (!prim
            || !prim->setupUncleared(cMomPrimitive::kTYPE_TRIANGLE_STRIP,
                                     cMomPrimitive::kFORMAT_PCT, 4))
            continue;
        const int32_t anchor = int32_t(e[kL_ANCHOR]);
        helper->pivot = anchor;
        // The helper gets the cell size with its fraction cut off, while the corners below use the
        // exact width and height.
        helper->cellWidth = _vlkTruncS32(width);
        helper->cellHeight = _vlkTruncS32(height);
        prim->attribute.isAlphaBlend = true;
        const bool chained = int32_t(e[kL_CHAINED]) == 1;
        // The sum is made in 64 bits and held at 0 before it is narrowed for the attribute. The
        // chain carries the held value: base 100 with offset -120 gives 0, and a chained layer
        // with offset 5 then gets 5.
        int64_t group = (chained ? prevGroup : baseGroup) + int32_t(e[kL_SORT_OFFSET]);
        if (group < 0)
            group = 0;
        // With the leaf at x 100 and offsets 10 and 20, the second layer stands at 130 if chained
        // and at 120 if not. Layers skipped above this point leave the chain as it was.
        const float x = (chained ? prevX : baseX) + float(int32_t(e[kL_OFFSET_X]));
        const float y = (chained ? prevY : baseY) + float(int32_t(e[kL_OFFSET_Y]));
        prim->attribute.usSortGroup = uint16_t(group);
        prevGroup = group;
        prevX = x;
        prevY = y;
        float c[4];
        if (colorMotion < 0) {
            c[0] = leaf.r * wordFloat(e, kL_COLOR);
            c[1] = leaf.g * wordFloat(e, kL_COLOR + 1);
            c[2] = leaf.b * wordFloat(e, kL_COLOR + 2);
            c[3] = leaf.a * wordFloat(e, kL_COLOR + 3);
        } else {
            const cLayerMotion& cm = colorMotions[size_t(colorMotion)];
            const uint32_t* w = cm.colorWords();
            const float f = cm.getFactor();
            // Each channel is a start and end pair: 0.2 to 1.0 at factor 0.25 gives 0.4. A record
            // too short for a colour motion gives 0 for all of them.
            auto lerp = [&](uint32_t k) {
                return w ? wordFloat(w, k) + (wordFloat(w, k + 1) - wordFloat(w, k)) * f : 0.0f;
            };
            // Brightness scales red, green and blue but not alpha, so it darkens a layer without
            // fading it.
            const float brightness = lerp(12);
            c[0] = leaf.r * lerp(4) * brightness;
            c[1] = leaf.g * lerp(6) * brightness;
            c[2] = leaf.b * lerp(8) * brightness;
            c[3] = leaf.a * lerp(10);
        }
        const uint32_t colour = unitColor(c[0], c[1], c[2], c[3]).color;
        _sSerial::_sVectorStruct3d o;
        helper->calcPivot(anchor, o);
        const float hw = width * 0.5f, hh = height * 0.5f;
        // calcUV has already turned down an index without a texture, so this lookup stays within
        // the vector.
        _sSerial::_sTexture* texture =
            grid ? (textures.empty() ? nullptr : textures[0]) : textures[size_t(index)];
        prim->attribute.pTexture = texture;
        prim->attribute.BlendMode =
            int32_t(e[kL_BLEND]) == 1 ? _sAttribute::kBLEND_ADD : _sAttribute::kBLEND_ALPHA;
        // The leaf's turn and scale are kept, but its translation is replaced by the layer's
        // position. Layer offsets therefore run along the parent's axes and do not turn with the
        // leaf.
        _sSerial::_sMatrix34 base = origin;
        base.m[0][3] = x;
        base.m[1][3] = y;
        base.m[2][3] = baseZ;
        _sSerial::_sMatrix34 local;
        motions[size_t(motion)].getMatrix(&local, _second);
        _sSerial::_sMatrix34 layerMatrix;
        // The motion acts on the quad first and the leaf's matrix after it, so a motion turns the
        // layer about the layer's own position.
        layerMatrix.setMul(base, local);
        // The corners go in through the layer's matrix as the engine's primitive transform would
        // take them, in one pass, four lanes at a time in the operations of transformPoint.
        // (o.x - hw, o.y + hh), (o.x - hw, o.y - hh), (o.x + hw, o.y + hh), (o.x + hw, o.y - hh).
        __m128 corner[4];
        vlmquad::corners(vlmquad::columns(layerMatrix), o.x + -hw, o.x + hw, o.y + hh, o.y + -hh,
                         0.0f, colour, corner);
        auto* v = static_cast<vlmquad::VertexPCT*>(prim->pVertexList);
        // Both orders make a strip over the same quad. The second begins with top left, top right,
        // bottom left, the order in which VlmFillMaskedQuad takes its quad corners.
        if (_second) { // TL, TR, BL, BR
            vlmquad::store(v[0], corner[0], left, top);
            vlmquad::store(v[1], corner[2], right, top);
            vlmquad::store(v[2], corner[1], left, bottom);
            vlmquad::store(v[3], corner[3], right, bottom);
        } else { // TL, BL, TR, BR
            vlmquad::store(v[0], corner[0], left, top);
            vlmquad::store(v[1], corner[1], left, bottom);
            vlmquad::store(v[2], corner[2], right, top);
            vlmquad::store(v[3], corner[3], right, bottom);
        }
        handOver(i, helper, texture, e, layerMatrix);
    }
}
