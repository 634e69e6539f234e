/*
 * Joins the shadow shapes of all sources into one indexed triangle strip and wraps it in a
 * material, a scene database and a shadow object. build() walks the same groups twice: the first
 * pass checks and counts, the second writes into arrays of exactly the counted size. Both passes
 * must therefore visit shapes and primitives in the same order and agree on how many indices each
 * strip needs. combine() uploads what build() left in geometry and displayList. The sources stay
 * listed until destroy(), while the result is also released by the next build().
 */
#include "carmodel/model/cShadowCarObjectCombiner.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertexArray.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cShadowingObject.h"
#include "render/shaders/cShaderGroupManager.h"

using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sMatrix34;
using _sSerial::_sPrimitiveList;
using _sSerial::_sShape;

namespace {
constexpr uint64_t kSHADOW_POOL_LIMIT = 65536;
constexpr uint32_t kSHADOW_LAYOUT_P = 1;
constexpr uint32_t kSHADOW_STRIDE_P = 12;
} // namespace

void cShadowCarObjectCombiner::destroy()
{
    sources.clear();
    releaseResult();
}

void cShadowCarObjectCombiner::releaseResult()
{
    // Released from the user down to the used: the object was loaded from the database and the
    // display list draws from the geometry. Each pointer is nulled, so a second call does nothing.
    if (combinedObject) {
        combinedObject->destroy();
        delete combinedObject;
        combinedObject = nullptr;
    }
    if (displayList) {
        displayList->terminate();
        displayList->unlink();
        displayList = nullptr;
    }
    if (geometry) {
        geometry->terminate();
        geometry->unlink();
        geometry = nullptr;
    }
    if (shadowMaterial) {
        // The shader group is detached while the material still exists. combine() attaches it
        // under the same condition, so running without a manager is consistent on both sides.
        if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
            groups->detachShaderGroup(shadowMaterial);
        shadowMaterial->unlink();
        shadowMaterial = nullptr;
    }
    if (sceneDatabase) {
        sceneDatabase->shapeHeader.setArraySize(0);
        sceneDatabase->state.setArraySize(0);
        sceneDatabase->unlink();
        sceneDatabase = nullptr;
    }
}

bool cShadowCarObjectCombiner::build()
{
    // Grouped by the matrix object, in address order: parts placed by one matrix share a group.
    // A second combine without destroy() would otherwise lose the first result's GL objects.
    releaseResult();
    // The order of addresses can differ between runs, which changes the layout of the strip but
    // not its triangles. A null matrix is a valid key; its shapes keep their positions as stored.
    std::map<_sMatrix34*, std::vector<_sShape*>> groups;
    for (const SourceObject& source : sources)
        for (uint32_t s = source.firstShape; s < rangeEnd(source); ++s) {
            _sShape* shape = source.shapeHeader->shape[int32_t(s)];
            if (shape && cCarObject::_isShadowShape(shape))
                groups[source.worldMatrix].push_back(shape);
        }
    if (groups.empty())
        return false;

    uint64_t vertices = 0, indices = 0;
    for (const auto& [matrix, shapes] : groups)
        for (const _sShape* shape : shapes) {
            const _sDisplayList* list = shape->displayList;
            const _sGeometry* from = list ? list->geometry : nullptr;
            // The indices are read from the list at the end of the chain, which need not be the
            // list that holds the primitives.
            const _sDisplayList* owner = list ? list->getChainEnd() : nullptr;
            const uint64_t available = getCpuVertexNumber(from);
            if (!owner || available == 0 || list->primitiveList.getSize() <= 0)
                return false;
            for (int32_t p = 0; p < list->primitiveList.getSize(); ++p) {
                const _sPrimitiveList* primitive = list->primitiveList[p];
                // Ranges are checked here so that the second pass can index without checks. One
                // bad primitive refuses the whole shadow; nothing has been allocated yet, so a
                // plain return is enough.
                if (!isCopyable(primitive, owner, available))
                    return false;
                // Both ends belong to the span: startNumber 10 and endNumber 14 count 5 vertices.
                vertices += uint64_t(primitive->endNumber) - primitive->startNumber + 1;
                // Joining costs a repeat of the strip's first index and of its last, plus one more
                // when its triangle count is odd. A strip of 7 indices has 5 triangles and counts
                // 7 + 2 + 1 = 10.
                indices += uint64_t(primitive->indexNumber) + 2 + (primitive->primitiveNumber & 1);
            }
        }
    // The start and the end of the whole mesh need no joining repeat. Strips of 7 and 6 indices
    // take 10 + 8 - 2 = 16.
    indices -= 2;
    // The highest index is vertices - 1 and has to fit the 16-bit index array; the index count has
    // to fit the int that setArraySize takes.
    if (vertices >= kSHADOW_POOL_LIMIT || indices > uint64_t(INT32_MAX)) {
        cRenderer::outputDebugString("cShadowCarObjectCombiner : a shadow of %llu vertices is not built\n",
                                     static_cast<unsigned long long>(vertices));
        return false;
    }

    auto* array = _sSerial::_sVertexArrayP::_create();
    array->setVertexNumber(static_cast<unsigned long>(vertices));
    // The array can come out smaller than asked for. It is the sole object made so far, so letting
    // it go leaves nothing behind.
    if (array->getVertexNumber() != vertices) {
        array->unlink();
        return false;
    }
    geometry = _sGeometry::_create();
    geometry->name.set("combined_shadow");
    geometry->vertexArray = array;
    geometry->vertexDesc = kSHADOW_LAYOUT_P;
    geometry->strideSize = kSHADOW_STRIDE_P;
    geometry->vertexSize = uint32_t(kSHADOW_STRIDE_P * vertices);
    geometry->vertexNumber = uint32_t(vertices);

    displayList = _sDisplayList::_create();
    displayList->name.set("combined_shadow");
    displayList->geometry = geometry;
    displayList->index.setArraySize(int(indices));
    displayList->createPrimitiveList(1);
    _sPrimitiveList* strip = displayList->primitiveList[0];
    strip->primitiveType = _sPrimitiveList::kTRIANGLE_STRIP;
    // The count includes the triangles without area that the repeated indices form between the
    // joined strips.
    strip->primitiveNumber = uint32_t(indices >= 2 ? indices - 2 : 0);
    strip->indexStart = 0;
    strip->indexNumber = uint32_t(indices);
    strip->startNumber = 0;
    strip->endNumber = uint32_t(vertices - 1);
    strip->vertexNumber = uint32_t(vertices);
    displayList->polygonNumber = strip->primitiveNumber;

    _sSerial::_sVertexP* to = array->getRecords();
    uint16_t* out = displayList->index.getData();
    uint64_t base = 0, written = 0;
    // These mark the two ends of the mesh, where the repeats taken off the count above must not be
    // written.
    const _sShape* firstShape = groups.begin()->second.front();
    const _sShape* lastShape = groups.rbegin()->second.back();
    for (const auto& [matrix, shapes] : groups)
        for (const _sShape* shape : shapes) {
            const _sDisplayList* list = shape->displayList;
            const _sGeometry* from = list->geometry;
            const auto* bytes = static_cast<const uint8_t*>(from->vertexArray->getBuffer());
            const uint16_t* source = list->getChainEnd()->index.getData();
            const int32_t lists = list->primitiveList.getSize();
            for (int32_t p = 0; p < lists; ++p) {
                const _sPrimitiveList* primitive = list->primitiveList[p];
                for (uint32_t v = primitive->startNumber; v <= primitive->endNumber; ++v) {
                    float f[3];
                    // The position is read as the three floats that begin each source record,
                    // whatever else the stride holds.
                    std::memcpy(f, bytes + size_t(v) * from->strideSize, sizeof f);
                    const _sSerial::_sVector3d at{f[0], f[1], f[2]};
                    to[base + (v - primitive->startNumber)].position = matrix ? matrix->transformPoint(at) : at;
                }
                const uint16_t* range = source + primitive->indexStart;
                // Moves an index from its source vertex range to the copied one: index 12 of a
                // primitive starting at vertex 10, copied to base 100, becomes 102.
                auto put = [&](uint16_t index) { out[written++] = uint16_t(base + index - primitive->startNumber); };
                if (!(shape == firstShape && p == 0))
                    put(range[0]);
                for (uint32_t i = 0; i < primitive->indexNumber; ++i)
                    put(range[i]);
                const uint16_t last = range[primitive->indexNumber - 1];
                if (!(shape == lastShape && p + 1 == lists))
                    put(last);
                // After an odd number of triangles the winding of the next strip would flip. This
                // extra repeat puts its first real index at an even position: 7 + 1 + 1 indices
                // here, one leading repeat, then position 10.
                if (primitive->primitiveNumber & 1)
                    put(last);
                base += uint64_t(primitive->endNumber) - primitive->startNumber + 1;
            }
        }
    return true;
}

bool cShadowCarObjectCombiner::combine(const cShaderConfig* config)
{
    if (!build())
        return false;
    // When either upload is refused, all that build() made is released, so the caller is left with
    // no half-finished result. The previous one was already gone when build() began.
    if (!geometry->initialize() || !displayList->initialize()) {
        cRenderer::outputDebugString("cShadowCarObjectCombiner : upload refused; no shadow\n");
        releaseResult();
        return false;
    }
    // From here on the positions exist only in the uploaded buffer; another combine builds a new
    // array from the sources.
    geometry->deleteVertexArray();

    shadowMaterial = _sSerial::_sState::_create();
    shadowMaterial->name.set("shadowMap");
    shadowMaterial->shaderName.set("shadowMap");
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
        groups->attachShaderGroup(shadowMaterial, nullptr);
    shadowMaterial->fillType = 0;
    shadowMaterial->cullMode = 0;

    sceneDatabase = _sSerial::_sSceneDatabase::_create();
    sceneDatabase->name.set("combined_shadow");
    sceneDatabase->state.setArraySize(1);
    sceneDatabase->state.setItem(0, shadowMaterial);
    sceneDatabase->shapeHeader.setArraySize(1);
    _sSerial::_sShapeHeader* header = _sSerial::_sShapeHeader::_create();
    sceneDatabase->shapeHeader[0] = header;
    header->name.set("combined_shadow");
    header->createShape(1);
    header->shape[0]->name.set("shadowMap");
    header->shape[0]->state = shadowMaterial;
    header->shape[0]->displayList = displayList;
    // The box is taken from the sources, since the strip's own CPU vertices are deleted by now.
    getSourcesBox(header->BBoxCenter, header->BBoxSize);
    header->initialize();

    combinedObject = new cShadowModelObject();
    combinedObject->load(sceneDatabase, config, nullptr);
    return true;
}
