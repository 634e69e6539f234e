/*
 * Fills one engine primitive with quads and hands it to a scene manager, frame by frame. A begin
 * call reserves vertices for quadCount quads and copies the attributes, addPrimitive then writes
 * single quads, and endPrimitive queues the result and drops the vertices. The count, sort group
 * and blend members are read by the begin, so they must be set before it. When the reservation
 * fails, reserved() is false and the writes do nothing.
 */
#include "ui/modules/cMomPrimitive.h"

#include <cstring>

#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/adaptor/OvTexture.h"
#include "render/cRenderer.h"
#include "render/shaders/cPrimitiveShaderPreset.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace {

struct VertexPC
{
    float x, y, z;
    uint32_t colour;
};
struct VertexPCT
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The vertex list is cast straight to these structs, so their sizes are the strides of the two
// formats: 12 bytes of position plus 4 of colour, and 8 more for u and v.
static_assert(sizeof(VertexPC) == 16 && sizeof(VertexPCT) == 24);

// Relies on first being 6 x i and count being 6n - 2. With three quads (16 vertices), quad 1 at
// vertex 6 fills 4 and 5 before it and 10 and 11 after it. Vertex 11 copies vertex 12, which may
// not be written yet; quad 2 then fills 10 and 11 again. Since both neighbours fill a gap, the
// quads may be written in any order.
template <class V>
void joinStrip(V* v, uint32_t first, uint32_t count)
{
    // The previous quad's last corner and this quad's first close the gap before it; this
    // quad's last corner opens the gap after it (the next quad completes it).
    if (first >= 6) {
        v[first - 2] = v[first - 3];
        v[first - 1] = v[first];
    }
    if (first + 4 < count)
        v[first + 4] = v[first + 3];
    if (first + 5 < count)
        v[first + 5] = v[first + 6];
}

} // namespace

cMomPrimitive::cMomPrimitive()
{
    cVeloGlobalSpace::incOv();
}

cMomPrimitive::~cMomPrimitive()
{
    cVeloGlobalSpace::decOv();
    delete primitive;
}

void cMomPrimitive::initialize(long shaderId)
{
    if (!primitive)
        primitive = new _sPrimitive;
    if (shaderId < 0)
        return;
    if (cPrimitiveShaderPreset* presets = cRenderer::primitiveShaderPreset())
        primitive->attribute.pState = presets->getState(uint32_t(shaderId));
}

bool cMomPrimitive::reserved() const
{
    return primitive && primitive->pVertexList;
}

// A count of 0 or below, or a refused setup, ends in terminate(), so that no vertices of an
// earlier reservation are left for reserved() to report. Two quads ask for 10 vertices.
void cMomPrimitive::reserve(uint32_t type, uint32_t flags)
{
    if (!primitive)
        return;
    const uint32_t quads = quadCount > 0 ? uint32_t(quadCount) : 0;
    if (quads == 0 || !primitive->setup(type, flags, stripVertices(quads)))
        primitive->terminate();
}

// Runs at the end of both begins; a member changed after the begin reaches the engine only with
// the next one. The sort group is cut to 16 bits.
void cMomPrimitive::copyAttributeState()
{
    if (!primitive)
        return;
    primitive->attribute.isAlphaBlend = alphaBlend != 0;
    primitive->attribute.usSortGroup = uint16_t(sortGroup);
    primitive->attribute.BlendMode = _sAttribute::BlendModeType(uint32_t(blendMode));
}

void cMomPrimitive::beginPrimitive(OvTexture* texture)
{
    if (texture) {
        reserve(kTYPE_TRIANGLE_STRIP, kFORMAT_PCT);
        _sSerial::_sTexture* surface = texture->GetSurface(textureIndex);
        if (primitive)
            primitive->attribute.pTexture = surface;
        if (surface) {
            textureWidth = surface->width;
            textureHeight = surface->height;
        }
        // The replaced zero is stored in the member, so the size stays that of this texture on
        // later frames until the caller writes 0 again.
        if (cellWidth == 0)
            cellWidth = textureWidth;
        if (cellHeight == 0)
            cellHeight = textureHeight;
    } else {
        reserve(kTYPE_LINE_STRIP, kFORMAT_PC);
        if (primitive)
            primitive->attribute.pTexture = nullptr;
    }
    copyAttributeState();
}

void cMomPrimitive::beginPrimitive(_sSerial::_sTexture* texture)
{
    if (texture) {
        reserve(kTYPE_TRIANGLE_STRIP, kFORMAT_PCT);
        if (primitive)
            primitive->attribute.pTexture = texture;
    } else if (primitive) {
        primitive->terminate();
    }
    copyAttributeState();
}

// The halves are cut to whole units while addPrimitive keeps the exact ones. A 64 by 32 cell with
// code 0 gives (32, -16), so the quad spans x 0 to 64 and y -32 to 0; a 5 wide cell gives 2, and
// the quad spans -0.5 to 4.5.
void cMomPrimitive::calcPivot(long code, _sSerial::_sVectorStruct3d& offset) const
{
    const float hw = float(cellWidth) * 0.5f;
    const float hh = float(cellHeight) * 0.5f;
    const float w = float(int32_t(hw));
    const float h = float(int32_t(hh));
    // Rows: pivot code 0 to 8; any other code is the code-0 placement.
    static const int8_t kSign[9][2] = {
        {1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 0}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1},
    };
    const int8_t* s = kSign[code >= 0 && code <= 8 ? code : 0];
    offset.x = float(s[0]) * w;
    offset.y = float(s[1]) * h;
    offset.z = 0.0f;
}

void cMomPrimitive::calcUV(float* u0, float* u1, float* v0, float* v1, long cell) const
{
    if (cell < 0 || cellWidth <= 0 || cellHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) {
        // A negative cell takes the fixed rectangle; so does a grid without cells, which has no
        // cell to cut.
        *u0 = uMin;
        *u1 = uMax;
        *v0 = vMin;
        *v1 = vMax;
        return;
    }
    // Whole cells only: a 256 by 128 texture with 100 by 50 cells has 2 columns and 2 rows, and
    // cell 3 then gets u from 0.390625 to 0.78125, which is 100 to 200 texels. A cell larger than
    // the texture gives 0 here and would divide by zero below.
    const int32_t cols = textureWidth / cellWidth;
    const int32_t rows = textureHeight / cellHeight;
    if (cols <= 0 || rows <= 0) {
        *u0 = uMin;
        *u1 = uMax;
        *v0 = vMin;
        *v1 = vMax;
        return;
    }
    long column, row;
    if (columnOrder == 0) {
        row = cell / cols;
        column = cell % cols;
    } else {
        column = cell / rows;
        row = cell % rows;
    }
    // The factors keep whole cells when the texture is not a multiple of the cell size.
    const float fu = float(cellWidth * cols) / float(textureWidth);
    const float fv = float(cellHeight * rows) / float(textureHeight);
    *u0 = float(column) / float(cols) * fu;
    *u1 = float(column + 1) / float(cols) * fu;
    *v0 = float(row) / float(rows) * fv;
    *v1 = float(row + 1) / float(rows) * fv;
}

void cMomPrimitive::addPrimitive(long firstVertex, const _sSerial::_sColor8& colour, long cell,
                                 const _sSerial::_sMatrix34& matrix) const
{
    if (!reserved() || firstVertex < 0)
        return;
    const uint32_t count = primitive->ulVertexNumber;
    const uint32_t first = uint32_t(firstVertex);
    // Testing first > count before subtracting keeps the unsigned difference from wrapping. With
    // 16 vertices, first 12 still fits and 18 is refused.
    if (first > count || count - first < 4)
        return;
    _sSerial::_sVectorStruct3d f;
    calcPivot(pivot, f);
    const float hw = float(cellWidth) * 0.5f;
    const float hh = float(cellHeight) * 0.5f;
    // Corners run top left, top right, bottom left, bottom right, the order in which a strip forms
    // the quad from two triangles.
    const float cx[4] = {f.x - hw, f.x + hw, f.x - hw, f.x + hw};
    const float cy[4] = {f.y + hh, f.y + hh, f.y - hh, f.y - hh};
    // The type set by the begin tells which vertex struct the list holds; the other one would
    // write with the wrong stride.
    if (primitive->ulPrimitiveType == kTYPE_TRIANGLE_STRIP) {
        float u0, u1, v0, v1;
        calcUV(&u0, &u1, &v0, &v1, cell);
        const float us[4] = {u0, u1, u0, u1};
        const float vs[4] = {v0, v0, v1, v1};
        auto* v = static_cast<VertexPCT*>(primitive->pVertexList);
        for (uint32_t k = 0; k < 4; ++k) {
            const _sSerial::_sVector3d p = matrix.transformPoint({cx[k], cy[k], 0.0f});
            v[first + k] = {p.x, p.y, p.z, colour.color, us[k], vs[k]};
        }
        joinStrip(v, first, count);
    } else {
        auto* v = static_cast<VertexPC*>(primitive->pVertexList);
        for (uint32_t k = 0; k < 4; ++k) {
            const _sSerial::_sVector3d p = matrix.transformPoint({cx[k], cy[k], 0.0f});
            v[first + k] = {p.x, p.y, p.z, colour.color};
        }
        joinStrip(v, first, count);
    }
}

void cMomPrimitive::endPrimitive(_sSceneManager* manager)
{
    if (!primitive)
        return;
    if (manager && primitive->pVertexList)
        manager->addPrimitive(primitive);
    // Runs without a manager too, so each frame needs a new begin before quads can be written.
    primitive->terminate();
}

int cMomPrimitive::destroy()
{
    SetDeleteDelay(1);
    return OvContainer::Destroy();
}
