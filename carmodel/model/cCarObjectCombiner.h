#pragma once
// Bakes the part objects of a loaded car into one model object. Non-transparent shapes with the
// same material name merge into one stitched triangle strip; transparent shapes are copied one
// by one, in an order that keeps each part's drawing order and groups equal shaders. Every
// vertex is moved into car space by its part's world matrix; the results share a few vertex
// pools (16-bit indices, so each pool stays below 65,536 vertices) and one index buffer.
//
//     combiner.destroy();
//     combiner.sources.push_back({header, 0, count, &partWorld, sortGroup});
//     combiner.combine(config, textureCombiner);   // textureCombiner may be null
//     cCarObject* car = combiner.combinedObject;   // null when nothing could be combined
//     ...
//     combiner.destroy();                          // before deleting it
//
// The sources must stay alive while combining and their geometries must still hold their CPU
// vertex arrays. `build` is the CPU half (no GL call): grouping, ordering, merging into pools.
// Main thread only.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

namespace _sSerial {
class _sDisplayList;
class _sGeometry;
class _sPrimitiveList;
class _sSceneDatabase;
class _sShape;
class _sShapeHeader;
class _sState;
class _sVertexArray;
} // namespace _sSerial

class cCarObject;
class cShaderConfig;
class cTextureCombiner;

class iCarObjectCombiner
{
public:
    struct SourceObject
    {
        _sSerial::_sShapeHeader* shapeHeader;
        uint32_t firstShape;
        uint32_t shapeCount;
        _sSerial::_sMatrix34* worldMatrix;
        uint16_t sortGroup;
    };

    std::vector<SourceObject> sources;

    iCarObjectCombiner() = default;
    virtual ~iCarObjectCombiner() = default;
    iCarObjectCombiner(const iCarObjectCombiner&) = delete;
    iCarObjectCombiner& operator=(const iCarObjectCombiner&) = delete;

    virtual void initialize() { sources.clear(); }
    virtual void destroy() { sources.clear(); }

    // Corner 0 to 7 of the header's box through the matrix (a null matrix: the identity).
    _sSerial::_sVector3d getBBoxPosition(const _sSerial::_sShapeHeader* header,
                                         unsigned long corner,
                                         const _sSerial::_sMatrix34* matrix) const;
    // The axis-aligned box around every source header's box through its matrix; zero without
    // sources.
    void getSourcesBox(_sSerial::_sVector3d& center, _sSerial::_sVector3d& size) const;
    // A source's shapes that exist: its range clamped to the header's shape array.
    static uint32_t rangeEnd(const SourceObject& source);
    // The vertices of a geometry that its CPU array really holds at its stride (0 without one).
    static uint64_t getCpuVertexNumber(const _sSerial::_sGeometry* geometry);
    // A primitive list can be copied when its vertex range lies within the first arrayVertices
    // vertices, its index range within the index owner's array, and every index it reads within
    // its vertex range; else stitching it would read or write past an array.
    static bool isCopyable(const _sSerial::_sPrimitiveList* primitive,
                           const _sSerial::_sDisplayList* owner, uint64_t arrayVertices);
};

class cCarObjectCombiner : public iCarObjectCombiner
{
public:
    struct SortShapeInfo
    {
        _sSerial::_sShape* shape;
        _sSerial::_sShapeHeader* shapeHeader;
        int32_t transparentIndex;
    };

    _sSerial::_sSceneDatabase* sceneDatabase = nullptr;
    std::vector<_sSerial::_sGeometry*> geometries;
    std::vector<_sSerial::_sShape*> opaqueShapes;
    std::vector<_sSerial::_sShape*> transparentShapes;
    _sSerial::_sDisplayList* sharedIndexList = nullptr;
    cCarObject* combinedObject = nullptr;

    cCarObjectCombiner() = default;
    // Frees the member arrays only: owners call destroy() first.
    ~cCarObjectCombiner() override = default;

    void initialize() override { sources.clear(); }
    void destroy() override;
    void destroyCombinedResource();

    void combine(const cShaderConfig* config, cTextureCombiner* textureCombiner);
    // The CPU half of combine: materials, groups, merged and ordered shapes in pools whose CPU
    // arrays are kept. False when no shape was built (nothing is then left behind).
    bool build();

    // Merges shapes into one new strip shape in a pool of `geometries`; null, with nothing
    // changed, when the shapes cannot be merged safely (see the source).
    _sSerial::_sShape* combineShape(std::vector<_sSerial::_sShape*>& shapes,
                                    std::vector<_sSerial::_sGeometry*>& geometries,
                                    _sSerial::_sDisplayList* sharedIndexList) const;
    // An empty vertex array of the layout the description names; null for any other value.
    _sSerial::_sVertexArray* createVertexArray(unsigned long vertexDesc) const;
    // The layout code ("PnCT") of a description; null when no layout with a position matches.
    static const char* getVertexCode(unsigned long vertexDesc);

    // ---- Transparent ordering ----
    unsigned long insertWithShaderName(std::vector<_sSerial::_sShape*>& list, unsigned long start,
                                       _sSerial::_sShape* shape) const;
    unsigned long insertWithShaderNameReversed(std::vector<_sSerial::_sShape*>& list,
                                               unsigned long start, _sSerial::_sShape* shape) const;
    int getShaderSwitchNumber(const std::vector<_sSerial::_sShape*>& list) const;
    void realignTransparentShape(const std::vector<SourceObject>& sources,
                                 std::vector<SortShapeInfo>& out) const;
    // The last two steps of the ordering: each record moves next to an equal shader among the
    // neighbouring records of other headers, first forward, then back, never past a record of its
    // own header.
    void reorderRecords(std::vector<SortShapeInfo>& records) const;

    _sSerial::_sState* getMaterialByName(std::vector<_sSerial::_sState*>& materialList,
                                         const char* name) const;
    _sSerial::_sMatrix34* getOwnerMatrix(const _sSerial::_sShape* shape) const;
    // Diagnostic walks; they change nothing and print nothing.
    void dump();
    void dump(const SortShapeInfo&) const {}

    // The shader name of a shape's material, "" when unset.
    static const char* shaderNameOf(const _sSerial::_sShape* shape);

private:
    // The material list and the groups (by material name) of the current sources.
    void collectMaterials(std::vector<_sSerial::_sState*>& materials) const;
    void releaseShape(_sSerial::_sShape* shape);

    std::vector<_sSerial::_sState*> materialList_;
    // The part shape each combined shape was made from (its atlas entry), opaque ones first.
    std::vector<_sSerial::_sShape*> sourceShapes_;
};
