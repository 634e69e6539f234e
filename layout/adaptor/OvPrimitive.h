#pragma once
// Immediate primitives of the layout adaptor: geometry that modules make each frame (particles,
// billboard tails, belts, lines, screen textures). Each submission fills the next free slot of
// the current environment's pool (g_pEnv, 1024 slots a frame), writes its vertices straight into
// the engine's per-frame work buffer transformed by the 3 by 4 part of the current matrix, and
// queues the slot on the environment's scene manager. Strips of a run are joined with degenerate
// triangles so that a run costs one slot; particles become camera-facing quads.
//
// Calling order: OvPrimitiveBegin, OvPrimitiveSetType, OvPrimitiveSetTexture,
// OvPrimitiveSetBlendMode, then one submission or a stored run (Begin...Vertex, store calls, the
// matching End...Vertex), then OvPrimitiveEnd. Texture and blend mode go to the slot the next
// submission fills. A slot keeps its texture and blend preset from its previous use unless they
// are set again.
//
// Results are 1 for success; 0 when a submission was refused (no environment, no slot, no room
// in the work buffer, no camera for particles) or filled the last slot. The polygon draws always
// return 1. A corner count below 1 submits nothing and a partial last strip is dropped.
// Main thread only; the current type and transparency are shared state.
#include <cstdint>

#include "engine/scene/math/sColor8.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/ZrMatrix.h"

class OvTexture;

// Layout primitive types: 1 and 3 triangle strips (3D and 2D polygons), 5 line list, any other
// value a triangle list (particle drawers use 19).
typedef uint32_t OvPrimitiveType;
enum : uint32_t {
    kOV_PRIMITIVE_POLYGON3D = 1,
    kOV_PRIMITIVE_POLYGON2D = 3,
    kOV_PRIMITIVE_LINE = 5,
    kOV_PRIMITIVE_PARTICLE = 19,
};
typedef uint32_t TzTextureSampleMode;

struct OvTextureVertex
{
    float x, y, z;
    float u, v;
    _sSerial::_sColor8 colour;
};
static_assert(sizeof(OvTextureVertex) == 24);

struct OvParticleVertex
{
    float x, y, z;             // centre of the quad
    _sSerial::_sColor8 colour; // of all four corners
    float width;               // along the camera's right axis
    float height;              // along the camera's up axis
    float leftU, topV, rightU, bottomV;
    int32_t angle; // about the view direction, 65536 a full turn
    int32_t extra; // the caller's; carried, never read
};
static_assert(sizeof(OvParticleVertex) == 48);

// The per-slot record of an environment: eight words and a matrix. Only the release step
// touches it.
struct OvPrimitive
{
    uint32_t word[8];
    float matrix[4][4];

    // The layout primitive type and transparency of the next submissions (initially 4 and 1);
    // shared by every environment.
    static uint32_t uCurrentPrimitiveType;
    static uint32_t bCurrentTransparent;

    OvPrimitive();
};
static_assert(sizeof(OvPrimitive) == 96);

int OvPrimitiveBegin();
int OvPrimitiveEnd();
int OvPrimitiveSetTextureFilterMode(TzTextureSampleMode mode);
int OvPrimitiveSetType(OvPrimitiveType type, uint32_t transparent);
// The next slot's blend preset (4 additive, 5 and 6 multiply, 7 inverse, else alpha blend) and
// the blend byte of the attribute in effect.
int OvPrimitiveSetBlendMode(OvBlendMode mode);
// The next slot's texture: texture `surface` of the resource's scene database; none for a null
// resource or a surface beyond the database's textures.
int OvPrimitiveSetTexture(OvTexture* texture, int32_t surface);

int OvPrimitiveBeginTextureVertex(int32_t corners);
int OvPrimitiveBeginParticleVertex();
// Transforms the point by the matrix (with translation; none for null) and stores it.
int OvPrimitiveStoreTextureVertex(float x, float y, float z, float u, float v,
                                  _sSerial::_sColor8 colour, const ZrMatrix* matrix);
int OvPrimitiveStoreParticleVertex(float x, float y, float z, float width, float height,
                                   float leftU, float topV, float rightU, float bottomV,
                                   _sSerial::_sColor8 colour, int32_t angle, int32_t extra);
int OvPrimitiveEndTextureVertex();
int OvPrimitiveEndParticleVertex();

// `count` vertices as strips of `corners` (triangle-strip types, joined into one engine strip)
// or as one list (line and triangle list types), under `matrix` or the current matrix.
int OvPrimitiveSetTextureVertex(const OvTextureVertex* vertices, int32_t count, int32_t corners,
                                const ZrMatrix* matrix);
// Camera-facing quads, two triangles each, written last particle first.
int OvPrimitiveSetParticleVertex(const OvParticleVertex* particles, int32_t count);

// One strip with the environment's texture and the attribute's blend mode; the current type
// becomes 1 (3D) or 3 (2D) and the transparency 1, and stay so.
int OvPolygon3DDrawStrip(const OvTextureVertex* vertices, int32_t count, uint32_t ignored);
int OvPolygon2DDrawStrip(const OvTextureVertex* vertices, int32_t count, uint32_t ignored);
int OvPolygon2DDrawList(const OvTextureVertex* vertices, int32_t count, int32_t corners,
                        uint32_t ignored);
// An untextured line strip of positions.
int OvLine3DDrawStrip(const TzVector* points, int32_t count, uint32_t transparent);

int OvPrimitiveClear(OvPrimitive* record);
