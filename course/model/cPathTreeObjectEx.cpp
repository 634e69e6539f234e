/*
 * Turns a tree database and two paths into placed tree instances, a small piece of work at a time.
 * initialize binds the database and queues indices; createPolling then does one step per call:
 * prototypes into mapTree, placed copies into aTreeObjectData, the billboard set-up, the
 * visibility tables. That order carries the data, since a placement copies its prototype and the
 * tables are computed from the boxes of placed trees. Instance i belongs to path point i and keeps
 * that number in the tables.
 */
#include "course/model/cPathTreeObjectEx.h"

#include <cmath>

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
#include "engine/scene/math/sVector4d.h"

using _sSerial::_sMatrix34;
using _sSerial::_sShapeHeader;
using _sSerial::_sVector3d;

namespace {

const char kTreeTable[] = ".tbl";
const char kTreeWallTable[] = ".wall.tbl";

// A rotation about one axis as a matrix without translation.
_sMatrix34 rotation(int axis, float degrees)
{
    const float a = degrees * cPathObject::kDegrees;
    const float c = std::cos(a), s = std::sin(a);
    _sMatrix34 r = _sMatrix34::unit;
    // For axis 1 this gives i = 2 and j = 0, so s lands in m[0][2] and -s in m[2][0].
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    // Right-handed about the axis; the cyclic order (x, y, z) gives Ry's plane as (z, x).
    r.m[i][i] = c;
    r.m[i][j] = -s;
    r.m[j][i] = s;
    r.m[j][j] = c;
    return r;
}

// The eight corners of a header's box through w, merged into [lo, hi].
void mergeBox(const _sShapeHeader* header, const _sMatrix34& w, _sVector3d* lo, _sVector3d* hi)
{
    const _sVector3d c = header->BBoxCenter;
    const _sVector3d h = _sVector3d(header->BBoxSize) * 0.5f;
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the signs: k = 5 is +x, -y, +z. The corners are transformed one by
        // one because a rotation can move the extreme to a different corner.
        const _sVector3d corner{c.x + (k & 1 ? h.x : -h.x), c.y + (k & 2 ? h.y : -h.y),
                                c.z + (k & 4 ? h.z : -h.z)};
        const _sVector3d p = w.transformPoint(corner);
        lo->set(std::fmin(lo->x, p.x), std::fmin(lo->y, p.y), std::fmin(lo->z, p.z));
        hi->set(std::fmax(hi->x, p.x), std::fmax(hi->y, p.y), std::fmax(hi->z, p.z));
    }
}

} // namespace

cPathTreeObjectEx::cPathTreeObjectEx(cRenderer::SCENE_MANAGER_ID id) : cPathObject(id) {}

cPathTreeObjectEx::~cPathTreeObjectEx()
{
    // The members go in reverse order: visibility queue, request queues, packs (last first),
    // path points, instances, prototypes; every model before the clones it is bound to.
}

// Splits the name by character: "b07" gives model 7 and level 1. The letters repeat in threes, so
// 'd' is level 0 again. The outputs are written only on success.
bool cPathTreeObjectEx::parseBoneName(const char* name, uint32_t* modelId, uint32_t* level)
{
    if (!name || name[0] < 'a' || name[0] > 'z')
        return false;
    // The tests stop at the terminator, so a short name is not read past its end. Bytes after the
    // third are not looked at.
    if (name[1] < '0' || name[1] > '9' || name[2] < '0' || name[2] > '9')
        return false;
    *modelId = uint32_t((name[1] - '0') * 10 + (name[2] - '0'));
    *level = uint32_t(name[0] - 'a') % 3;
    return true;
}

_sMatrix34 cPathTreeObjectEx::placementMatrix(const PATH_VERTEX& p)
{
    const _sVector3d d{p.userA[0], p.userA[1], p.userA[2]};
    _sMatrix34 m = cPathModelAttr::createMatrix(d, {p.x, p.y, p.z});
    // The loops stop before column 3, so the scale changes the axes and leaves the tree standing
    // at p. The direction is not normalised, so its length enters the tree's size as well.
    const float scale = p.userB[3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= scale;
    // Angles: userB[0] about x, userB[1] about y, userB[2] about z; applied z, x, y from the left.
    return m * rotation(2, p.userB[2]) * rotation(0, p.userB[0]) * rotation(1, p.userB[1]);
}

void cPathTreeObjectEx::levelZeroBox(const TreeObjectData& data, _sVector3d* centre,
                                     _sVector3d* size)
{
    // With no level-0 header the box stays inverted: the centre is zero and the size about -3.4e38
    // on each axis, a finite negative value that initializeVisibleManager tests for.
    _sVector3d lo{kPathBoxStart, kPathBoxStart, kPathBoxStart};
    _sVector3d hi{-kPathBoxStart, -kPathBoxStart, -kPathBoxStart};
    for (const cStandardModel& model : data.aModel[0])
        if (const _sShapeHeader* header = model.getShapeHeader())
            mergeBox(header, model.mWorld, &lo, &hi);
    *centre = (lo + hi) * 0.5f;
    *size = hi - lo;
}

void cPathTreeObjectEx::initialize(_sSerial::_sSceneDatabase* treeDB, cPathUtil** treePaths,
                                   const cShaderConfig* config, long sortGroup)
{
    // A null treeDB leaves the pointer null, so a later call can still bind a database.
    if (!pSceneDatabase.pDatabase) {
        pSceneDatabase.pDatabase = treeDB;
        if (treeDB) {
            pSceneDatabase.createClones(treeDB);
            for (int t = 0; t < treeDB->texture.getSize(); ++t)
                cRenderer::cacheTexture(treeDB->texture[t]);
        }
    }
    pSceneDatabase.setShader(config, "bg");
    for (_sSerial::_sSkeleton* skeleton : pSceneDatabase.aCloneSkeleton)
        for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b)
            if (_sSerial::_sBone* bone = skeleton->bone[b])
                if (bone->shapeHeader)
                    bone->shapeHeader->sortGroup = uint16_t(sortGroup);
    request_initializeModelData(pSceneDatabase.aCloneSkeleton);
    request_initializePathData(treePaths);
}

void cPathTreeObjectEx::request_initializeModelData(
    const std::vector<_sSerial::_sSkeleton*>& skeletons)
{
    for (size_t i = 0; i < skeletons.size(); ++i)
        queRequest[kREQUEST_MODEL].push_back(uint32_t(i));
}

void cPathTreeObjectEx::request_initializePathData(cPathUtil** treePaths)
{
    std::vector<PATH_VERTEX> points;
    for (int k = 0; treePaths && k < 2; ++k) {
        const cPathUtil* path = treePaths[k];
        for (int32_t i = 0; path && i < path->pointCount; ++i) {
            // The limit counts the points of both paths together. A second path then stops at its
            // first point, and the flag keeps the message from repeating.
            if (points.size() >= kMaxInstances) {
                if (!m_bLoggedInstances)
                    cRenderer::outputDebugString(
                        "path trees: more than %zu tree points, the rest are not placed\n",
                        kMaxInstances);
                m_bLoggedInstances = true;
                break;
            }
            points.push_back(path->getVertex(i));
        }
    }
    aPathData = std::move(points);
    // An instance is made even for a point whose model turns out to be unknown, so that both
    // vectors share one numbering.
    aTreeObjectData.resize(aPathData.size());
    for (size_t i = 0; i < aPathData.size(); ++i)
        queRequest[kREQUEST_PATH].push_back(uint32_t(i));
}

void cPathTreeObjectEx::initializeModelData(unsigned int index)
{
    const std::vector<_sSerial::_sSkeleton*>& skeletons = pSceneDatabase.aCloneSkeleton;
    if (skeletons.empty())
        return;
    const _sSerial::_sSkeleton* skeleton = skeletons[index % skeletons.size()];
    for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b) {
        const _sSerial::_sBone* bone = skeleton->bone[b];
        if (!bone || !bone->shapeHeader)
            continue;
        uint32_t id = 0, level = 0;
        if (!parseBoneName(bone->name.getText(), &id, &level)) {
            if (!m_bLoggedBones)
                cRenderer::outputDebugString("path trees: bone \"%s\" names no tree level, skipped\n",
                                             bone->name.getText());
            m_bLoggedBones = true;
            continue;
        }
        cStandardModel model;
        model.initialize(static_cast<_sShapeHeader*>(bone->shapeHeader));
        // The matrix is set before the copy goes into the list, since initializePathData
        // multiplies the copied mWorld by the placement.
        model.setWorldMatrix(inverseDefaultMatrix(bone->mtxDefault));
        mapTree[id].aModel[level].push_back(model);
    }
}

void cPathTreeObjectEx::initializePathData(unsigned int index)
{
    if (aTreeObjectData.empty() || aPathData.size() != aTreeObjectData.size())
        return;
    const size_t i = index % aTreeObjectData.size();
    const PATH_VERTEX& p = aPathData[i];
    const _sMatrix34 m = placementMatrix(p);
    uint32_t id = 0;
    if (!modelIdOf(p.U, &id))
        return;
    const auto prototype = mapTree.find(id);
    if (prototype == mapTree.end())
        return;
    TreeObjectData& tree = aTreeObjectData[i];
    tree = prototype->second;
    // The prototype stays untouched in its own space, so many points can share it. The placement
    // goes on the left: the bone's matrix acts first, then the point's.
    for (std::vector<cStandardModel>& list : tree.aModel)
        for (cStandardModel& model : list)
            model.setWorldMatrix(m * model.mWorld);
    float sphere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (const cStandardModel& model : tree.aModel[0]) {
        const _sShapeHeader* header = model.getShapeHeader();
        if (!header)
            continue;
        // The length of column 0 stands for the scale: a header radius of 2 under a scale of 1.5
        // counts as 3. The largest single sphere is kept, not one around the whole tree.
        const float r = header->BSphere.w * cPathObject::columnLength(model.mWorld, 0);
        if (r > sphere[3]) {
            const _sVector3d c = model.mWorld.transformPoint(
                {header->BSphere.x, header->BSphere.y, header->BSphere.z});
            sphere[0] = c.x;
            sphere[1] = c.y;
            sphere[2] = c.z;
            sphere[3] = r;
        }
    }
    for (int k = 0; k < 4; ++k)
        tree.afSphere[k] = sphere[k];
    levelZeroBox(tree, &tree.vBoxCenter, &tree.vBoxSize);
}

void cPathTreeObjectEx::initializeVisibleManager(const char* stem, cPathUtil* centrePath,
                                                 cPathUtil** wallPaths,
                                                 _sSerial::_sSceneDatabase* db0,
                                                 _sSerial::_sSceneDatabase* db1)
{
    VisibleArgs args;
    for (int k = 0; k < 2; ++k) {
        cVisibleManager::Args& entry = args.aArgs[k];
        entry.strPath = stem ? stem : "";
        entry.pCentrePath = centrePath;
        entry.ppSidePath = k == 1 ? wallPaths : nullptr;
        entry.apDatabase[0] = db0;
        entry.apDatabase[1] = db1;
    }
    queVisibleArgs.push_back(args);
}

void cPathTreeObjectEx::initializeVisibleManager(const VisibleArgs& args)
{
    std::vector<cOcclusionRender::Geometry> geometries(aTreeObjectData.size());
    for (size_t i = 0; i < aTreeObjectData.size(); ++i) {
        levelZeroBox(aTreeObjectData[i], &geometries[i].box.vCenter, &geometries[i].box.vSize);
        // Empty instances get an entry too, so uId equals the index into aTreeObjectData that draw
        // looks up; kMaxInstances keeps it within 16 bits.
        geometries[i].uId = uint16_t(i);
    }
    aVisible[0].initialize(args.aArgs[0], geometries, kTreeTable, kVisibleStep, true);
    // Doubling comes after table 0 has been set up, so it is meant for table 1: a box 4 wide
    // becomes 8 wide about the same centre.
    for (cOcclusionRender::Geometry& geometry : geometries) {
        // An instance without level-0 models keeps its negative size: doubled it would overflow.
        if (geometry.box.vSize.x >= 0.0f && geometry.box.vSize.y >= 0.0f &&
            geometry.box.vSize.z >= 0.0f)
            geometry.box.vSize = geometry.box.vSize * 2.0f;
    }
    aVisible[1].initialize(args.aArgs[1], geometries, kTreeWallTable, kVisibleStep, true);
}

bool cPathTreeObjectEx::createPolling()
{
    // Models go before placements although their queue has the higher number, because
    // initializePathData looks the prototype up in mapTree and leaves the instance unplaced if it
    // is not there.
    if (!queRequest[kREQUEST_MODEL].empty()) {
        const uint32_t index = queRequest[kREQUEST_MODEL].front();
        initializeModelData(index);
        queRequest[kREQUEST_MODEL].pop_front();
        return false;
    }
    if (!queRequest[kREQUEST_PATH].empty()) {
        const uint32_t index = queRequest[kREQUEST_PATH].front();
        initializePathData(index);
        queRequest[kREQUEST_PATH].pop_front();
        return false;
    }
    if (!bPost) {
        // The flag makes the billboard set-up run once. It counts the placed trees, so both
        // request queues have to be empty by now.
        bPost = true;
        initializePost();
        return false;
    }
    if (!queVisibleArgs.empty()) {
        const VisibleArgs args = queVisibleArgs.front();
        queVisibleArgs.pop_front();
        initializeVisibleManager(args);
        return false;
    }
    // With the queues empty, further calls keep asking until both managers report done; the second
    // is asked once the first has.
    if (aVisible[0].updated() && aVisible[1].updated())
        bReady = true;
    return bReady;
}

// Grows as twice the third distance and stops at 2000: 400 gives 800, 1000 gives 2000, 1500 still
// 2000.
float cPathTreeObjectEx::farDistance() const
{
    return afLodBias[2] > 1000.0f ? 2000.0f : 2.0f * afLodBias[2];
}
