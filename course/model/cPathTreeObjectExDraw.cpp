// The drawing side of the path trees: the one-time billboard set-up and the per-frame draw with
// its viewpoint choice, culling, level counting and billboard batches.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "course/cCullingCamera.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/vertex/sVertexArray.h"

using _sSerial::_sShapeHeader;
using _sSerial::_sVector3d;

namespace {

// Card vertices: position, colour, texture coordinates.
constexpr uint32_t kCardStride = 24;
// Position fills bytes 0 to 11, colour 12 to 15 and two floats of texture coordinates 16 to 23,
// together the stride of 24.
constexpr size_t kCardColour = 12;
constexpr size_t kCardUV = 16;
// The start of a batch's box: any card replaces it.
constexpr float kBatchBoxStart = 8.5070587e37f;

// The bytes of a geometry's vertices as the card search reads them: the client-side array, or
// the GL buffer mapped for reading while the array has been dropped. Unmaps on destruction.
class VertexBytes
{
public:
    explicit VertexBytes(const _sSerial::_sGeometry* geometry)
    {
        if (!geometry)
            return;
        // The client array wins when present; m_buffer then stays 0, which tells the destructor
        // that nothing is mapped.
        if (geometry->vertexArray) {
            m_data = static_cast<const uint8_t*>(geometry->vertexArray->getBuffer());
            m_size = m_data ? geometry->getVertexArrayBytes() : 0;
            return;
        }
        if (!geometry->vertexBufferObjectID)
            return;
        m_buffer = geometry->vertexBufferObjectID;
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_buffer);
        m_data = static_cast<const uint8_t*>(glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
        m_size = m_data ? geometry->vertexSize : 0;
        // A failed map is undone here: with m_buffer back at 0 the destructor does not unmap, and
        // data() is null with size 0.
        if (!m_data) {
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
            m_buffer = 0;
        }
    }
    ~VertexBytes()
    {
        if (!m_buffer)
            return;
        glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    VertexBytes(const VertexBytes&) = delete;
    VertexBytes& operator=(const VertexBytes&) = delete;

    const uint8_t* data() const { return m_data; }
    uint64_t size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    uint32_t m_buffer = 0;
};

// One pass of the card search over the header's shapes; punchThroughOnly selects the first pass.
void searchCards(const _sShapeHeader* header, bool punchThroughOnly, float* best, ShapeAttr* attr)
{
    for (int s = 0; s < header->shape.getSize(); ++s) {
        const _sSerial::_sShape* shape = header->shape[s];
        if (!shape || !shape->state || !shape->displayList)
            continue;
        const _sSerial::_sState* state = shape->state;
        const _sSerial::_sDisplayList* list = shape->displayList;
        const _sSerial::_sGeometry* geometry = list->geometry;
        // The offsets above hold for the 24-byte layout alone, so other geometry is passed over.
        if (!geometry || geometry->strideSize != kCardStride)
            continue;
        if (punchThroughOnly && state->fillType != 1)
            continue;
        const _sSerial::_sTexture* texture =
            state->texture.getSize() > 0 ? state->texture[0] : nullptr;
        // A missing texture or a zero size counts as 1 texel, which avoids a division by zero. The
        // inset is then a whole unit, so a 0 to 1 rectangle turns inside out and is not chosen.
        const float w = texture && texture->width ? float(texture->width) : 1.0f;
        const float h = texture && texture->height ? float(texture->height) : 1.0f;
        const float du = 1.0f / w, dv = 1.0f / h;
        float rect[4] = {kPathBoxStart, kPathBoxStart, -kPathBoxStart, -kPathBoxStart};
        uint32_t colour = 0;
        bool visited = false;
        // Lives for one pass of the loop, so a mapped buffer is released before the next shape,
        // also when continue leaves the pass early.
        const VertexBytes bytes(geometry);
        const uint64_t vertices = bytes.size() / kCardStride;
        for (int p = 0; bytes.data() && p < list->primitiveList.getSize(); ++p) {
            const _sSerial::_sPrimitiveList* primitives = list->primitiveList[p];
            // vertices is tested here because vertices - 1 below would wrap around at zero.
            if (!primitives || vertices == 0 || primitives->startNumber > primitives->endNumber)
                continue;
            // Indices past the vertex data are not read.
            const uint64_t last = std::min<uint64_t>(primitives->endNumber, vertices - 1);
            for (uint64_t i = primitives->startNumber; i <= last; ++i) {
                const uint8_t* vertex = bytes.data() + i * kCardStride;
                float uv[2];
                std::memcpy(uv, vertex + kCardUV, sizeof uv);
                // The colour is overwritten at each vertex, so the last one read colours the card.
                std::memcpy(&colour, vertex + kCardColour, sizeof colour);
                // Pulls the rectangle in by one texel on each side: on a texture 128 wide, u from
                // 0 to 1 becomes 0.0078125 to 0.9921875.
                rect[0] = std::fmin(rect[0], uv[0] + du);
                rect[1] = std::fmin(rect[1], uv[1] + dv);
                rect[2] = std::fmax(rect[2], uv[0] - du);
                rect[3] = std::fmax(rect[3], uv[1] - dv);
                visited = true;
            }
        }
        if (!visited)
            continue;
        // The size in texels, width plus height: a card over a full 128 by 64 texture gives 126 +
        // 62 = 188. best starts at 0, so a sum of zero or less is not taken.
        const float extent = (rect[2] - rect[0]) * w + (rect[3] - rect[1]) * h;
        if (extent > *best) {
            attr->pState = state;
            attr->uColor = colour;
            std::copy(rect, rect + 4, attr->afRect);
            *best = extent;
        }
    }
}

} // namespace

// Tries the shapes of fill type 1 first and searches without that condition if no state was found.
// If both passes find nothing, attr stays as it came in.
void cPathTreeObjectEx::findCard(const _sShapeHeader* header, ShapeAttr* attr)
{
    if (!header)
        return;
    float best = 0.0f;
    searchCards(header, true, &best, attr);
    if (!attr->pState && header->shape.getSize() > 0)
        searchCards(header, false, &best, attr);
}

void cPathTreeObjectEx::initializePost()
{
    // Trees are counted by the header of their first far model, the one draw looks up; instances
    // without a far model are left out.
    std::map<const _sShapeHeader*, uint32_t> counts;
    for (const TreeObjectData& tree : aTreeObjectData)
        if (!tree.aModel[2].empty())
            ++counts[tree.aModel[2].front().getShapeHeader()];
    for (cQuardsPack& pack : aQuardsPack) {
        for (const auto& [header, count] : counts) {
            if (!header || pack.mapShapeAttr.count(header))
                continue;
            ShapeAttr& attr = pack.mapShapeAttr[header];
            attr.uTrees = count;
            findCard(header, &attr);
        }
        // Headers with the same state share a batch, so their tree counts are added: 30 and 12
        // trees on one state ask for 42, while a total of 5 is raised to 16.
        std::map<const _sSerial::_sState*, uint32_t> totals;
        for (const auto& [header, attr] : pack.mapShapeAttr)
            totals[attr.pState] += attr.uTrees;
        const uint16_t sortGroup =
            pack.mapShapeAttr.empty() ? 0 : pack.mapShapeAttr.rbegin()->first->sortGroup;
        for (const auto& [state, total] : totals)
            if (!pack.mapQuards.count(state))
                pack.mapQuards[state] = new cQuards(state, std::max<uint32_t>(total, 16), sortGroup);
    }
}

void cPathTreeObjectEx::draw()
{
    m_counts = DrawCounts();
    if (!bReady || !pSceneManager || !pSceneManager->getAttachedCamera())
        return;
    // level counts trees queued with models. In the frame 0 to 4 use list 0 and 5 to 99 list 1;
    // another scene manager starts at 50, so it skips list 0 and has 50 model trees left.
    uint32_t level = eSceneManager == cRenderer::kSCENE_MANAGER_FRAME ? 0 : kMirrorStart;
    const cCullingCamera camera(*pSceneManager->getAttachedCamera(),
                                cCullingCamera::sParam{farDistance()});

    // The packs are used in the order 0, 1, 2, 3, 0, so this draw does not overwrite the vertex
    // buffers filled by the three before it.
    const uint32_t k = uFrameCounter & 3u;
    uFrameCounter = (uFrameCounter + 1) & 3u;
    m_counts.uPack = k;
    cQuardsPack& pack = aQuardsPack[k];
    // Row 0 of the view matrix is the camera's right axis. Its y part is dropped to keep the cards
    // upright, and the rest is scaled to length 0.5: (0.48, 0.36) becomes (0.4, 0.3). A zero
    // length falls back to the x axis.
    float halfX = camera.mView.m[0][0], halfZ = camera.mView.m[0][2];
    const float length = std::sqrt(halfX * halfX + halfZ * halfZ);
    if (length > 0.0f) {
        halfX = halfX / length * 0.5f;
        halfZ = halfZ / length * 0.5f;
    } else {
        halfX = 0.5f;
        halfZ = 0.0f;
    }
    // The pack still holds the cards of its last use. The box starts inverted so that the first
    // card sets it.
    for (auto& [state, quads] : pack.mapQuards) {
        quads->aVertex.clear();
        quads->fHalfRightX = halfX;
        quads->fHalfRightZ = halfZ;
        quads->vMin = {kBatchBoxStart, kBatchBoxStart, kBatchBoxStart};
        quads->vMax = {-kBatchBoxStart, -kBatchBoxStart, -kBatchBoxStart};
    }

    if (!aVisible[0].avPoint.empty() && !aVisible[1].avPoint.empty()) {
        const size_t instances = aTreeObjectData.size();
        aVisible[1].selectSegment(camera.vEye, instances);
        const std::vector<uint8_t>& modelSet = aVisible[1].abFlag;
        const auto found =
            aVisible[0].mapList.find(cVisibleManager::segmentOf(aVisible[0].avPoint, camera.vEye));
        static const std::vector<uint16_t> kNone;
        const std::vector<uint16_t>& visible =
            found == aVisible[0].mapList.end() ? kNone : found->second;
        for (const uint16_t index : visible) {
            // The lists and the instances are sized separately, so a number past the end is
            // dropped before it is used as an index.
            if (index >= instances)
                continue;
            TreeObjectData& tree = aTreeObjectData[index];
            const _sSerial::_sVector4d sphere{tree.afSphere[0], tree.afSphere[1], tree.afSphere[2],
                                              tree.afSphere[3]};
            if (!camera.isVisible(&sphere))
                continue;
            if (camera.isBoxOutside(cCullingCamera::sAABBox{tree.vBoxCenter, tree.vBoxSize}))
                continue;
            const bool inModelSet = index < modelSet.size() && modelSet[index];
            // A tree becomes a card if the second table does not flag it or the model budget is
            // used up, that is from level 100 on.
            if (!inModelSet || level > kModelTrees - 1) {
                if (!abDrawLayer[2])
                    continue;
                if (tree.aModel[2].empty() || !tree.aModel[2].front().getShapeHeader())
                    continue;
                const auto attr = pack.mapShapeAttr.find(tree.aModel[2].front().getShapeHeader());
                if (attr == pack.mapShapeAttr.end())
                    continue;
                const auto batch = pack.mapQuards.find(attr->second.pState);
                if (batch == pack.mapQuards.end())
                    continue;
                cQuards& quads = *batch->second;
                if (quads.aVertex.size() >= size_t(quads.iVertexCapacity))
                    continue;
                const _sVector3d c = tree.vBoxCenter, size = tree.vBoxSize;
                const _sVector3d lo = c - size * 0.5f, hi = c + size * 0.5f;
                quads.vMin.set(std::fmin(quads.vMin.x, lo.x), std::fmin(quads.vMin.y, lo.y),
                               std::fmin(quads.vMin.z, lo.z));
                quads.vMax.set(std::fmax(quads.vMax.x, hi.x), std::fmax(quads.vMax.y, hi.y),
                               std::fmax(quads.vMax.z, hi.z));
                // hw is half the wider side and the stored right vector has length 0.5, so the
                // card is half as wide as the box: 8 gives 4.
                const float hw = std::max(size.x, size.z) * 0.5f;
                const float ox = hw * quads.fHalfRightX, oz = hw * quads.fHalfRightZ;
                const float x0 = c.x - ox, x1 = c.x + ox, z0 = c.z - oz, z1 = c.z + oz;
                // The card covers 0.8 of the box height: centre 5 and height 10 give 0.5 to 8.5.
                const float bottom = c.y - 0.45f * size.y, top = c.y + 0.35f * size.y;
                const ShapeAttr& a = attr->second;
                const float* r = a.afRect;
                // Bottom and top alternate from one side to the other, the order a triangle strip
                // needs; the larger v, r[3], goes to the bottom.
                quads.aVertex.push_back({{x0, bottom, z0}, a.uColor, {r[0], r[3]}});
                quads.aVertex.push_back({{x0, top, z0}, a.uColor, {r[0], r[1]}});
                quads.aVertex.push_back({{x1, bottom, z1}, a.uColor, {r[2], r[3]}});
                quads.aVertex.push_back({{x1, top, z1}, a.uColor, {r[2], r[1]}});
                ++m_counts.uBillboards;
                continue;
            }
            const uint32_t list = level > kLevel0Trees - 1 ? 1 : 0;
            if (!abDrawLayer[list])
                continue;
            for (cStandardModel& model : tree.aModel[list])
                pSceneManager->addModel(&model);
            ++(list == 0 ? m_counts.uLevel0 : m_counts.uLevel1);
            // Culled trees and cards do not reach this line, so they use up none of the model
            // budget.
            ++level;
        }
    }

    // Headers for which no card was found share the batch of the null state, which is not
    // submitted.
    for (auto& [state, quads] : pack.mapQuards)
        if (state && !quads->aVertex.empty())
            submit(*quads);
}

void cPathTreeObjectEx::submit(cQuards& quads)
{
    _sSerial::_sGeometry* geometry = quads.resource.pGeometry;
    _sSerial::_sDisplayList* list = quads.resource.pDisplayList;
    _sShapeHeader* header = quads.resource.pShapeHeader;
    if (!geometry || !list || !header || list->primitiveList.getSize() < 1 ||
        !list->primitiveList[0])
        return;
    const _sVector3d size = quads.vMax - quads.vMin;
    const _sVector3d centre = (quads.vMax + quads.vMin) * 0.5f;

    // Limited by the geometry's vertex count so that the copy below does not run past the vertices
    // it was made for.
    const uint32_t n = std::min<uint32_t>(uint32_t(quads.aVertex.size()), geometry->vertexNumber);
    if (geometry->vertexBufferObjectID) {
        const GLenum access = (geometry->flag & _sSerial::_sGeometry::kFLAG_MAP_READ_WRITE)
                                  ? GL_READ_WRITE_ARB
                                  : GL_WRITE_ONLY_ARB;
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
        void* mapped = glMapBufferARB(GL_ARRAY_BUFFER_ARB, access);
        ++m_counts.uBufferMaps;
        // A failed map skips the upload: the batch draws what the buffer held.
        if (mapped) {
            std::memcpy(mapped, quads.aVertex.data(), size_t(n) * geometry->strideSize);
            glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
        }
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }

    // Six indices per card of four vertices, limited by the index list: 3 cards give 12 vertices,
    // 18 indices and, as a strip of m indices holds m - 2 triangles, 16 primitives.
    const uint32_t m = std::min<uint32_t>((uint32_t(quads.aVertex.size()) / 4) * 6,
                                          uint32_t(list->index.getSize()));
    _sSerial::_sPrimitiveList* primitives = list->primitiveList[0];
    primitives->primitiveNumber = m >= 2 ? m - 2 : 0;
    primitives->indexNumber = m;
    // The range of vertices the strip names (the written ones).
    primitives->endNumber = n ? n - 1 : 0;
    primitives->vertexNumber = n;

    if (header->shape.getSize() != 1)
        header->createShape(1);
    if (_sSerial::_sShape* shape = header->shape.getSize() > 0 ? header->shape[0] : nullptr) {
        shape->state = const_cast<_sSerial::_sState*>(quads.pState);
        shape->displayList = list;
    }
    // The sphere surrounds the box: its radius is half the diagonal, so a size of (6, 8, 0) gives
    // 5.
    header->BSphere = {centre.x, centre.y, centre.z, (size * 0.5f).length()};
    header->BBoxCenter = centre;
    header->BBoxSize = size;
    header->sortGroup = 0;
    // An attached shader group leaves texture units of the state empty, which the header's own
    // check refuses (the course's shaded headers were initialised before their attachment): the
    // one shape is then counted by its draw group, as the check would have.
    if (!header->initialize() && quads.pState) {
        // Exactly one of the three counts becomes 1: fill 0 or 3 is opaque, 1 punch-through, 2
        // transparent.
        const uint8_t fill = quads.pState->fillType;
        header->opaqueShapeNumber = fill == 0 || fill > 2 ? 1 : 0;
        header->punchThroughShapeNumber = fill == 1 ? 1 : 0;
        header->transparentShapeNumber = fill == 2 ? 1 : 0;
    }
    // Queued last, when the header already carries this draw's bounds and counts.
    pSceneManager->addModel(&quads.model);
    ++m_counts.uBatches;
}
