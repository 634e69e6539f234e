#pragma once
// The vertex data of a scene database: the vertex layout, count and sizes, and a vertex array
// that holds the vertices. initialize copies them into one GL vertex buffer object through which
// every display list naming the geometry is drawn; terminate deletes it. The database owns its
// geometries; display lists refer to them without owning them.

#include <cstdint>

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"

class _sVertexDeclaration;

namespace _sSerial {

class Lib_sSerial;
class _sVertexArray;

// vertexSize is the number of bytes uploaded (vertexNumber * strideSize).
#define _sGeometry_FIELDS(F)                                                                       \
    F(VALUE, uint32_t, vertexDesc, "u32", 0, 0)                                                    \
    F(VALUE, uint32_t, vertexNumber, "u32", 0, 0)                                                  \
    F(VALUE, uint32_t, vertexSize, "u32", 0, 0)                                                    \
    F(VALUE, uint32_t, strideSize, "u32", 0, 0)                                                    \
    F(STRONG_REF, _sVertexArray, vertexArray, 0)                                                   \
    F(STRONG_REF, _sVertexArray, userVertexArray, 0)                                               \
    F(VALUE, uint32_t, userVertexArrayElementNumber, "u32", 0, 0)                                  \
    F(VALUE, uint8_t, flag, "u8", 0, 0)

class _sGeometry : public _sResource
{
    MORVANE_CLASS(_sSerial, _sGeometry, _sResource, Lib_sSerial)

public:
    // Vertex description bits. Present elements follow one another in this order from byte 0
    // of a vertex; a weight word is present only when both of its bits are set.
    enum : uint32_t {
        kDESC_POSITION = 0x0001,      // 3 floats, 12 bytes
        kDESC_NORMAL = 0x0002,        // 3 floats, 12 bytes
        kDESC_NORMAL_SHORT = 0x2000,  // 3 normalised shorts and a pad, 8 bytes
        kDESC_TANGENT = 0x0004,       // 4 floats, 16 bytes
        kDESC_TANGENT_SHORT = 0x4000, // 4 normalised shorts, 8 bytes
        kDESC_COLOR = 0x0008,         // 4 normalised bytes
        kDESC_TEXCOORD0 = 0x0020,     // 2 floats each set
        kDESC_TEXCOORD1 = 0x0040,
        kDESC_TEXCOORD2 = 0x0080,
        kDESC_TEXCOORD3 = 0x0100,
        kDESC_WEIGHT0 = 0x0600, // 4 normalised bytes
        kDESC_WEIGHT1 = 0x1800, // 4 normalised bytes
    };

    enum : uint8_t {
        kFLAG_NO_BUFFER = 0x04,      // initialize makes no vertex buffer
        kFLAG_MAP_READ_WRITE = 0x08, // run-time rewrites map the buffer read-write
    };

    // Run-time members, never stored.
    _sVertexDeclaration* vertexDeclaration = nullptr; // set: drawing takes the layout from it
    uint32_t vertexBufferObjectID = 0;                // GL buffer name; 0 = none

    // Uploads vertexSize bytes of the vertex array into a new static vertex buffer; with flag
    // bit 0x04 it makes none and returns true. False, with no buffer made, when the geometry
    // cannot be drawn safely: vertexSize beyond what the vertex array holds, or vertexNumber
    // vertices of strideSize bytes (each wide enough for the elements of vertexDesc) beyond
    // vertexSize. A buffer the geometry already held is deleted before the new one is made.
    bool initialize();
    // Sets the layout from the arguments and uploads caller data (null: storage without
    // contents) into a new dynamic vertex buffer; flag and the vertex array are ignored. False,
    // with no buffer made, when vertexNumber * strideSize does not fit 32 bits.
    bool initialize(const void* vertexData, uint32_t vertexNumber, uint32_t strideSize,
                    uint32_t vertexDesc);
    // Deletes the vertex buffer, if any; the geometry can be initialised again.
    void terminate();
    // Frees the vertex data of the vertex array (keeping the array object and the fields).
    void deleteVertexArray();

    // Bytes of one vertex that vertexDesc describes.
    static uint32_t getDescribedVertexBytes(uint32_t vertexDesc);
    // Bytes the vertex array holds (vertex count * record size); 0 for none.
    uint64_t getVertexArrayBytes() const;
    // True when the stored sizes allow an upload and a draw that stay inside the data
    // (initialize's check for scene data).
    bool isLayoutWithinData() const;

    // vertexBufferObjectID 0, flag 0, no vertex declaration.
    void postCreate() override;
};

} // namespace _sSerial
