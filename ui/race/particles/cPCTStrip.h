#pragma once
// A textured triangle strip of position-colour-texture vertices: the vertex store the particle
// kinds, the glare sprites, the light trails and the tyre marks write into, and the engine
// primitive it is copied into once a frame (the primitive's vertices live in the engine's shared
// per-frame buffer, so a strip is flushed in every frame in which it is queued or drawn).
//
// Quads are joined into one strip by degenerate triangles: the first quad is 4 vertices, every
// later one 6 (a copy of the last vertex written, its own first vertex twice, its other three),
// so n quads need 6n - 2 vertices. Corners 0-1 lie on one edge and 2-3 on the opposite edge.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sVector3d.h"

class _sAttribute;
class _sPrimitive;
namespace _sSerial {
class _sState;
class _sTexture;
} // namespace _sSerial

// 24 bytes, the engine's vertex format 41 (position, 0xAARRGGBB colour, one texture pair).
struct sPCTVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(sPCTVertex) == 24);

class cPCTStrip
{
public:
    static constexpr uint32_t kVERTEX_FORMAT = 41;
    static constexpr uint32_t kTRIANGLE_STRIP = 4;
    // Preset "efA" of the renderer's primitive shaders.
    static constexpr uint32_t kDEFAULT_SHADER = 6;

    cPCTStrip() = default;
    cPCTStrip(const cPCTStrip&) = delete;
    cPCTStrip& operator=(const cPCTStrip&) = delete;
    ~cPCTStrip() { destroy(); }

    // Room for `capacity` vertices; the primitive's attribute: the texture, world space, no
    // blending, punch-through, blend row 0, no culling, format 41, and a clone of preset 6 as its
    // state (null without a renderer). Returns the state.
    _sSerial::_sState* intialize(_sSerial::_sTexture* texture, uint32_t capacity);
    void destroy();

    sPCTVertex* getVertexArray() { return vertices.data(); }
    const sPCTVertex* getVertexArray() const { return vertices.data(); }
    uint32_t getCapacity() const { return uint32_t(vertices.size()); }
    _sAttribute* getAttribute();
    uint32_t getVertexCount() const { return vertexCount; }
    const _sPrimitive* getPrimitive() const { return primitive; }

    // Copies the first n vertices (at most the capacity) into the primitive from the shared
    // buffer; without room there the primitive holds none this frame.
    void flush(uint32_t n);
    // Queued into the scene manager when it is collecting packets and the strip holds vertices.
    void draw(uint32_t sceneManagerId);
    // Drawn at once, inside a scene-manager callback.
    void drawOnCallback();

    // The strip layout: where quad k starts and how many vertices k quads take.
    static uint32_t verticesForQuads(uint32_t quads) { return quads == 0 ? 0 : 6 * quads - 2; }
    // Appends one quad at `count` (the vertices written so far), returning the new count. The
    // caller guarantees the room (at most one quad per pool slot).
    static uint32_t appendQuad(sPCTVertex* out, uint32_t count, const sPCTVertex corners[4]);

private:
    std::vector<sPCTVertex> vertices;
    _sPrimitive* primitive = nullptr;
    _sSerial::_sState* state = nullptr;
    uint32_t vertexCount = 0;
};
