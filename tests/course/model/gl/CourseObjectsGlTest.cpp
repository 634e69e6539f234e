// Course-object sets under Xvfb: visibility computed with real occlusion queries over a
// generated road with a hill beside it, written, loaded again without a query, recomputed when
// the scene file is newer; the occluder pass's depth; the sets drawn through scene manager 12
// with the course shader group, counted and read back.
#include "tests/render/gl/RenderGlSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cOcclusionRender.h"
#include "course/model/cVisibleManager.h"
#include "engine/database/sParameter.h"
#include "engine/system/sSystem.h"
#include "render/cOcclusionCuller.h"
#include "render/shaders/cShaderUtility.h"
#include "tests/app/PathFiles.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using rendergl::RenderGlTest;
using V = _sSerial::_sVector3d;

// The road: a straight centre line along +x at z = -40 from x = 0 to 400, a point every 4 units;
// side paths 6 units to each side. The hill, a cube of half-size 20, stands at (100, 0, 0), so
// from the road near x = 100 it hides what lies behind it at z = 40.
constexpr float kRoadZ = -40.0f;
constexpr int kRoadPoints = 101;
// The keys (X keysyms) of the course view's debug switches: P the road-side wall, N the corner
// boxes.
constexpr unsigned kKeyWall = 'P';
constexpr unsigned kKeyCorners = 'N';

// The objects, one skeleton each, in key order.
enum Object { kHILL, kBEHIND, kSIGN, kDOWNHILL, kSHADOW, kMYSTERY, kFAR, kNEAR, kOBJECTS };
struct Placement
{
    const char* state;
    const char* shader;
    V at;
    float half; // 0: the scene's fan (a low board of many polygons)
    uint32_t colour;
};
const Placement kPlacements[kOBJECTS] = {
    {"hill", "bg", {100, 0, 0}, 20.0f, 0xFF808080u},
    {"behind", "bg", {100, 1, 40}, 1.0f, 0xFFFF0000u},
    {"makersign_board", "bg", {200, 1, kRoadZ + 2}, 0.0f, 0xFFFFFFFFu},
    {"downhill_rail", "bg", {60, 1, kRoadZ + 3}, 1.0f, 0xFF00FF00u},
    {"shade", "roadShadow", {64, 1, kRoadZ}, 1.0f, 0xFF0000FFu},
    {"mystery", "noSuchShader", {68, 1, kRoadZ - 3}, 1.0f, 0xFFFFFF00u},
    {"far", "bg", {380, 1, kRoadZ + 2}, 1.0f, 0xFF00FFFFu},
    {"near", "bg", {40, 1, kRoadZ - 2}, 1.0f, 0xFFFF8000u},
};

// The course objects of one level: every object's bone sits at the inverse of its place (the
// default matrices are inverse binds); a level-1 copy takes darker colours.
scenegen::SceneSpec objectScene(int level)
{
    scenegen::SceneSpec spec;
    spec.shapeHeaders = kOBJECTS;
    spec.shapesPerHeader = 1;
    spec.verticesPerShape = 1100; // the sign board's fan: 1098 triangles
    spec.textures = kOBJECTS;
    for (int i = 0; i < kOBJECTS; ++i) {
        const Placement& p = kPlacements[i];
        const uint32_t colour = level == 0 ? p.colour : (p.colour >> 1 & 0x7F7F7F7Fu) | 0xFF000000u;
        spec.textureTexels.push_back(rendergl::texels(colour));
        spec.stateShaderNames.push_back(p.shader);
        spec.stateNames.push_back(p.state);
        spec.stateTextures.push_back({uint32_t(i)});
        scenegen::ShapeLook look;
        if (p.half > 0.0f) {
            look.solidBox = true;
            look.boxHalf = p.half;
            look.cullMode = 2;
        }
        look.color = 0xFFFFFFFFu;
        spec.shapeLooks.push_back(look);
        const scenegen::BoneLook bone{i, -p.at.x, -p.at.y, -p.at.z};
        if (i == 0)
            spec.boneLooks = {bone};
        else
            spec.moreSkeletons.push_back({bone});
    }
    spec.bones = 1;
    return spec;
}

std::vector<PATH_VERTEX> road(float z)
{
    std::vector<PATH_VERTEX> out;
    for (int i = 0; i < kRoadPoints; ++i)
        out.push_back(path_files::vertex(4.0f * float(i), 0.0f, z));
    return out;
}

bool setTimes(const std::string& path, time_t seconds)
{
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

time_t modified(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : 0;
}

// A data root of the test's own: the shader programs of the build, the unit cube, the scene files
// and their visibility files; the working folder while the test runs.
class CourseObjectsGlTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        ASSERT_TRUE(dataRoot.enter("course_objects"));
        ASSERT_EQ(mkdir("data/RENDERER", 0755), 0);
        ASSERT_EQ(mkdir("data/COURSE", 0755), 0);
        scenegen::SceneSpec cube;
        cube.shapeHeaders = 1;
        cube.bones = 0;
        scenegen::ShapeLook box;
        box.solidBox = true;
        box.boxHalf = 0.5f;
        box.cullMode = 2;
        cube.shapeLooks = {box};
        ASSERT_TRUE(scenegen::writeFile("data/RENDERER/cube.efo", scenegen::writeScene(cube)));
        for (int level = 0; level < 2; ++level) {
            bytes[level] = scenegen::writeScene(objectScene(level));
            ASSERT_FALSE(bytes[level].empty());
            ASSERT_TRUE(scenegen::writeFile(scenePath(level), bytes[level]));
            db[level] = _sSerial::_sSceneDatabase::createFromMemory(
                bytes[level].data(), uint32_t(bytes[level].size()), 0, 0);
            ASSERT_NE(db[level], nullptr);
        }
        for (int k = 0; k < 3; ++k) {
            const path_files::Bytes file =
                path_files::pathFile('P', road(kRoadZ + (k == 0 ? 0.0f : k == 1 ? 6.0f : -6.0f)));
            ASSERT_TRUE(paths[k].loadFromMemory(file.data(), file.size()));
        }
        sides[0] = &paths[1];
        sides[1] = &paths[2];
        // White shadow maps, no scattering: the course colour is the base map's.
        white = std::make_unique<rendergl::Scene>(rendergl::quadScene({{"bg", {}, {}, 0xFFFFFFFFu}},
                                                                      {0xFFFFFFFFu}));
        s_groups->course->setShadowMap(0, white->texture(0));
        s_groups->course->setShadowMap(1, white->texture(0));
        savedScale = s_groups->course->getDistanceScale();
        s_groups->course->setDistanceScale(0.0f);
    }
    void TearDown() override
    {
        s_groups->course->setDistanceScale(savedScale);
        s_groups->course->setShadowMap(0, nullptr);
        s_groups->course->setShadowMap(1, nullptr);
        white.reset();
        for (_sSerial::_sSceneDatabase*& d : db)
            if (d)
                d->destroy();
        dataRoot.leave();
        _sSystem::g_ucX11KeyTrgList[kKeyWall] = _sSystem::g_ucX11KeyTrgList[kKeyCorners] = 0;
        RenderGlTest::TearDown();
    }

    static std::string scenePath(int level)
    {
        return level == 0 ? "data/COURSE/ModelData.efo" : "data/COURSE/LowestModelData.efo";
    }
    // A set over both levels with its visibility queued; the caller polls it.
    std::unique_ptr<cCourseObjectEx> makeSet()
    {
        auto set = std::make_unique<cCourseObjectEx>(cRenderer::kSCENE_MANAGER_FRAME);
        set->aArgs.push_back({db[0], 100, 0});
        set->aArgs.push_back({db[1], 100, 1});
        const std::string p0 = scenePath(0), p1 = scenePath(1);
        set->initializeVisibleManager(&paths[0], sides, p0.c_str(), p1.c_str(), db[0], db[1]);
        return set;
    }
    // Polls until the set reports completion (at most a bound of calls); the number of calls.
    static int complete(cCourseObjectEx& set)
    {
        for (int calls = 1; calls <= 1000; ++calls)
            if (set.createPolling())
                return calls;
        return -1;
    }
    static uint32_t idOf(const cCourseObjectEx& set, int object, int level = 0)
    {
        return set.mapObject.at(uint32_t(object)).aModel[level].at(0).uId;
    }
    static bool listed(const cVisibleManager& manager, uint32_t segment, uint32_t id)
    {
        const auto found = manager.mapList.find(segment);
        if (found == manager.mapList.end())
            return false;
        return std::find(found->second.begin(), found->second.end(), id) != found->second.end();
    }
    // The sample index of the stretch that starts nearest to x on the road.
    static uint32_t sampleAt(const cVisibleManager& manager, float x)
    {
        return cVisibleManager::segmentOf(manager.avPoint, {x + 0.5f, 3.0f, kRoadZ});
    }

    rendergl::ShaderDataRoot dataRoot;
    scenegen::Bytes bytes[2];
    _sSerial::_sSceneDatabase* db[2] = {nullptr, nullptr};
    cPathUtil paths[3];
    cPathUtil* sides[2] = {nullptr, nullptr};
    std::unique_ptr<rendergl::Scene> white;
    float savedScale = 0.0f;
};

TEST_F(CourseObjectsGlTest, CreationTakesOneStepPerCallInOrder)
{
    auto set = makeSet();
    // Two requests, one per call.
    EXPECT_FALSE(set->createPolling());
    EXPECT_EQ(set->aArgs.size(), 1u);
    EXPECT_EQ(set->queLoad.size(), size_t(kOBJECTS));
    EXPECT_FALSE(set->createPolling());
    EXPECT_TRUE(set->aArgs.empty());
    EXPECT_EQ(set->queLoad.size(), size_t(2 * kOBJECTS));
    EXPECT_TRUE(set->abDrawLevel[0] && set->abDrawLevel[1]);
    // Then one skeleton per call, level 0 first.
    for (int k = 0; k < 2 * kOBJECTS; ++k) {
        EXPECT_FALSE(set->createPolling());
        EXPECT_EQ(set->queLoad.size(), size_t(2 * kOBJECTS - k - 1));
    }
    EXPECT_EQ(set->aShapeHeader[0].aShapeHeader.size(), size_t(kOBJECTS));
    EXPECT_EQ(set->aShapeHeader[1].aShapeHeader.size(), size_t(kOBJECTS));
    // Each object's box surrounds its place; the sort group is the bone header's plus the rank.
    const cCourseObjectEx::sObject& behind = set->mapObject.at(kBEHIND);
    EXPECT_NEAR(behind.box.vCenter.x, 100.0f, 1e-3f);
    EXPECT_NEAR(behind.box.vCenter.z, 40.0f, 1e-3f);
    EXPECT_NEAR(behind.box.vSize.y, 2.0f, 1e-3f);
    for (const _sSerial::_sShapeHeader* header : set->aShapeHeader[0].aShapeHeader) {
        EXPECT_GE(header->sortGroup, 100);
        EXPECT_LE(header->sortGroup, 100 + 47);
    }
    // The visibility set-up, then the computation.
    EXPECT_FALSE(set->createPolling());
    EXPECT_TRUE(set->aVisibleArgs.empty());
    EXPECT_TRUE(set->aVisible[0].isPending());
    EXPECT_FALSE(set->createPolling());
    EXPECT_EQ(set->aVisible[0].uCursor, 16u);
    EXPECT_EQ(set->aVisible[1].uCursor, 0u) << "manager 1 waits for manager 0";
    EXPECT_GT(complete(*set), 0);
    EXPECT_TRUE(set->bCreated);
    EXPECT_EQ(set->aPreload.size(), size_t(kOBJECTS));
}

TEST_F(CourseObjectsGlTest, VisibilityIsComputedStoredReloadedAndRecomputed)
{
    const uint64_t start = cOcclusionRender::s_ulQueryCount;
    auto first = makeSet();
    ASSERT_GT(complete(*first), 0);
    const uint64_t computed = cOcclusionRender::s_ulQueryCount - start;
    EXPECT_GT(computed, 0u);
    const cVisibleManager& level0 = first->aVisible[0];
    ASSERT_EQ(level0.avPoint.size(), size_t((kRoadPoints - 2 + 3) / 4)); // points 1, 5, ... 97
    EXPECT_EQ(level0.avPoint[0].x, 4.0f);
    EXPECT_FALSE(first->aVisible[2].avPoint.empty());
    ASSERT_NE(first->aVisible[2].pWall, nullptr);
    EXPECT_FALSE(first->aVisible[2].pWall->aVertex.empty());
    for (const char* file : {"data/COURSE/ModelData.efo.tbl", "data/COURSE/LowestModelData.efo.tbl",
                             "data/COURSE/ModelData.efo.wall.tbl"})
        EXPECT_GT(modified(file), 0) << file << " was not written";

    // Behind the hill: seen from the start of the road, not from beside the hill.
    const uint32_t behind = idOf(*first, kBEHIND);
    EXPECT_TRUE(listed(level0, sampleAt(level0, 4.0f), behind));
    EXPECT_FALSE(listed(level0, sampleAt(level0, 100.0f), behind));
    EXPECT_TRUE(listed(level0, sampleAt(level0, 100.0f), idOf(*first, kHILL)));
    // Nearest first.
    const std::vector<uint16_t>& atStart = level0.mapList.at(0);
    ASSERT_GE(atStart.size(), 2u);
    EXPECT_EQ(atStart.front(), idOf(*first, kNEAR));

    // A second creation loads every file and makes no query.
    const uint64_t before = cOcclusionRender::s_ulQueryCount;
    auto second = makeSet();
    ASSERT_GT(complete(*second), 0);
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, before);
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(second->aVisible[m].mapList, first->aVisible[m].mapList) << "manager " << m;
        EXPECT_EQ(second->aVisible[m].avPoint.size(), first->aVisible[m].avPoint.size());
    }

    // Each visibility file is judged against its own scene file: the level-1 file against the
    // level-1 scene, the other two against the level-0 scene. The scene files get whole-second
    // times ten seconds apart, so neither a second boundary between their writes in SetUp nor
    // the sub-second part of a time decides which file counts as stale; a level-1 file aged
    // against the level-0 scene would be 190 seconds old.
    const time_t scene = modified(scenePath(0));
    ASSERT_TRUE(setTimes(scenePath(0), scene));
    ASSERT_TRUE(setTimes(scenePath(1), scene - 10));
    struct Aged
    {
        const char* file;
        time_t sceneTime;
        int manager;
    };
    const Aged aged[] = {{"data/COURSE/ModelData.efo.tbl", scene, 0},
                         {"data/COURSE/LowestModelData.efo.tbl", scene - 10, 1},
                         {"data/COURSE/ModelData.efo.wall.tbl", scene, 2}};
    const auto ageAll = [&] {
        for (const Aged& a : aged)
            if (!setTimes(a.file, a.sceneTime - 180))
                return false;
        return true;
    };
    // 180 seconds older than its scene file: every file is used.
    ASSERT_TRUE(ageAll());
    const uint64_t at180 = cOcclusionRender::s_ulQueryCount;
    auto third = makeSet();
    ASSERT_GT(complete(*third), 0);
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, at180);
    for (const Aged& a : aged)
        EXPECT_EQ(modified(a.file), a.sceneTime - 180) << a.file << " was rewritten";
    // 181 seconds older: that file alone is recomputed and rewritten, the others are used.
    for (const Aged& stale : aged) {
        ASSERT_TRUE(ageAll());
        ASSERT_TRUE(setTimes(stale.file, stale.sceneTime - 181));
        const uint64_t at181 = cOcclusionRender::s_ulQueryCount;
        auto again = makeSet();
        ASSERT_GT(complete(*again), 0);
        EXPECT_GT(cOcclusionRender::s_ulQueryCount, at181) << stale.file;
        EXPECT_EQ(again->aVisible[stale.manager].mapList, first->aVisible[stale.manager].mapList)
            << stale.file;
        for (const Aged& a : aged) {
            if (&a == &stale)
                EXPECT_GE(modified(a.file), scene) << a.file << " was not rewritten";
            else
                EXPECT_EQ(modified(a.file), a.sceneTime - 180)
                    << a.file << " was rewritten when " << stale.file << " was stale";
        }
    }

    // A file of another key (243) is refused and recomputed.
    std::string other = cVisibleManager::build(243, first->aVisible[1].avPoint,
                                               first->aVisible[1].mapList);
    ASSERT_TRUE(scenegen::writeFile("data/COURSE/LowestModelData.efo.tbl",
                                    scenegen::Bytes(other.begin(), other.end())));
    const uint64_t at243 = cOcclusionRender::s_ulQueryCount;
    auto fifth = makeSet();
    ASSERT_GT(complete(*fifth), 0);
    EXPECT_GT(cOcclusionRender::s_ulQueryCount, at243);
    EXPECT_EQ(fifth->aVisible[1].mapList, first->aVisible[1].mapList);
}

TEST_F(CourseObjectsGlTest, WithoutTheCubeNothingIsComputed)
{
    ASSERT_EQ(std::remove("data/RENDERER/cube.efo"), 0);
    rendertest::DebugMessages messages;
    const uint64_t before = cOcclusionRender::s_ulQueryCount;
    auto set = makeSet();
    ASSERT_GT(complete(*set), 0);
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, before);
    for (const cVisibleManager& manager : set->aVisible) {
        EXPECT_TRUE(manager.avPoint.empty());
        EXPECT_TRUE(manager.isComplete());
    }
    EXPECT_TRUE(messages.contains("no cube"));
    EXPECT_EQ(modified("data/COURSE/ModelData.efo.tbl"), 0) << "no file is written";
    // Without visibility data every model of a level passes on to the frustum tests.
    camera.setPerspective(1.0471976f, 1.0f, 0.5f, 1000.0f);
    camera.vEye = {30, 3, kRoadZ};
    camera.vTarget = {80, 1, kRoadZ};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    camera.updateViewFrustum();
    frame.beginPacketList();
    set->draw(&frame, nullptr);
    EXPECT_GT(set->getDrawCounts().uQueued, 0u);
    gltest::drawPhase();
}

TEST_F(CourseObjectsGlTest, ABoxAroundTheEyeIsVisibleWithoutAQuery)
{
    cOcclusionRender render;
    cOcclusionRender::Geometry around, ahead;
    around.box = {{0, 3, 0}, {4, 4, 4}};
    around.uId = 0;
    ahead.box = {{0, 3, 30}, {4, 4, 4}};
    ahead.uId = 1;
    ASSERT_TRUE(render.setUp({around}, false));
    // The GPU state of a visibility batch, as updated() makes it.
    _sRender::setRenderTarget(cOcclusionRender::occlusionMap(), true, true);
    _sRender::loadShader(render.pShader, 0);
    _sRender::setColorMask(false, false, false, false);
    std::set<uint16_t> visible;
    const uint64_t before = cOcclusionRender::s_ulQueryCount;
    render.calcVisibleArray(visible, {0, 0, 0}, {0, 0, 10});
    EXPECT_EQ(visible, (std::set<uint16_t>{0}));
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, before);
    // A box ahead is queried; a set already filled is left alone.
    render.aGeometry = {around, ahead};
    std::set<uint16_t> more;
    render.calcVisibleArray(more, {0, 0, 0}, {0, 0, 10});
    EXPECT_EQ(more, (std::set<uint16_t>{0, 1}));
    EXPECT_GT(cOcclusionRender::s_ulQueryCount, before);
    const uint64_t filled = cOcclusionRender::s_ulQueryCount;
    render.calcVisibleArray(more, {50, 0, 0}, {60, 0, 0});
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, filled);
    _sRender::setColorMask(true, true, true, true);
    _sRender::setRenderTarget(nullptr, true, true);
}

TEST_F(CourseObjectsGlTest, TheOccluderPassLeavesSignsAndTransparentShapesOut)
{
    // Three quads side by side facing the camera: opaque, "makersign_", transparent.
    scenegen::SceneSpec spec;
    spec.shapeHeaders = 3;
    spec.bones = 0;
    spec.stateNames = {"wall", "makersign_wall", "glass"};
    spec.shapeLooks = {scenegen::flatQuad(-3, -1, -1, 1, true),
                       scenegen::flatQuad(-1, -1, 1, 1, true),
                       scenegen::flatQuad(1, -1, 3, 1, true)};
    spec.shapeLooks[2].fillType = 2;
    rendergl::Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    cOcclusionRender render;
    ASSERT_TRUE(render.setUp({}, false));
    for (int h = 0; h < 3; ++h)
        render.aOccluder.push_back({scene.db->getShapeHeader(h), _sSerial::_sMatrix34::unit});
    cCullingCamera view;
    view.vEye = {0, 0, 5};
    view.vTarget = {0, 0, 0};
    view.vUp = {0, 1, 0};
    view.setLookAt();
    view.setPerspective(1.575f, 1.0f, 0.001f, 3000.0f);
    view.updateViewFrustum();
    view.updatePlaneSign();
    cOcclusionRender::cSceneFrameBuffer* map = cOcclusionRender::occlusionMap();
    ASSERT_NE(map, nullptr);
    _sRender::setRenderTarget(map, true, true);
    _sRender::setViewport(0, 0, map->getWidth(), map->getHeight());
    _sRender::loadShader(render.pShader, 0);
    render.renderOcculder(&view);
    glFinish();
    const auto depthAt = [&](float x) {
        // The quad's centre: x over 5 units at 90 degrees, aspect 1 over a 1280-wide map.
        const int px = int((0.5f + 0.5f * x / 5.0f) * float(map->getWidth()));
        float depth = 0.0f;
        glReadPixels(px, int(map->getHeight() / 2), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    };
    EXPECT_LT(depthAt(-2.0f), 1.0f) << "the opaque quad wrote depth";
    EXPECT_EQ(depthAt(0.0f), 1.0f) << "the sign board wrote depth";
    EXPECT_EQ(depthAt(2.0f), 1.0f) << "the transparent quad wrote depth";
    _sRender::setRenderTarget(nullptr, true, true);
}

class CourseObjectsDrawTest : public CourseObjectsGlTest
{
protected:
    void SetUp() override
    {
        CourseObjectsGlTest::SetUp();
        set = makeSet();
        ASSERT_GT(complete(*set), 0);
        // The far plane stays at the camera's own distance.
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, 1000.0f);
    }
    void TearDown() override
    {
        set.reset();
        CourseObjectsGlTest::TearDown();
    }
    void look(const V& eye, const V& target)
    {
        camera.vEye = eye;
        camera.vTarget = target;
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.updateViewFrustum();
    }
    // One frame through the set; which models it queued.
    std::vector<bool> drawFrame(int level = 0)
    {
        for (auto& [key, object] : set->mapObject)
            for (auto& model : object.aModel[level])
                model.model.setFlags(model.model.getFlags() & ~_sModel::kFLAG_QUEUED);
        frame.beginPacketList();
        set->draw(&frame, nullptr);
        packets = frame.getPacketNumber();
        std::vector<bool> queued(kOBJECTS, false);
        for (auto& [key, object] : set->mapObject)
            for (auto& model : object.aModel[level])
                if (model.model.getFlags() & _sModel::kFLAG_QUEUED)
                    queued[key] = true;
        gltest::drawPhase();
        return queued;
    }
    std::unique_ptr<cCourseObjectEx> set;
    uint32_t packets = 0;
};

TEST_F(CourseObjectsDrawTest, QueuesWhatTheListsTheLevelsAndTheShadersAllow)
{
    // From the road at x = 30 looking along it: the near box, the downhill rail and the mystery
    // box ahead.
    look({30, 3, kRoadZ}, {80, 1, kRoadZ});
    const std::vector<bool> queued = drawFrame();
    EXPECT_EQ(set->getDrawCounts().uPreloadQueued, uint32_t(kOBJECTS)) << "preload on the first draw";
    EXPECT_TRUE(queued[kDOWNHILL]);
    EXPECT_TRUE(queued[kMYSTERY]);
    EXPECT_FALSE(queued[kSHADOW]) << "roadShadow is never drawn";
    EXPECT_TRUE(queued[kNEAR]);
    // The unknown shader fell back to "bg" with its user parameter.
    const _sSerial::_sState* mystery =
        set->mapObject.at(kMYSTERY).aModel[0][0].model.getShapeHeader()->shape[0]->state;
    EXPECT_STREQ(mystery->shaderName.getText(), "bg");
    EXPECT_TRUE(cShaderUtility::isExistUserParam(mystery, "nuvoSA_air"));
    // Levels: within 300 units and in the wall list level 0; the far box at 350 units level 1.
    EXPECT_EQ(set->getLevelChoice()[kDOWNHILL], 0u);
    EXPECT_EQ(set->getLevelChoice()[kFAR], 1u);
    const std::vector<bool> far = drawFrame(1);
    EXPECT_TRUE(far[kFAR]);
    EXPECT_EQ(set->getDrawCounts().uPreloadQueued, 0u) << "the preload is drawn once";
    set->abDrawLevel[1] = false;
    EXPECT_FALSE(drawFrame(1)[kFAR]) << "level 1 switched off";
    set->abDrawLevel[1] = true;
    // Looking back along the road, nothing ahead is queued.
    look({30, 3, kRoadZ}, {0, 3, kRoadZ});
    const std::vector<bool> back = drawFrame();
    EXPECT_FALSE(back[kDOWNHILL] || back[kMYSTERY] || back[kNEAR]);
    look({30, 3, kRoadZ}, {80, 1, kRoadZ});

    // Draw mode 2 hides "downhill_".
    for (cSceneDatabasePtr& pointer : set->pSceneDatabase) {
        pointer.resetShader();
        for (const std::string& prefix :
             cCourseObjectEx::getRemoveStateNames(cCourseObjectEx::kDRAW_MODE_2))
            pointer.detachShader(prefix);
    }
    const std::vector<bool> mode2 = drawFrame();
    EXPECT_FALSE(mode2[kDOWNHILL]);
    EXPECT_TRUE(mode2[kMYSTERY]);
}

TEST_F(CourseObjectsDrawTest, TheFrameShowsTheQueuedColours)
{
    for (Object object : {kDOWNHILL, kMYSTERY}) {
        look({30, 3, kRoadZ}, kPlacements[object].at);
        drawFrame();
        EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, kPlacements[object].at),
                                       kPlacements[object].colour, 3))
            << kPlacements[object].state;
    }
    // The roadShadow box is never drawn: its place shows the clear colour.
    look({30, 3, kRoadZ}, kPlacements[kSHADOW].at);
    drawFrame();
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, kPlacements[kSHADOW].at),
                                   0xFF000000u, 3));
}

TEST_F(CourseObjectsDrawTest, SignBoardsOnlyNear)
{
    const cCourseObjectEx::sModel& sign = set->mapObject.at(kSIGN).aModel[0].at(0);
    const V at = sign.box.vCenter;
    ASSERT_LT(sign.box.vSize.y, 2.0f);
    for (const auto& [distance, seen] : {std::pair{80.0f, false}, std::pair{70.0f, true}}) {
        look({at.x - distance, at.y, at.z}, at);
        EXPECT_EQ(drawFrame()[kSIGN], seen) << distance << " units";
    }
}

TEST_F(CourseObjectsDrawTest, TheOverlaysDrawWhileTheirKeysAreHeld)
{
    look({30, 3, kRoadZ}, {60, 1, kRoadZ + 2});
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    drawFrame(); // the preload's frame
    drawFrame();
    const uint32_t plain = packets;
    _sSystem::g_ucX11KeyTrgList[kKeyWall] = 1;
    _sSystem::g_ucX11KeyTrgList[kKeyCorners] = 1;
    drawFrame();
    // The wall strip is one primitive; every model passing the corner test one more.
    EXPECT_GE(packets, plain + 2);
}

} // namespace
