/*
 * Builds a set of static course models from up to two scene databases, one for each level of
 * detail. Callers queue requests and then call createPolling repeatedly: a request binds a
 * database and queues its skeletons, load splits each skeleton into one-shape models, and the
 * visibility managers are then set up from those models. The order matters, because load ranks
 * headers by the sort states its request registered, and the managers keep ids and pointers of
 * models that must already exist. The position of a header in its level's array is the model id
 * that ties these stages together.
 */
#include "course/model/cCourseObjectEx.h"

#include <algorithm>

#include "course/ShapeBoundingBox.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"

using _sSerial::_sMatrix34;
using _sSerial::_sShapeHeader;
using _sSerial::_sVector3d;

namespace {

constexpr uint32_t kStep = 4;
// Full occlusion of managers 0 and 1: level 1 counts punch-through shapes as occluders.
constexpr bool kFullOcclude[2] = {false, true};
const char kTable[] = ".tbl";
const char kWallTable[] = ".wall.tbl";

} // namespace

// Declaring this constructor leaves sModel without a move constructor, so a growing aModel vector
// copies its elements and their engine models change address.
cCourseObjectEx::sModel::sModel(const sModel& source)
    : uId(source.uId), model(source.model), box(source.box), corners(source.corners),
      vSphereCentre(source.vSphereCentre), fSphereRadius(source.fSphereRadius)
{}

void cCourseObjectEx::sObject::createAABBox()
{
    if (aModel[0].empty())
        return;
    // Both corners start at the first model's lower corner; the loop visits that model too and
    // raises hi. On one axis, centre 0 with size 2 and centre 5 with size 4 span -1 to 7, giving
    // centre 3 and size 8.
    _sVector3d lo = aModel[0][0].box.vCenter - aModel[0][0].box.vSize * 0.5f, hi = lo;
    for (const sModel& m : aModel[0]) {
        const _sVector3d a = m.box.vCenter - m.box.vSize * 0.5f;
        const _sVector3d b = m.box.vCenter + m.box.vSize * 0.5f;
        lo.set(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi.set(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    }
    box.vCenter = (lo + hi) * 0.5f;
    box.vSize = hi - lo;
}

cCourseObjectEx::cCourseObjectEx(uint32_t sceneManager) : eSceneManager(sceneManager) {}

cCourseObjectEx::~cCourseObjectEx()
{
    aVisibleArgs.clear();
    aArgs.clear();
    // These models are owned through raw pointers and bound to level-0 headers. Those headers
    // belong to a member that is destroyed only after this body has run.
    for (cStandardModel* model : aPreload)
        delete model;
    aPreload.clear();
    queLoad.clear();
    // The objects' engine models go before the headers they are bound to.
    mapObject.clear();
}

void cCourseObjectEx::initializeVisibleManager(cPathUtil* centrePath, cPathUtil** sidePaths,
                                               const char* level0Path, const char* level1Path,
                                               _sSerial::_sSceneDatabase* database0,
                                               _sSerial::_sSceneDatabase* database1)
{
    VisibleArgs args;
    const char* paths[3] = {level0Path, level1Path, level0Path};
    for (int i = 0; i < 3; ++i) {
        cVisibleManager::Args& entry = args.aArgs[i];
        entry.strPath = paths[i] ? paths[i] : "";
        entry.pCentrePath = centrePath;
        entry.ppSidePath = i == 2 ? sidePaths : nullptr;
        entry.apDatabase[0] = database0;
        entry.apDatabase[1] = database1;
    }
    aVisibleArgs.push_back(args);
}

bool cCourseObjectEx::createPolling()
{
    if (!aArgs.empty()) {
        // Taken by value, since erasing the front element would leave a reference dangling.
        const Args request = aArgs.front();
        aArgs.erase(aArgs.begin());
        const uint32_t level = request.uFlags & 1u;
        cSceneDatabasePtr& pointer = pSceneDatabase[level];
        // Only the first request with a database binds one to its level; later requests for that
        // level keep the existing clones.
        if (!pointer.pDatabase) {
            pointer.pDatabase = request.pDatabase;
            if (request.pDatabase) {
                pointer.createClones(request.pDatabase);
                for (int t = 0; t < request.pDatabase->texture.getSize(); ++t)
                    cRenderer::cacheTexture(request.pDatabase->texture[t]);
            }
        }
        // Shadow-only shapes are never drawn by the set.
        pointer.setNoShader.insert("roadShadow");
        // The group is written to the cloned headers because load reads it from there as the base
        // of each model's sort group.
        for (_sSerial::_sSkeleton* skeleton : pointer.aCloneSkeleton)
            for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b)
                if (_sSerial::_sBone* bone = skeleton->bone[b])
                    if (bone->shapeHeader)
                        bone->shapeHeader->sortGroup = uint16_t(request.iSortGroup);
        // The states must be in the set before the queued loads run, since load asks it for each
        // shape's rank.
        for (int s = 0; request.pDatabase && s < request.pDatabase->state.getSize(); ++s)
            if (const _sSerial::_sState* state = request.pDatabase->state[s])
                aShapeHeader[level].setSortState.insert(cSortStateDB::make(state));
        // Ascending order makes ids rise with the object key. A request with three cloned
        // skeletons and one visibility set-up takes one, three and one calls, so five calls return
        // false before the final stage is reached.
        for (size_t k = 0; k < pointer.aCloneSkeleton.size(); ++k)
            queLoad.push_back({level, int32_t(k)});
        abDrawLevel[level] = true;
        return false;
    }
    if (!queLoad.empty()) {
        const LoadArg next = queLoad.front();
        queLoad.pop_front();
        load(next.uLevel, next.iSkeleton);
        return false;
    }
    if (!aVisibleArgs.empty()) {
        const VisibleArgs next = aVisibleArgs.front();
        aVisibleArgs.erase(aVisibleArgs.begin());
        initializeVisibleManager(next);
        return false;
    }
    // The test stops at the first manager that is not ready, so later ones are not asked until it
    // is. Once bCreated is set, this path returns true whatever the managers report.
    if (!aVisible[0].updated() || !aVisible[1].updated() || !aVisible[2].updated())
        return bCreated;
    if (!bCreated) {
        bCreated = true;
        for (cSceneDatabasePtr& pointer : pSceneDatabase)
            pointer.setShader(pShaderConfig, "bg");
        // Modes 0 and 1 change places, and 2 or above stays as it is. It has to run only once, as
        // a second pass would swap them back.
        if (bSwapCullMode)
            for (cSceneDatabasePtr& pointer : pSceneDatabase)
                for (_sSerial::_sState* state : pointer.aShadedState)
                    if (state->cullMode < 2)
                        state->cullMode = uint8_t(1 - state->cullMode);
        for (_sShapeHeader* header : aShapeHeader[0].aShapeHeader) {
            auto* model = new cStandardModel();
            model->initialize(header);
            // Moves the box centre to the origin, so that draw can put the model at a chosen point
            // by adding that point to the translation.
            _sMatrix34 world = _sMatrix34::unit;
            world.setTranslation(-_sVector3d(header->BBoxCenter));
            model->setWorldMatrix(world);
            aPreload.push_back(model);
        }
    }
    return bCreated;
}

void cCourseObjectEx::load(uint32_t level, int32_t skeletonIndex)
{
    if (level > 1)
        return;
    cSceneDatabasePtr& pointer = pSceneDatabase[level];
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (skeletonIndex < 0 || size_t(skeletonIndex) >= pointer.aCloneSkeleton.size())
        return;
    _sSerial::_sSkeleton* skeleton = pointer.aCloneSkeleton[size_t(skeletonIndex)];
    // The entry is created even when the skeleton yields no models. Both levels use the same key,
    // so they meet in one object.
    sObject& object = mapObject[uint32_t(skeletonIndex)];
    sShapeHeaderArray& headers = aShapeHeader[level];
    for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b) {
        const _sSerial::_sBone* bone = skeleton->bone[b];
        _sShapeHeader* source = bone ? static_cast<_sShapeHeader*>(bone->shapeHeader) : nullptr;
        if (!source)
            continue;
        const _sMatrix34 world = inverseDefaultMatrix(bone->mtxDefault);
        const size_t before = headers.aShapeHeader.size();
        for (int s = 0; s < source->shape.getSize(); ++s) {
            const _sSerial::_sShape* shape = source->shape[s];
            if (!shape)
                continue;
            // The last accepted id is 65535, the largest that fits the 16-bit candidate id. The
            // break leaves only this bone's shapes; later bones come back here and stop in the
            // same way, with one message per level.
            if (headers.aShapeHeader.size() >= kMaxModels) {
                if (!m_bLoggedTooMany[level])
                    cRenderer::outputDebugString(
                        "course objects: level %u holds %zu models, more refused\n", level,
                        kMaxModels);
                m_bLoggedTooMany[level] = true;
                break;
            }
            _sShapeHeader* header = _sShapeHeader::dynamicCast(_sShapeHeader::_create());
            if (!header)
                continue;
            header->createShape(1);
            if (_sSerial::_sShape* own = header->shape.getSize() > 0 ? header->shape[0] : nullptr) {
                // The new shape refers to the source's state and display list instead of copying
                // them, so a later change to the state shows in each model that uses it.
                own->state = shape->state;
                own->displayList = shape->displayList;
                own->BSphere = shape->BSphere;
                own->BBoxCenter = shape->BBoxCenter;
                own->BBoxSize = shape->BBoxSize;
            }
            header->flag = source->flag;
            header->BSphere = source->BSphere;
            header->BBoxCenter = source->BBoxCenter;
            header->BBoxSize = source->BBoxSize;
            // States beyond the rank limit share one group: with a base of 10, rank 3 gives 13,
            // while ranks 47 and 60 both give 57.
            const uint32_t rank = headers.rankOf(cSortStateDB::make(shape->state));
            header->sortGroup = uint16_t(source->sortGroup + std::min(rank, kMaxSortRank));
            header->initialize();
            headers.aShapeHeader.push_back(header);
        }
        // A bone that added no header needs no matrix entry either.
        if (headers.aShapeHeader.size() == before)
            continue;
        // Models are tied to this entry by address, so it must stay in place for as long as they
        // exist.
        _sMatrix34* shared = aMatrix.findOrAdd(world);
        for (size_t i = before; i < headers.aShapeHeader.size(); ++i) {
            _sShapeHeader* header = headers.aShapeHeader[i];
            sModel& model = object.aModel[level].emplace_back();
            // The id is the index in the level's header array, not in the object; draw uses it to
            // index the visibility bytes.
            model.uId = uint32_t(i);
            model.model.initialize(header);
            model.model.entryWorldMatrix(shared);
            model.box = createAABB(header, *shared);
            model.corners = createBBox(header, *shared);
            model.vSphereCentre = model.box.vCenter;
            model.fSphereRadius = model.box.vSize.length();
        }
    }
    if (level == 0)
        object.createAABBox();
}

std::vector<cOcclusionRender::Geometry> cCourseObjectEx::candidates(uint32_t level) const
{
    std::vector<cOcclusionRender::Geometry> list;
    for (const auto& [key, object] : mapObject)
        for (const sModel& model : object.aModel[level]) {
            cOcclusionRender::Geometry candidate;
            candidate.box = model.box;
            // Points into the object's vector, so the list must be taken after the level's loads
            // are done. A later load that grows the vector would invalidate it.
            candidate.apModel.push_back(const_cast<cCopyableModel*>(&model.model));
            candidate.uId = uint16_t(model.uId);
            list.push_back(std::move(candidate));
        }
    // Objects were split in key order, so candidate i has id i; a list that does not keep that
    // (a level whose skeletons were refused in part) is put in id order.
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.uId < b.uId; });
    return list;
}

void cCourseObjectEx::initializeVisibleManager(const VisibleArgs& args)
{
    // Managers 0 and 2 share this list, so the flags of both are indexed by level-0 ids.
    const std::vector<cOcclusionRender::Geometry> level0 = candidates(0);
    aVisible[0].initialize(args.aArgs[0], level0, kTable, kStep, kFullOcclude[0]);
    aVisible[2].initialize(args.aArgs[2], level0, kWallTable, kStep, true);
    aVisible[1].initialize(args.aArgs[1], candidates(1), kTable, kStep, kFullOcclude[1]);
}

std::vector<std::string> cCourseObjectEx::getRemoveStateNames(DRAW_MODE mode)
{
    // Mode 1 names all three groups, modes 2 and 3 one each, and mode 0 or an unknown value none.
    switch (mode) {
    case kDRAW_MODE_1:
        return {"makersign_", "downhill_", "hillclimb_"};
    case kDRAW_MODE_2:
        return {"downhill_"};
    case kDRAW_MODE_3:
        return {"hillclimb_"};
    default:
        return {};
    }
}
