/*
 * Keeps geometries, edge lists and quad arrays in vectors of owned pointers and finds them by
 * comparing names one after another. The create methods return a held object on a match and
 * otherwise build one; quads need a geometry and a list made first. A file image is the other
 * source: old contents are dropped, three sections are read in fixed order, and a result that
 * isConsistent refuses is dropped again. Geometries and lists leave on their last release, while
 * quad arrays stay until destroy().
 */
#include "render/characters/cEdgeDatabase.h"

#include <algorithm>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/scene/scene/sModel.h"
#include "engine/vertex/sVertexArray.h"
#include "render/cRenderer.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeList.h"
#include "render/characters/cEdgeRecordCursor.h"
#include "render/characters/cEdgeVertexArray.h"

namespace {

// Deletes whatever the reference counts say, so pointers handed out earlier are dead afterwards.
template <class T>
void deleteAll(std::vector<T*>* objects)
{
    for (T* object : *objects) {
        object->destroy();
        delete object;
    }
    objects->clear();
}

// The search compares addresses only, so a pointer the vector does not hold is reported without
// being read. An object whose count reaches 0 has already emptied itself in release(); what
// remains is to drop its slot and free it.
template <class T>
void releaseFrom(std::vector<T*>* objects, T* object, const char* what)
{
    auto it = std::find(objects->begin(), objects->end(), object);
    if (it == objects->end()) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL,
                                  "cEdgeDatabase : released an %s it does not hold.\n", what);
        return;
    }
    if (object->release() == 0) {
        objects->erase(it);
        delete object;
    }
}

// One section of the file: a count, then size-framed records read by T::deserialize.
template <class T>
bool readSection(cEdgeRecordReader* r, const uint8_t* base, uint64_t size, std::vector<T*>* out)
{
    // A record takes at least its size word.
    const uint32_t n = r->count(4);
    if (!r->ok())
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t bytes = r->u32();
        if (!r->ok() || bytes > r->left())
            return false;
        // The reader's position follows from what is left: with size 100 and 60 bytes left, the
        // record starts at byte 40.
        const uint8_t* record = base + (size - r->left());
        T* object = new T;
        const bool ok = object->deserialize(record, bytes);
        // Stored before the result is looked at, so that a half-read object is owned by the vector
        // and freed by the database's destroy().
        out->push_back(object);
        if (!ok)
            return false;
        r->skip(bytes);
    }
    return true;
}

template <class T>
void writeSection(const std::vector<T*>& objects, std::vector<uint8_t>* out)
{
    size_t at = out->size();
    out->resize(at + 4);
    nuvo::storeLE<uint32_t>(out->data() + at, uint32_t(objects.size()));
    for (const T* object : objects) {
        const uint64_t bytes = object->getSerializedSize();
        at = out->size();
        // The size word plus the record: a 47-byte record grows the buffer by 51. data() is
        // fetched again after each resize, which may have moved the bytes.
        out->resize(at + 4 + bytes);
        nuvo::storeLE<uint32_t>(out->data() + at, uint32_t(bytes));
        object->serialize(out->data() + at + 4);
    }
}

} // namespace

void cEdgeDatabase::initialize()
{
    m_geometries.clear();
    m_vertexArrays.clear();
    m_lists.clear();
}

void cEdgeDatabase::destroy()
{
    deleteAll(&m_geometries);
    deleteAll(&m_vertexArrays);
    deleteAll(&m_lists);
}

// The name alone decides a hit: face is then unused and the welding of the first call stays. A
// built geometry starts with the one reference its caller holds. A loaded one also starts at 1, so
// the first request raises it to 2 and it stays in the database after that caller's release.
cEdgeGeometry* cEdgeDatabase::createEdgeGeometry(const _sSerial::_sGeometry* geometry,
                                                 const cFaceModel* face)
{
    if (!geometry)
        return nullptr;
    for (cEdgeGeometry* g : m_geometries) {
        if (std::strcmp(g->getName(), geometry->name.getText()) == 0) {
            g->addRef();
            return g;
        }
    }
    cEdgeGeometry* g = new cEdgeGeometry;
    if (!g->initialize(geometry, face)) {
        cRenderer::outputDebugString("<cEdgeDatabase> geometry %s of %u vertices gets no outline\n",
                                     geometry->name.getText(), geometry->vertexNumber);
        delete g;
        return nullptr;
    }
    m_geometries.push_back(g);
    return g;
}

// The order of steps matters: the list's own triangles create the edges, neighbours then add
// opposite vertices to edges already there, and the flags come last, because a later triangle
// would create an erased edge again. A list found by name keeps the edges it was built with, so
// flags must be in the geometry before the first call for that name.
cEdgeList* cEdgeDatabase::createEdgeList(const char* name, const std::vector<_sModel*>* neighbours,
                                         const _sSerial::_sDisplayList* list,
                                         cEdgeGeometry* edgeGeometry, const _sSerial::_sGeometry*)
{
    const char* key = name ? name : "";
    for (cEdgeList* l : m_lists) {
        if (std::strcmp(l->getName(), key) == 0) {
            l->addRef();
            return l;
        }
    }
    if (!list || !edgeGeometry)
        return nullptr;
    const std::vector<uint16_t>& bound = edgeGeometry->getBindedVertexIndex();
    cEdgeList::EdgeMap map;
    cEdgeList::appendVertex(list, bound, &map, false);
    for (size_t m = 0; neighbours && m < neighbours->size(); ++m) {
        const _sModel* model = (*neighbours)[m];
        const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            const _sSerial::_sShape* shape = header->shape[s];
            const _sSerial::_sDisplayList* other = shape ? shape->displayList : nullptr;
            // Vertex indices mean the same thing only within one geometry. An edge with a single
            // opposite vertex gains its second from the neighbour's triangle, and so no longer
            // looks like an open border.
            if (other && other != list && other->geometry == list->geometry)
                cEdgeList::appendVertex(other, bound, &map, true);
        }
    }
    cEdgeList::applyEdgeFlag(edgeGeometry->getHideEdgeArray(), edgeGeometry->getShowEdgeArray(),
                             &map);
    if (map.empty())
        return nullptr;
    if (map.size() > cEdgeList::kMAX_EDGES) {
        cRenderer::outputDebugString("<cEdgeDatabase> %s has %zu edges, more than 16-bit quads "
                                     "address: no outline\n",
                                     key, map.size());
        return nullptr;
    }
    cEdgeList* l = new cEdgeList;
    l->setName(key);
    l->initialize(map);
    m_lists.push_back(l);
    return l;
}

// The stored array is the master for its pair of names. Callers get clones, so one may rewrite its
// quads without changing what the next one receives.
_sSerial::_sVertexArrayPBCT2W4* cEdgeDatabase::createEdgeVertexArray(cEdgeGeometry* geometry,
                                                                     cEdgeList* list)
{
    if (!geometry || !list)
        return nullptr;
    for (cEdgeVertexArray* a : m_vertexArrays) {
        if (std::strcmp(a->getEdgeGeometryName(), geometry->getName()) == 0
            && std::strcmp(a->getEdgeListName(), list->getName()) == 0)
            return a->getClonedVertexArray();
    }
    cEdgeVertexArray* a = new cEdgeVertexArray;
    if (!a->initialize(geometry, list)) {
        delete a;
        return nullptr;
    }
    m_vertexArrays.push_back(a);
    return a->getClonedVertexArray();
}

void cEdgeDatabase::releaseEdgeGeometry(cEdgeGeometry* geometry)
{
    releaseFrom(&m_geometries, geometry, "edge geometry");
}

void cEdgeDatabase::releaseEdgeList(cEdgeList* list)
{
    releaseFrom(&m_lists, list, "edge list");
}

bool cEdgeDatabase::deserialize(const char* path)
{
    std::string bytes;
    if (!path)
        return false;
    const cFileUtil::ReadResult result = cFileUtil::readFile(path, kMAX_FILE_BYTES, &bytes);
    if (result != cFileUtil::READ_OK) {
        destroy();
        return false;
    }
    if (!deserializeFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        cRenderer::outputDebugString("<cEdgeDatabase> edge database %s refused\n", path);
        return false;
    }
    return true;
}

// Old contents go first, so a refusal leaves the database empty rather than as it was. Sections
// must come in the order serializeToMemory writes them, as nothing in the bytes tells one kind
// from another.
bool cEdgeDatabase::deserializeFromMemory(const uint8_t* data, uint64_t size)
{
    destroy();
    cEdgeRecordReader r(data, size);
    // Bytes past the last section are not ours: such a file is damaged, not merely longer.
    const bool ok = readSection(&r, data, size, &m_geometries)
                    && readSection(&r, data, size, &m_vertexArrays)
                    && readSection(&r, data, size, &m_lists) && r.left() == 0 && isConsistent();
    if (!ok)
        destroy();
    return ok;
}

bool cEdgeDatabase::isConsistent() const
{
    // Quads are drawn as stored, but the face rewrites them from the list's vertices, and lists
    // built on a geometry index its infos: every vertex a pair names must exist.
    for (const cEdgeVertexArray* a : m_vertexArrays) {
        const cEdgeGeometry* g = nullptr;
        const cEdgeList* l = nullptr;
        for (const cEdgeGeometry* x : m_geometries)
            g = !g && std::strcmp(x->getName(), a->getEdgeGeometryName()) == 0 ? x : g;
        for (const cEdgeList* x : m_lists)
            l = !l && std::strcmp(x->getName(), a->getEdgeListName()) == 0 ? x : l;
        if (!g || !l)
            continue;
        // Four vertices per edge: a list of 5 edges needs an array of 20.
        if (a->getVertexNumber() != 4 * l->getEdgeNumber())
            return false;
        const size_t welded = g->getVertexInfo().size();
        for (uint32_t e = 0; e < l->getEdgeNumber(); ++e) {
            const cEdgeList::Edge& edge = l->getEdgeArray()[e];
            // The id holds the larger vertex in its high half and the smaller in its low half.
            // Opposite slots beyond oppositeNumber hold no vertex and are not tested.
            if ((edge.id >> 16) >= welded || (edge.id & 0xFFFF) >= welded
                || (edge.oppositeNumber > 0 && edge.opposite[0] >= welded)
                || (edge.oppositeNumber > 1 && edge.opposite[1] >= welded))
                return false;
        }
    }
    return true;
}

std::vector<uint8_t> cEdgeDatabase::serializeToMemory() const
{
    std::vector<uint8_t> out;
    writeSection(m_geometries, &out);
    writeSection(m_vertexArrays, &out);
    writeSection(m_lists, &out);
    return out;
}
