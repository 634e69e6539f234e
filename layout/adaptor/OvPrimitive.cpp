/*
 * Turns the layout's immediate drawing calls into engine primitives: vertices are transformed on
 * the CPU, written into the next free slot of the current environment and queued on its scene
 * manager. Settings made before a draw live in two places: the primitive type and transparency are
 * static and stay until changed, while texture and blend mode are written onto the slot that the
 * next submission fills, so they have to be set before it. Stored runs collect vertices in the
 * environment between a Begin and an End call, and the End call hands them over. Without a current
 * environment nothing is drawn.
 */
#include "layout/adaptor/OvPrimitive.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/nuvoset/Platform.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"

// Read by the texture-vertex and particle submissions. The polygon draws overwrite both this and
// the transparency and do not restore them, so a later direct submission inherits their values.
uint32_t OvPrimitive::uCurrentPrimitiveType = 4;
// Compared with exactly 1 when a slot is filled: 0, but also 2, turns alpha blending off.
uint32_t OvPrimitive::bCurrentTransparent = 1;

namespace {

// Position, colour, one texture coordinate pair: 24 bytes in that order.
constexpr uint32_t kPRIM_TEXTURE_FORMAT =
    _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR | _sPrimitive::kFORMAT_TEXCOORD0;
// Positions only, 12 bytes a vertex, matching PrimPoint; line vertices carry no colour of their
// own.
constexpr uint32_t kPRIM_LINE_FORMAT = _sPrimitive::kFORMAT_POSITION;
// Two separate triangles for each particle, with the two corners on the shared diagonal written
// twice.
constexpr uint32_t kPRIM_QUAD_VERTICES = 6;
// Angles count 65536 to a full turn, so 16384 is a quarter turn. Negative or larger angles need no
// wrapping, since sine and cosine repeat.
constexpr float kPrimAngleToRadian = 6.283185307f / 65536.0f;

// The member order has to match the bits of kPRIM_TEXTURE_FORMAT, because the struct is copied
// bytewise into the vertex list. It differs from OvTextureVertex, which has the colour after the
// texture coordinates, so input vertices cannot be copied over whole.
struct PrimEngineVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// Padding or an added member would shift every vertex after the first against the engine's stride.
static_assert(sizeof(PrimEngineVertex) == 24);

// Doubles as the vertex of the line format, so it must stay three packed floats.
struct PrimPoint
{
    float x, y, z;
};

// Both polygon types become strips and lines become separate pairs of points; any other value,
// known or not, is drawn as separate triangles.
uint32_t primEngineType(uint32_t layoutType)
{
    switch (layoutType) {
    case kOV_PRIMITIVE_POLYGON3D:
    case kOV_PRIMITIVE_POLYGON2D:
        return _sSceneState::kPRIMITIVE_TRIANGLE_STRIP;
    case kOV_PRIMITIVE_LINE:
        return _sSceneState::kPRIMITIVE_LINES;
    default:
        return _sSceneState::kPRIMITIVE_TRIANGLES;
    }
}

bool primIsStripType(uint32_t layoutType)
{
    return primEngineType(layoutType) == _sSceneState::kPRIMITIVE_TRIANGLE_STRIP;
}

// Modes outside 4 to 7 fall back to alpha blending, so an unknown mode still gives a valid preset;
// 5 and 6 give the same result.
_sAttribute::BlendModeType primBlendPreset(uint32_t mode)
{
    switch (mode) {
    case 4:
        return _sAttribute::kBLEND_ADD;
    case 5:
    case 6:
        return _sAttribute::kBLEND_MULTIPLY;
    case 7:
        return _sAttribute::kBLEND_INVERT;
    default:
        return _sAttribute::kBLEND_ALPHA;
    }
}

// p' = the first three rows of m times (p, 1).
PrimPoint primTransform(const ZrMatrix& m, float x, float y, float z)
{
    // Column 3 is the translation: with an identity rotation and m[0][3] = 5, x = 2 becomes 7. The
    // bottom row is not read, so there is no perspective divide.
    return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3],
            m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3],
            m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3]};
}

// The work buffer hands out bytes; vertices go in by copy.
void primPutVertex(uint8_t* list, uint32_t at, const PrimPoint& p, uint32_t colour, float u,
                   float v)
{
    const PrimEngineVertex out{p.x, p.y, p.z, colour, u, v};
    std::memcpy(list + size_t(at) * sizeof(PrimEngineVertex), &out, sizeof(out));
}

void primPutTextureVertex(uint8_t* list, uint32_t at, const ZrMatrix& m, const OvTextureVertex& in)
{
    primPutVertex(list, at, primTransform(m, in.x, in.y, in.z), in.colour.color, in.u, in.v);
}

// The slot that the next submission of the current environment fills, or null.
_sPrimitive* primNextSlot()
{
    // A slot that is not null also proves that g_pEnv is set; the callers rely on this when they
    // use g_pEnv after testing only the slot.
    return g_pEnv ? g_pEnv->GetNextPrimitive() : nullptr;
}

// The blend mode of the attribute in effect, applied to the slot.
void primApplyAttributeBlend(_sPrimitive* slot)
{
    slot->attribute.BlendMode = primBlendPreset(g_pEnv->GetAttribute()->blendMode);
}

// Sort group, queue, count. 0 once the pool is full, so that callers stop.
int primQueueSlot(_sPrimitive* slot)
{
    // The sort group is written before the slot is handed to the scene manager. The slot is queued
    // even when the count then reaches the pool size, so a 0 from here means "stop now", not
    // "nothing was drawn".
    slot->attribute.usSortGroup = g_pEnv->GetSortGroup();
    g_pEnv->GetSceneManager()->addPrimitive(slot);
    return g_pEnv->CountPrimitive() >= OvEnv::kPOOL_SIZE ? 0 : 1;
}

// The texture-vertex submission under `m`: one list, or strips of `corners` joined into one
// engine strip by degenerate triangles. A partial last strip is dropped.
int primSubmitTextureVertices(const OvTextureVertex* vertices, int32_t count, int32_t corners,
                              const ZrMatrix& m)
{
    _sPrimitive* slot = primNextSlot();
    if (!slot || !g_pEnv->GetSceneManager() || !vertices || count < 1)
        return 0;
    // The type decides how corners is used: it splits the input only for strip types and is
    // ignored for lists, where all count vertices go out unchanged.
    const uint32_t layoutType = OvPrimitive::uCurrentPrimitiveType;
    const bool strip = primIsStripType(layoutType);
    uint32_t strips = 0, used = uint32_t(count), output = uint32_t(count);
    if (strip) {
        if (corners < 1)
            return 0;
        // For example, 10 vertices with 4 corners give 2 strips: 8 vertices are used, the last 2
        // are dropped, and the output is 8 + 2 * 2 - 2 = 10 vertices.
        strips = uint32_t(count) / uint32_t(corners);
        if (strips == 0)
            return 0;
        used = strips * uint32_t(corners);
        // Whole strips plus two joining vertices between each pair: up to 3 * count - 2 (strips
        // of one), which a large count would wrap in 32 bits.
        const uint64_t joined = uint64_t(used) + 2 * uint64_t(strips) - 2;
        if (joined > UINT32_MAX)
            return 0;
        output = uint32_t(joined);
    }
    slot->attribute.isAlphaBlend = OvPrimitive::bCurrentTransparent == 1;
    // The list is sized here, so output must already equal the exact number of vertices written
    // below. On failure the slot is neither counted nor queued.
    if (!slot->setup(primEngineType(layoutType), kPRIM_TEXTURE_FORMAT, output))
        return 0;
    uint8_t* list = static_cast<uint8_t*>(slot->getVertexList());
    if (!strip) {
        for (uint32_t i = 0; i < used; ++i)
            primPutTextureVertex(list, i, m, vertices[i]);
    } else {
        const uint32_t c = uint32_t(corners);
        for (uint32_t k = 0; k < strips; ++k) {
            // Each earlier strip takes its corners plus two joining vertices: with 4 corners,
            // strip 1 starts at output 6.
            const uint32_t out = k * (c + 2);
            const OvTextureVertex* in = vertices + size_t(k) * c;
            for (uint32_t j = 0; j < c; ++j)
                primPutTextureVertex(list, out + j, m, in[j]);
            // Repeats this strip's last vertex and the next strip's first one. With 4 corners,
            // outputs 4 and 5 hold inputs 3 and 4, so each triangle across the gap has two equal
            // corners and covers no area. The last strip is left out, as in[c] would lie past the
            // used input.
            if (k + 1 < strips) {
                primPutTextureVertex(list, out + c, m, in[c - 1]);
                primPutTextureVertex(list, out + c + 1, m, in[c]);
            }
        }
    }
    // The joining vertices are part of the budget, since the engine processes them too.
    g_pEnv->AddVertexBudget(output);
    return primQueueSlot(slot);
}

// The polygon draws: the environment's texture and the attribute's blend mode on the next slot,
// the layout type given, transparency on, then the strips.
void primDrawPolygon(uint32_t layoutType, const OvTextureVertex* vertices, int32_t count,
                     int32_t corners)
{
    // Without a texture in the environment the slot keeps the one it already has, for instance
    // from OvPrimitiveSetTexture. The blend mode is always replaced by the attribute's.
    if (_sPrimitive* slot = primNextSlot()) {
        if (OvTexture* texture = g_pEnv->GetTexture())
            slot->attribute.pTexture = texture->GetSurface(g_pEnv->GetSurface());
        primApplyAttributeBlend(slot);
    }
    OvPrimitive::uCurrentPrimitiveType = layoutType;
    OvPrimitive::bCurrentTransparent = 1;
    // The matrix is read through g_pEnv, hence the test. The result of the submission is dropped,
    // so the polygon draws return 1 even when nothing was queued.
    if (g_pEnv)
        primSubmitTextureVertices(vertices, count, corners, *g_pEnv->GetCurrentMatrix());
}

} // namespace

OvPrimitive::OvPrimitive()
{
    std::memset(word, 0, sizeof(word));
    word[5] = 4;
    word[6] = 3;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = r == c ? 1.0f : 0.0f;
}

// Begin and End open and close nothing: each submission fills and queues its own slot, so the pair
// keeps no state.
int OvPrimitiveBegin()
{
    return 1;
}

int OvPrimitiveEnd()
{
    return 1;
}

int OvPrimitiveSetTextureFilterMode(TzTextureSampleMode)
{
    return 1;
}

// Takes effect at the next submission rather than on a slot, and works without an environment.
int OvPrimitiveSetType(OvPrimitiveType type, uint32_t transparent)
{
    OvPrimitive::uCurrentPrimitiveType = type;
    OvPrimitive::bCurrentTransparent = transparent;
    return 1;
}

int OvPrimitiveSetBlendMode(OvBlendMode mode)
{
    if (_sPrimitive* slot = primNextSlot()) {
        slot->attribute.BlendMode = primBlendPreset(mode);
        // The attribute has to follow the slot, because polygon and particle draws apply the
        // attribute's mode again and would otherwise undo this call.
        g_pEnv->GetAttribute()->blendMode = mode;
    }
    return 1;
}

int OvPrimitiveSetTexture(OvTexture* texture, int32_t surface)
{
    // A null texture clears the slot's texture, so the next direct submission is untextured.
    if (_sPrimitive* slot = primNextSlot())
        slot->attribute.pTexture = texture ? texture->GetSurface(surface) : nullptr;
    return 1;
}

// ---- Stored runs ----

int OvPrimitiveBeginTextureVertex(int32_t corners)
{
    if (!g_pEnv)
        return 0;
    g_pEnv->ResetPrimitiveStore();
    // The number of corners is not checked here; it is kept with the run for the End call.
    g_pEnv->SetPrimitiveStoreCorner(uint32_t(corners));
    // Type 0 marks a texture vertex run and 1 a particle run. The Store functions test it and
    // refuse a vertex of the other kind.
    g_pEnv->SetPrimitiveStoreType(0);
    return 1;
}

int OvPrimitiveBeginParticleVertex()
{
    if (!g_pEnv)
        return 0;
    g_pEnv->ResetPrimitiveStore();
    g_pEnv->SetPrimitiveStoreCorner(1);
    g_pEnv->SetPrimitiveStoreType(1);
    return 1;
}

int OvPrimitiveStoreTextureVertex(float x, float y, float z, float u, float v,
                                  _sSerial::_sColor8 colour, const ZrMatrix* matrix)
{
    if (!g_pEnv)
        return 0;
    // A particle run takes 48-byte records: a 24-byte one would be read past its end.
    if (g_pEnv->GetPrimitiveStoreType() != 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvPrimitive : texture vertex stored into a particle "
                                  "run; refused.\n");
        return 0;
    }
    PrimPoint p{x, y, z};
    // The matrix is applied while storing, so each vertex of a run may have its own; without one
    // the position is stored as given.
    if (matrix)
        p = primTransform(*matrix, x, y, z);
    const OvTextureVertex vertex{p.x, p.y, p.z, u, v, colour};
    g_pEnv->AddPrimitiveStoreVertex(&vertex);
    return 1;
}

int OvPrimitiveStoreParticleVertex(float x, float y, float z, float width, float height,
                                   float leftU, float topV, float rightU, float bottomV,
                                   _sSerial::_sColor8 colour, int32_t angle, int32_t extra)
{
    if (!g_pEnv)
        return 0;
    // The reverse of the test for texture vertices: a 48-byte record in a run of 24-byte ones
    // would be read as two vertices.
    if (g_pEnv->GetPrimitiveStoreType() == 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[Vlk][Err] OvPrimitive : particle vertex stored into a texture "
                                  "vertex run; refused.\n");
        return 0;
    }
    const OvParticleVertex vertex{x,     y,    z,      colour,  width, height,
                                  leftU, topV, rightU, bottomV, angle, extra};
    g_pEnv->AddPrimitiveStoreVertex(&vertex);
    return 1;
}

int OvPrimitiveEndTextureVertex()
{
    // No kind of run is passed on: the environment has held the type and corners since the Begin
    // call.
    return g_pEnv ? g_pEnv->EntryPrimitiveStore() : 0;
}

int OvPrimitiveEndParticleVertex()
{
    return g_pEnv ? g_pEnv->EntryPrimitiveStore() : 0;
}

// ---- Submissions ----

int OvPrimitiveSetTextureVertex(const OvTextureVertex* vertices, int32_t count, int32_t corners,
                                const ZrMatrix* matrix)
{
    if (!g_pEnv)
        return 0;
    // A null matrix selects the environment's current one, which is why the environment is tested
    // first.
    return primSubmitTextureVertices(vertices, count, corners,
                                     matrix ? *matrix : *g_pEnv->GetCurrentMatrix());
}

int OvPrimitiveSetParticleVertex(const OvParticleVertex* particles, int32_t count)
{
    if (!g_pEnv || !particles || count < 1)
        return 0;
    // The quads are turned to face the camera, so without an engine camera there are no axes to
    // build them from, and the call ends before touching a slot.
    const OvCamera* camera = g_pEnv->GetCurrentCamera();
    const _sCamera* engineCamera = camera ? camera->GetEngineCamera() : nullptr;
    if (!engineCamera)
        return 0;
    _sPrimitive* slot = primNextSlot();
    if (!slot || !g_pEnv->GetSceneManager())
        return 0;
    // Computed in 64 bits: up to 715827882 particles the six-fold count still fits in 32 bits,
    // beyond that the call is refused.
    const uint64_t output = uint64_t(count) * kPRIM_QUAD_VERTICES;
    if (output > UINT32_MAX
        || !slot->setup(primEngineType(OvPrimitive::uCurrentPrimitiveType), kPRIM_TEXTURE_FORMAT,
                        uint32_t(output)))
        return 0;

    // Only the particle's centre goes through this matrix. Width and height are applied along the
    // camera axes afterwards, so a scale in the matrix moves particles apart but does not enlarge
    // them.
    const ZrMatrix& m = *g_pEnv->GetCurrentMatrix();
    // The transpose of the view rotation: its columns 0 and 1 are the camera's right and up
    // axes in world space, i.e. rows 0 and 1 of the view.
    const _sSerial::_sMatrix34& view = engineCamera->mView;
    const PrimPoint right{view.m[0][0], view.m[0][1], view.m[0][2]};
    const PrimPoint up{view.m[1][0], view.m[1][1], view.m[1][2]};
    uint8_t* list = static_cast<uint8_t*>(slot->getVertexList());
    uint32_t at = 0;
    // Runs backwards, so the last particle comes first in the list and particle 0 is drawn last,
    // over the others. With 3 particles, particle 2 fills vertices 0 to 5 and particle 0 fills 12
    // to 17.
    for (int32_t i = count - 1; i >= 0; --i) {
        const OvParticleVertex& pv = particles[i];
        const PrimPoint centre = primTransform(m, pv.x, pv.y, pv.z);
        // Basis times a turn about z: column 0 = c*right + s*up, column 1 = -s*right + c*up.
        const float a = static_cast<float>(pv.angle) * kPrimAngleToRadian;
        const float s = std::sin(a), c = std::cos(a);
        // At angle 16384, s is 1 and c is 0: b0 becomes up and b1 becomes minus right, a quarter
        // turn counterclockwise as the camera sees it.
        const PrimPoint b0{c * right.x + s * up.x, c * right.y + s * up.y, c * right.z + s * up.z};
        const PrimPoint b1{-s * right.x + c * up.x, -s * right.y + c * up.y,
                           -s * right.z + c * up.z};
        const float hw = pv.width / 2.0f, hh = pv.height / 2.0f;
        auto corner = [&](float da, float db) {
            return PrimPoint{centre.x + da * b0.x + db * b1.x, centre.y + da * b0.y + db * b1.y,
                             centre.z + da * b0.z + db * b1.z};
        };
        const PrimPoint topRight = corner(hw, hh), topLeft = corner(-hw, hh);
        const PrimPoint bottomLeft = corner(-hw, -hh), bottomRight = corner(hw, -hh);
        const uint32_t colour = pv.colour.color;
        // Triangles topRight, topLeft, bottomLeft and bottomLeft, bottomRight, topRight, both
        // wound the same way. This order expects a current type that maps to separate triangles.
        primPutVertex(list, at++, topRight, colour, pv.rightU, pv.topV);
        primPutVertex(list, at++, topLeft, colour, pv.leftU, pv.topV);
        primPutVertex(list, at++, bottomLeft, colour, pv.leftU, pv.bottomV);
        primPutVertex(list, at++, bottomLeft, colour, pv.leftU, pv.bottomV);
        primPutVertex(list, at++, bottomRight, colour, pv.rightU, pv.bottomV);
        primPutVertex(list, at++, topRight, colour, pv.rightU, pv.topV);
    }
    primApplyAttributeBlend(slot);
    slot->attribute.isAlphaBlend = OvPrimitive::bCurrentTransparent == 1;
    g_pEnv->AddVertexBudget(uint32_t(output));
    // A particle submission that would fill the last slot is counted but not drawn.
    if (g_pEnv->CountPrimitive() >= OvEnv::kPOOL_SIZE)
        return 0;
    slot->attribute.usSortGroup = g_pEnv->GetSortGroup();
    g_pEnv->GetSceneManager()->addPrimitive(slot);
    return 1;
}

int OvPolygon3DDrawStrip(const OvTextureVertex* vertices, int32_t count, uint32_t)
{
    // Passing count as corners makes the whole input one strip, so no joining vertices are added:
    // count + 2 - 2 = count.
    primDrawPolygon(kOV_PRIMITIVE_POLYGON3D, vertices, count, count);
    return 1;
}

int OvPolygon2DDrawStrip(const OvTextureVertex* vertices, int32_t count, uint32_t)
{
    primDrawPolygon(kOV_PRIMITIVE_POLYGON2D, vertices, count, count);
    return 1;
}

int OvPolygon2DDrawList(const OvTextureVertex* vertices, int32_t count, int32_t corners, uint32_t)
{
    // Here the input may hold several strips: 8 vertices with 4 corners draw two separate quads in
    // one submission.
    primDrawPolygon(kOV_PRIMITIVE_POLYGON2D, vertices, count, corners);
    return 1;
}

int OvLine3DDrawStrip(const TzVector* points, int32_t count, uint32_t transparent)
{
    _sPrimitive* slot = primNextSlot();
    if (!slot || !g_pEnv->GetSceneManager() || !points || count < 1)
        return 0;
    // Transparency comes from the argument, where any nonzero value counts, and the current type
    // and transparency are neither read nor changed. The texture is cleared because line vertices
    // have no texture coordinates.
    slot->attribute.isAlphaBlend = transparent != 0;
    slot->attribute.pTexture = nullptr;
    if (!slot->setup(_sSceneState::kPRIMITIVE_LINE_STRIP, kPRIM_LINE_FORMAT, uint32_t(count)))
        return 0;
    const ZrMatrix& m = *g_pEnv->GetCurrentMatrix();
    uint8_t* list = static_cast<uint8_t*>(slot->getVertexList());
    for (int32_t i = 0; i < count; ++i) {
        const PrimPoint p = primTransform(m, points[i].x, points[i].y, points[i].z);
        std::memcpy(list + size_t(i) * sizeof(PrimPoint), &p, sizeof(p));
    }
    g_pEnv->AddVertexBudget(uint32_t(count));
    return primQueueSlot(slot);
}

// Does not restore the constructed state: word 5 becomes 0 instead of 4, word 7 becomes 1 instead
// of 0, and word 6 keeps its value. The matrix becomes the identity in both cases.
int OvPrimitiveClear(OvPrimitive* record)
{
    if (!record)
        return 0;
    for (int i = 0; i <= 5; ++i)
        record->word[i] = 0;
    record->word[7] = 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            record->matrix[r][c] = r == c ? 1.0f : 0.0f;
    return 1;
}
