#pragma once
// The small owning types the course-object sets, the path objects and the wall strip share:
// model wrappers, owned world matrices, run-time shapes built from vertex lists, quad batches, the
// per-level shape-header array with its sort states, and the placement matrix of a path object.
// They hold objects of the object system (released with unlink) and engine models, each released
// exactly once by its owner. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/scene/sModel.h"
#include "engine/vertex/sVertex.h"

namespace _sSerial {
class _sGeometry;
class _sDisplayList;
class _sShapeHeader;
class _sState;
} // namespace _sSerial

// Owned world matrices, shared by the models of one course-object set whose matrices are equal.
class cMatrixArray
{
public:
    cMatrixArray() = default;
    // Deletes every non-null matrix.
    virtual ~cMatrixArray();
    cMatrixArray(const cMatrixArray&) = delete;
    cMatrixArray& operator=(const cMatrixArray&) = delete;

    // The held matrix equal to m in all twelve entries, or a new copy of m.
    _sSerial::_sMatrix34* findOrAdd(const _sSerial::_sMatrix34& m);

    std::vector<_sSerial::_sMatrix34*> aMatrix;
};

// An engine model copied by re-binding: the copy shares the source's world matrix.
class cCopyableModel : public _sModel
{
public:
    cCopyableModel() = default;
    // Binds to source's header and enters its world matrix pointer.
    cCopyableModel(const cCopyableModel& source);
    ~cCopyableModel() override = default;
};

// The plain engine model with a world matrix of its own (preload models, wall and quad shapes).
class cStandardModel : public _sStandardModel
{
public:
    // Identity world matrix, registered as the model's.
    cStandardModel();
    // Binds to source's header with a copy of its world matrix's values: moves independently.
    cStandardModel(const cStandardModel& source);
    ~cStandardModel() override = default;

    _sSerial::_sMatrix34 mWorld = _sSerial::_sMatrix34::unit;
};

// A shape built at run time from a vertex list: a geometry with its own vertex buffer, a display
// list of one triangle strip, and a shape header of one shape. All three are null until
// initialize makes them and are released (geometry and display list terminated first) when the
// resource dies.
class cUserResource
{
public:
    // A strip stops at 65,535 vertices: its indices are 16-bit.
    static constexpr size_t kMaxStripVertices = 0xFFFF;

    cUserResource() = default;
    virtual ~cUserResource();
    cUserResource(const cUserResource&) = delete;
    cUserResource& operator=(const cUserResource&) = delete;

    // Position-only vertices, indices 0 .. n - 1. Does nothing once anything exists.
    void initialize(const std::vector<_sSerial::_sVertexP>& vertices,
                    const _sSerial::_sState* state);
    // count vertices of stride bytes (rounded down to a multiple of 4) with the given vertex
    // description, drawn as one triangle strip of the given indices. Does nothing once anything
    // exists, and for a stride below 12 bytes.
    void initialize(const _sSerial::_sState* state, const void* vertices, unsigned long count,
                    unsigned long stride, unsigned long vertexDesc,
                    const std::vector<uint16_t>& indices);
    // Frees the three objects; the resource can be initialised again.
    void release();

    // Whether the last upload skipped the buffer for want of the map entry point (logged once).
    static bool s_bNoMapLogged;

    _sSerial::_sGeometry* pGeometry = nullptr;
    _sSerial::_sDisplayList* pDisplayList = nullptr;
    _sSerial::_sShapeHeader* pShapeHeader = nullptr;
};

// A run-time strip shape with its render state and a model bound to it.
struct sPolyStrip3D : public cUserResource
{
    sPolyStrip3D() = default;
    // Releases the state, then the model, then the shape.
    ~sPolyStrip3D() override;

    _sSerial::_sState* pState = nullptr;
    cStandardModel model;
};

// Sort key of a render state: its shader and its first two textures with their sizes.
struct cSortStateDB
{
    struct sSortState
    {
        std::string strShaderName;
        std::string strTexture0;
        int32_t iPixels0 = 0;
        std::string strTexture1;
        int32_t iPixels1 = 0;

        // By iPixels0, strTexture0, iPixels1, strTexture1, then strShaderName (byte-wise).
        bool operator<(const sSortState& b) const;
        // Shader name and both texture names equal (the sizes are not compared).
        bool sameNames(const sSortState& b) const;
    };
    // The key of state: a state with fewer textures leaves the missing entries empty and 0.
    static sSortState make(const _sSerial::_sState* state);
};

// The per-shape headers of one level, in id order, and the sort states of its database.
struct sShapeHeaderArray
{
    sShapeHeaderArray() = default;
    // Releases every header in order.
    virtual ~sShapeHeaderArray();
    sShapeHeaderArray(const sShapeHeaderArray&) = delete;
    sShapeHeaderArray& operator=(const sShapeHeaderArray&) = delete;

    // The position in set order of the first entry whose names equal key's; the set's size when
    // there is none.
    uint32_t rankOf(const cSortStateDB::sSortState& key) const;

    std::vector<_sSerial::_sShapeHeader*> aShapeHeader;
    std::set<cSortStateDB::sSortState> setSortState;
};

// A batch of up to 256 textured quads drawn as one strip with one render state; the tree drawing
// writes its vertices.
class cQuards
{
public:
    static constexpr unsigned long kMaxQuads = 256;

    cQuards(const _sSerial::_sState* state, unsigned long quadCount, unsigned short sortGroup);
    ~cQuards() = default;
    cQuards(const cQuards&) = delete;
    cQuards& operator=(const cQuards&) = delete;

    const _sSerial::_sState* pState;
    cStandardModel model;
    cUserResource resource;
    std::vector<_sSerial::_sVertexPCT> aVertex;
    _sSerial::_sVector3d vMin = {0.0f, 0.0f, 0.0f};
    _sSerial::_sVector3d vMax = {0.0f, 0.0f, 0.0f};
    int32_t iVertexCapacity = 0;
    float fHalfRightX = 0.0f;
    float fHalfRightZ = 0.0f;
};

// The billboard of one far tree shape: the render state of its card shape, the card's vertex
// colour and texture rectangle, and how many placed trees start their far list with the shape.
struct ShapeAttr
{
    const _sSerial::_sState* pState = nullptr;
    uint32_t uColor = 0x80808080u;
    float afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // u minimum, v minimum, u maximum, v maximum
    uint32_t uTrees = 0;
};

// The billboard descriptions of the far tree shapes and one quad batch per render state.
class cQuardsPack
{
public:
    cQuardsPack() = default;
    // Deletes every batch in key order, then frees both maps.
    virtual ~cQuardsPack();
    cQuardsPack(const cQuardsPack&) = delete;
    cQuardsPack& operator=(const cQuardsPack&) = delete;

    std::map<const _sSerial::_sShapeHeader*, ShapeAttr> mapShapeAttr;
    std::map<const _sSerial::_sState*, cQuards*> mapQuards;
};

// The affine inverse of a bone's default matrix as the course objects take it: the identity
// stays the identity; a linear part with |det| not above 1.1920929e-7 gives the identity
// rotation with the negated translation.
_sSerial::_sMatrix34 inverseDefaultMatrix(const _sSerial::_sMatrix34& m);
