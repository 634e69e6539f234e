/*
 * Builds a course from a scene database as a row of blocks, one per skeleton, and passes their
 * models to the scene manager on draw. arrange has to run first: it creates the blocks, filters
 * their shapes, gathers the models into a flat list and binds shader groups. Both draw forms start
 * in beginDraw, then add whole blocks chosen by view cone and range or by position along the
 * course. Shape filters, draw modes and cloned materials work by giving a model another shape
 * header, which is held here until destroy unlinks it. The shadow variant keeps just the road
 * shapes, with copied materials under other shaders.
 */
#include "render/objects/cCourseObject.h"

#include <cmath>
#include <cstring>
#include <set>

#include "core/morvane/ClassObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderUtility.h"

namespace {

// Used while no culling distance hook is installed.
constexpr float kDEFAULT_CULLING_DISTANCE = 200.0f;
// The eye this close to a block's sphere sees it whatever the view cone says.
constexpr float kNEAR_BLOCK = 50.0f;
// This and the next value are compared with a texture's textureType when the shadow course picks
// the one texture its material copy keeps.
constexpr uint8_t kLIGHTING_TEXTURE_TYPE = 6;
constexpr uint8_t kEX0_TEXTURE_TYPE = 7;

// Gives an empty string for a null state or a missing text, so callers can pass the result
// straight to strcmp.
const char* shaderNameOf(const _sSerial::_sState* state)
{
    const char* name = state ? state->shaderName.getText() : nullptr;
    return name ? name : "";
}

const char* nameOf(const _sSerial::_sState* state)
{
    const char* name = state ? state->name.getText() : nullptr;
    return name ? name : "";
}

float length(const _sSerial::_sVector3d& v)
{
    return std::sqrt(v.dot(v));
}

// A new header over the given shapes' materials and display lists, with the source's bounds.
_sSerial::_sShapeHeader* reducedHeader(const _sSerial::_sShapeHeader* source,
                                       const std::vector<_sSerial::_sShape*>& kept,
                                       const std::map<_sSerial::_sState*, _sSerial::_sState*>* map)
{
    // The caller owns the result and has to unlink it. An empty shape list still gives a header,
    // one without shapes, which the draw modes use for a model whose shapes are all hidden.
    _sSerial::_sShapeHeader* header = _sSerial::_sShapeHeader::_create();
    if (!header)
        return nullptr;
    header->name = source->name;
    header->fullName = source->fullName;
    header->flag = source->flag;
    header->BSphere = source->BSphere;
    header->BBoxCenter = source->BBoxCenter;
    header->BBoxSize = source->BBoxSize;
    header->sortGroup = source->sortGroup;
    header->createShape(uint32_t(kept.size()));
    // Bounded by the size the header really has as well as by the request, in case createShape
    // made fewer shapes.
    for (size_t k = 0; k < kept.size() && int(k) < header->shape.getSize(); ++k) {
        _sSerial::_sShape* shape = header->shape[int(k)];
        _sSerial::_sState* state = kept[k]->state;
        // A state missing from the map stays as it is, so a partial map is allowed.
        if (map)
            if (auto found = map->find(state); found != map->end())
                state = found->second;
        shape->name = kept[k]->name;
        shape->state = state;
        // The display list is shared with the source shape, so a later in-place change to it shows
        // in both headers.
        shape->displayList = kept[k]->displayList;
        shape->BSphere = kept[k]->BSphere;
        shape->BBoxCenter = kept[k]->BBoxCenter;
        shape->BBoxSize = kept[k]->BBoxSize;
    }
    // Runs last, once the shapes have their states and display lists.
    header->initialize();
    return header;
}

} // namespace

// ---- cCourseObject::cBlock ----

cCourseObject::cBlock::~cBlock()
{
    destroy();
}

// Grows the sphere to the smallest one that holds both. Example: centre (0,0,0) with radius 1
// merged with q (4,0,0) and r 1 gives d 4 and far points (-1,0,0) and (5,0,0), so the result is
// centre (2,0,0) with radius 3.
void cCourseObject::cBlock::mergeSphere(_sSerial::_sVector3d& centre, float& radius,
                                        const _sSerial::_sVector3d& q, float r)
{
    const _sSerial::_sVector3d pq = centre - q;
    const float d = length(pq);
    if (r >= d + radius) {
        centre = q;
        radius = r;
        return;
    }
    // Together with the test above this also catches d equal to 0, where one sphere must contain
    // the other, so the division below never sees zero.
    if (radius >= d + r)
        return;
    const _sSerial::_sVector3d u = pq / d;
    // u points from q towards the old centre, so far0 and far1 are the two outermost points on the
    // line through both centres.
    const _sSerial::_sVector3d far0 = centre + u * radius;
    const _sSerial::_sVector3d far1 = q - u * r;
    centre = (far0 + far1) * 0.5f;
    radius = length(far0 - far1) * 0.5f;
}

void cCourseObject::cBlock::initialize(_sSceneManager* manager,
                                       _sSerial::_sSceneDatabase* database,
                                       unsigned long skeletonIndex)
{
    // Drops the tree, models and headers of an earlier call, so a block can be initialised again.
    // With a null database it then stays empty, which isVisible reports as not visible.
    destroy();
    if (!database)
        return;
    m_pTree = new _sTree();
    m_pTree->initialize(manager, database, database->getSkeleton(int32_t(skeletonIndex)));
    m_pTree->update();
    // The tree keeps ownership of these models; m_models just points at them and must not outlive
    // it.
    for (_sNode* node = m_pTree->getRoot(); node; node = node->getNext())
        if (node->isType(_sNode::kTYPE_MODEL_NODE))
            if (_sModel* model = static_cast<_sModelNode*>(node)->getModel())
                m_models.push_back(model);
    bool first = true;
    for (_sModel* model : m_models) {
        const _sSerial::_sShapeHeader* header = model->getShapeHeader();
        // A model without a header stays in the list but adds nothing to the block's sphere.
        if (!header)
            continue;
        _sSerial::_sVector3d q{header->BSphere.x, header->BSphere.y, header->BSphere.z};
        if (const _sSerial::_sMatrix34* world = model->getWorldMatrix())
            q = q + world->getTranslation();
        // The first sphere is taken as it is. Merging it into the reset sphere at the origin would
        // stretch the block's bounds to include the origin.
        if (first) {
            m_centre = q;
            m_fRadius = header->BSphere.w;
            first = false;
        } else {
            mergeSphere(m_centre, m_fRadius, q, header->BSphere.w);
        }
    }
}

// Sphere test against range and view cone, cheapest checks first. direction and side must have
// unit length, since their products are used as distances and cosines.
bool cCourseObject::cBlock::isVisible(const _sSerial::_sVector3d& eye,
                                      const _sSerial::_sVector3d& direction,
                                      const _sSerial::_sVector3d& side, float range,
                                      float cosLimit) const
{
    // A block without models has no sphere.
    if (m_models.empty())
        return false;
    const _sSerial::_sVector3d v = m_centre - eye;
    const float s = v.dot(v);
    const float r2 = m_fRadius * m_fRadius;
    if (s <= r2)
        return true;
    // Compares the squared tangent length from the eye to the sphere with the range. For radius 30
    // and range 200 the block drops out once its centre is about 202 away, not 230.
    if (s - r2 > range * range)
        return false;
    // A block whose centre lies behind the eye is dropped here unless the eye is inside its
    // sphere, so the near test at the end applies just to blocks ahead.
    if (v.dot(direction) <= 0.0f)
        return false;
    // Tests the sphere's two sideways extremes against the cone; scaling the limit by the length
    // avoids a division.
    const _sSerial::_sVector3d a = m_centre + side * m_fRadius - eye;
    const _sSerial::_sVector3d b = m_centre - side * m_fRadius - eye;
    if (a.dot(direction) > length(a) * cosLimit || b.dot(direction) > length(b) * cosLimit)
        return true;
    // Catches a wide block that spans the cone so that both extremes fall outside it. With radius
    // 100 straight ahead at 140, the extremes are about 35.5 degrees off axis and fail a 30 degree
    // limit, but the surface is 40 away, under 50, so the block is drawn.
    return std::sqrt(s) - m_fRadius < kNEAR_BLOCK;
}

// Moves the whole tree by its root matrix. The sphere's centre follows only when the root is a
// scene node, and the radius is left as it was.
void cCourseObject::cBlock::setPosition(const _sSerial::_sVector3d& position)
{
    if (!m_pTree)
        return;
    m_pTree->mRootMatrix.setTranslation(position);
    m_pTree->updateWorldMatrix();
    _sNode* root = m_pTree->getRoot();
    if (root && root->isType(_sNode::kTYPE_SCENE_NODE)) {
        const _sSerial::_sVector4d& sphere = static_cast<_sSceneNode*>(root)->getBSphere();
        m_centre = _sSerial::_sVector3d{sphere.x, sphere.y, sphere.z} + position;
    }
}

void cCourseObject::cBlock::draw(_sSceneManager* manager) const
{
    if (!manager)
        return;
    for (_sModel* model : m_models)
        manager->addModel(model);
}

void cCourseObject::cBlock::getModelArray(std::vector<_sModel*>& models) const
{
    models.insert(models.end(), m_models.begin(), m_models.end());
}

// Exact, case-sensitive match on the shader name. It decides which shapes the shadow course keeps
// and which materials it copies, so both uses must agree.
bool cCourseObject::cBlock::isShadowState(const _sSerial::_sState* state)
{
    const char* name = shaderNameOf(state);
    return std::strcmp(name, "road") == 0 || std::strcmp(name, "roadShadow") == 0;
}

// Takes out the roadShadow shapes and drops models left with none. m_models changes here, so a
// flat list gathered earlier has to be collected again.
void cCourseObject::cBlock::removeShadowShapes()
{
    std::vector<_sModel*> kept;
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        std::vector<_sSerial::_sShape*> shapes;
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s] && std::strcmp(shaderNameOf(header->shape[s]->state), "roadShadow") != 0)
                shapes.push_back(header->shape[s]);
        // Also covers a model without a header, which makes the header access below valid.
        if (shapes.empty())
            continue;
        kept.push_back(model);
        // Nothing was removed, so the model keeps its own header.
        if (int32_t(shapes.size()) == header->shape.getSize())
            continue;
        if (_sSerial::_sShapeHeader* reduced = reducedHeader(header, shapes, nullptr)) {
            // Recorded because the block has to unlink the header in destroy. If no reduced header
            // could be made, the model keeps its full one.
            m_createdHeaders.push_back(reduced);
            model->initialize(reduced);
        }
    }
    m_models.swap(kept);
}

// Counterpart of removeShadowShapes: keeps road and roadShadow shapes and moves them to the mapped
// materials. The map must be filled before this call, or the shapes keep their source states.
void cCourseObject::cBlock::removeNoShadowShapes(
    std::map<_sSerial::_sState*, _sSerial::_sState*>& shadowMaterials)
{
    std::vector<_sModel*> kept;
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        std::vector<_sSerial::_sShape*> shapes;
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s] && isShadowState(header->shape[s]->state))
                shapes.push_back(header->shape[s]);
        if (shapes.empty())
            continue;
        kept.push_back(model);
        // Rebuilt even when no shape was dropped, because the states have to be replaced in a
        // header of the block's own and not in the source header.
        if (_sSerial::_sShapeHeader* reduced = reducedHeader(header, shapes, &shadowMaterials)) {
            m_createdHeaders.push_back(reduced);
            model->initialize(reduced);
        }
    }
    m_models.swap(kept);
}

void cCourseObject::cBlock::destroy()
{
    m_models.clear();
    if (m_pTree) {
        m_pTree->destroy();
        delete m_pTree;
        m_pTree = nullptr;
    }
    // Unlinked after the tree is gone, since its models were initialised with these headers.
    for (_sSerial::_sShapeHeader* header : m_createdHeaders)
        header->unlink();
    m_createdHeaders.clear();
    m_centre = _sSerial::_sVector3d::zero;
    m_fRadius = 0.0f;
}

// ---- cCourseObject ----

cCourseObject::cCourseObject(long courseId, COURSE_TYPE type)
    : m_lCourseId(courseId), m_eCourseType(type)
{
}

cCourseObject::~cCourseObject()
{
    // A destructor cannot dispatch to a derived override, so each class calls its own destroy. For
    // a shadow course this version therefore runs twice, which works because it empties its lists.
    cCourseObject::destroy();
}

// Block i comes from skeleton i, so the blockIndex given to draw is a skeleton number. A null
// database gives no blocks.
void cCourseObject::createBlocks(_sSceneManager* manager, _sSerial::_sSceneDatabase* database,
                                 std::vector<cBlock*>& blocks) const
{
    blocks.clear();
    const int16_t count = database ? database->getSkeletonNumber() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* block = new cBlock();
        block->initialize(manager, database, static_cast<unsigned long>(i));
        blocks.push_back(block);
    }
}

void cCourseObject::destroyBlocks(std::vector<cBlock*>& blocks) const
{
    for (cBlock* block : blocks) {
        block->destroy();
        delete block;
    }
    blocks.clear();
}

// m_models is a flat copy of the blocks' lists, so it must be rebuilt after a block drops models.
void cCourseObject::collectModels()
{
    m_models.clear();
    for (cBlock* block : m_blocks)
        block->getModelArray(m_models);
}

bool cCourseObject::arrange(const cShaderConfig* config, void*)
{
    createBlocks(_sSceneManager::get(m_ulSceneManagerID), m_pSceneDatabase, m_blocks);
    for (cBlock* block : m_blocks)
        block->removeShadowShapes();
    collectModels();
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    // Borrowed courses leave states and display lists untouched here, and destroy skips the
    // matching detach for them.
    if (!m_bBorrowed && groups) {
        std::set<_sSerial::_sState*> done;
        for (_sModel* model : m_models) {
            _sSerial::_sShapeHeader* header = model->getShapeHeader();
            for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
                _sSerial::_sShape* shape = header->shape[s];
                if (!shape || !shape->state)
                    continue;
                // The set lets a state shared by several shapes be checked once. A shader name
                // without a group is replaced by courseError and loses its textures; this has to
                // come before the attach below, which works from the names.
                if (done.insert(shape->state).second
                    && !groups->getShaderGroupByName(shaderNameOf(shape->state))) {
                    shape->state->shaderName.set("courseError");
                    shape->state->texture.setArraySize(0);
                }
            }
        }
        std::set<_sSerial::_sDisplayList*> converted;
        for (_sModel* model : m_models) {
            _sSerial::_sShapeHeader* header = model->getShapeHeader();
            for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
                _sSerial::_sShape* shape = header->shape[s];
                // The conversion changes the display list in place and shapes can share one, so
                // the set keeps a list from being converted twice. The shader test comes first, so
                // a list is marked only when it is really converted.
                if (shape && shape->displayList
                    && groups->isUseForPointSprite(shaderNameOf(shape->state))
                    && converted.insert(shape->displayList).second)
                    cShaderUtility::convertTriangles2Points(shape->displayList, false);
            }
        }
        groups->attachShaderGroup(m_models, config);
    }
    m_bArranged = true;
    return true;
}

// Gathers the inputs for the block test. Returns false without a camera and then leaves the
// outputs unset, so callers must stop.
bool cCourseObject::getCameraValues(const _sSceneManager* manager, _sSerial::_sVector3d& eye,
                                    _sSerial::_sVector3d& direction, _sSerial::_sVector3d& side,
                                    float& cosLimit, float& range)
{
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (!camera)
        return false;
    eye = camera->vEye;
    direction = camera->vTarget - camera->vEye;
    const float n = length(direction);
    // When eye and target coincide there is no direction to normalise, so the negative z axis
    // stands in.
    direction = n > 0.0f ? direction / n : _sSerial::_sVector3d{0.0f, 0.0f, -1.0f};
    side = {camera->mView.m[0][0], camera->mView.m[0][1], camera->mView.m[0][2]};
    // The cone limit is the cosine of 0.6 times the aspect-widened angle. For fFovY of 45 degrees
    // and an aspect of 16/9, the angle is about 60.6 degrees, 0.6 of it 36.4, and the limit 0.805.
    // A larger value means a narrower cone.
    cosLimit = std::cos(0.6f * std::atan(std::tan(camera->fFovY) * camera->fAspect));
    range = s_pCullingDistanceHook ? s_pCullingDistanceHook() : kDEFAULT_CULLING_DISTANCE;
    return true;
}

// Shared start of both draw forms. The counters are cleared before the checks, so a refused draw
// reports zero; models are added only while the manager's packet list is open.
bool cCourseObject::beginDraw(_sSceneManager*& manager)
{
    m_ulBlocksDrawn = 0;
    m_ulModelsDrawn = 0;
    manager = _sSceneManager::get(m_ulSceneManagerID);
    if (!m_bArranged || !manager || !manager->isBeginPacketList())
        return false;
    // Recentres the blocks on the eye before any culling, so the visibility tests see the moved
    // spheres.
    if (m_bTrackCamera)
        if (const _sCamera* camera = manager->getAttachedCamera())
            for (cBlock* block : m_blocks)
                block->setPosition(camera->vEye);
    return true;
}

void cCourseObject::draw(void*)
{
    _sSceneManager* manager = nullptr;
    if (!beginDraw(manager))
        return;
    // Without culling the flat list is added directly and no camera is needed; the block counter
    // stays at zero on this path.
    if (!m_bCulling) {
        for (_sModel* model : m_models)
            manager->addModel(model);
        m_ulModelsDrawn = uint32_t(m_models.size());
        return;
    }
    _sSerial::_sVector3d eye, direction, side;
    float cosLimit = 0.0f, range = 0.0f;
    if (!getCameraValues(manager, eye, direction, side, cosLimit, range))
        return;
    for (cBlock* block : m_blocks)
        if (block->isVisible(eye, direction, side, range, cosLimit)) {
            block->draw(manager);
            ++m_ulBlocksDrawn;
            m_ulModelsDrawn += uint32_t(block->getModelNumber());
        }
}

// Draws by place on the course and does not look at m_bCulling. Only the lap type joins the last
// block to the first.
void cCourseObject::draw(unsigned long blockIndex, float position)
{
    _sSceneManager* manager = nullptr;
    if (!beginDraw(manager))
        return;
    _sSerial::_sVector3d eye, direction, side;
    float cosLimit = 0.0f, range = 0.0f;
    if (!getCameraValues(manager, eye, direction, side, cosLimit, range))
        return;
    drawWithPathCulling(eye, direction, side, range, cosLimit, blockIndex, position,
                        m_eCourseType == kCOURSE_TYPE_LAP);
}

void cCourseObject::drawWithPathCulling(const _sSerial::_sVector3d& eye,
                                        const _sSerial::_sVector3d& direction,
                                        const _sSerial::_sVector3d& side, float range,
                                        float cosLimit, unsigned long blockIndex, float position,
                                        bool looped)
{
    // Cleared here too, so the counts are right whether or not beginDraw ran before.
    m_ulBlocksDrawn = 0;
    m_ulModelsDrawn = 0;
    _sSceneManager* manager = _sSceneManager::get(m_ulSceneManagerID);
    const long count = long(m_blocks.size());
    if (!manager || count == 0)
        return;
    // The current block is added without a visibility test; an index past the end adds nothing.
    if (blockIndex < m_blocks.size()) {
        m_blocks[blockIndex]->draw(manager);
        ++m_ulBlocksDrawn;
        m_ulModelsDrawn += uint32_t(m_blocks[blockIndex]->getModelNumber());
    }
    // One neighbour is considered: the next block when position is above 0.5, otherwise the
    // previous one. In a loop of 10, block 0 at 0.2 gives -1, which wraps to 9, and block 9 at 0.8
    // gives 10, which wraps to 0. Without a loop both are out of range and are skipped below.
    long neighbour = position > 0.5f ? long(blockIndex) + 1 : long(blockIndex) - 1;
    if (looped)
        neighbour = long(getLoopedBlockIndex(neighbour % count));
    // The last comparison stops a loop of one block, whose neighbour is itself, from being added
    // twice.
    if (neighbour < 0 || neighbour >= count || neighbour == long(blockIndex))
        return;
    cBlock* block = m_blocks[size_t(neighbour)];
    if (block->isVisible(eye, direction, side, range, cosLimit)) {
        block->draw(manager);
        ++m_ulBlocksDrawn;
        m_ulModelsDrawn += uint32_t(block->getModelNumber());
    }
}

unsigned long cCourseObject::getLoopedBlockIndex(long index) const
{
    const long n = long(m_blocks.size());
    // The remainder of a negative number is negative in C++, hence the added n: for n of 10, -3
    // becomes 7. An empty course returns 0 instead of dividing by zero.
    return n == 0 ? 0 : static_cast<unsigned long>(((index % n) + n) % n);
}

// Per-model test on the header's sphere as stored, with no world matrix applied.
bool cCourseObject::isVisible(const _sModel* model, const _sSerial::_sVector3d& eye,
                              const _sSerial::_sVector3d& direction, float range) const
{
    const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
    if (!header)
        return false;
    const _sSerial::_sVector3d c{header->BSphere.x, header->BSphere.y, header->BSphere.z};
    const float r = header->BSphere.w;
    const float t = length(c - eye);
    // Decided before the division: the eye at the centre is inside.
    if (r > t)
        return true;
    if (((c - eye) / t).dot(direction) < 0.0f)
        return false;
    // Beyond the range a model still counts as visible while its radius is more than a fifth of
    // its distance. A radius of 50 at distance 240 gives 190/240, about 0.79, and passes; from 250
    // on it fails.
    return range > t - r || (t - r) / t < 0.8f;
}

// Goes by the start of the material's name, not the shape's or the shader's.
bool cCourseObject::isVisibleShape(const _sSerial::_sShape* shape, DRAW_MODE mode) const
{
    const char* name = nameOf(shape ? shape->state : nullptr);
    switch (mode) {
    case kDRAW_ALL: return true;
    case kDRAW_NO_SIGN:
        return !isBeginWith(name, s_szSignMaterialHeader) && !isBeginWith(name, s_szDownHillHeader)
               && !isBeginWith(name, s_szHillClimbHeader);
    case kDRAW_NO_DOWNHILL: return !isBeginWith(name, s_szDownHillHeader);
    case kDRAW_NO_HILLCLIMB: return !isBeginWith(name, s_szHillClimbHeader);
    }
    return false;
}

// Table 0 records the headers the models hold at this moment, so build the tables while the models
// show all their shapes. Tables built before cloneMaterial hold headers over the source materials,
// and setDrawMode would put those back.
void cCourseObject::createRemovalShapeTable()
{
    for (int mode = 1; mode < 4; ++mode) {
        for (auto& [model, header] : m_drawModeTables[mode])
            header->unlink();
        m_drawModeTables[mode].clear();
    }
    // Cleared without unlinking: unlike tables 1 to 3, these headers were not made here.
    m_drawModeTables[0].clear();
    for (_sModel* model : m_models)
        m_drawModeTables[0][model] = model->getShapeHeader();
    for (int mode = 1; mode < 4; ++mode)
        for (_sModel* model : m_models) {
            _sSerial::_sShapeHeader* header = m_drawModeTables[0][model];
            if (!header)
                continue;
            std::vector<_sSerial::_sShape*> shapes;
            for (int32_t s = 0; s < header->shape.getSize(); ++s)
                if (header->shape[s] && isVisibleShape(header->shape[s], DRAW_MODE(mode)))
                    shapes.push_back(header->shape[s]);
            if (_sSerial::_sShapeHeader* reduced = reducedHeader(header, shapes, nullptr))
                m_drawModeTables[mode][model] = reduced;
        }
}

// Swaps each model to its header for the mode. It does nothing before the tables exist, and a
// model without an entry keeps its current header.
void cCourseObject::setDrawMode(DRAW_MODE mode)
{
    if (mode < 0 || mode > 3)
        return;
    for (auto& [model, header] : m_drawModeTables[mode])
        if (model->getShapeHeader() != header)
            model->initialize(header);
}

// Gives this course its own materials. Materials are copied first, because the header copies look
// them up to replace their states.
void cCourseObject::cloneMaterial(const cShaderConfig* config)
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    const int16_t count = m_pSceneDatabase ? m_pSceneDatabase->getStateNumber() : 0;
    for (int32_t i = 0; i < count; ++i) {
        _sSerial::_sState* source = m_pSceneDatabase->getState(i);
        // Already copied states are skipped, so a repeated call does not overwrite an entry and
        // lose its copy.
        if (!source || m_materialCopies.count(source))
            continue;
        auto* copy = static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(source, true));
        if (!copy)
            continue;
        if (groups)
            groups->attachShaderGroup(copy, config);
        m_materialCopies[source] = copy;
    }
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        // Models can share a header; it is copied once, and the last loop points all its users at
        // that copy.
        if (!header || m_headerCopies.count(header))
            continue;
        auto* copy = static_cast<_sSerial::_sShapeHeader*>(morvane::ClassObject::clone(header, true));
        if (!copy)
            continue;
        // Initialised over the source materials, whose slots are complete; the bound copies
        // may hold empty sampler slots.
        copy->initialize();
        for (int32_t s = 0; s < copy->shape.getSize(); ++s)
            if (_sSerial::_sShape* shape = copy->shape[s])
                if (auto found = m_materialCopies.find(shape->state); found != m_materialCopies.end())
                    shape->state = found->second;
        m_headerCopies[header] = copy;
    }
    for (_sModel* model : m_models)
        if (auto found = m_headerCopies.find(model->getShapeHeader()); found != m_headerCopies.end())
            model->initialize(found->second);
}

void cCourseObject::destroy()
{
    m_drawModeTables[0].clear();
    for (int mode = 1; mode < 4; ++mode) {
        for (auto& [model, header] : m_drawModeTables[mode])
            header->unlink();
        m_drawModeTables[mode].clear();
    }
    for (auto& [source, copy] : m_headerCopies)
        copy->unlink();
    m_headerCopies.clear();
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    // The shader group is detached while the copy is still held, before unlink gives it up.
    for (auto& [source, copy] : m_materialCopies) {
        if (groups)
            groups->detachShaderGroup(copy);
        copy->unlink();
    }
    m_materialCopies.clear();
    // Undoes the attach made in arrange. It needs live models, so it comes before the blocks are
    // destroyed.
    if (!m_bBorrowed && groups && !m_models.empty())
        groups->detachShaderGroup(m_models);
    // The blocks' trees own the models.
    m_models.clear();
    destroyBlocks(m_blocks);
    m_arrangedMaterials.clear();
    cModelObject::destroy();
}

// ---- cShadowCourseObject ----

cShadowCourseObject::~cShadowCourseObject()
{
    cShadowCourseObject::destroy();
}

// One road or roadShadow shape is enough; a model without a header is no shadow model.
bool cShadowCourseObject::isShadowModel(const _sModel* model) const
{
    const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
    for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
        if (header->shape[s] && isShadowState(header->shape[s]->state))
            return true;
    return false;
}

bool cShadowCourseObject::arrange(const cShaderConfig*, void*)
{
    createBlocks(_sSceneManager::get(m_ulSceneManagerID), m_pSceneDatabase, m_blocks);
    collectModels();
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    // Releases the copies of an earlier arrange, so the map starts empty and holds only this run's
    // materials.
    for (auto& [source, copy] : m_shadowMaterials) {
        if (groups)
            groups->detachShaderGroup(copy);
        copy->unlink();
    }
    m_shadowMaterials.clear();
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            _sSerial::_sState* state = header->shape[s] ? header->shape[s]->state : nullptr;
            // The map check gives one copy per state, however many shapes use it.
            if (!state || !isShadowState(state) || m_shadowMaterials.count(state))
                continue;
            auto* copy = static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(state, true));
            if (!copy)
                continue;
            if (copy->fillType == 2)
                copy->fillType = 0;
            // Takes the first texture of either accepted type. If there is none, the single slot
            // of the copy is set to null.
            _sSerial::_sTexture* lighting = nullptr;
            for (int32_t t = 0; t < state->texture.getSize() && !lighting; ++t)
                if (state->texture[t]
                    && (state->texture[t]->textureType == kEX0_TEXTURE_TYPE
                        || state->texture[t]->textureType == kLIGHTING_TEXTURE_TYPE))
                    lighting = state->texture[t];
            copy->texture.setArraySize(1);
            copy->texture.setItem(0, lighting);
            // The two road shaders map to different shadow shaders: roadShadow becomes shadowMapOT
            // and road becomes shadowMapOT2.
            copy->shaderName.set(std::strcmp(shaderNameOf(state), "roadShadow") == 0
                                     ? "shadowMapOT"
                                     : "shadowMapOT2");
            m_shadowMaterials[state] = copy;
        }
    }
    // Runs only after the map is complete. Blocks may lose models here, so the flat list is
    // collected again before the attach, which then sees the reduced headers.
    for (cBlock* block : m_blocks)
        block->removeNoShadowShapes(m_shadowMaterials);
    collectModels();
    if (groups)
        groups->attachShaderGroup(m_models, nullptr);
    m_bArranged = true;
    return true;
}

void cShadowCourseObject::destroy()
{
    // The models draw the shadow materials; the course object's destroy unbinds models only
    // for its own database, so they are unbound here first.
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    if (groups && !m_models.empty() && m_bBorrowed)
        groups->detachShaderGroup(m_models);
    cCourseObject::destroy();
    for (_sSerial::_sState* state : m_furtherMaterials)
        state->unlink();
    m_furtherMaterials.clear();
    // Released after the base destroy, because the blocks' reduced headers refer to these
    // materials until the blocks are gone.
    for (auto& [source, copy] : m_shadowMaterials) {
        if (groups)
            groups->detachShaderGroup(copy);
        copy->unlink();
    }
    m_shadowMaterials.clear();
}
