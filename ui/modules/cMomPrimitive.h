#pragma once
// The draw helper of the game's layout modules: one engine immediate primitive that a module
// refills every frame with quads cut from a texture grid, each placed by a 3 by 4 matrix and
// coloured with one 8-bit colour, then queues on a scene manager.
//
// The quads of one helper form one triangle strip of 6n - 2 vertices: quad i takes vertices 6i
// to 6i + 3, and the two vertices between quads repeat the last corner of one and the first of
// the next, so the joining triangles have no area. A module may therefore address quad i at
// vertex 6 x i and never write past the reservation. A reservation the engine refuses leaves
// the primitive without vertices; every write of that frame is then skipped.
//
//     cMomPrimitive* p = new cMomPrimitive;
//     p->initialize(cVeloGlobalSpace::getPrimitiveShader(branch));
//     p->quadCount = 3;
//     p->beginPrimitive(leafTexture);
//     for (i = 0; i < 3; ++i) p->addPrimitive(6 * i, colour, i, matrix);
//     p->endPrimitive(g_pEnv->GetSceneManager());
//     ...
//     p->destroy();   // deleted by the adaptor's deletion check, two checks later
//
// Main thread only.
#include <cstdint>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "layout/adaptor/ZrBase.h"

class OvTexture;
class _sPrimitive;
class _sSceneManager;
namespace _sSerial {
class _sTexture;
}

class cMomPrimitive : public OvContainer
{
public:
    // Engine primitive types and vertex formats the helper writes.
    enum : uint32_t {
        kTYPE_LINE_STRIP = 2,
        kTYPE_TRIANGLE_LIST = 3,
        kTYPE_TRIANGLE_STRIP = 4,
        kFORMAT_PC = 9,   // position, colour
        kFORMAT_PCT = 41, // position, colour, one texture coordinate set
    };
    // Vertices a strip of n quads takes.
    static constexpr uint32_t stripVertices(uint32_t quads) { return quads ? 6 * quads - 2 : 0; }

    _sPrimitive* primitive = nullptr;
    uint32_t sortGroup = 0;
    int32_t textureIndex = 0;
    int32_t blendMode = 0;
    int32_t quadCount = 1;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t cellWidth = 0; // 0: the texture's size, taken at a begin with a layout texture
    int32_t cellHeight = 0;
    int32_t columnOrder = 0; // 0 row by row, else column by column
    uint8_t alphaBlend = 1;
    int32_t pivot = 4;
    float uMin = 0.0f, uMax = 1.0f, vMin = 0.0f, vMax = 1.0f; // cell -1

    // Counted in the registry's live helper count for its whole life.
    cMomPrimitive();
    ~cMomPrimitive() override;

    // Makes the engine primitive; a shader id of 0 or more takes the renderer's primitive shader
    // preset of that id (when the renderer has one), a negative id the vertex format's default.
    void initialize(long shaderId);
    // With a layout texture: a textured strip of quadCount quads, the attribute's texture the
    // layout texture's surface textureIndex, the texture size from it, zero cell sizes replaced
    // by it. Null: an untextured line strip. Then the blend flags and sort group.
    void beginPrimitive(OvTexture* texture);
    // With a texture: a textured strip and that texture, the sizes left alone. Null reserves
    // nothing. Then the blend flags and sort group.
    void beginPrimitive(_sSerial::_sTexture* texture);
    // One quad at vertex firstVertex; nothing when the quad does not lie inside the reservation.
    void addPrimitive(long firstVertex, const _sSerial::_sColor8& colour, long cell,
                      const _sSerial::_sMatrix34& matrix) const;
    void calcUV(float* u0, float* u1, float* v0, float* v1, long cell) const;
    // The offset of the quad's centre from its origin for a pivot code; z 0.
    void calcPivot(long code, _sSerial::_sVectorStruct3d& offset) const;
    // Queues the primitive (when it holds vertices) and detaches its vertices.
    void endPrimitive(_sSceneManager* manager);
    // Hands the helper to the adaptor's deferred deletion. Returns 1.
    int destroy();

    // True while the primitive holds vertices for this frame.
    bool reserved() const;

private:
    void reserve(uint32_t type, uint32_t flags);
    void copyAttributeState();
};
