#pragma once
// The game's begin/end drawer of a few lines, polygons or textured quads in the current frame:
// one shared instance collects the vertices of one primitive at a time at the end of the engine's
// primitive work buffer, with colour, texture, blending and an optional local matrix, and hands
// the finished primitive to a scene manager, which draws it in the next frame's draw phase. The
// application creates the shared instance with the scene and deletes it with the scene. Main
// thread, update phase only.
//
// Room is checked: a vertex, rectangle or allocation that does not fit drops the whole primitive
// being built (end queues nothing), gives back the room it had taken and counts one overflow.
#include <cstdint>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"

class _sSceneManager;
namespace _sSerial {
class _sTexture;
}

class cPrimitive : public _sPrimitive
{
public:
    enum PRIMITIVETYPE : uint32_t {
        kPRIMITIVE_LINE = 0,        // line strip, 3D, positions
        kPRIMITIVE_LINE_2D = 1,     // line strip, screen, positions
        kPRIMITIVE_POLYGON = 2,     // triangle strip, 3D, positions
        kPRIMITIVE_POLYGON_2D = 3,  // triangle strip, screen, positions
        kPRIMITIVE_TEXTURED = 4,    // triangle strip, 3D, positions and texture coordinates
        kPRIMITIVE_TEXTURED_2D = 5, // triangle strip, screen, positions and texture coordinates
        kPRIMITIVE_TYPES = 6,
    };

    PRIMITIVETYPE kind = kPRIMITIVE_LINE;
    bool isLocalMatrix = false; // setMatrix was called for the primitive being built

    static cPrimitive* pInstance;

    cPrimitive() = default;
    ~cPrimitive() override;
    cPrimitive(const cPrimitive&) = delete;
    cPrimitive& operator=(const cPrimitive&) = delete;

    // ---- The shared instance ----
    static void initialize();
    static void terminate();

    // Starts a primitive: identity local matrix, a fresh render attribute for the kind, no
    // vertices yet. A primitive begun and not ended is abandoned.
    static void begin(PRIMITIVETYPE type);
    static void setColor(const _sSerial::_sColor8& color);
    static void setTexture(_sSerial::_sTexture* texture);
    static void enableAlphaBlend(bool on);
    static void setBlendMode(_sAttribute::BlendModeType mode);
    static void setDepthBias(int8_t bias);
    static void setSortGroup(uint16_t group);
    // The alpha test with its reference value.
    static void enablePunchThrough(bool on, uint32_t reference);
    // Every position of the primitive is multiplied by this matrix when it ends.
    static void setMatrix(const _sSerial::_sMatrix34& matrix);

    // Each vertex is stored in the layout of the kind being built: texture coordinates are
    // zero where the call gives none and left out where the kind has none.
    static void setVertex(float x, float y, float z);
    static void setVertex(float x, float y, float z, float u, float v);
    // (x0, y0), (x1, y0), (x0, y1), (x1, y1) at depth z: one quad as a triangle strip.
    static void setRectangle(float x0, float y0, float x1, float y1, float z);
    // The same corners with texture coordinates (0, 0), (1, 0), (0, 1), (1, 1).
    static void setRectanglePT(float x0, float y0, float x1, float y1, float z);
    // Room at the end of the work buffer, rounded up to whole 32-bit words so that vertices
    // after it stay aligned; the vertex count is not changed. While a primitive is built the
    // room becomes part of it (callers write vertices there and set ulVertexNumber). Null when
    // it does not fit, which also drops the primitive being built.
    static void* alloc(uint32_t bytes);
    // Applies the local matrix and queues the primitive into the manager. The queued primitive,
    // or null when nothing was queued (no manager, no vertices, dropped, or no room in the
    // manager's list or the attribute buffer).
    static _sPrimitive* end(_sSceneManager* manager);

    // Red, green and blue lines of the given length along the x, y and z axes of matrix.
    static void drawAxis(const _sSerial::_sMatrix34& matrix, float length, _sSceneManager* manager);

    // Primitives dropped and allocations refused since initialize.
    static uint32_t getOverflowCount() { return s_overflowCount; }

    // ---- Member forms for an object of the caller's own ----
    void doPreparation(PRIMITIVETYPE type);
    // The matrix step of end.
    void multMatrix();
    _sPrimitive* addToScene(_sSceneManager* manager);

    bool isDropped() const { return m_dropped; }

private:
    // A vertex as every call hands it in; stored with the kind's stride.
    struct Vertex
    {
        float x, y, z, u, v;
    };

    // Appends vertices only when all of them fit right behind the ones before.
    void appendVertices(const Vertex* vertices, uint32_t count);
    // Room right behind this primitive's bytes, or null (the primitive dropped).
    uint8_t* takeRoom(uint32_t bytes);
    void drop();
    // Gives the primitive's bytes back when nothing was taken after them.
    void releaseRoom();
    uint32_t getStride() const;

    uint32_t m_start = 0; // the primitive's bytes in the work buffer: [m_start, m_end)
    uint32_t m_end = 0;
    bool m_dropped = false;

    // The primitive between its begin and its end, whose room grows with each vertex call.
    static cPrimitive* s_pBuilding;
    static uint32_t s_overflowCount;
};
