/*
 * Merges the shapes of several source objects into one car object that draws in fewer steps.
 * Opaque shapes with the same material name become one strip each, while transparent shapes stay
 * separate and are reordered to lower the number of shader changes. `build` does this in main
 * memory: `combineShape` appends vertices to geometry pools, one or more for each vertex layout,
 * and indices to one shared list. `combine` runs `build`, uploads the result, converts texture
 * coordinates, drops the CPU vertices and wraps it all in a scene database and a `cCarObject`. The
 * sources must be in place first, and their materials are used directly, not copied.
 */
#include "carmodel/model/cCarObjectCombiner.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "carmodel/model/cTextureCombiner.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectSystem.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertex.h"
#include "engine/vertex/sVertexArray.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceDuplicator.h"

using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sMatrix34;
using _sSerial::_sPrimitiveList;
using _sSerial::_sShape;
using _sSerial::_sShapeHeader;
using _sSerial::_sState;
using _sSerial::_sVector3d;

namespace {

constexpr uint8_t kCOMBINED_FILL_TRANSPARENT = 2;
constexpr uint8_t kCOMBINED_CULLMODE_CW = 0;
// 16-bit indices address a pool.
constexpr uint64_t kCOMBINED_POOL_LIMIT = 65536;

// Signs that turn a box centre and size into its eight corners; `getBBoxPosition` multiplies them
// by half the size.
const int kBOX_CORNERS[8][3] = {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},
                            {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1}};

// A missing state gives an empty name instead of null, so callers can pass the result straight to
// `strcmp`.
const char* materialNameOf(const _sState* state)
{
    return state ? state->name.getText() : "";
}

// A shape without a state counts as not transparent; `build` tests the state separately before
// grouping.
bool isTransparent(const _sShape* shape)
{
    return shape && shape->state && shape->state->fillType == kCOMBINED_FILL_TRANSPARENT;
}

// The description bits of each letter of a layout code, in the order the codes spell them.
struct CodeLetter
{
    const char* letters;
    uint32_t bits;
};
// The first entry that is a prefix of the remaining code wins, so "T2" has to stand before "T".
// With the two swapped, "PT2" would match "T", then find no entry for the "2" and come out as 0.
constexpr CodeLetter kLETTERS[] = {
    {"P", _sGeometry::kDESC_POSITION},
    {"N", _sGeometry::kDESC_NORMAL},
    {"n", _sGeometry::kDESC_NORMAL_SHORT},
    {"B", _sGeometry::kDESC_NORMAL | _sGeometry::kDESC_TANGENT},
    {"b", _sGeometry::kDESC_NORMAL_SHORT | _sGeometry::kDESC_TANGENT_SHORT},
    {"C", _sGeometry::kDESC_COLOR},
    {"T2", _sGeometry::kDESC_TEXCOORD0 | _sGeometry::kDESC_TEXCOORD1},
    {"T", _sGeometry::kDESC_TEXCOORD0},
    {"W2", _sGeometry::kDESC_WEIGHT0},
    {"W4", _sGeometry::kDESC_WEIGHT0 | _sGeometry::kDESC_WEIGHT1},
};

// The description a layout code spells; 0 for a code that does not begin with a position.
uint32_t descOfCode(const char* code)
{
    if (code[0] != 'P')
        return 0;
    uint32_t desc = 0;
    for (const char* c = code; *c;) {
        bool matched = false;
        // Consumes one entry per round: "PNT2" takes "P", "N" and "T2", giving position, normal
        // and both texture coordinate bits.
        for (const CodeLetter& letter : kLETTERS) {
            const size_t n = std::strlen(letter.letters);
            if (std::strncmp(c, letter.letters, n) == 0) {
                desc |= letter.bits;
                c += n;
                matched = true;
                break;
            }
        }
        // One unknown letter voids the whole code, so a layout this table cannot spell is not
        // mistaken for a simpler one.
        if (!matched)
            return 0;
    }
    return desc;
}

// Where a shape's indices come from: the end of its display list's sharing chain.
const _sDisplayList* indexOwnerOf(const _sDisplayList* list)
{
    return list ? list->getChainEnd() : nullptr;
}

// What one shape adds to a merged strip, checked before anything is written.
struct ShapeWork
{
    // `matrix` is null when the vertices are to be copied unmoved. `vertices` and `indices` are
    // sums over the shape's primitives; `indices` already includes the joining indices.
    _sShape* shape;
    const _sMatrix34* matrix;
    uint64_t vertices;
    uint64_t indices;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// iCarObjectCombiner

uint32_t iCarObjectCombiner::rangeEnd(const SourceObject& source)
{
    // The sum is made in 64 bits so that a large `shapeCount` cannot wrap, then cut to the
    // header's size: first 4, count 10, 9 shapes gives 9. A null header gives 0, which keeps loops
    // up to this end from running and lets them use `shapeHeader` without a test.
    const uint64_t size = source.shapeHeader ? uint64_t(std::max(source.shapeHeader->shape.getSize(), 0)) : 0;
    return uint32_t(std::min<uint64_t>(uint64_t(source.firstShape) + source.shapeCount, size));
}

// Tells whether a primitive can be copied without reading outside the vertex or index data.
// `owner` must not be null; `combineShape` checks that first.
bool iCarObjectCombiner::isCopyable(const _sPrimitiveList* primitive, const _sDisplayList* owner, uint64_t arrayVertices)
{
    if (!primitive || primitive->indexNumber == 0 || primitive->startNumber > primitive->endNumber)
        return false;
    // `endNumber` is inclusive, so with 100 vertices the highest allowed value is 99.
    if (uint64_t(primitive->endNumber) >= arrayVertices)
        return false;
    const uint64_t end = uint64_t(primitive->indexStart) + primitive->indexNumber;
    if (end > uint64_t(owner->index.getSize()))
        return false;
    // Each index must lie in the primitive's own vertex range, because just that range is copied.
    // One outside it would point at another shape's vertices after rebasing.
    const uint16_t* indices = owner->index.getData();
    for (uint64_t i = primitive->indexStart; i < end; ++i)
        if (indices[i] < primitive->startNumber || indices[i] > primitive->endNumber)
            return false;
    return true;
}

// Vertices that can be read from main memory: the smaller of the stated count and what the buffer
// holds. It is 0 without a CPU array or with a stride under 12 bytes, too short for three position
// floats; that test also guards the division.
uint64_t iCarObjectCombiner::getCpuVertexNumber(const _sGeometry* geometry)
{
    if (!geometry || geometry->strideSize < 12 || !geometry->vertexArray ||
        !geometry->vertexArray->getBuffer())
        return 0;
    return std::min<uint64_t>(geometry->vertexNumber,
                              geometry->getVertexArrayBytes() / geometry->strideSize);
}

_sVector3d iCarObjectCombiner::getBBoxPosition(const _sShapeHeader* header, unsigned long corner,
                                              const _sMatrix34* matrix) const
{
    // The corner number wraps at 8. With centre 1, size 4 and sign -1 the coordinate is 1 - 2 =
    // -1; a null matrix leaves the corner in the header's own space.
    const int* sign = kBOX_CORNERS[corner % 8];
    const _sVector3d p{header->BBoxCenter.x + 0.5f * header->BBoxSize.x * float(sign[0]),
                       header->BBoxCenter.y + 0.5f * header->BBoxSize.y * float(sign[1]),
                       header->BBoxCenter.z + 0.5f * header->BBoxSize.z * float(sign[2])};
    return matrix ? matrix->transformPoint(p) : p;
}

// Axis-aligned box around all sources. All eight corners are transformed, since under a rotation
// the two extreme corners no longer bound the box. A source counts with its header's whole box,
// even if its range covers few of the shapes; without any header both results stay zero.
void iCarObjectCombiner::getSourcesBox(_sVector3d& center, _sVector3d& size) const
{
    center = {0.0f, 0.0f, 0.0f};
    size = {0.0f, 0.0f, 0.0f};
    bool any = false;
    _sVector3d lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
    for (const SourceObject& source : sources) {
        if (!source.shapeHeader)
            continue;
        for (unsigned long c = 0; c < 8; ++c) {
            const _sVector3d p = getBBoxPosition(source.shapeHeader, c, source.worldMatrix);
            // The first corner seeds both limits. Starting from the zero vectors would pull the
            // origin into every box.
            if (!any) {
                lo = hi = p;
                any = true;
                continue;
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    if (!any)
        return;
    center = {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z)};
    size = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
}

// ---------------------------------------------------------------------------------------------
// Life

void cCarObjectCombiner::destroy()
{
    // Unlike `destroyCombinedResource`, this also forgets the sources, so they must be added again
    // before another `combine`.
    sources.clear();
    destroyCombinedResource();
}

// Releases a shape made by `combineShape` together with its display list. The list goes first and
// the pointer is cleared, so the shape does not refer to it when it is unlinked itself.
void cCarObjectCombiner::releaseShape(_sShape* shape)
{
    if (_sDisplayList* list = shape->displayList) {
        list->terminate();
        list->unlink();
    }
    shape->displayList = nullptr;
    shape->unlink();
}

// Frees results from the user down to what is used: the drawable object, then shapes with their
// display lists, then the geometry pools and the shared indices those lists refer to. Pointers are
// nulled and lists emptied, so a second call does nothing; `build` relies on this when it starts
// and when it fails.
void cCarObjectCombiner::destroyCombinedResource()
{
    if (combinedObject) {
        combinedObject->destroy();
        delete combinedObject;
        combinedObject = nullptr;
    }
    for (_sShape* shape : opaqueShapes)
        releaseShape(shape);
    for (_sShape* shape : transparentShapes)
        releaseShape(shape);
    opaqueShapes.clear();
    transparentShapes.clear();
    // These point at shapes of the sources, so they are forgotten, not released.
    sourceShapes_.clear();
    for (_sGeometry* geometry : geometries) {
        geometry->terminate();
        geometry->unlink();
    }
    geometries.clear();
    if (sharedIndexList) {
        sharedIndexList->terminate();
        sharedIndexList->unlink();
        sharedIndexList = nullptr;
    }
    if (sceneDatabase) {
        // The arrays are emptied before the database is unlinked; `state` holds the sources' own
        // materials, which go on being used there.
        sceneDatabase->shapeHeader.setArraySize(0);
        sceneDatabase->state.setArraySize(0);
        sceneDatabase->unlink();
        sceneDatabase = nullptr;
    }
    materialList_.clear();
}

// ---------------------------------------------------------------------------------------------
// Lookups

const char* cCarObjectCombiner::shaderNameOf(const _sShape* shape)
{
    // Shapes without a state share the empty name, so the ordering code treats them as having the
    // same shader.
    return shape && shape->state ? shape->state->shaderName.getText() : "";
}

_sState* cCarObjectCombiner::getMaterialByName(std::vector<_sState*>& materialList,
                                               const char* name) const
{
    // `collectMaterials` keeps one material per name, so on its list at most one entry can match.
    // A null name is looked up as the empty one.
    for (_sState* material : materialList)
        if (std::strcmp(materialNameOf(material), name ? name : "") == 0)
            return material;
    return nullptr;
}

_sMatrix34* cCarObjectCombiner::getOwnerMatrix(const _sShape* shape) const
{
    // The first source whose range holds the shape decides. Null means either no such source or a
    // source without a matrix; `combineShape` copies the vertices unmoved in both cases.
    for (const SourceObject& source : sources)
        for (uint32_t s = source.firstShape; s < rangeEnd(source); ++s)
            if (source.shapeHeader->shape[int32_t(s)] == shape)
                return source.worldMatrix;
    return nullptr;
}

// Finds the code by spelling out every table entry and comparing bits. A description of 0 is
// refused, since `descOfCode` also returns 0 for codes it cannot read and they would match.
const char* cCarObjectCombiner::getVertexCode(unsigned long vertexDesc)
{
    for (int i = 0; i < _sSerial::VERTEX_FORMAT_COUNT; ++i) {
        const _sSerial::sVertexFormatInfo* info = _sSerial::getVertexFormatInfo(i);
        if (info && descOfCode(info->code) == vertexDesc && vertexDesc != 0)
            return info->code;
    }
    return nullptr;
}

_sSerial::_sVertexArray* cCarObjectCombiner::createVertexArray(unsigned long vertexDesc) const
{
    const char* code = getVertexCode(vertexDesc);
    const morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    if (!code || !system)
        return nullptr;
    // The array class is found by its name at run time: code "PNT" asks for
    // "_sSerial::_sVertexArrayPNT". A layout without a registered class gives null, and the caller
    // then gives up the merge.
    const std::string name = std::string("_sSerial::_sVertexArray") + code;
    const morvane::ClassObject* type = system->getClassByName(name.c_str());
    if (!type)
        return nullptr;
    morvane::Object* made = type->_create();
    auto* array = dynamic_cast<_sSerial::_sVertexArray*>(made);
    // An object of some other class is released here, as nobody else holds it.
    if (!array && made)
        made->unlink();
    return array;
}

// ---------------------------------------------------------------------------------------------
// Merging

_sShape* cCarObjectCombiner::combineShape(std::vector<_sShape*>& shapes,
                                          std::vector<_sGeometry*>& pools,
                                          _sDisplayList* shared) const
{
    // Appends all given shapes as one strip to `shared` and to a pool of their layout, and returns
    // a new shape drawing that strip, which the caller must release. Null means the group was not
    // merged, and `pools` and `shared` are then as before.
    if (shapes.empty() || !shared)
        return nullptr;
    const _sGeometry* first = shapes[0] && shapes[0]->displayList ? shapes[0]->displayList->geometry : nullptr;
    if (!first)
        return nullptr;
    // The first shape sets the layout for the group. Records are copied as raw bytes, so the
    // others must match it in both description and stride.
    const uint32_t desc = first->vertexDesc;
    const _sSerial::sVertexFormatInfo* format = _sSerial::findVertexFormatInfo(getVertexCode(desc) ? getVertexCode(desc) : "");
    if (!format)
        return nullptr;
    const uint32_t stride = uint32_t(format->recordSize);

    // Every check comes first: a group that cannot be merged whole changes nothing.
    std::vector<ShapeWork> work;
    uint64_t vertexTotal = 0, indexTotal = 0;
    for (_sShape* shape : shapes) {
        const _sDisplayList* list = shape ? shape->displayList : nullptr;
        const _sGeometry* geometry = list ? list->geometry : nullptr;
        const _sDisplayList* owner = indexOwnerOf(list);
        if (!geometry || !owner || geometry->vertexDesc != desc || geometry->strideSize != stride)
            return nullptr;
        const uint64_t arrayVertices = getCpuVertexNumber(geometry);
        if (arrayVertices == 0 || list->primitiveList.getSize() <= 0)
            return nullptr;
        ShapeWork item{shape, getOwnerMatrix(shape), 0, 0};
        for (int32_t p = 0; p < list->primitiveList.getSize(); ++p) {
            const _sPrimitiveList* primitive = list->primitiveList[p];
            if (!isCopyable(primitive, owner, arrayVertices))
                return nullptr;
            // Both ends are inclusive: 10 to 19 is 10 vertices.
            item.vertices += uint64_t(primitive->endNumber) - primitive->startNumber + 1;
            // Two extra indices join a strip to its neighbours, and a strip with an odd triangle
            // count gets one more to keep the winding of what follows.
            item.indices += uint64_t(primitive->indexNumber) + 2 + (primitive->primitiveNumber & 1);
        }
        vertexTotal += item.vertices;
        indexTotal += item.indices;
        work.push_back(item);
    }
    // The first strip has no joint before it and the last none after it. Strips of 4 and 5 indices
    // (2 and 3 triangles) count 6 + 8 = 14, less 2 gives the 12 that the copy loop writes; the two
    // counts must stay in step.
    indexTotal -= 2;
    // The strict limit here and in the pool search holds a pool to 65535 vertices, so the highest
    // index is 65534 and 0xFFFF, the usual 16-bit restart value, does not occur.
    if (vertexTotal >= kCOMBINED_POOL_LIMIT) {
        cRenderer::outputDebugString("cCarObjectCombiner : a group of %llu vertices is not merged\n",
                                     static_cast<unsigned long long>(vertexTotal));
        return nullptr;
    }
    // The array size is passed as an int, so the total must fit one.
    const uint64_t oldIndexCount = uint64_t(std::max(shared->index.getSize(), 0));
    if (oldIndexCount + indexTotal > uint64_t(INT32_MAX))
        return nullptr;

    _sGeometry* pool = nullptr;
    // The newest pools are tried first. One holding 60000 vertices cannot take 6000 more, so the
    // search goes on and may end with a new pool.
    for (auto it = pools.rbegin(); it != pools.rend(); ++it)
        if ((*it)->vertexDesc == desc && uint64_t((*it)->vertexNumber) + vertexTotal < kCOMBINED_POOL_LIMIT) {
            pool = *it;
            break;
        }
    // The larger array is made and checked before the pool is touched, so a failed allocation
    // leaves earlier merges intact.
    _sSerial::_sVertexArray* grown = createVertexArray(desc);
    if (!grown)
        return nullptr;
    const uint64_t oldVertices = pool ? pool->vertexNumber : 0;
    grown->setVertexNumber(static_cast<unsigned long>(oldVertices + vertexTotal));
    if (grown->getVertexNumber() != oldVertices + vertexTotal || !grown->getBuffer()) {
        grown->unlink();
        return nullptr;
    }
    if (!pool) {
        // A new pool starts with zero vertices and an array of its own, which `grown` replaces
        // below; the pool therefore takes the same path as an old one.
        pool = _sGeometry::_create();
        pool->vertexArray = createVertexArray(desc);
        pool->vertexDesc = desc;
        pool->strideSize = stride;
        pool->vertexNumber = 0;
        pool->vertexSize = 0;
        pool->name.format("combined_geometry_%04x_%u", unsigned(desc), unsigned(pools.size()));
        pools.push_back(pool);
    }

    // Indices: the old contents kept, the new strip from oldIndexCount on.
    std::vector<uint16_t> keep(shared->index.getData(), shared->index.getData() + oldIndexCount);
    shared->index.setArraySize(int(oldIndexCount + indexTotal));
    uint16_t* indices = shared->index.getData();
    std::copy(keep.begin(), keep.end(), indices);
    uint64_t written = oldIndexCount;

    auto* bytes = static_cast<uint8_t*>(grown->getBuffer());
    // Earlier vertices are read back from the pool's CPU array, so that array must live until the
    // last `combineShape` of a build.
    if (oldVertices > 0)
        std::memcpy(bytes, pool->vertexArray->getBuffer(), size_t(oldVertices) * stride);
    // Pool index where the current primitive's vertices begin; it moves on by `count` after each
    // one.
    uint64_t base = oldVertices;
    uint32_t lowest = 0xFFFF, highest = 0;
    const bool floatNormal = (desc & _sGeometry::kDESC_NORMAL) != 0;
    for (size_t w = 0; w < work.size(); ++w) {
        const ShapeWork& item = work[w];
        const _sDisplayList* list = item.shape->displayList;
        const _sGeometry* geometry = list->geometry;
        const uint16_t* source = indexOwnerOf(list)->index.getData();
        const auto* from = static_cast<const uint8_t*>(geometry->vertexArray->getBuffer());
        const int32_t lists = list->primitiveList.getSize();
        for (int32_t p = 0; p < lists; ++p) {
            const _sPrimitiveList* primitive = list->primitiveList[p];
            const uint32_t count = primitive->endNumber - primitive->startNumber + 1;
            uint8_t* to = bytes + size_t(base) * stride;
            std::memcpy(to, from + size_t(primitive->startNumber) * stride, size_t(count) * stride);
            // Only the copy is moved into car space; the source's vertices stay as they are.
            if (item.matrix)
                for (uint32_t v = 0; v < count; ++v) {
                    float* f = reinterpret_cast<float*>(to + size_t(v) * stride);
                    const _sVector3d pos = item.matrix->transformPoint({f[0], f[1], f[2]});
                    f[0] = pos.x, f[1] = pos.y, f[2] = pos.z;
                    if (floatNormal) {
                        // A float normal fills floats 3 to 5, right after the position. It is
                        // transformed as a direction, so the matrix's translation does not enter
                        // it.
                        const _sVector3d n = item.matrix->transformVector({f[3], f[4], f[5]});
                        f[3] = n.x, f[4] = n.y, f[5] = n.z;
                    }
                }
            auto put = [&](uint16_t index) {
                // Rebases an index from the source range to the pool: with start 100 and base 500,
                // index 103 becomes 503. The pool limit makes the cast lossless.
                const uint16_t value = uint16_t(base + index - primitive->startNumber);
                indices[written++] = value;
                lowest = std::min<uint32_t>(lowest, value);
                highest = std::max<uint32_t>(highest, value);
            };
            const uint16_t* range = source + primitive->indexStart;
            const bool firstList = w == 0 && p == 0;
            const bool lastList = w + 1 == work.size() && p + 1 == lists;
            // Repeating the last index of one strip and the first of the next makes triangles of
            // no area between them: a b c d and e f g h become a b c d d e e f g h.
            if (!firstList)
                put(range[0]);
            for (uint32_t i = 0; i < primitive->indexNumber; ++i)
                put(range[i]);
            const uint16_t last = range[primitive->indexNumber - 1];
            if (!lastList)
                put(last);
            // Triangles in a strip alternate their winding, so each piece must begin an even
            // number of indices after the start. An odd triangle count means an odd index count,
            // which this extra index evens out; without it the next piece would face the wrong
            // way.
            if (primitive->primitiveNumber & 1)
                put(last);
            base += count;
        }
    }

    if (pool->vertexArray)
        pool->vertexArray->unlink();
    pool->vertexArray = grown;
    // The new count is where the next merge into this pool starts to append.
    pool->vertexNumber = uint32_t(grown->getVertexNumber());
    pool->vertexSize = pool->vertexNumber * stride;

    _sDisplayList* list = _sDisplayList::_create();
    // The new list has no indices of its own; it draws a range of `shared` against the pool's
    // vertices.
    list->geometry = pool;
    list->displayListRef = shared;
    list->createPrimitiveList(1);
    _sPrimitiveList* primitive = list->primitiveList[0];
    const _sDisplayList* firstList = work[0].shape->displayList;
    primitive->primitiveType = firstList->primitiveList[0]->primitiveType;
    // A strip of n indices has n - 2 triangles, those without area included: 12 indices give 10.
    primitive->primitiveNumber = uint32_t(indexTotal >= 2 ? indexTotal - 2 : 0);
    primitive->indexStart = uint32_t(oldIndexCount);
    primitive->indexNumber = uint32_t(indexTotal);
    primitive->startNumber = lowest;
    primitive->endNumber = highest;
    primitive->vertexNumber = uint32_t(vertexTotal);
    list->polygonNumber = primitive->primitiveNumber;

    _sShape* shape = _sShape::_create();
    shape->displayList = list;
    shape->state = work[0].shape->state;
    shape->BSphere = work[0].shape->BSphere;
    return shape;
}

// ---------------------------------------------------------------------------------------------
// Transparent ordering

unsigned long cCarObjectCombiner::insertWithShaderName(std::vector<_sShape*>& list,
                                                       unsigned long start, _sShape* shape) const
{
    // Puts the shape before the first entry at or after `start` with the same shader, or at the
    // end if there is none. The returned position lets the caller place the next shape behind it.
    const char* name = shaderNameOf(shape);
    for (unsigned long i = start; i < list.size(); ++i)
        if (std::strcmp(shaderNameOf(list[i]), name) == 0) {
            list.insert(list.begin() + long(i), shape);
            return i;
        }
    list.push_back(shape);
    return list.size() - 1;
}

unsigned long cCarObjectCombiner::insertWithShaderNameReversed(std::vector<_sShape*>& list,
                                                               unsigned long start,
                                                               _sShape* shape) const
{
    const char* name = shaderNameOf(shape);
    // Searches towards the front and inserts before the match, or at the very front. `start` is
    // cut to the last entry, and an empty list gives -1, which skips the loop.
    for (long i = std::min<long>(long(start), long(list.size()) - 1); i >= 0; --i)
        if (std::strcmp(shaderNameOf(list[size_t(i)]), name) == 0) {
            list.insert(list.begin() + i, shape);
            return static_cast<unsigned long>(i);
        }
    list.insert(list.begin(), shape);
    return 0;
}

int cCarObjectCombiner::getShaderSwitchNumber(const std::vector<_sShape*>& list) const
{
    // The starting name makes the first shape count as a switch too: shaders A A B A give 3.
    const char* current = "NULL";
    int switches = 0;
    for (const _sShape* shape : list) {
        const char* name = shaderNameOf(shape);
        if (std::strcmp(name, current) != 0) {
            ++switches;
            current = name;
        }
    }
    return switches;
}

void cCarObjectCombiner::realignTransparentShape(const std::vector<SourceObject>& given,
                                                 std::vector<SortShapeInfo>& out) const
{
    // Adds one source at a time to `merged`, keeping the order of each source's own transparent
    // shapes, since that order affects how they blend.
    std::vector<_sShape*> merged;
    for (const SourceObject& source : given) {
        const _sShapeHeader* header = source.shapeHeader;
        if (!header)
            continue;
        // Shapes are taken to be stored as opaque, punch-through, then transparent, so a range
        // that ends before the last part has nothing to add.
        if (uint64_t(source.firstShape) + source.shapeCount <=
            uint64_t(header->opaqueShapeNumber) + header->punchThroughShapeNumber)
            continue;
        std::vector<_sShape*> own;
        for (uint32_t s = source.firstShape; s < rangeEnd(source); ++s)
            if (isTransparent(header->shape[int32_t(s)]))
                own.push_back(header->shape[int32_t(s)]);
        if (own.empty())
            continue;
        std::vector<_sShape*> best;
        int bestSwitches = 0;
        // Tries each shape as the anchor: it goes next to an equal shader, later shapes are placed
        // behind it and earlier ones before it. The candidate with the fewest switches wins, and
        // on a tie the earlier anchor. Adding B A to the list A B gives 3 switches with either
        // anchor, so the first is kept.
        for (size_t k = 0; k < own.size(); ++k) {
            std::vector<_sShape*> candidate = merged;
            const unsigned long anchor = insertWithShaderName(candidate, 0, own[k]);
            unsigned long at = anchor;
            for (size_t j = k + 1; j < own.size(); ++j)
                at = insertWithShaderName(candidate, at + 1, own[j]);
            at = anchor;
            for (size_t j = k; j-- > 0;)
                at = insertWithShaderNameReversed(candidate, at, own[j]);
            const int switches = getShaderSwitchNumber(candidate);
            if (k == 0 || switches < bestSwitches) {
                best = std::move(candidate);
                bestSwitches = switches;
            }
        }
        merged = std::move(best);
    }

    std::vector<SortShapeInfo> records;
    for (_sShape* shape : merged) {
        const SourceObject* owner = nullptr;
        int32_t index = 0;
        for (const SourceObject& source : given)
            for (uint32_t s = source.firstShape; s < rangeEnd(source); ++s)
                if (source.shapeHeader->shape[int32_t(s)] == shape) {
                    owner = &source;
                    uint32_t lead = 0;
                    while (source.firstShape + lead < rangeEnd(source) &&
                           !isTransparent(source.shapeHeader->shape[int32_t(source.firstShape + lead)]))
                        ++lead;
                    // Counts from the first transparent shape of the range: for a range starting
                    // at 2 whose shapes 2 to 4 are not transparent, shape 6 gets 4 - 3 = 1.
                    index = int32_t(s - source.firstShape) - int32_t(lead);
                }
        if (owner)
            records.push_back({shape, owner->shapeHeader, index});
    }

    reorderRecords(records);
    out.insert(out.end(), records.begin(), records.end());
}

// Moves records next to others with the same shader, in two passes. Both searches stop at a record
// of the same header, so no record passes another of its own object and that object's transparent
// order holds.
void cCarObjectCombiner::reorderRecords(std::vector<SortShapeInfo>& list) const
{
    auto sameName = [](const SortShapeInfo& a, const SortShapeInfo& b) {
        return std::strcmp(shaderNameOf(a.shape), shaderNameOf(b.shape)) == 0;
    };
    // Pull forward: a record joins an equal shader among the other headers' records before it.
    for (size_t k = 1; k < list.size(); ++k) {
        if (list[k - 1].shapeHeader == list[k].shapeHeader)
            continue;
        long target = -1;
        // The loop goes on after a match, so the earliest one is taken. The records X:A, Y:B, Z:A
        // become X:A, Z:A, Y:B.
        for (long j = long(k) - 1; j >= 0 && list[size_t(j)].shapeHeader != list[k].shapeHeader; --j)
            if (sameName(list[size_t(j)], list[k]))
                target = j;
        if (target < 0)
            continue;
        const SortShapeInfo moved = list[k];
        list.erase(list.begin() + long(k));
        list.insert(list.begin() + target + 1, moved);
    }
    // Push back: a record joins an equal shader among the other headers' records after it.
    for (size_t p = list.size(); p-- > 0;) {
        if (p + 1 >= list.size() || list[p + 1].shapeHeader == list[p].shapeHeader)
            continue;
        long target = -1;
        for (size_t j = p + 1; j < list.size() && list[j].shapeHeader != list[p].shapeHeader; ++j)
            if (sameName(list[j], list[p]))
                target = long(j);
        if (target < 0)
            continue;
        const SortShapeInfo moved = list[p];
        list.erase(list.begin() + long(p));
        // Erasing at `p` moves the match down by one, so `target - 1` puts the record directly
        // before it.
        list.insert(list.begin() + (target - 1), moved);
    }
}

// ---------------------------------------------------------------------------------------------
// Combining

void cCarObjectCombiner::collectMaterials(std::vector<_sState*>& materials) const
{
    // First gathers distinct states, then keeps one per name, because groups and lookups go by
    // name. The final sort puts materials with the same shader side by side.
    std::set<_sState*> all;
    for (const SourceObject& source : sources)
        for (uint32_t s = source.firstShape; s < rangeEnd(source); ++s)
            if (const _sShape* shape = source.shapeHeader->shape[int32_t(s)])
                if (shape->state)
                    all.insert(shape->state);
    materials.clear();
    std::set<std::string> names;
    for (_sState* material : all)
        if (names.insert(materialNameOf(material)).second)
            materials.push_back(material);
    std::sort(materials.begin(), materials.end(), [](const _sState* a, const _sState* b) {
        return std::strcmp(a->shaderName.getText(), b->shaderName.getText()) < 0;
    });
}

void cCarObjectCombiner::dump()
{
    std::vector<_sState*> materials;
    collectMaterials(materials);
    std::vector<SortShapeInfo> order;
    // Works out the order afresh, so no earlier `build` is needed. It takes all sources together,
    // whereas `build` orders each sort group separately.
    realignTransparentShape(sources, order);
    for (const SortShapeInfo& record : order)
        dump(record);
}

// Makes the merged shapes, pools and indices in main memory without uploading them. True means at
// least one shape was made; on false everything has been released again.
bool cCarObjectCombiner::build()
{
    destroyCombinedResource();
    collectMaterials(materialList_);

    // Grouped by material name, not by state pointer, so parts from different scene files that use
    // a material of the same name end up in one strip.
    std::map<std::string, std::vector<_sShape*>> groups;
    for (const SourceObject& source : sources)
        for (uint32_t s = source.firstShape; s < rangeEnd(source); ++s) {
            _sShape* shape = source.shapeHeader->shape[int32_t(s)];
            if (shape && shape->state && !isTransparent(shape))
                groups[materialNameOf(shape->state)].push_back(shape);
        }

    sharedIndexList = _sDisplayList::_create();
    sharedIndexList->name.set("combined_index");
    sharedIndexList->index.setArraySize(0);

    std::vector<std::pair<_sShape*, _sShape*>> opaque; // combined, source
    for (auto& [name, group] : groups) {
        _sShape* combined = combineShape(group, geometries, sharedIndexList);
        // A group that cannot be merged is logged and left out, and the remaining groups go on.
        if (!combined) {
            for (const _sShape* shape : group)
                cRenderer::outputDebugString(
                    "cCarObjectCombiner : material \"%s\" not merged (vertex desc %04x)\n", name.c_str(),
                    shape->displayList && shape->displayList->geometry
                        ? unsigned(shape->displayList->geometry->vertexDesc)
                        : 0u);
            continue;
        }
        combined->name.format("combined_%s", name.c_str());
        opaque.push_back({combined, group[0]});
    }
    // The combined shape and its source are sorted as a pair, so `opaqueShapes` and
    // `sourceShapes_` stay parallel.
    std::sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) {
        return std::strcmp(shaderNameOf(a.first), shaderNameOf(b.first)) < 0;
    });
    for (const auto& [combined, source] : opaque) {
        opaqueShapes.push_back(combined);
        sourceShapes_.push_back(source);
    }

    // Groups come out in ascending number and each is ordered by itself, so saving shader switches
    // cannot carry a shape across sort groups.
    std::map<uint16_t, std::vector<SourceObject>> bySortGroup;
    for (const SourceObject& source : sources)
        bySortGroup[source.sortGroup].push_back(source);
    std::vector<SortShapeInfo> order;
    for (const auto& [group, members] : bySortGroup)
        realignTransparentShape(members, order);
    std::vector<_sShape*> transparentSources;
    for (const SortShapeInfo& record : order) {
        // Each transparent shape is merged alone: joining several would fix their drawing order
        // inside one strip. It still moves into the pools and into car space.
        std::vector<_sShape*> one{record.shape};
        _sShape* combined = combineShape(one, geometries, sharedIndexList);
        if (!combined)
            continue;
        combined->name.set(record.shape->name.getText());
        transparentShapes.push_back(combined);
        transparentSources.push_back(record.shape);
    }
    // Opaque sources first, then transparent ones: `combine` lists the combined shapes the same
    // way and looks up sources by index.
    sourceShapes_.insert(sourceShapes_.end(), transparentSources.begin(), transparentSources.end());

    if (opaqueShapes.empty() && transparentShapes.empty()) {
        destroyCombinedResource();
        return false;
    }
    return true;
}

// Gives no result value: after any failure `combinedObject` is null, and that is how a caller can
// tell.
void cCarObjectCombiner::combine(const cShaderConfig* config, cTextureCombiner* textureCombiner)
{
    if (!build())
        return;

    // Upload: the shared indices first, so that the sharers' restart conversions land in it.
    sharedIndexList->geometry = geometries.front();
    bool uploaded = sharedIndexList->initialize();
    // `initialize` stands before `&&` so that it runs for each item even after an earlier one has
    // failed.
    for (_sGeometry* geometry : geometries)
        uploaded = geometry->initialize() && uploaded;
    std::vector<_sShape*> combined(opaqueShapes);
    combined.insert(combined.end(), transparentShapes.begin(), transparentShapes.end());
    for (_sShape* shape : combined)
        uploaded = shape->displayList->initialize() && uploaded;
    if (!uploaded) {
        cRenderer::outputDebugString("cCarObjectCombiner : upload refused; nothing combined\n");
        destroyCombinedResource();
        return;
    }

    // The source shape is the key, as the atlas was built from the sources. Shapes without a
    // placed entry keep their coordinates. This runs while the CPU vertices still exist.
    if (textureCombiner)
        for (size_t i = 0; i < combined.size(); ++i) {
            const cTextureCombiner::TextureInfo* entry = textureCombiner->getTextureInfo(sourceShapes_[i]);
            if (entry && entry->placed)
                textureCombiner->convertUV(entry, combined[i]->displayList);
        }
    // From here on the pools cannot take more vertices; a change to the sources needs a whole new
    // `combine`.
    for (_sGeometry* geometry : geometries)
        geometry->deleteVertexArray();

    sceneDatabase = _sSerial::_sSceneDatabase::_create();
    sceneDatabase->name.set("combined_car");
    sceneDatabase->state.setArraySize(int(materialList_.size()));
    for (size_t i = 0; i < materialList_.size(); ++i)
        sceneDatabase->state.setItem(int(i), materialList_[i]);
    sceneDatabase->shapeHeader.setArraySize(1);
    _sShapeHeader* header = _sShapeHeader::_create();
    sceneDatabase->shapeHeader[0] = header;
    header->name.set("combined_car");
    header->createShape(uint32_t(combined.size()));
    for (size_t i = 0; i < combined.size(); ++i) {
        // The header has its own shape records, which use the display lists of the combined
        // shapes. This is why `destroyCombinedResource` gets rid of the object before those lists.
        _sShape* shape = header->shape[int32_t(i)];
        shape->name.set(combined[i]->name.getText());
        shape->state = getMaterialByName(materialList_, materialNameOf(combined[i]->state));
        shape->displayList = combined[i]->displayList;
        shape->BSphere = combined[i]->BSphere;
    }
    getSourcesBox(header->BBoxCenter, header->BBoxSize);

    // The hook, when set, replaces the renderer's spare texture.
    _sSerial::_sTexture* spare = cResourceDuplicator::s_pSpareTextureHook
                                     ? cResourceDuplicator::s_pSpareTextureHook()
                                     : cRenderer::spareTexture();
    cResourceDuplicator::PaddedSlots padded;
    // Slots are padded just for the header's initialisation and cleared right after it, because
    // these materials still belong to the sources.
    for (_sState* material : materialList_)
        cResourceDuplicator::padTextureSlots(material, spare, padded);
    header->initialize();
    cResourceDuplicator::clearPaddedSlots(padded);

    // This changes the sources' own states, so whatever else draws with these materials gets the
    // same cull mode.
    for (_sState* material : materialList_)
        material->cullMode = kCOMBINED_CULLMODE_CW;

    // Loaded last, once the header is initialised and the materials are in their final state;
    // `destroyCombinedResource` deletes it.
    combinedObject = new cCarObject();
    combinedObject->load(sceneDatabase, config, nullptr);
}
