/*
 * Builds the outline of a vertex-blended model as edge quads and refreshes their GL buffers when
 * the source geometry deforms. cEdgeVBModel::initialize walks the source shapes, gets an edge
 * geometry from the database for the suitable ones and passes it to a cEdgeDisplayList, which
 * wraps the quads in a geometry and an indexed display list. The results become the shapes of a
 * new header under one shared material. Edge lists and edge geometries belong to the database, so
 * teardown hands them back instead of deleting them.
 */
#include "render/characters/cEdgeVBModel.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertexArray.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeList.h"
#include "render/characters/cEdgeVertexArray.h"

using _sSerial::_sVertexPBCT2W4;

// ---- cEdgeDisplayList ----

void cEdgeDisplayList::makeQuadIndices(uint32_t quads, uint16_t* out)
{
    // Quad 2 starts at vertex 8 and yields 8, 9, 10 and 10, 9, 11, two triangles sharing the side
    // 9-10. With kMAX_EDGES quads the last index is 4 * 16382 + 3 = 65531, so the 16-bit casts
    // lose nothing. out needs room for 6 * quads entries.
    for (uint32_t q = 0; q < quads; ++q) {
        const uint16_t b = uint16_t(4 * q);
        const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2),
                                 uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        std::memcpy(out + 6 * q, six, sizeof six);
    }
}

// The name must be set beforehand: it goes into the edge-list request and onto the geometry and
// display list. After a failure the members filled so far stay set, and destroy(), which the
// destructor calls, gives the edge list back.
bool cEdgeDisplayList::initalize(cEdgeDatabase* database, std::vector<_sModel*>* neighbours,
                                 _sSerial::_sDisplayList* sourceList, cEdgeGeometry* edgeGeometry,
                                 _sSerial::_sGeometry* sourceGeometry)
{
    m_database = database;
    m_edgeGeometry = edgeGeometry;
    m_sourceGeometry = sourceGeometry;
    if (!database)
        return false;
    m_edgeList = database->createEdgeList(getName(), neighbours, sourceList, edgeGeometry,
                                          sourceGeometry);
    if (!m_edgeList)
        return false;
    _sSerial::_sVertexArrayPBCT2W4* array = database->createEdgeVertexArray(edgeGeometry, m_edgeList);
    const uint32_t n = array ? uint32_t(array->getVertexNumber()) : 0;
    // Zero vertices are refused as well, because endNumber below is n - 1 and would wrap. A
    // rejected array is unlinked on the spot, since no member refers to it yet.
    if (n == 0 || n % 4 != 0 || n / 4 > cEdgeList::kMAX_EDGES) {
        if (array)
            array->unlink();
        return false;
    }
    _sVertexPBCT2W4* v = array->getRecords();
    for (uint32_t i = 0; i < n; ++i)
        v[i].texCoord1.x = float(i % 4);

    m_geometry = _sSerial::_sGeometry::_create();
    m_geometry->vertexArray = array;
    m_geometry->vertexSize = cEdgeVertexArray::kVERTEX_BYTES * n;
    m_geometry->strideSize = cEdgeVertexArray::kVERTEX_BYTES;
    m_geometry->vertexDesc = cEdgeVertexArray::kVERTEX_DESC;
    m_geometry->vertexNumber = n;
    m_geometry->name.set(getName());
    m_geometry->initialize();

    m_displayList = _sSerial::_sDisplayList::_create();
    m_displayList->geometry = m_geometry;
    // Three edges give n = 12 vertices, 18 indices and n / 2 = 6 triangles, with 0 to 11 as the
    // vertex range.
    const uint32_t indices = n / 4 * 6;
    m_displayList->index.setArraySize(int(indices));
    makeQuadIndices(n / 4, m_displayList->index.getData());
    m_displayList->createPrimitiveList(1);
    _sSerial::_sPrimitiveList* primitive = m_displayList->primitiveList[0];
    primitive->primitiveType = _sSerial::_sPrimitiveList::kTRIANGLES;
    primitive->primitiveNumber = n / 2;
    primitive->indexStart = 0;
    primitive->indexNumber = indices;
    primitive->vertexNumber = n;
    primitive->startNumber = 0;
    primitive->endNumber = n - 1;
    m_displayList->polygonNumber = n / 2;
    m_displayList->name.set(getName());
    m_displayList->initialize();
    return true;
}

void cEdgeDisplayList::updateVertexArray()
{
    if (!m_geometry || !m_edgeGeometry || !m_edgeList || !m_geometry->vertexBufferObjectID)
        return;
    // This has to come before the loop: packEdgeToPBCT2W4 takes its positions from the vertex
    // infos, not from the source geometry.
    m_edgeGeometry->updateVertexPos(m_sourceGeometry);
    auto* array = static_cast<_sSerial::_sVertexArrayPBCT2W4*>(m_geometry->vertexArray);
    const uint32_t n = m_geometry->vertexNumber;
    const GLenum access = (m_geometry->flag & _sSerial::_sGeometry::kFLAG_MAP_READ_WRITE)
                              ? GL_READ_WRITE_ARB
                              : GL_WRITE_ONLY_ARB;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_geometry->vertexBufferObjectID);
    auto* mapped = static_cast<uint8_t*>(glMapBufferARB(GL_ARRAY_BUFFER_ARB, access));
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (mapped) {
        // The stored quads fill the whole buffer before the loop overwrites the moving part. That
        // supplies bytes 52 to 67, which the loop leaves alone, and an edge that cannot be packed
        // keeps its built quad.
        std::memcpy(mapped, array->getRecords(), size_t(n) * cEdgeVertexArray::kVERTEX_BYTES);
        const cEdgeList::Edge* edges = m_edgeList->getEdgeArray();
        const uint32_t count = std::min(m_edgeList->getEdgeNumber(), n / 4);
        // Bytes 0 to 51 (ends, neighbours, first weight bytes, S's x and y) follow the face;
        // the corner, the border flag and the weight words stay as built.
        constexpr size_t kMOVING_BYTES = 52;
        for (uint32_t e = 0; e < count; ++e) {
            // An id of 0x00070003 gives p = 7 and q = 3. With a single opposite vertex S repeats
            // P, the same rule cEdgeVertexArray::initialize follows; the two must agree, because
            // the border flag set there is not rewritten here.
            const uint16_t p = uint16_t(edges[e].id >> 16), q = uint16_t(edges[e].id & 0xFFFF);
            const uint16_t r = edges[e].opposite[0];
            const uint16_t s = edges[e].oppositeNumber > 1 ? edges[e].opposite[1] : p;
            _sVertexPBCT2W4 v;
            if (!cEdgeVertexArray::packEdgeToPBCT2W4(p, q, r, s, m_edgeGeometry->getVertexInfo(), &v))
                continue;
            // v carries corner 0, so copying all 68 bytes would give the four vertices the same
            // corner and lose what sets them apart.
            for (uint32_t k = 0; k < 4; ++k)
                std::memcpy(mapped + size_t(4 * e + k) * cEdgeVertexArray::kVERTEX_BYTES, &v,
                            kMOVING_BYTES);
        }
    }
    // Unmapping works on the buffer bound to the target, so the one unbound after mapping has to
    // be bound again.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_geometry->vertexBufferObjectID);
    glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void cEdgeDisplayList::destroy()
{
    // The display list goes before the geometry it refers to.
    if (m_displayList) {
        m_displayList->terminate();
        m_displayList->unlink();
        m_displayList = nullptr;
    }
    if (m_geometry) {
        m_geometry->terminate();
        m_geometry->unlink();
        m_geometry = nullptr;
    }
    m_edgeGeometry = nullptr;
    if (m_edgeList && m_database)
        m_database->releaseEdgeList(m_edgeList);
    m_edgeList = nullptr;
    m_name.clear();
}

// ---- cEdgeVBModel ----

bool cEdgeVBModel::isVertexBlendGeometry(const _sSerial::_sGeometry* geometry)
{
    // Comparing with the full mask demands all three bits: 0x201 has one weight bit and fails,
    // 0x607 passes.
    return geometry && (geometry->vertexDesc & 0x601u) == 0x601u;
}

bool cEdgeVBModel::isEdgeModelSource(const _sVertexBlendModel* model)
{
    const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
    for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
        const _sSerial::_sShape* shape = header->shape[s];
        if (shape && shape->displayList && isVertexBlendGeometry(shape->displayList->geometry))
            return true;
    }
    return false;
}

void cEdgeVBModel::initialize(cEdgeDatabase* database, std::vector<_sModel*>* neighbours,
                              _sVertexBlendModel* source, const std::vector<cEdgeFlag*>* edgeFlags,
                              cFaceModel* face)
{
    // Runs before m_database changes, so that edge geometries of an earlier call go back to the
    // database they came from.
    destroy();
    m_database = database;
    _sSerial::_sShapeHeader* sourceHeader = source ? source->getShapeHeader() : nullptr;
    m_header = _sSerial::_sShapeHeader::_create();
    if (sourceHeader) {
        m_header->flag = sourceHeader->flag;
        m_header->name.format("%s_edge", sourceHeader->name.getText());
        m_header->fullName.set(m_header->name.getText());
    }

    m_material = _sSerial::_sState::_create();
    m_material->fillType = 2;   // transparent
    m_material->cullMode = 2;   // none
    m_material->blendMode = 0;  // add
    m_material->blendSrc = 4;   // source alpha
    m_material->blendDst = 5;   // inverse source alpha
    m_material->depthBias = 1;
    m_material->depthBiasRate = 100.0f;
    m_material->depthBiasSlope = 5.0f;
    m_material->name.format("%s_edge", sourceHeader ? sourceHeader->name.getText() : "");
    m_material->fullName.set(m_material->name.getText());
    enableForcedAlpha(true);

    for (int32_t s = 0; sourceHeader && database && s < sourceHeader->shape.getSize(); ++s) {
        _sSerial::_sShape* shape = sourceHeader->shape[s];
        _sSerial::_sDisplayList* list = shape ? shape->displayList : nullptr;
        _sSerial::_sGeometry* geometry = list ? list->geometry : nullptr;
        if (!isVertexBlendGeometry(geometry))
            continue;
        cEdgeGeometry* edgeGeometry = database->createEdgeGeometry(geometry, face);
        if (!edgeGeometry)
            continue;
        // Flags are added while the edge geometry has neither shown nor hidden edges, so one that
        // already carries some does not collect them again. They go in before initalize, which
        // passes the edge geometry on when the edge list is made.
        if (edgeGeometry->getShowEdgeArray().empty() && edgeGeometry->getHideEdgeArray().empty()
            && edgeFlags) {
            for (const cEdgeFlag* flag : *edgeFlags)
                edgeGeometry->appendEdgeFlag(flag);
        }
        auto* edgeList = new cEdgeDisplayList;
        edgeList->setName(list->name.getText());
        // Both vectors grow together, one entry per outline shape. On failure the display list is
        // deleted first, since it still points at the edge geometry released after it.
        if (edgeList->initalize(database, neighbours, list, edgeGeometry, geometry)) {
            m_displayLists.push_back(edgeList);
            m_edgeGeometries.push_back(edgeGeometry);
        } else {
            delete edgeList;
            database->releaseEdgeGeometry(edgeGeometry);
        }
    }

    // Shapes are numbered by the display lists made, not by the source: if source shapes 0 and 2
    // qualify and 1 does not, the outline has shapes 0 and 1. With none, the model still gets a
    // header, without shapes.
    m_header->createShape(uint32_t(m_displayLists.size()));
    for (size_t i = 0; i < m_displayLists.size(); ++i) {
        _sSerial::_sShape* shape = m_header->shape[int32_t(i)];
        shape->state = m_material;
        shape->displayList = m_displayLists[i]->getDisplayList();
        if (sourceHeader) {
            shape->BBoxCenter = sourceHeader->BBoxCenter;
            shape->BBoxSize = sourceHeader->BBoxSize;
            shape->BSphere = sourceHeader->BSphere;
        }
    }
    if (sourceHeader) {
        m_header->BBoxCenter = sourceHeader->BBoxCenter;
        m_header->BBoxSize = sourceHeader->BBoxSize;
        m_header->BSphere = sourceHeader->BSphere;
    }
    m_header->initialize();
    _sModel::initialize(m_header);
    if (source) {
        setVertexBlendMtx(source->getVertexBlendMtxList(), source->getVertexBlendMtxNumber());
        entryWorldMatrix(source->getWorldMatrix());
    }
}

void cEdgeVBModel::updateVertexArray()
{
    for (cEdgeDisplayList* list : m_displayLists)
        list->updateVertexArray();
}

void cEdgeVBModel::destroy()
{
    // Users go before what they use: the header whose shapes point at the display lists, then the
    // display lists, then the edge geometries those refer to.
    if (m_header) {
        m_header->unlink();
        m_header = nullptr;
    }
    for (cEdgeDisplayList* list : m_displayLists)
        delete list;
    m_displayLists.clear();
    for (cEdgeGeometry* geometry : m_edgeGeometries)
        if (m_database)
            m_database->releaseEdgeGeometry(geometry);
    m_edgeGeometries.clear();
    if (m_material) {
        m_material->unlink();
        m_material = nullptr;
    }
}
