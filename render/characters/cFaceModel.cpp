/*
 * Loads a face with its blend targets and mixes two of them at a time into a destination geometry,
 * switching the face textures along with the shape. initialize collects the targets as padded
 * float copies; setDestination names the geometry and byte offset to write to, and
 * initializeTexture prepares one texture set per expression. After that, blend writes the mixed
 * vertices, uploads them to GL and picks the texture set. Further methods copy the body's skinning
 * word to the face and find vertices that touch now but part in some target. The destination and
 * material are borrowed, and destroy() just forgets them.
 */
#include "render/characters/cFaceModel.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/morvane/ClassObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/scene/sModel.h"
#include "engine/vertex/sVertexArray.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/shaders/cShaderUtility.h"

using _sSerial::_sGeometry;
using _sSerial::_sVectorStruct4d;

namespace {

// Rewrites bytes [from, vertexSize) of the geometry's GL buffer from its vertex data.
void uploadFaceRange(_sGeometry* geometry, uint32_t from)
{
    // Bytes before from are left as they are in the GL buffer. A geometry without a buffer is
    // skipped, so its vertex data alone carries the change.
    if (!geometry->vertexBufferObjectID || from >= geometry->vertexSize)
        return;
    const GLenum access = (geometry->flag & _sGeometry::kFLAG_MAP_READ_WRITE) ? GL_READ_WRITE_ARB
                                                                              : GL_WRITE_ONLY_ARB;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
    void* mapped = glMapBufferARB(GL_ARRAY_BUFFER_ARB, access);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (mapped)
        std::memcpy(static_cast<uint8_t*>(mapped) + from, cEdgeGeometry::getVertexData(geometry) + from,
                    geometry->vertexSize - from);
    // The buffer was unbound after mapping, and unmapping needs it bound to the target again.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
    glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void recreateFaceGL(_sGeometry* geometry)
{
    if (!geometry->vertexBufferObjectID)
        return;
    // Taking the GL side down and making it again lets a change to the vertex data reach the
    // buffer. A geometry that has no buffer yet is left for its own first initialize().
    geometry->terminate();
    geometry->initialize();
}

} // namespace

// ---- cShapeBlendTarget ----

bool cShapeBlendTarget::initialize(const _sGeometry* geometry)
{
    destroy();
    if (!cEdgeGeometry::isReadable(geometry) || !(geometry->vertexDesc & _sGeometry::kDESC_POSITION))
        return false;
    m_source = geometry;
    m_vertexNumber = geometry->vertexNumber;
    m_hasNormal = (geometry->vertexDesc & _sGeometry::kDESC_NORMAL) != 0;
    const uint32_t floats = 4 * getVectorsPerVertex();
    // A vertex takes one vector of four floats, or two with a normal: position in floats 0 to 2,
    // normal in 4 to 6. The fourth float of a vector stays 0 and is padding that lets the buffer
    // be read as _sVectorStruct4d.
    m_buffer.assign(size_t(m_vertexNumber) * floats, 0.0f);
    const uint8_t* data = cEdgeGeometry::getVertexData(geometry);
    for (uint32_t i = 0; i < m_vertexNumber; ++i) {
        const uint8_t* vertex = data + uint64_t(i) * geometry->strideSize;
        float* out = &m_buffer[size_t(i) * floats];
        // The position is read from byte 0 of the source vertex and the normal from byte 12, both
        // as three packed floats.
        std::memcpy(out, vertex, 12);
        if (m_hasNormal)
            std::memcpy(out + 4, vertex + 12, 12);
    }
    return true;
}

void cShapeBlendTarget::destroy()
{
    m_buffer.clear();
    m_vertexNumber = 0;
    m_hasNormal = false;
    m_source = nullptr;
}

const _sVectorStruct4d* cShapeBlendTarget::getVertexBuffer() const
{
    // The pointer refers to m_buffer, so it holds until the next initialize() or destroy(). A
    // target that failed to initialize gives null.
    return m_buffer.empty() ? nullptr : reinterpret_cast<const _sVectorStruct4d*>(m_buffer.data());
}

void cShapeBlendTarget::blendP(uint32_t count, const _sVectorStruct4d* a, const _sVectorStruct4d* b,
                               float w, uint32_t stride, uint8_t* out)
{
    for (uint32_t i = 0; i < count; ++i, out += stride) {
        // w is the share of a: with w = 0.25, a.x = 4 and b.x = 0 the result is 1. w is not
        // clamped, so values outside 0 to 1 extrapolate. Twelve bytes are written per step and the
        // rest of the stride is left alone.
        const float p[3] = {w * a[i].x + (1.0f - w) * b[i].x, w * a[i].y + (1.0f - w) * b[i].y,
                            w * a[i].z + (1.0f - w) * b[i].z};
        std::memcpy(out, p, sizeof p);
    }
}

void cShapeBlendTarget::blendPN(uint32_t count, const _sVectorStruct4d* a,
                                const _sVectorStruct4d* b, float w, uint32_t stride, uint8_t* out)
{
    for (uint32_t i = 0; i < count; ++i, out += stride) {
        // Position and normal alternate in both inputs, hence two vectors per vertex; the output
        // packs them into 24 bytes without padding.
        const _sVectorStruct4d* pa = a + 2 * i;
        const _sVectorStruct4d* pb = b + 2 * i;
        // Not renormalised: the blend of two unit normals is close enough for toon bands.
        const float v[6] = {w * pa[0].x + (1.0f - w) * pb[0].x, w * pa[0].y + (1.0f - w) * pb[0].y,
                            w * pa[0].z + (1.0f - w) * pb[0].z, w * pa[1].x + (1.0f - w) * pb[1].x,
                            w * pa[1].y + (1.0f - w) * pb[1].y, w * pa[1].z + (1.0f - w) * pb[1].z};
        std::memcpy(out, v, sizeof v);
    }
}

void cShapeBlendTarget::blend(const cShapeBlendTarget* a, const cShapeBlendTarget* b, float w,
                              _sGeometry* destination, uint32_t offset)
{
    // The vertex count of a is the one blended, so b may have more vertices but not fewer.
    if (!a || !b || !destination || b->m_vertexNumber < a->m_vertexNumber)
        return;
    const uint32_t n = a->m_vertexNumber;
    const bool normals = a->m_hasNormal && b->m_hasNormal
                         && (destination->vertexDesc & _sGeometry::kDESC_NORMAL);
    uint8_t* data = cEdgeGeometry::getVertexData(destination);
    const uint32_t touched = normals ? 24 : 12;
    // n == 0 is tested before n - 1 is formed, which would wrap. The last vertex needs room for
    // the bytes written, not a full stride: offset 320, 10 vertices, stride 32 and normals end at
    // 320 + 9 * 32 + 24 = 632, which may equal vertexSize.
    if (!data || n == 0 || !cEdgeGeometry::isReadable(destination) || destination->strideSize < touched
        || uint64_t(offset) + uint64_t(n - 1) * destination->strideSize + touched
               > destination->vertexSize)
        return;
    // Normals are blended when both targets and the destination have them. If neither target has
    // them, blendP can run over tightly packed positions. The last branch takes what remains,
    // including two targets with normals and a destination without, and steps over the normals
    // vertex by vertex.
    if (normals) {
        blendPN(n, a->getVertexBuffer(), b->getVertexBuffer(), w, destination->strideSize,
                data + offset);
    } else if (!a->m_hasNormal && !b->m_hasNormal) {
        blendP(n, a->getVertexBuffer(), b->getVertexBuffer(), w, destination->strideSize,
               data + offset);
    } else {
        // Mixed layouts: positions only, read at each target's own stride.
        for (uint32_t i = 0; i < n; ++i)
            blendP(1, a->getVertexBuffer() + i * a->getVectorsPerVertex(),
                   b->getVertexBuffer() + i * b->getVectorsPerVertex(), w, 0,
                   data + offset + uint64_t(i) * destination->strideSize);
    }
    uploadFaceRange(destination, offset);
}

// ---- cFaceModel ----

bool cFaceModel::initialize(const char* path)
{
    destroy();
    m_database = path ? cFileUtil::createSceneDatabaseFromFile(path) : nullptr;
    if (!m_database)
        return false;
    m_database->deleteTextureFile();
    // The first bone that carries a shape header becomes the face. The inner break ends the bone
    // search, and the test on m_faceNode ends the one over skeletons.
    for (int32_t s = 0; s < m_database->skeleton.getSize() && !m_faceNode; ++s) {
        _sSerial::_sSkeleton* skeleton = m_database->skeleton[s];
        for (int32_t b = 0; skeleton && b < skeleton->bone.getSize(); ++b) {
            _sSerial::_sBone* bone = skeleton->bone[b];
            if (!bone || !bone->shapeHeader)
                continue;
            m_faceNode = new _sVBModelNode(0, bone, 9);
            m_faceNode->createModel(m_database, skeleton, bone);
            break;
        }
    }
    _sSerial::_sShapeHeader* header = getShapeHeader();
    if (!header) {
        destroy();
        return false;
    }
    for (int32_t i = 0; i < header->shape.getSize(); ++i) {
        const _sSerial::_sShape* shape = header->shape[i];
        const _sSerial::_sDisplayList* list = shape ? shape->displayList : nullptr;
        if (!list)
            continue;
        // Target numbers come from this order: a shape's base geometry, then its blend geometries,
        // then the next shape. A first shape with three blend geometries takes targets 0 to 3, and
        // the next shape's base is 4. blend() and its texture-set choice rely on it.
        addBlendGeometry(list->geometry);
        for (int32_t g = 0; g < list->blendGeometry.getSize(); ++g)
            addBlendGeometry(list->blendGeometry[g]);
    }
    return true;
}

void cFaceModel::destroy()
{
    for (FaceTexture* set : m_textures) {
        for (_sSerial::_sTexture* t : {set->base, set->highlight}) {
            if (t) {
                // A clone that never took a GL texture has nothing to delete.
                if (t->glTextureName)
                    t->terminate();
                t->unlink();
            }
        }
        delete set;
    }
    m_textures.clear();
    // The node's model was created from the database, so it is destroyed while the database still
    // exists.
    if (m_faceNode) {
        m_faceNode->destroy();
        delete m_faceNode;
        m_faceNode = nullptr;
    }
    for (cShapeBlendTarget* t : m_targets)
        delete t;
    m_targets.clear();
    if (m_database)
        m_database->destroy();
    m_database = nullptr;
    m_destination = nullptr;
    m_destinationOffset = 0;
    m_destinationHeader = nullptr;
    m_material = nullptr;
    m_baseSlot = m_highlightSlot = -1;
}

_sSerial::_sShapeHeader* cFaceModel::getShapeHeader() const
{
    const _sModel* model = m_faceNode ? m_faceNode->getModel() : nullptr;
    return model ? model->getShapeHeader() : nullptr;
}

void cFaceModel::addBlendGeometry(const _sGeometry* geometry)
{
    auto* target = new cShapeBlendTarget;
    // A geometry that cannot be read still gets its entry, left empty, so later targets keep their
    // numbers. Blending from an empty target changes no vertices.
    target->initialize(geometry);
    m_targets.push_back(target);
}

void cFaceModel::setDestination(_sGeometry* geometry, uint32_t offset,
                                _sSerial::_sShapeHeader* shapeHeader)
{
    // offset is the byte position of the first face vertex, so the face may sit behind other
    // vertices in the same geometry. The pointers are kept without ownership and must stay valid
    // while blend() is in use.
    m_destination = geometry;
    m_destinationOffset = offset;
    m_destinationHeader = shapeHeader;
}

void cFaceModel::blend(uint32_t, uint32_t a, uint32_t b, float w)
{
    if (!m_destination || a >= m_targets.size() || b >= m_targets.size())
        return;
    cShapeBlendTarget::blend(m_targets[a], m_targets[b], w, m_destination, m_destinationOffset);
    // Shapes mix gradually but textures switch at the halfway point: w = 0.6 shows the set of a, w
    // = 0.5 or less the set of b. Whole division maps the targets of one expression to one set.
    const uint32_t set = (w > 0.5f ? a : b) / kTARGETS_PER_EXPRESSION;
    if (!m_material || set >= m_textures.size())
        return;
    if (m_baseSlot >= 0 && m_baseSlot < m_material->texture.getSize())
        m_material->texture.setItem(m_baseSlot, m_textures[set]->base);
    if (m_highlightSlot >= 0 && m_highlightSlot < m_material->texture.getSize())
        m_material->texture.setItem(m_highlightSlot, m_textures[set]->highlight);
}

void cFaceModel::initializeTexture(_sSerial::_sState* material)
{
    m_material = material;
    if (!material)
        return;
    m_baseSlot = cShaderUtility::getTextureIndexByType(material, 1);
    m_highlightSlot = cShaderUtility::getTextureIndexByType(material, 5);
    // Gives null for a slot the material does not have or leaves empty, so a set may hold a base
    // without a highlight. The clones let the sets carry different images while blend() swaps them
    // in the same slot.
    auto cloneOf = [material](int32_t slot) -> _sSerial::_sTexture* {
        if (slot < 0 || !material->texture[slot])
            return nullptr;
        auto* t = static_cast<_sSerial::_sTexture*>(
            morvane::ClassObject::clone(material->texture[slot], true));
        if (t)
            t->initialize();
        return t;
    };
    // One set for each kTARGETS_PER_EXPRESSION, the divisor blend() uses to find it. Sets are
    // appended, so this is meant to run once for a loaded face.
    for (uint32_t i = 0; i < getExpressionNumber() / kTARGETS_PER_EXPRESSION; ++i) {
        auto* set = new FaceTexture;
        set->base = cloneOf(m_baseSlot);
        set->highlight = cloneOf(m_highlightSlot);
        m_textures.push_back(set);
    }
}

void cFaceModel::setTextureImage(uint32_t index, _sSerial::_sTextureImage* base,
                                 _sSerial::_sTextureImage* highlight)
{
    if (index >= m_textures.size())
        return;
    // index counts texture sets, not targets. A GL texture already made is given up before the
    // image changes, and initialize() then works from the new one.
    for (auto [texture, image] : {std::pair{m_textures[index]->highlight, highlight},
                                  std::pair{m_textures[index]->base, base}}) {
        if (!texture)
            continue;
        if (texture->glTextureName)
            texture->terminate();
        texture->textureImage = image;
        texture->initialize();
    }
}

void cFaceModel::setSkinningParams(_sGeometry* geometry, uint8_t b0, uint8_t b1, uint8_t b2,
                                   uint8_t b3)
{
    // Both weight bits are required because the full four-byte word is overwritten.
    if (!geometry || (geometry->vertexDesc & 0x600u) != 0x600u || !cEdgeGeometry::isReadable(geometry))
        return;
    const uint32_t at = cEdgeGeometry::getWeightOffset(geometry->vertexDesc);
    if (at + 4 > geometry->strideSize)
        return;
    uint8_t* data = cEdgeGeometry::getVertexData(geometry);
    // The middle two arguments change places: b1 is stored third and b2 second. The overload below
    // passes its word as w[0], w[2], w[1], w[3], so 10, 20, 30, 40 arrives as 10, 30, 20, 40 and
    // is stored as 10, 20, 30, 40 again.
    const uint8_t word[4] = {b0, b2, b1, b3};
    // With the same weights and matrix indices in every vertex, skinning moves the face as one
    // rigid piece.
    for (uint32_t i = 0; i < geometry->vertexNumber; ++i)
        std::memcpy(data + uint64_t(i) * geometry->strideSize + at, word, 4);
    recreateFaceGL(geometry);
}

void cFaceModel::setSkinningParams(const _sSerial::_sShapeHeader* body)
{
    const _sSerial::_sShape* shape = body && body->shape.getSize() > 0 ? body->shape[0] : nullptr;
    const _sSerial::_sDisplayList* list = shape ? shape->displayList : nullptr;
    const _sSerial::_sDisplayList* source = list ? list->getChainEnd() : nullptr;
    const _sSerial::_sPrimitiveList* primitive =
        list && list->primitiveList.getSize() > 0 ? list->primitiveList[0] : nullptr;
    const _sGeometry* g = list ? list->geometry : nullptr;
    if (!source || !primitive || !g || !cEdgeGeometry::isReadable(g)
        || primitive->indexStart >= uint32_t(source->index.getSize()))
        return;
    // The vertex that the body's first primitive draws first stands for the whole body. Its number
    // comes from the end of the display-list chain, which supplies the indices, while the vertex
    // data comes from the first list's geometry.
    const uint16_t vertex = source->index[int32_t(primitive->indexStart)];
    const uint32_t at = cEdgeGeometry::getWeightOffset(g->vertexDesc);
    if (vertex >= g->vertexNumber || at + 4 > g->strideSize)
        return;
    const uint8_t* word = cEdgeGeometry::getVertexData(g) + uint64_t(vertex) * g->strideSize + at;
    // A half of the word that the body's layout lacks stays 0.
    uint8_t w[4] = {0, 0, 0, 0};
    if (g->vertexDesc & 0x200u) {
        w[0] = word[0];
        w[1] = word[1];
    }
    if (g->vertexDesc & 0x400u) {
        w[2] = word[2];
        w[3] = word[3];
    }
    const _sSerial::_sShapeHeader* face = getShapeHeader();
    for (int32_t i = 0; face && i < face->shape.getSize(); ++i) {
        const _sSerial::_sShape* s = face->shape[i];
        if (s && s->displayList)
            setSkinningParams(s->displayList->geometry, w[0], w[2], w[1], w[3]);
    }
}

bool cFaceModel::isSameVertex(uint32_t i, uint32_t j) const
{
    // Two vertices are the same only if they coincide in every target. One target that lacks
    // either vertex, such as an empty one, already makes the answer false.
    for (const cShapeBlendTarget* t : m_targets) {
        if (i >= t->getVertexNumber() || j >= t->getVertexNumber())
            return false;
        const uint32_t step = t->getVectorsPerVertex();
        const _sVectorStruct4d& a = t->getVertexBuffer()[i * step];
        const _sVectorStruct4d& b = t->getVertexBuffer()[j * step];
        const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        if (!cEdgeGeometry::isSamePosition(pa, pb))
            return false;
    }
    return true;
}

const uint8_t* cFaceModel::destinationPosition(uint32_t i) const
{
    // Needs a destination with vertex data and an i already checked against its size;
    // createIgnoreCombineVertecies does both before its loop.
    return cEdgeGeometry::getVertexData(m_destination) + m_destinationOffset + uint64_t(i) * m_destination->strideSize;
}

uint32_t cFaceModel::createIgnoreCombineVertecies(_sSerial::_sVectorStruct3d** out) const
{
    *out = nullptr;
    if (m_targets.empty() || !m_destination || !cEdgeGeometry::getVertexData(m_destination))
        return 0;
    const uint32_t n = m_targets[0]->getVertexNumber();
    // Only the 12 position bytes of the last vertex have to fit, not its full stride.
    if (n == 0 || uint64_t(m_destinationOffset) + uint64_t(n - 1) * m_destination->strideSize + 12
                      > m_destination->vertexSize)
        return 0;
    std::vector<_sSerial::_sVectorStruct3d> found;
    for (uint32_t i = 0; i < n; ++i) {
        float p[3];
        std::memcpy(p, destinationPosition(i), sizeof p);
        // True for a vertex that lies on vertex i in the destination but leaves it in at least one
        // target. The answer depends on the shape last blended into the destination.
        auto parts = [&](uint32_t j) {
            float q[3];
            std::memcpy(q, destinationPosition(j), sizeof q);
            return cEdgeGeometry::isSamePosition(p, q) && !isSameVertex(i, j);
        };
        // Looks below i and then above it, skipping i itself, and stops at the first match. The
        // search is quadratic in the vertex count.
        int64_t hit = -1;
        for (uint32_t j = 0; j < i && hit < 0; ++j)
            hit = parts(j) ? int64_t(j) : -1;
        for (uint32_t j = i + 1; j < n && hit < 0; ++j)
            hit = parts(j) ? int64_t(j) : -1;
        if (hit >= 0) {
            float q[3];
            std::memcpy(q, destinationPosition(uint32_t(hit)), sizeof q);
            // Both partners of a pair report, so if vertices 3 and 8 are the only match, the
            // result has two entries at nearly the same position.
            found.push_back({q[0], q[1], q[2]});
        }
    }
    if (found.empty())
        return 0;
    *out = new _sSerial::_sVectorStruct3d[found.size()];
    // The caller owns the array and frees it with delete[]; when nothing is found, the pointer
    // stays null and the count is 0.
    std::memcpy(*out, found.data(), found.size() * sizeof found[0]);
    return uint32_t(found.size());
}
