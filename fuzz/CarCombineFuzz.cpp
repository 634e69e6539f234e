// Fuzz target: the shapes of a scene file through the CPU half of the car combiners (material
// groups stitched into shared 16-bit pools, the transparent ordering, the shadow strip), without
// GL. Every shape header is a source, placed by one of two matrices in one of three sort groups;
// the last input bytes add a source with an arbitrary range. Checked: every pool below 65,536
// vertices, every combined strip inside the shared index buffer and its pool, one ordering
// record per transparent shape of the sources, the shadow indices inside the shadow strip.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "carmodel/model/cCarObjectCombiner.h"
#include "carmodel/model/cShadowCarObjectCombiner.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "fuzz/FuzzScene.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
    fuzzsupport::requireClasses({_sSerial::_sSceneDatabase::__pClassObject});
    fuzzsupport::silenceOutput();
}

uint32_t word(const uint8_t* data, size_t size, size_t from)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && from + i < size; ++i)
        v |= uint32_t(data[from + i]) << (8 * i);
    return v;
}

// A combined strip reads only indices it owns, each inside its pool.
void checkStrip(const _sSerial::_sShape* shape, const _sSerial::_sDisplayList* shared)
{
    const _sSerial::_sDisplayList* list = shape->displayList;
    check(list && list->displayListRef == shared && list->geometry && list->primitiveList.getSize() == 1);
    const _sSerial::_sPrimitiveList* p = list->primitiveList[0];
    check(uint64_t(p->indexStart) + p->indexNumber <= uint64_t(shared->index.getSize()));
    for (uint32_t i = 0; i < p->indexNumber; ++i) {
        const uint16_t index = shared->index.getData()[p->indexStart + i];
        check(index >= p->startNumber && index <= p->endNumber && index < list->geometry->vertexNumber);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    morvane::Serializer serializer;
    _sSerial::_sSceneDatabase* db = fuzzsupport::readScene(serializer, data, size);
    if (!db)
        return 0;
    _sSerial::_sMatrix34 matrices[2] = {_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit};
    matrices[1].m[0][3] = 1.5f;
    matrices[1].m[0][0] = -1.0f;
    cCarObjectCombiner combiner;
    cShadowCarObjectCombiner shadow;
    for (int32_t h = 0; h < db->shapeHeader.getSize(); ++h) {
        _sSerial::_sShapeHeader* header = db->shapeHeader[h];
        if (!header)
            continue;
        header->initialize();
        const iCarObjectCombiner::SourceObject source{header, 0, uint32_t(header->shape.getSize()),
                                                      &matrices[h & 1], uint16_t(h % 3)};
        combiner.sources.push_back(source);
        shadow.sources.push_back(source);
    }
    if (!combiner.sources.empty() && size >= 8) {
        iCarObjectCombiner::SourceObject extra = combiner.sources.back();
        extra.firstShape = word(data, size, size - 8) & 0xFF;
        extra.shapeCount = word(data, size, size - 4);
        combiner.sources.push_back(extra);
    }

    std::vector<cCarObjectCombiner::SortShapeInfo> order;
    combiner.realignTransparentShape(combiner.sources, order);
    for (const cCarObjectCombiner::SortShapeInfo& record : order)
        check(record.shape && record.shape->state && record.shape->state->fillType == 2 && record.shapeHeader);

    if (combiner.build()) {
        for (const _sSerial::_sGeometry* pool : combiner.geometries)
            check(pool->vertexNumber < 65536 && pool->vertexNumber * uint64_t(pool->strideSize) == pool->vertexSize);
        for (const _sSerial::_sShape* shape : combiner.opaqueShapes)
            checkStrip(shape, combiner.sharedIndexList);
        for (const _sSerial::_sShape* shape : combiner.transparentShapes)
            checkStrip(shape, combiner.sharedIndexList);
    } else {
        check(combiner.geometries.empty() && !combiner.sharedIndexList);
    }
    combiner.destroyCombinedResource();

    if (shadow.build()) {
        const _sSerial::_sDisplayList* list = shadow.displayList;
        check(shadow.geometry->vertexNumber < 65536);
        for (int32_t i = 0; i < list->index.getSize(); ++i)
            check(list->index.getData()[i] < shadow.geometry->vertexNumber);
    }
    shadow.destroy();
    db->unlink();
    return 0;
}
