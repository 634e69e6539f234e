// The trees and spectators along the paths without GL: tree bone names, model ids, placement
// matrices, prototypes, placement with spheres and boxes, the creation phases, the card search,
// spectator names, angles, path choice and templates, and the generated tree and gallery scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "course/model/cPathGalleryObject.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "tests/CorpusCheck.h"
#include "tests/app/PathFiles.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using _sSerial::_sMatrix34;
using V = _sSerial::_sVector3d;

constexpr float kPi = 3.14159265f;

bool near(const V& a, const V& b, float e = 1e-4f)
{
    return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e && std::fabs(a.z - b.z) <= e;
}
V column(const _sMatrix34& m, int c)
{
    return {m.m[0][c], m.m[1][c], m.m[2][c]};
}

// A scene of solid boxes (header h of half-size halves[h]); skeleton k holds the bones of
// skeletons[k], each (name, header, bone place); the scene database owns its objects.
struct BoneSpec
{
    std::string name;
    int32_t header;
    V at = {0, 0, 0};
};
struct Scene
{
    Scene(const std::vector<float>& halves, const std::vector<std::vector<BoneSpec>>& skeletons,
          const std::vector<std::string>& skeletonNames = {})
    {
        scenegen::SceneSpec spec;
        spec.shapeHeaders = uint32_t(halves.size());
        spec.textures = 1;
        for (float half : halves) {
            scenegen::ShapeLook look;
            look.solidBox = true;
            look.boxHalf = half;
            spec.shapeLooks.push_back(look);
        }
        for (size_t k = 0; k < skeletons.size(); ++k) {
            std::vector<scenegen::BoneLook> bones;
            for (const BoneSpec& b : skeletons[k])
                bones.push_back({b.header, b.at.x, b.at.y, b.at.z});
            if (k == 0) {
                spec.boneLooks = bones;
                spec.bones = uint32_t(bones.size());
            } else {
                spec.moreSkeletons.push_back(bones);
            }
        }
        db = scenegen::buildScene(spec);
        if (!db)
            return;
        for (int h = 0; h < db->shapeHeader.getSize(); ++h) {
            _sSerial::_sShapeHeader* header = db->shapeHeader[h];
            const float half = halves[size_t(h)];
            header->BBoxCenter = {0, 0, 0};
            header->BBoxSize = {2 * half, 2 * half, 2 * half};
            header->BSphere = {0, 0, 0, half};
        }
        for (size_t k = 0; k < skeletons.size(); ++k) {
            _sSerial::_sSkeleton* skeleton = db->skeleton[int(k)];
            if (k < skeletonNames.size())
                skeleton->name.set(skeletonNames[k].c_str());
            for (size_t b = 0; b < skeletons[k].size(); ++b)
                skeleton->bone[int(b)]->name.set(skeletons[k][b].name.c_str());
        }
    }
    ~Scene()
    {
        if (db)
            db->unlink();
    }
    _sSerial::_sSceneDatabase* db = nullptr;
};

PATH_VERTEX treePoint(V at, float id, V facing = {0, 0, 1}, V angles = {0, 0, 0}, float scale = 1)
{
    PATH_VERTEX p = {};
    p.x = at.x;
    p.y = at.y;
    p.z = at.z;
    p.U = id;
    p.userA[0] = facing.x;
    p.userA[1] = facing.y;
    p.userA[2] = facing.z;
    p.userB[0] = angles.x;
    p.userB[1] = angles.y;
    p.userB[2] = angles.z;
    p.userB[3] = scale;
    return p;
}

struct LoadedPath
{
    explicit LoadedPath(const std::vector<PATH_VERTEX>& points)
    {
        const path_files::Bytes file = path_files::pathFile('V', points);
        loaded = path.loadFromMemory(file.data(), file.size());
    }
    cPathUtil path;
    bool loaded = false;
};

// Runs every creation step; the number of false returns before the first true.
int polls(cPathTreeObjectEx& trees)
{
    int calls = 0;
    while (!trees.createPolling() && calls < 100000)
        ++calls;
    return calls;
}

// ---- Tree names, ids, matrices ----

TEST(PathTrees, BoneNamesSelectModelAndLevel)
{
    struct Case
    {
        const char* name;
        bool taken;
        uint32_t id, level;
    } const cases[] = {
        {"a07", true, 7, 0},   {"b07", true, 7, 1},  {"c12", true, 12, 2}, {"d05", true, 5, 0},
        {"f99x", true, 99, 2}, {"z00", true, 0, 1},  {"A07", false, 0, 0}, {"a7", false, 0, 0},
        {"a0", false, 0, 0},   {"a0x", false, 0, 0}, {"", false, 0, 0},    {"107", false, 0, 0},
        {"`07", false, 0, 0},  {"{07", false, 0, 0}, {nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t id = 1234, level = 1234;
        EXPECT_EQ(cPathTreeObjectEx::parseBoneName(c.name, &id, &level), c.taken)
            << (c.name ? c.name : "null");
        if (c.taken) {
            EXPECT_EQ(id, c.id) << c.name;
            EXPECT_EQ(level, c.level) << c.name;
        }
    }
}

TEST(PathTrees, ModelIdsTruncateOrSelectNothing)
{
    struct Case
    {
        float value;
        bool taken;
        uint32_t id;
    } const cases[] = {
        {3.9f, true, 3},
        {-0.5f, true, 0},
        {7.9f, true, 7},
        {4294967040.0f, true, 4294967040u},
        {4294967296.0f, false, 0},
        {-1.0f, false, 0},
        {std::numeric_limits<float>::quiet_NaN(), false, 0},
        {std::numeric_limits<float>::infinity(), false, 0},
        {1e30f, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t id = 99;
        EXPECT_EQ(cPathObject::modelIdOf(c.value, &id), c.taken) << c.value;
        if (c.taken) {
            EXPECT_EQ(id, c.id) << c.value;
        }
    }
}

TEST(PathTrees, PlacementFacesScalesAndTurns)
{
    // Facing +z, no turn: identity rotation at the point.
    _sMatrix34 m = cPathTreeObjectEx::placementMatrix(treePoint({5, 0, 2}, 0));
    EXPECT_TRUE(near(column(m, 0), {1, 0, 0}));
    EXPECT_TRUE(near(column(m, 1), {0, 1, 0}));
    EXPECT_TRUE(near(column(m, 2), {0, 0, 1}));
    EXPECT_TRUE(near(m.getTranslation(), {5, 0, 2}));
    // Facing +x: the local z axis is +x and x is -z.
    m = cPathTreeObjectEx::placementMatrix(treePoint({0, 0, 0}, 0, {1, 0, 0}));
    EXPECT_TRUE(near(column(m, 0), {0, 0, -1}));
    EXPECT_TRUE(near(column(m, 2), {1, 0, 0}));
    // Scale 2 and 90 degrees about y: x axis (0, 0, -2), z axis (2, 0, 0).
    m = cPathTreeObjectEx::placementMatrix(treePoint({1, 2, 3}, 0, {0, 0, 1}, {0, 90, 0}, 2));
    EXPECT_TRUE(near(column(m, 0), {0, 0, -2}));
    EXPECT_TRUE(near(column(m, 1), {0, 2, 0}));
    EXPECT_TRUE(near(column(m, 2), {2, 0, 0}));
    EXPECT_TRUE(near(m.getTranslation(), {1, 2, 3}));
    // The order z, then x, then y from the left: 90 about z then 90 about x.
    m = cPathTreeObjectEx::placementMatrix(treePoint({0, 0, 0}, 0, {0, 0, 1}, {90, 0, 90}));
    // Rz(90) * Rx(90): local x -> (0, 1, 0), local y -> (0, 0, 1), local z -> (1, 0, 0).
    EXPECT_TRUE(near(column(m, 0), {0, 1, 0}));
    EXPECT_TRUE(near(column(m, 1), {0, 0, 1}));
    EXPECT_TRUE(near(column(m, 2), {1, 0, 0}));
}

// ---- Prototypes and placement ----

TEST(PathTrees, PrototypesComeFromBoneNames)
{
    // c12 in skeleton 0 and a12 in skeleton 1 share prototype 12; "zz1" and "q" are skipped.
    Scene scene({1, 2, 3, 4},
                {{{"c12", 0}}, {{"a12", 1}, {"zz1", 2}, {"b12", 3}}, {{"q", 2}, {"a03", 2}}});
    ASSERT_NE(scene.db, nullptr);
    cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_FRAME);
    trees.initialize(scene.db, nullptr, nullptr, 4296);
    EXPECT_EQ(trees.queRequest[cPathTreeObjectEx::kREQUEST_MODEL].size(), 3u);
    // Index 7 of three skeletons is skeleton 1.
    trees.initializeModelData(7);
    ASSERT_EQ(trees.mapTree.count(12), 1u);
    EXPECT_EQ(trees.mapTree[12].aModel[0].size(), 1u);
    EXPECT_EQ(trees.mapTree[12].aModel[1].size(), 1u);
    EXPECT_TRUE(trees.mapTree[12].aModel[2].empty());
    trees.initializeModelData(0);
    trees.initializeModelData(2);
    ASSERT_EQ(trees.mapTree[12].aModel[2].size(), 1u);
    EXPECT_EQ(trees.mapTree.size(), 2u) << "prototypes 12 and 3 only";
    // The models are bound to the clones, each header with the tree sort group.
    const _sSerial::_sShapeHeader* header = trees.mapTree[12].aModel[2][0].getShapeHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header, scene.db->shapeHeader[0]);
    EXPECT_EQ(header->sortGroup, 4296);
}

TEST(PathTrees, BoneInversesGiveTheModelMatrix)
{
    // A bone at (0, -2, 0) (inverse bind) puts its model 2 above the point.
    Scene scene({1}, {{{"a01", 0, {0, -2, 0}}}});
    ASSERT_NE(scene.db, nullptr);
    cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_FRAME);
    trees.initialize(scene.db, nullptr, nullptr, 0);
    trees.initializeModelData(0);
    EXPECT_TRUE(near(trees.mapTree[1].aModel[0][0].mWorld.getTranslation(), {0, 2, 0}));
}

TEST(PathTrees, PlacementCopiesPrototypesWithSpheresAndBoxes)
{
    // Model 5: two level-0 boxes of equal radius 1 (the first, at 2 above, wins the sphere) and a
    // level-2 card box; model 6: one box of half-size 2.
    Scene scene({1, 1, 0.5f, 2},
                {{{"a05", 0, {0, -2, 0}}, {"a05", 1, {0, -4, 0}}, {"c05", 2}}, {{"a06", 3}}});
    ASSERT_NE(scene.db, nullptr);
    const std::vector<PATH_VERTEX> points = {
        treePoint({10, 0, 0}, 5.7f, {0, 0, 1}, {0, 0, 0}, 2), // model 5, scale 2
        treePoint({0, 0, 0}, 4.0f),                           // no prototype 4
        treePoint({0, 0, 30}, 6.0f, {1, 0, 0}),               // model 6 facing +x
        treePoint({0, 0, 0}, std::numeric_limits<float>::quiet_NaN()),
    };
    LoadedPath second(points);
    ASSERT_TRUE(second.loaded);
    cPathUtil* paths[2] = {nullptr, &second.path};
    cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_FRAME);
    trees.initialize(scene.db, paths, nullptr, 0);
    ASSERT_EQ(trees.aTreeObjectData.size(), 4u) << "only the second path: its points from 0";
    ASSERT_EQ(trees.queRequest[cPathTreeObjectEx::kREQUEST_PATH].size(), 4u);
    trees.initializeModelData(0);
    trees.initializeModelData(1);
    for (unsigned i = 0; i < 4; ++i)
        trees.initializePathData(i + 4); // modulo the instance count
    const cPathTreeObjectEx::TreeObjectData& five = trees.aTreeObjectData[0];
    ASSERT_EQ(five.aModel[0].size(), 2u);
    ASSERT_EQ(five.aModel[2].size(), 1u);
    // World = placement x model: scale 2 doubles the 2 above the point.
    EXPECT_TRUE(near(five.aModel[0][0].mWorld.getTranslation(), {10, 4, 0}));
    EXPECT_TRUE(near(five.aModel[0][1].mWorld.getTranslation(), {10, 8, 0}));
    EXPECT_TRUE(near({five.afSphere[0], five.afSphere[1], five.afSphere[2]}, {10, 4, 0}));
    EXPECT_FLOAT_EQ(five.afSphere[3], 2.0f);
    // The box over both level-0 boxes: y from 2 to 10, x from 8 to 12.
    EXPECT_TRUE(near(five.vBoxCenter, {10, 6, 0}));
    EXPECT_TRUE(near(five.vBoxSize, {4, 8, 4}));
    // The prototype keeps its own matrices.
    EXPECT_TRUE(near(trees.mapTree[5].aModel[0][0].mWorld.getTranslation(), {0, 2, 0}));
    // No prototype, or an id that selects nothing: a default record.
    for (size_t i : {size_t(1), size_t(3)}) {
        const cPathTreeObjectEx::TreeObjectData& none = trees.aTreeObjectData[i];
        EXPECT_TRUE(none.aModel[0].empty() && none.aModel[2].empty()) << i;
        EXPECT_EQ(none.afSphere[3], 0.0f);
        EXPECT_EQ(none.vBoxSize.x, 0.0f);
    }
    const cPathTreeObjectEx::TreeObjectData& six = trees.aTreeObjectData[2];
    EXPECT_TRUE(near(six.vBoxCenter, {0, 0, 30}));
    EXPECT_TRUE(near(six.vBoxSize, {4, 4, 4}));
    // An instance without level-0 models: its box search leaves the start values.
    V centre, size;
    cPathTreeObjectEx::levelZeroBox(cPathTreeObjectEx::TreeObjectData(), &centre, &size);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_FLOAT_EQ(size.x, -3.4028235e38f);
}

TEST(PathTrees, CreationRunsOneStepPerCallInPhases)
{
    Scene scene({1}, {{{"a01", 0}, {"c01", 0}}});
    ASSERT_NE(scene.db, nullptr);
    LoadedPath path({treePoint({0, 0, 0}, 1), treePoint({5, 0, 0}, 1)});
    ASSERT_TRUE(path.loaded);
    cPathUtil* paths[2] = {&path.path, nullptr};
    cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_BACKMIRROR);
    EXPECT_TRUE(trees.queVisibleArgs.empty());
    EXPECT_TRUE(trees.queRequest[0].empty() && trees.queRequest[1].empty());
    EXPECT_EQ(trees.afLodBias[2], 400.0f);
    trees.initialize(scene.db, paths, nullptr, 4196);
    // Without a centre path the managers hold no viewpoints and count as complete.
    trees.initializeVisibleManager("tree0.pth", nullptr, paths, scene.db, scene.db);
    ASSERT_EQ(trees.queVisibleArgs.size(), 1u);
    trees.initializeVisibleManager("second", nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(trees.queVisibleArgs.size(), 2u);
    EXPECT_EQ(trees.queVisibleArgs[0].aArgs[0].ppSidePath, nullptr);
    EXPECT_EQ(trees.queVisibleArgs[0].aArgs[1].ppSidePath, paths);
    EXPECT_EQ(trees.queVisibleArgs[1].aArgs[0].strPath, "second");
    trees.queVisibleArgs.pop_back();
    // Skeleton, two trees, the billboard set-up, the visibility request: five false calls.
    EXPECT_EQ(polls(trees), 5);
    EXPECT_TRUE(trees.bReady && trees.bPost);
    EXPECT_TRUE(trees.createPolling()) << "stays ready";
    EXPECT_TRUE(trees.aVisible[0].avPoint.empty());
    // The billboard set-up counted both trees in every pack; the plain boxes have no card.
    for (const cQuardsPack& pack : trees.aQuardsPack) {
        ASSERT_EQ(pack.mapShapeAttr.size(), 1u);
        EXPECT_EQ(pack.mapShapeAttr.begin()->second.uTrees, 2u);
        EXPECT_EQ(pack.mapShapeAttr.begin()->second.pState, nullptr);
        EXPECT_EQ(pack.mapQuards.count(nullptr), 1u);
    }
}

TEST(PathTrees, NoPathsStillBecomeReady)
{
    Scene scene({1}, {{{"a01", 0}}});
    ASSERT_NE(scene.db, nullptr);
    cPathUtil* none[2] = {nullptr, nullptr};
    for (cPathUtil** paths : {static_cast<cPathUtil**>(nullptr), none}) {
        cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_FRAME);
        trees.initialize(scene.db, paths, nullptr, 0);
        EXPECT_TRUE(trees.aTreeObjectData.empty());
        EXPECT_EQ(polls(trees), 2) << "the skeleton and the billboard set-up";
        EXPECT_TRUE(trees.bReady);
    }
    // Without a database nothing is queued.
    cPathTreeObjectEx empty(cRenderer::kSCENE_MANAGER_FRAME);
    empty.initialize(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(polls(empty), 1);
}

TEST(PathTrees, InstancesPast65536AreNotPlaced)
{
    // Two paths of 40,000 points: the tables name trees in 16 bits, so 65,536 are kept.
    std::vector<PATH_VERTEX> points(40000, treePoint({0, 0, 0}, 1));
    for (size_t i = 0; i < points.size(); ++i)
        points[i].x = float(i);
    LoadedPath path(points);
    ASSERT_TRUE(path.loaded);
    cPathUtil* paths[2] = {&path.path, &path.path};
    cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_FRAME);
    trees.request_initializePathData(paths);
    EXPECT_EQ(trees.aTreeObjectData.size(), cPathTreeObjectEx::kMaxInstances);
    EXPECT_EQ(trees.aPathData.size(), cPathTreeObjectEx::kMaxInstances);
    EXPECT_EQ(trees.queRequest[cPathTreeObjectEx::kREQUEST_PATH].size(),
              cPathTreeObjectEx::kMaxInstances);
    // The second path's first point follows the first path's last.
    EXPECT_EQ(trees.aPathData[40000].x, 0.0f);
    EXPECT_EQ(trees.aPathData[65535].x, 25535.0f);
}

TEST(PathTrees, FarDistanceFollowsTheThirdDistance)
{
    struct Case
    {
        float third, far;
    } const cases[] = {{400, 800}, {1000, 2000}, {1500, 2000}, {1000.5f, 2000}, {30, 60}};
    for (const Case& c : cases) {
        cPathTreeObjectEx trees(cRenderer::kSCENE_MANAGER_FRAME);
        trees.afLodBias[2] = c.third;
        EXPECT_FLOAT_EQ(trees.farDistance(), c.far) << c.third;
    }
}

TEST(PathTrees, CardsComeFromTheGeneratedTreeScene)
{
    _sSerial::_sSceneDatabase* db = coursegen::buildTreeScene();
    ASSERT_NE(db, nullptr);
    const std::vector<coursegen::TreeKind>& kinds = coursegen::treeKinds();
    ASSERT_EQ(db->skeleton.getSize(), int(kinds.size()));
    for (size_t k = 0; k < kinds.size(); ++k) {
        // Level 2 of kind k: a punch-through card of 24-byte vertices on a 64 x 32 texture, its
        // rectangle pulled one texel inward.
        const _sSerial::_sShapeHeader* card = db->getShapeHeader(int32_t(3 * k + 2));
        ShapeAttr attr;
        cPathTreeObjectEx::findCard(card, &attr);
        ASSERT_NE(attr.pState, nullptr) << k;
        EXPECT_EQ(attr.pState->fillType, 1);
        EXPECT_FLOAT_EQ(attr.afRect[0], 1.0f / 64);
        EXPECT_FLOAT_EQ(attr.afRect[1], 1.0f / 32);
        EXPECT_FLOAT_EQ(attr.afRect[2], 1.0f - 1.0f / 64);
        EXPECT_FLOAT_EQ(attr.afRect[3], 1.0f - 1.0f / 32);
        EXPECT_EQ(attr.uColor, 0xFFFFFFFFu) << "the card vertices are white";
        // The near box is no card.
        ShapeAttr box;
        cPathTreeObjectEx::findCard(db->getShapeHeader(int32_t(3 * k)), &box);
        EXPECT_EQ(box.pState, nullptr);
        // Bones name the kind's id on levels a, b, c.
        const _sSerial::_sSkeleton* skeleton = db->skeleton[int(k)];
        for (int level = 0; level < 3; ++level) {
            uint32_t id = 0, parsed = 0;
            ASSERT_TRUE(cPathTreeObjectEx::parseBoneName(skeleton->bone[level]->name.getText(),
                                                         &id, &parsed));
            EXPECT_EQ(id, kinds[k].id);
            EXPECT_EQ(parsed, uint32_t(level));
        }
    }
    db->unlink();
}

TEST(PathTrees, GeneratedTreePathsHoldAbout2000Trees)
{
    const coursegen::Course course =
        coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
    const std::vector<PATH_VERTEX> left =
        coursegen::treePoints(course.centre, 9, coursegen::kTREES_PER_PATH, 0.0f);
    const std::vector<PATH_VERTEX> right =
        coursegen::treePoints(course.centre, -9, coursegen::kTREES_PER_PATH, 0.5f);
    EXPECT_EQ(left.size() + right.size(), 2000u);
    // Every tree stands 9 m beside the road (within the bends' chords).
    for (size_t i = 0; i < left.size(); i += 97) {
        const V at{left[i].x, left[i].y, left[i].z};
        float best = 1e30f;
        for (const PATH_POINT& p : course.centre)
            best = std::fmin(best, (V{p.x, p.y, p.z} - at).length());
        EXPECT_NEAR(best, 9.0f, 1.0f) << i;
    }
    const std::string file = coursegen::vertexPathFile(left);
    cPathUtil path;
    ASSERT_TRUE(path.loadFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    EXPECT_EQ(path.kind(), cPathUtil::kKIND_VERTEX);
    uint32_t id = 0;
    ASSERT_TRUE(cPathObject::modelIdOf(path.getVertex(1).U, &id));
    EXPECT_EQ(id, coursegen::treeKinds()[1].id);
}

// ---- Spectators ----

TEST(PathGallery, SkeletonNamesCarryTheAnimation)
{
    struct Case
    {
        const char* name;
        bool follow;
        float rate, limitDegrees;
    } const cases[] = {
        {"f30_l45", true, 1.0f / 30, 45},
        {"f2000_l10", false, 1.0f / 2000, 10},
        {"l20", false, 0, 20},
        {"f30l45", true, 1.0f / 30, 0}, // the second value is stored under "fl"
        {"f0_l5", true, 0, 5},
        {"x_f99", true, 1.0f / 99, 0},
        {"f100", false, 1.0f / 100, 0},
        {"f99999999999999999999_l1", false, 1.0f / 9999999999.0f, 1}, // saturates
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        cPathGalleryObject::GalleryObjectData data;
        cPathGalleryObject::parseName(c.name, &data);
        EXPECT_EQ(data.bFollow, c.follow) << c.name;
        EXPECT_FLOAT_EQ(data.fRate, c.rate) << c.name;
        EXPECT_NEAR(data.fLimit, c.limitDegrees * 0.017453292f, 1e-6f) << c.name;
    }
}

TEST(PathGallery, PartAnglesFollowWithinTheLimitOrSway)
{
    cPathGalleryObject::GalleryObjectData data;
    data.bFollow = true;
    data.fLimit = 45 * 0.017453292f;
    // F is the identity: straight ahead (+z) is 0, 90 degrees to the side is the limit.
    EXPECT_FLOAT_EQ(cPathGalleryObject::partAngle(data, {0, 0, 10}, 0), 0.0f);
    EXPECT_FLOAT_EQ(cPathGalleryObject::partAngle(data, {10, 0, 0}, 0), data.fLimit);
    EXPECT_FLOAT_EQ(cPathGalleryObject::partAngle(data, {-10, 0, 0}, 0), -data.fLimit);
    EXPECT_NEAR(cPathGalleryObject::partAngle(data, {1, 0, 10}, 0), std::atan2(1.0f, 10.0f), 1e-6f);
    // A sway of period 2000 ms and amplitude 10 degrees; without a rate it stands at
    // sin(phase) * limit.
    cPathGalleryObject::GalleryObjectData sway;
    cPathGalleryObject::parseName("f2000_l10", &sway);
    EXPECT_NEAR(cPathGalleryObject::partAngle(sway, {}, 500), 10 * 0.017453292f, 1e-5f);
    EXPECT_NEAR(cPathGalleryObject::partAngle(sway, {}, 1000), 0.0f, 1e-5f);
    cPathGalleryObject::GalleryObjectData still;
    cPathGalleryObject::parseName("l20", &still);
    still.fPhase = kPi / 2;
    EXPECT_NEAR(cPathGalleryObject::partAngle(still, {}, 12345), 20 * 0.017453292f, 1e-5f);
}

TEST(PathGallery, TheDayPicksThePath)
{
    EXPECT_EQ(cPathGalleryObject::pathIndex(31, 3), 1u);
    EXPECT_EQ(cPathGalleryObject::pathIndex(3, 3), 0u);
    EXPECT_EQ(cPathGalleryObject::pathIndex(1, 1), 0u);
    EXPECT_EQ(cPathGalleryObject::pathIndex(5, 0), 0u);
    const int day = cPathGalleryObject::localDayOfMonth();
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
}

TEST(PathGallery, TemplatesAndPlacement)
{
    // Three templates: body and head; the head's bone is the joint.
    Scene scene({0.4f, 0.2f, 0.4f, 0.2f, 1.0f},
                {{{"body", 0, {0, -0.4f, 0}}, {"head", 1, {0, -1.0f, 0}}},
                 {{"body", 2}, {"head", 3, {0, -1.0f, 0}}},
                 {{"only", 4}}},
                {"f30_l45", "f2000_l10", "plain"});
    ASSERT_NE(scene.db, nullptr);
    cPathGalleryObject gallery(cRenderer::kSCENE_MANAGER_FRAME);
    EXPECT_TRUE(gallery.bDraw) << "draws by default";
    gallery.initialize(scene.db, {}, nullptr, 4196);
    ASSERT_EQ(gallery.mapGallery.size(), 3u);
    EXPECT_TRUE(gallery.aGalleryObjectData.empty()) << "no path, no spectators";
    EXPECT_TRUE(gallery.mapGallery[0].bFollow);
    EXPECT_FALSE(gallery.mapGallery[1].bFollow);
    EXPECT_TRUE(near(gallery.mapGallery[0].mJoint.getTranslation(), {0, -1, 0}));
    EXPECT_EQ(gallery.mapGallery[0].aModel[0][0].getShapeHeader()->sortGroup, 4196);

    // Spectator points: value 10 scales x and z, value 11 scales y (both 1 here).
    const auto spectator = [](V at, float id, V facing = {0, 0, 1}) {
        return treePoint(at, id, facing, {0, 0, 1}, 1);
    };
    std::vector<PATH_VERTEX> points = {
        spectator({10, 0, 5}, 7.9f),                                  // template 1
        spectator({0, 0, 0}, 3.0f),                                   // template 0
        spectator({0, 0, 0}, std::numeric_limits<float>::infinity()), // nothing
        spectator({-4, 1, 2}, 2.0f, {1, 0, 0}),                       // template 2
    };
    points[1].userB[2] = 2.0f; // x and z scale
    points[1].userB[3] = 3.0f; // y scale
    gallery.initializePathData(points);
    ASSERT_EQ(gallery.aGalleryObjectData.size(), 4u);
    const cPathGalleryObject::GalleryObjectData& a = gallery.aGalleryObjectData[0];
    ASSERT_EQ(a.aModel[0].size(), 2u);
    EXPECT_FALSE(a.bFollow) << "template 1 sways";
    EXPECT_TRUE(near(a.aModel[0][1].mWorld.getTranslation(), {10, 1, 5}));
    EXPECT_FLOAT_EQ(a.fPhase, 15.0f);
    // The sphere of the larger radius: the body's 0.4.
    EXPECT_FLOAT_EQ(a.afSphere[3], 0.4f);
    // F = head world x inverse joint; with angle 0 the head stands where it was placed.
    const _sMatrix34 back = a.mFrame * a.mJoint;
    EXPECT_TRUE(near(back.getTranslation(), a.aModel[0][1].mWorld.getTranslation()));
    const cPathGalleryObject::GalleryObjectData& b = gallery.aGalleryObjectData[1];
    EXPECT_TRUE(b.bFollow);
    EXPECT_TRUE(near(column(b.aModel[0][0].mWorld, 0), {2, 0, 0}));
    EXPECT_TRUE(near(column(b.aModel[0][0].mWorld, 1), {0, 3, 0}));
    EXPECT_TRUE(near(b.aModel[0][1].mWorld.getTranslation(), {0, 3, 0}));
    EXPECT_TRUE(gallery.aGalleryObjectData[2].aModel[0].empty());
    EXPECT_EQ(gallery.aGalleryObjectData[3].aModel[0].size(), 1u);
    // A shorter path drops the surplus spectators.
    gallery.initializePathData({points[0]});
    EXPECT_EQ(gallery.aGalleryObjectData.size(), 1u);
}

TEST(PathGallery, WithoutTemplatesNoSpectators)
{
    Scene scene({1}, {{{"bare", -1}}});
    ASSERT_NE(scene.db, nullptr);
    cPathGalleryObject gallery(cRenderer::kSCENE_MANAGER_FRAME);
    gallery.initialize(scene.db, {}, nullptr, 0);
    EXPECT_TRUE(gallery.mapGallery.empty());
    gallery.initializePathData({treePoint({0, 0, 0}, 5)});
    EXPECT_TRUE(gallery.aGalleryObjectData.empty());
}

TEST(PathGallery, TheGeneratedGalleryScene)
{
    _sSerial::_sSceneDatabase* db = coursegen::buildGalleryScene();
    ASSERT_NE(db, nullptr);
    cPathGalleryObject gallery(cRenderer::kSCENE_MANAGER_FRAME);
    gallery.initialize(db, {}, nullptr, 0);
    ASSERT_EQ(gallery.mapGallery.size(), 2u);
    EXPECT_TRUE(gallery.mapGallery[0].bFollow);
    EXPECT_NEAR(gallery.mapGallery[0].fLimit, 45 * 0.017453292f, 1e-6f);
    EXPECT_FALSE(gallery.mapGallery[1].bFollow);
    EXPECT_FLOAT_EQ(gallery.mapGallery[1].fRate, 1.0f / 2000);
    const coursegen::Course course =
        coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
    for (uint32_t k = 0; k < coursegen::kGALLERY_PATHS; ++k)
        EXPECT_EQ(coursegen::galleryPoints(course.centre, k).size(),
                  size_t(coursegen::kGALLERY_SPECTATORS));
    db->unlink();
}

// ---- Fuzz seeds ----

TEST(PathObjectsCorpus, SeedsAreTheGeneratorsOutput)
{
    const coursegen::Course course =
        coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
    const std::vector<coursegen::PathObjectSeed> seeds = coursegen::pathObjectSeeds(course);
    ASSERT_GE(seeds.size(), 8u);
    corpustest::expectCorpus(corpustest::fuzzCorpus("path_objects"), seeds,
                             {.rewriteVariable = "RC_WRITE_PATH_OBJECT_CORPUS"});
}

} // namespace
