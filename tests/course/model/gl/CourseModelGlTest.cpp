// The course model over the generated data folder (gamedbgen's records, coursegen's courses,
// scenery, blenders and "COURSE.xaf"): cCourse::create through the installed hooks on a stepped
// engine clock, each model-set block's parts, the frame's queues into scene managers 12 and 5,
// the frame executed and read back (sky, trees near and far, spectators, rain ripples), the same
// course read from the archive, and destroy leaving no buffer or texture.
#include "tests/render/gl/RenderGlSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cCourseRain.h"
#include "course/model/cOcclusionRender.h"
#include "course/model/cPathGalleryObject.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/vertex/sVertexArray.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cShaderParamBlender.h"
#include "render/objects/cCourseObject.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

using rendergl::RenderGlTest;

constexpr unsigned long kWET = 1ul << 24;
constexpr unsigned long kNIGHT = 1ul << 20;

// The engine clock of the creation, stepped by each read; the reads of one frame are kept.
uint32_t g_now = 0;
uint32_t g_step = 3;
std::vector<uint32_t> g_reads;
uint32_t steppedClock()
{
    g_reads.push_back(g_now);
    const uint32_t t = g_now;
    g_now += g_step;
    return t;
}

class CourseModelGlTest : public RenderGlTest
{
protected:
    static void SetUpTestSuite()
    {
        RenderGlTest::SetUpTestSuite();
        ASSERT_TRUE(s_dataRoot.enter("course_model"));
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(model)) {
            if (file.path == "COURSE/COURSE_DATA.ini") {
                ASSERT_TRUE(coursegen::writeWhole("data/" + file.path, file.bytes, &error)) << error;
            }
        }
        ASSERT_TRUE(coursegen::writeCourseFiles(model, "data", &error)) << error;
        const coursegen::Course kirimi = coursegen::buildCourse(model.courses[0]);
        ASSERT_TRUE(coursegen::writeCourseObjects(kirimi, "KIRIMI", "data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseTrees(kirimi, "KIRIMI", "data", &error)) << error;
        writeTreeTables(kirimi);
        ASSERT_TRUE(coursegen::writeCourseArchive(model, kirimi, "KIRIMI", "data", &error)) << error;
        s_points = int32_t(kirimi.centre.size());
    }
    // The trees' visibility tables beside the first tree path, made here by distance rather than
    // by the occlusion render (2,000 trees would take minutes at -O0): every tree within 600
    // units seen, those within 150 with models, nearest first.
    static void writeTreeTables(const coursegen::Course& kirimi)
    {
        std::vector<PATH_VERTEX> trees =
            coursegen::treePoints(kirimi.centre, 9.0f, coursegen::kTREES_PER_PATH, 0.0f);
        const std::vector<PATH_VERTEX> right =
            coursegen::treePoints(kirimi.centre, -9.0f, coursegen::kTREES_PER_PATH, 0.5f);
        trees.insert(trees.end(), right.begin(), right.end());
        std::vector<_sSerial::_sVector3d> points;
        cVisibleManager::Lists seen, models;
        for (size_t i = 0; i < kirimi.centre.size(); i += cPathTreeObjectEx::kVisibleStep) {
            const PATH_POINT& c = kirimi.centre[i];
            const _sSerial::_sVector3d p{c.x, c.y, c.z};
            std::vector<std::pair<float, uint16_t>> near;
            for (size_t t = 0; t < trees.size(); ++t) {
                const float d =
                    (_sSerial::_sVector3d{trees[t].x, trees[t].y, trees[t].z} - p).length();
                if (d < 600.0f)
                    near.push_back({d, uint16_t(t)});
            }
            std::sort(near.begin(), near.end());
            const uint32_t k = uint32_t(points.size());
            for (const auto& [d, t] : near) {
                seen[k].push_back(t);
                if (d < 150.0f)
                    models[k].push_back(t);
            }
            points.push_back(p);
        }
        const uint32_t key = cVisibleManager::keyOf(cPathTreeObjectEx::kVisibleStep);
        const std::string stem = "data/COURSE/KIRIMI/tree0.pth";
        std::string error;
        ASSERT_TRUE(coursegen::writeWhole(stem + ".tbl", cVisibleManager::build(key, points, seen),
                                          &error))
            << error;
        ASSERT_TRUE(coursegen::writeWhole(stem + ".wall.tbl",
                                          cVisibleManager::build(key, points, models), &error))
            << error;
    }
    static void TearDownTestSuite()
    {
        s_dataRoot.leave();
        RenderGlTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        RenderGlTest::SetUp();
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        db = std::make_unique<cCourseDB_Dynamic>();
        db->dataPath = "./data/COURSE/COURSE_DATA.ini";
        db->prepare();
        ASSERT_GE(db->count, 1);
        previousDB = cCourseDB::_pInstance;
        cCourseDB::_pInstance = db.get();
        cCourseModel::installHooks();
        previousClock = cCourseModel::s_pClock;
        cCourseModel::s_pClock = &steppedClock;
        // The third of the month: gallery path 0; ripples without random offsets.
        cPathGalleryObject::s_pfnDayOfMonth = [] { return 3; };
        cCourseRain::s_pfnRand = [] { return 128; };
        mirror.initialize(cRenderer::kSCENE_MANAGER_BACKMIRROR);
        mirror.attachCamera(&camera);
        // The renderer's mirror: a strip at the top of the frame that clears only its depth. Drawn
        // after the frame (managers run from 47 down), a mirror over the whole window would clear
        // the frame away.
        mirror.setViewport(80, 11, 96, 34);
        mirror.setViewportClearMode(false, true, _sSerial::_sColor8(0xFF000000u));
        // The white shadow maps shade nothing: every point maps in front of their depth.
        lit = _sSerial::_sMatrix44::unit;
        lit.m[2][2] = 0.0f;
        for (uint8_t i = 0; i < 2; ++i)
            s_groups->course->setWorld2ShadowMapMatrix(i, &lit);
        s_groups->renderer.setEnableDrawBackMirror(false);
        savedScale = s_groups->course->getDistanceScale();
        white = std::make_unique<rendergl::Scene>(
            rendergl::quadScene({{"bg", {}, {}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
        s_groups->course->setShadowMap(0, white->texture(0));
        s_groups->course->setShadowMap(1, white->texture(0));
    }
    void TearDown() override
    {
        course.reset();
        cameras.reset();
        for (uint8_t i = 0; i < 2; ++i)
            s_groups->course->setWorld2ShadowMapMatrix(i, &toMap);
        s_groups->course->setShadowMap(0, nullptr);
        s_groups->course->setShadowMap(1, nullptr);
        white.reset();
        s_groups->course->setDistanceScale(savedScale);
        s_groups->renderer.setEnableDrawBackMirror(false);
        mirror.terminate();
        cCourseModel::s_pClock = previousClock;
        cPathGalleryObject::s_pfnDayOfMonth = &cPathGalleryObject::localDayOfMonth;
        cCourseRain::s_pfnRand = &std::rand;
        cCourseModel::uninstallHooks();
        cCourseDB::_pInstance = previousDB;
        db.reset(); // unregisters its volume from the file manager
        ostrel::FileManager::destroy();
        RenderGlTest::TearDown();
    }

    // The course of the code, polled one frame at a time until its model is created; every
    // frame's clock reads are checked against the 14 ms a frame may start steps in.
    cCourseModel* create(unsigned long code)
    {
        course = std::make_unique<cCourse>();
        course->create(code, false);
        cCourseModel* model = course->getModel();
        if (!model) {
            ADD_FAILURE() << "no model for code " << std::hex << code;
            return nullptr;
        }
        bool wasCreated = false;
        for (frames = 0; frames < 20000; ++frames) {
            manager->execute();
            g_reads.clear();
            const bool done = course->waitCreateAsyncModel();
            if (g_reads.size() > 1) {
                // The last read decides to stop; every read before it started a step.
                const uint32_t lastStart = g_reads[g_reads.size() - 2] - g_reads.front();
                EXPECT_LE(lastStart, cCourseModel::kCREATE_FRAME_MS) << "frame " << frames;
                longestFrame = std::max(longestFrame, g_reads.back() - g_reads.front());
            }
            if (model->isCreated() && !wasCreated) {
                EXPECT_FALSE(done) << "the completing call returns false";
                wasCreated = true;
                continue;
            }
            if (done) {
                EXPECT_TRUE(wasCreated);
                // Night and wet settings leave the scattering, and the blender would set it
                // again each frame; the pixels below want none.
                s_groups->course->setDistanceScale(0.0f);
                model->setEnableShaderParamBlender(false);
                return model;
            }
        }
        ADD_FAILURE() << "creation did not complete";
        return model;
    }

    // The camera on centre point i, 1.5 m up, looking along the road, seeing as far as far.
    void standOn(long i, float far = 100.0f)
    {
        const _sSerial::_sVector3d p = course->getCenterPath()->getPoint(i);
        const _sSerial::_sVector3d q = course->getCenterPath()->getPoint(i + 10);
        camera.vEye = {p.x, p.y + 1.5f, p.z};
        camera.vTarget = {q.x, q.y + 1.5f, q.z};
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, far);
        camera.updateViewFrustum();
    }

    // The frame's packet lists begun, and the mirror's while the back mirror is on (as the
    // renderer begins them); a mirror left begun would be drawn again with the next frame.
    void beginFrame()
    {
        frame.beginPacketList();
        if (s_groups->renderer.isEnableDrawBackMirror())
            mirror.beginPacketList();
        else
            mirror.initializePacketList();
    }

    // One frame: update, draw into the frame (and the mirror), executed.
    void drawFrame(cCourseModel* model)
    {
        model->update();
        beginFrame();
        model->draw();
        gltest::drawPhase();
    }

    // The window pixel of world point p when it lies in front of the camera and on the screen.
    bool onScreen(const _sSerial::_sVector3d& p, uint32_t* pixel) const
    {
        const _sSerial::_sVector3d v = camera.mView.transformPoint(p);
        const auto& m = camera.mProjection.m;
        const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
        if (w <= 0.0f)
            return false;
        const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
        const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
        if (x < -0.95f || x > 0.95f || y < -0.95f || y > 0.95f)
            return false;
        *pixel = gltest::pixelThrough(camera, p);
        return true;
    }

    // The pixel through world point p (as onScreen reads it) and the direction from the eye
    // through that pixel's centre, in world space.
    bool pixelRay(const _sSerial::_sVector3d& p, uint32_t* pixel, _sSerial::_sVector3d* dir) const
    {
        if (!onScreen(p, pixel))
            return false;
        const _sSerial::_sVector3d v = camera.mView.transformPoint(p);
        const auto& m = camera.mProjection.m;
        const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
        const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
        const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
        const auto centre = [](float ndc, uint32_t size) {
            const int i = int((ndc + 1.0f) * 0.5f * float(size));
            return (float(i) + 0.5f) / (0.5f * float(size)) - 1.0f;
        };
        // The symmetric perspective: view direction (x / P00, y / P11, -1), turned to the world.
        const _sSerial::_sVector3d d{centre(x, gltest::kWindowWidth) / m[0][0],
                                     centre(y, gltest::kWindowHeight) / m[1][1], -1.0f};
        const auto& r = camera.mView.m;
        *dir = {r[0][0] * d.x + r[1][0] * d.y + r[2][0] * d.z,
                r[0][1] * d.x + r[1][1] * d.y + r[2][1] * d.z,
                r[0][2] * d.x + r[1][2] * d.y + r[2][2] * d.z};
        return true;
    }
    // Where the ray eye + s dir enters the header box of a model with world matrix world; false
    // when it misses.
    bool entersBox(const _sSerial::_sMatrix34& world, const _sSerial::_sShapeHeader& header,
                   const _sSerial::_sVector3d& dir, float* s) const
    {
        _sSerial::_sMatrix34 inverse;
        inverse.setInverse(world);
        const _sSerial::_sVector3d o = inverse.transformPoint(camera.vEye);
        const _sSerial::_sVector3d d = inverse.transformPoint(camera.vEye + dir) - o;
        const float lo[3] = {header.BBoxCenter.x - header.BBoxSize.x * 0.5f,
                             header.BBoxCenter.y - header.BBoxSize.y * 0.5f,
                             header.BBoxCenter.z - header.BBoxSize.z * 0.5f};
        const float hi[3] = {lo[0] + header.BBoxSize.x, lo[1] + header.BBoxSize.y,
                             lo[2] + header.BBoxSize.z};
        const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z};
        float enter = 0.0f, leave = 1e30f;
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(da[a]) < 1e-12f) {
                if (oa[a] < lo[a] || oa[a] > hi[a])
                    return false;
                continue;
            }
            float t0 = (lo[a] - oa[a]) / da[a], t1 = (hi[a] - oa[a]) / da[a];
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        *s = enter;
        return enter <= leave;
    }
    // The trees with a queued model, by level (0, 1); read before the frame executes, which
    // clears the queued flags.
    static std::vector<std::pair<size_t, int>> queuedModels(const cPathTreeObjectEx& trees)
    {
        std::vector<std::pair<size_t, int>> out;
        for (size_t t = 0; t < trees.aTreeObjectData.size(); ++t)
            for (int level = 0; level < 2; ++level)
                if (queuedAt(trees.aTreeObjectData[t], level))
                    out.push_back({t, level});
        return out;
    }
    // The colour the ray through a pixel should show among those tree models (a flat box each
    // in its kind's near or middle colour): the nearest box it enters.
    bool firstTreeModel(const cPathTreeObjectEx& trees,
                        const std::vector<std::pair<size_t, int>>& models,
                        const _sSerial::_sVector3d& dir, uint32_t* colour) const
    {
        float best = 1e30f;
        for (const auto& [t, level] : models) {
            const coursegen::TreeKind* kind = kindOf(trees.aPathData[t].U);
            for (const cStandardModel& m : trees.aTreeObjectData[t].aModel[level]) {
                float s = 0.0f;
                if (kind && m.getShapeHeader() &&
                    entersBox(m.mWorld, *m.getShapeHeader(), dir, &s) && s < best) {
                    best = s;
                    *colour = level == 0 ? kind->nearColour : kind->middleColour;
                }
            }
        }
        return best < 1e30f;
    }
    // The same among the cards written this frame: the nearest quad the ray meets, in the card
    // colour of the kind its render state ("tree<id>_c") belongs to. *own tells whether the ray
    // also meets the card standing at tree's box (centred on it, 80% of its height).
    bool firstCard(const cPathTreeObjectEx& trees, const _sSerial::_sVector3d& dir,
                   const cPathTreeObjectEx::TreeObjectData& tree, uint32_t* colour,
                   bool* own) const
    {
        *own = false;
        float best = 1e30f;
        const cQuardsPack& pack = trees.aQuardsPack[trees.getDrawCounts().uPack & 3u];
        for (const auto& entry : pack.mapQuards) {
            // Not a structured binding: the lambda below captures the quads, which clang 14
            // cannot do for a binding.
            const _sSerial::_sState* state = entry.first;
            const cQuards* quads = entry.second;
            unsigned id = 0;
            if (!state || std::sscanf(state->name.getText(), "tree%u_c", &id) != 1)
                continue;
            const coursegen::TreeKind* kind = kindOf(float(id));
            for (size_t q = 0; kind && q + 3 < quads->aVertex.size(); q += 4) {
                const auto at = [&](size_t k) {
                    const auto& p = quads->aVertex[q + k].position;
                    return _sSerial::_sVector3d{p.x, p.y, p.z};
                };
                // Corners bottom and top at x0, then at x1.
                const _sSerial::_sVector3d v0 = at(0), up = at(1) - v0, across = at(2) - v0;
                const _sSerial::_sVector3d n = across.cross(up);
                const float facing = n.dot(dir);
                if (std::fabs(facing) < 1e-12f)
                    continue;
                const float s = n.dot(v0 - camera.vEye) / facing;
                const _sSerial::_sVector3d hit = camera.vEye + dir * s - v0;
                const float u = hit.dot(across) / across.dot(across);
                const float h = hit.dot(up) / up.dot(up);
                if (s <= 0.0f || u < 0.0f || u > 1.0f || h < 0.0f || h > 1.0f)
                    continue;
                const _sSerial::_sVector3d mid = v0 + across * 0.5f;
                const _sSerial::_sVector3d& c = tree.vBoxCenter;
                if (std::fabs(mid.x - c.x) < 1e-3f && std::fabs(mid.z - c.z) < 1e-3f &&
                    std::fabs(v0.y - (c.y - 0.45f * tree.vBoxSize.y)) < 1e-3f &&
                    std::fabs(up.y - 0.8f * tree.vBoxSize.y) < 1e-3f)
                    *own = true;
                if (s < best) {
                    best = s;
                    *colour = kind->cardColour;
                }
            }
        }
        return best < 1e30f;
    }

    static const coursegen::TreeKind* kindOf(float id)
    {
        for (const coursegen::TreeKind& kind : coursegen::treeKinds())
            if (float(kind.id) == id)
                return &kind;
        return nullptr;
    }
    static bool queuedAt(const cPathTreeObjectEx::TreeObjectData& tree, int level)
    {
        return !tree.aModel[level].empty() &&
               (tree.aModel[level][0].getFlags() & _sModel::kFLAG_QUEUED) != 0;
    }

    static size_t queued(const _sSceneManager& scene)
    {
        size_t n = 0;
        for (uint32_t k = 0; k < scene.getPacketListSize(); ++k)
            n += scene.getPacketList()[k] != nullptr;
        return n;
    }

    static inline rendergl::ShaderDataRoot s_dataRoot;
    static inline int32_t s_points = 0;
    ostrel::FileManager* manager = nullptr;
    std::unique_ptr<cCourseDB_Dynamic> db;
    cCourseDB* previousDB = nullptr;
    cCourseModel::Clock previousClock = nullptr;
    std::unique_ptr<cCourse> course;
    std::unique_ptr<cCameraInterface> cameras;
    cFrameSceneManager mirror;
    _sSerial::_sMatrix44 lit = _sSerial::_sMatrix44::unit;
    std::unique_ptr<rendergl::Scene> white;
    float savedScale = 0.0f;
    int frames = 0;
    uint32_t longestFrame = 0;
};

TEST_F(CourseModelGlTest, EachBlockMakesItsParts)
{
    const struct
    {
        const char* name;
        unsigned long code;
        bool normal, shadow, mirrored;
        size_t files;
    } kCases[] = {
        {"day and dry: every part", 0, true, true, true, 10},
        {"day and wet: the mirrored file is missing", kWET, true, true, false, 10},
        {"night and dry: no shadow; one file for specular and mirrored", kNIGHT, true, false, true,
         9},
        {"night and wet: no ModelData", kNIGHT | kWET, false, false, true, 9},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        cCourseModel* model = create(c.code);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->isCreated());
        EXPECT_EQ(model->_pcoNormal != nullptr, c.normal);
        EXPECT_EQ(model->_pcoNormalBM != nullptr, c.normal);
        EXPECT_EQ(model->_pscoShadow != nullptr, c.shadow);
        EXPECT_EQ(model->_pcoMirrored != nullptr, c.mirrored);
        // Sky, mountains and the reflections' skies stand in every block.
        EXPECT_NE(model->_pcoDetailedSky, nullptr);
        EXPECT_NE(model->_pcoBackMirrorSky, nullptr);
        EXPECT_NE(model->_pcoMirroredSky, nullptr);
        EXPECT_NE(model->_apcoSpecularSky[0], nullptr);
        EXPECT_NE(model->_apcoSpecularSky[1], nullptr);
        EXPECT_NE(model->_pcoMountain, nullptr);
        EXPECT_NE(model->_pcoMountainBM, nullptr);
        // Trees (main view and mirror) and spectators too, ready with the model.
        for (const cPathTreeObjectEx* trees : {model->_pPathTreeObject, model->_pPathTreeObjectBM}) {
            ASSERT_NE(trees, nullptr);
            EXPECT_TRUE(trees->bReady);
            EXPECT_EQ(trees->aTreeObjectData.size(), 2 * coursegen::kTREES_PER_PATH);
            EXPECT_FLOAT_EQ(trees->afLodBias[2], 400.0f) << "the record's distance";
        }
        ASSERT_NE(model->_pPathGalleryObject, nullptr);
        EXPECT_EQ(model->_pPathGalleryObject->aGalleryObjectData.size(),
                  size_t(coursegen::kGALLERY_SPECTATORS));
        ASSERT_NE(model->_pcoSpecular, nullptr);
        EXPECT_TRUE(model->_pcoSpecular->isLoaded());
        // Distinct names: the night set's shared file is listed once.
        const std::vector<std::string>& files = model->getStorage()->_astrFile;
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size());
        EXPECT_EQ(files.size(), c.files);
        // The main-memory copies went; the GL copies stayed.
        for (const std::string& name : files) {
            _sSerial::_sSceneDatabase* scene = model->getStorage()->getSceneDatabase(name.c_str());
            if (!scene)
                continue;
            for (int g = 0; g < scene->geometry.getSize(); ++g)
                if (_sSerial::_sGeometry* geometry = scene->geometry[g]) {
                    if (geometry->vertexArray) {
                        EXPECT_EQ(geometry->vertexArray->getVertexNumber(), 0ul) << name;
                    }
                    EXPECT_NE(geometry->vertexBufferObjectID, 0u) << name;
                }
        }
        // The blenders read from the generated settings; the race one is current.
        EXPECT_EQ(model->getCurrentShaderParamBlender(), cCourseModel::kSHADER_PARAM_BLENDER_RACE);
        ASSERT_NE(model->getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_DEMO),
                  nullptr);
        EXPECT_EQ(model->getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_RACE)
                      ->getEndPathPoint(),
                  static_cast<unsigned long>(s_points - 1));
        EXPECT_EQ(s_groups->renderer.isEnableSunGammaControl(), c.code == 0);
        EXPECT_EQ(model->getSceneDatabase(""), nullptr);
        EXPECT_EQ(model->getSceneDatabase("./data/COURSE/KIRIMI/Day_Dry/ModelData.efo") != nullptr,
                  c.normal);
        // The combiner flags of the weather, set by each draw.
        frame.beginPacketList();
        model->draw();
        const uint32_t combiner = s_groups->renderer.getCombinerFlag();
        const uint32_t stretch = s_groups->renderer.getStretchCombinerFlag();
        if (c.code & kWET) {
            EXPECT_EQ(combiner & 0xBu, 0x3u) << std::hex << combiner;
            EXPECT_EQ(stretch & 0x14u, 0x10u) << std::hex << stretch;
        } else {
            EXPECT_EQ(combiner & 0xBu, 0xAu) << std::hex << combiner;
            EXPECT_EQ(stretch & 0x14u, 0x14u) << std::hex << stretch;
        }
        gltest::drawPhase();
        EXPECT_LE(longestFrame, cCourseModel::kCREATE_FRAME_MS + g_step);
        course.reset();
    }
}

TEST_F(CourseModelGlTest, AFrameQueuesThePartsAndDrawsTheSky)
{
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->_pcoNormal, nullptr);
    // A "rock_" box stands ahead; the "hillclimb_" one the forward draw mode hides is behind.
    standOn(65, 1000.0f);
    cFrameSceneManager specular;
    ASSERT_TRUE(specular.initialize(cRenderer::kSCENE_MANAGER_SPECULARMAP_0));
    specular.attachCamera(&camera);
    for (const bool backMirror : {false, true}) {
        SCOPED_TRACE(backMirror ? "back mirror on" : "back mirror off");
        s_groups->renderer.setEnableDrawBackMirror(backMirror);
        model->update();
        beginFrame();
        // Only a begun specular map gets the specular course; the skies follow the camera there.
        if (backMirror)
            specular.beginPacketList();
        model->draw();
        EXPECT_EQ(queued(specular) > 0, backMirror);
        EXPECT_GT(model->_pcoNormal->getDrawCounts().uQueued, 0u);
        EXPECT_EQ(model->_pcoNormalBM->getDrawCounts().uQueued > 0, backMirror);
        EXPECT_EQ(queued(mirror) > 0, backMirror) << "scene manager 5 only with the mirror";
        EXPECT_GT(queued(frame), model->_pcoNormal->getDrawCounts().uQueued)
            << "the sky and the mountains join the sets";
        EXPECT_GT(model->_pcoDetailedSky->getDrawModelNumber(), 0u);
        // The combiner flags of dry weather.
        EXPECT_EQ(s_groups->renderer.getCombinerFlag() & 0xBu, 0xAu);
        EXPECT_EQ(s_groups->renderer.getStretchCombinerFlag() & 0x14u, 0x14u);
        gltest::drawPhase();
        // Above the horizon only the sky box stands: not the black of the clear colour.
        const uint32_t top = gltest::readPixel(128, 250);
        EXPECT_NE(top & 0x00FFFFFFu, 0u) << std::hex << top;
        EXPECT_GT(top & 0xFFu, (top >> 16) & 0xFFu) << "blue over red: " << std::hex << top;
        specular.initializePacketList();
    }
    specular.terminate();
}

TEST_F(CourseModelGlTest, TheCameraIsFollowedAlongTheCentrePath)
{
    cameras = std::make_unique<cCameraInterface>();
    cCameraInterface::_pInstance = cameras.get();
    ASSERT_GE(cameras->attachMainChannel(), 0);
    cCamera* current = cameras->getMainChannel()->getCurrent();
    ASSERT_NE(current, nullptr);
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    frame.attachCamera(&camera);
    standOn(120);
    current->position = camera.vEye;
    frame.beginPacketList();
    model->draw();
    EXPECT_NEAR(double(model->getCurrentPathPoint()), 120.0, 2.0);
    // Far from the road the search gives -1 and the shadow is drawn whole.
    current->position = {1.0e5f, 0.0f, 1.0e5f};
    frame.beginPacketList();
    model->draw();
    gltest::drawPhase();
    cCameraInterface::_pInstance = nullptr;
}

TEST_F(CourseModelGlTest, TheDrawModeSwitchReachesBothNormalSets)
{
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    model->update();
    EXPECT_EQ(model->_nAppliedDrawMode, uint32_t(cCourseObjectEx::kDRAW_MODE_3));
    const auto shaded = [&](const char* prefix) {
        size_t n = 0;
        for (cCourseObjectEx* set : {model->_pcoNormal, model->_pcoNormalBM})
            for (const cSceneDatabasePtr& pointer : set->pSceneDatabase)
                for (const _sSerial::_sState* state : pointer.aShadedState)
                    n += std::strncmp(state->name.getText(), prefix, std::strlen(prefix)) == 0;
        return n;
    };
    EXPECT_EQ(shaded("hillclimb_"), 0u);
    EXPECT_GT(shaded("downhill_"), 0u);
    model->setDrawMode(cCourseObjectEx::kDRAW_MODE_2);
    model->update();
    EXPECT_GT(shaded("hillclimb_"), 0u) << "reappear";
    EXPECT_EQ(shaded("downhill_"), 0u) << "disappear";
    model->setDrawFlagCourse(true, false, true);
    EXPECT_TRUE(model->_pcoNormal->abDrawLevel[0]);
    EXPECT_FALSE(model->_pcoNormal->abDrawLevel[1]);
}

TEST_F(CourseModelGlTest, TreesAndSpectatorsQueueInTheMainViewAndTheMirror)
{
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    cPathTreeObjectEx* trees = model->_pPathTreeObject;
    cPathTreeObjectEx* back = model->_pPathTreeObjectBM;
    cPathGalleryObject* gallery = model->_pPathGalleryObject;
    ASSERT_NE(trees, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(trees->pSceneManager, _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME));
    EXPECT_EQ(back->pSceneManager, _sSceneManager::get(cRenderer::kSCENE_MANAGER_BACKMIRROR));
    standOn(14, 1000.0f);
    for (const bool backMirror : {false, true}) {
        SCOPED_TRACE(backMirror ? "back mirror on" : "back mirror off");
        s_groups->renderer.setEnableDrawBackMirror(backMirror);
        const uint32_t mirrorFrame = back->uFrameCounter;
        model->update();
        beginFrame();
        model->draw();
        size_t level0 = 0, level1 = 0;
        for (const cPathTreeObjectEx::TreeObjectData& tree : trees->aTreeObjectData) {
            level0 += queuedAt(tree, 0);
            level1 += queuedAt(tree, 1);
        }
        EXPECT_GT(level0, 0u);
        EXPECT_LE(level0, size_t(cPathTreeObjectEx::kLevel0Trees));
        EXPECT_LE(level0 + level1, size_t(cPathTreeObjectEx::kModelTrees));
        EXPECT_EQ(trees->getDrawCounts().uLevel0, level0);
        EXPECT_EQ(trees->getDrawCounts().uLevel1, level1);
        EXPECT_GT(trees->getDrawCounts().uBillboards, 0u) << "cards for the rest";
        if (backMirror) {
            EXPECT_EQ(back->uFrameCounter, (mirrorFrame + 1) & 3u);
            EXPECT_EQ(back->getDrawCounts().uLevel0, 0u);
            EXPECT_GT(back->getDrawCounts().uLevel1, 0u);
            EXPECT_LE(back->getDrawCounts().uLevel1,
                      cPathTreeObjectEx::kModelTrees - cPathTreeObjectEx::kMirrorStart);
            EXPECT_GT(back->getDrawCounts().uBillboards, 0u);
        } else {
            EXPECT_EQ(back->uFrameCounter, mirrorFrame) << "the mirror's trees are not drawn";
        }
        // Spectators near the start: those queued stand within 75 units of the eye.
        EXPECT_GT(gallery->getDrawnCount(), 0u);
        uint32_t drawn = 0;
        for (const cPathGalleryObject::GalleryObjectData& spectator : gallery->aGalleryObjectData) {
            if (!(spectator.aModel[0][0].getFlags() & _sModel::kFLAG_QUEUED))
                continue;
            ++drawn;
            const _sSerial::_sVector3d centre{spectator.afSphere[0], spectator.afSphere[1],
                                              spectator.afSphere[2]};
            EXPECT_LT((centre - camera.vEye).length(), 75.0f);
        }
        EXPECT_EQ(drawn, gallery->getDrawnCount());
        gltest::drawPhase();
    }
    // The nearest spectator, looked at from the road with only the sky behind it: the colour
    // of its template's body; with the gallery off, the sky.
    s_groups->renderer.setEnableDrawBackMirror(false);
    model->setDrawFlagCourse(false, false, false);
    model->setDrawFlagMountain(false);
    model->setDrawFlagTrees(false, false, false);
    const auto centreOf = [](const cPathGalleryObject::GalleryObjectData& data) {
        return _sSerial::_sVector3d{data.afSphere[0], data.afSphere[1], data.afSphere[2]};
    };
    size_t near = 0;
    for (size_t i = 1; i < gallery->aGalleryObjectData.size(); ++i)
        if ((centreOf(gallery->aGalleryObjectData[i]) - camera.vEye).length() <
            (centreOf(gallery->aGalleryObjectData[near]) - camera.vEye).length())
            near = i;
    const cPathGalleryObject::GalleryObjectData& closest = gallery->aGalleryObjectData[near];
    ASSERT_FALSE(closest.aModel[0].empty());
    EXPECT_LT((centreOf(closest) - camera.vEye).length(), 75.0f);
    uint32_t body = 0;
    bool found = false;
    for (const auto& [k, data] : gallery->mapGallery)
        if (!data.aModel[0].empty() &&
            data.aModel[0][0].getShapeHeader() == closest.aModel[0][0].getShapeHeader()) {
            body = coursegen::galleryColour(k, 0);
            found = true;
        }
    ASSERT_TRUE(found) << "spectator " << near;
    camera.vTarget = centreOf(closest);
    camera.setLookAt();
    camera.updateViewFrustum();
    drawFrame(model);
    EXPECT_GT(gallery->getDrawnCount(), 0u);
    uint32_t pixel = 0;
    ASSERT_TRUE(onScreen(centreOf(closest), &pixel));
    EXPECT_TRUE(gltest::colourNear(pixel, body, 3)) << "spectator " << near;
    model->setDrawFlagGallery(false);
    drawFrame(model);
    EXPECT_EQ(gallery->getDrawnCount(), 0u);
    ASSERT_TRUE(onScreen(centreOf(closest), &pixel));
    EXPECT_TRUE(gltest::colourNear(pixel, coursegen::kSKY_COLOUR, 3));
    model->setDrawFlagGallery(true);
    // Where every spectator stands 75 units away or more, none is queued.
    long away = -1;
    for (long i = s_points - 11; i > 0 && away < 0; i -= 10) {
        const _sSerial::_sVector3d p = course->getCenterPath()->getPoint(i);
        float nearest = 1e30f;
        for (const cPathGalleryObject::GalleryObjectData& spectator : gallery->aGalleryObjectData)
            nearest = std::min(nearest, (_sSerial::_sVector3d{spectator.afSphere[0],
                                                              spectator.afSphere[1],
                                                              spectator.afSphere[2]} -
                                         _sSerial::_sVector3d{p.x, p.y + 1.5f, p.z})
                                            .length());
        if (nearest > 80.0f)
            away = i;
    }
    ASSERT_GE(away, 0);
    standOn(away, 1000.0f);
    drawFrame(model);
    EXPECT_EQ(gallery->getDrawnCount(), 0u);
    // The switches reach the objects.
    model->setDrawFlagTrees(true, false, true);
    EXPECT_FALSE(trees->abDrawLayer[1]);
    EXPECT_TRUE(trees->abDrawLayer[2]);
    model->setDrawFlagGallery(false);
    EXPECT_FALSE(gallery->bDraw);
}

TEST_F(CourseModelGlTest, TheNearestTreeIsReadBackAndFarTreesAreCards)
{
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    cPathTreeObjectEx* trees = model->_pPathTreeObject;
    ASSERT_NE(trees, nullptr);
    const cPathGalleryObject* gallery = model->_pPathGalleryObject;
    ASSERT_NE(gallery, nullptr);
    // Only the sky behind the trees.
    model->setDrawFlagCourse(false, false, false);
    model->setDrawFlagMountain(false);
    model->setDrawFlagGallery(false);
    const long at = 14;
    standOn(at, 1000.0f);
    const _sSerial::_sVector3d eye = camera.vEye;
    const auto distance = [&](size_t t) { return (trees->aTreeObjectData[t].vBoxCenter - eye).length(); };
    // From the road, looking at tree t: the pixel at its centre (and the ray through it), and
    // whether it had models.
    _sSerial::_sVector3d ray{0.0f, 0.0f, -1.0f};
    std::vector<std::pair<size_t, int>> models;
    const auto lookAtTree = [&](size_t t, uint32_t* pixel) {
        camera.vTarget = trees->aTreeObjectData[t].vBoxCenter;
        camera.setLookAt();
        camera.updateViewFrustum();
        model->update();
        beginFrame();
        model->draw();
        const int level = queuedAt(trees->aTreeObjectData[t], 0)   ? 0
                          : queuedAt(trees->aTreeObjectData[t], 1) ? 1
                                                                   : -1;
        models = queuedModels(*trees);
        gltest::drawPhase();
        EXPECT_TRUE(pixelRay(trees->aTreeObjectData[t].vBoxCenter, pixel, &ray));
        return level;
    };
    // The nearest tree has its model (its rank in the table is counted from the table's point,
    // not the eye: level 0 or 1). The trees stand closer than their boxes are wide: the pixel
    // shows the model box the ray enters first, in its kind's colour for its level.
    size_t nearest = 0;
    for (size_t t = 1; t < trees->aTreeObjectData.size(); ++t)
        if (distance(t) < distance(nearest))
            nearest = t;
    uint32_t pixel = 0;
    const int level = lookAtTree(nearest, &pixel);
    EXPECT_GE(level, 0);
    uint32_t model0 = 0;
    ASSERT_TRUE(firstTreeModel(*trees, models, ray, &model0)) << "tree " << nearest;
    EXPECT_TRUE(gltest::colourNear(pixel, model0, 3)) << "tree " << nearest;
    // The trees switched off: the sky there.
    model->setDrawFlagTrees(false, false, false);
    uint32_t sky = 0;
    lookAtTree(nearest, &sky);
    EXPECT_TRUE(gltest::colourNear(sky, coursegen::kSKY_COLOUR, 3));
    model->setDrawFlagTrees(true, true, true);
    // Trees 200 to 400 units away have no models: they are drawn as cards, in the colour the
    // generator gave their kind's card texture; with the cards off the sky stands there.
    size_t tried = 0;
    for (size_t t = 0; t < trees->aTreeObjectData.size() && tried < 4; t += 7) {
        if (distance(t) < 200.0f || distance(t) > 400.0f)
            continue;
        ++tried;
        model->setDrawFlagTrees(false, false, true);
        EXPECT_EQ(lookAtTree(t, &pixel), -1) << "tree " << t;
        EXPECT_GT(trees->getDrawCounts().uBillboards, 0u);
        EXPECT_GT(trees->getDrawCounts().uBatches, 0u);
        // The ray meets the tree's own card; the pixel shows the nearest card along it (the
        // roadside trees stand a card's width apart: often one in front of the tree's own).
        uint32_t card = 0;
        bool own = false;
        ASSERT_TRUE(firstCard(*trees, ray, trees->aTreeObjectData[t], &card, &own)) << "tree " << t;
        EXPECT_TRUE(own) << "tree " << t;
        EXPECT_TRUE(gltest::colourNear(pixel, card, 3)) << "tree " << t;
        model->setDrawFlagTrees(false, false, false);
        lookAtTree(t, &pixel);
        EXPECT_EQ(trees->getDrawCounts().uBillboards, 0u);
        EXPECT_TRUE(gltest::colourNear(pixel, coursegen::kSKY_COLOUR, 3)) << "tree " << t;
    }
    EXPECT_GT(tried, 0u);
}

TEST_F(CourseModelGlTest, WithoutModelDataTheSkyAndTheTreesStillDraw)
{
    cCourseModel* model = create(kNIGHT | kWET);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->_pcoNormal, nullptr);
    EXPECT_EQ(model->_pscoShadow, nullptr);
    ASSERT_NE(model->_pPathTreeObject, nullptr);
    ASSERT_NE(model->_pcoDetailedSky, nullptr);
    standOn(14, 1000.0f);
    drawFrame(model);
    EXPECT_GT(model->_pPathTreeObject->getDrawCounts().uLevel0, 0u);
    EXPECT_GT(model->_pPathTreeObject->getDrawCounts().uBillboards, 0u);
    EXPECT_GT(model->_pcoDetailedSky->getDrawModelNumber(), 0u);
}

TEST_F(CourseModelGlTest, RainRipplesShowOnTheWetCourseWhileTheCameraStandsStill)
{
    cCourseModel* model = create(kWET);
    ASSERT_NE(model, nullptr);
    cCourseRain rain;
    rain.initialize(course.get());
    ASSERT_NE(rain.pSceneDatabase, nullptr);
    EXPECT_EQ(rain.pCenterPath, course->getCenterPath());
    const long at = 30;
    // One race frame: the course, then the rain ticked with the car's point and drawn; the
    // packets the rain added.
    const auto raceFrame = [&](bool drawRain) {
        model->update();
        beginFrame();
        model->draw();
        const uint32_t before = frame.getPacketNumber();
        rain.tick(at);
        if (drawRain)
            rain.draw();
        const uint32_t added = frame.getPacketNumber() - before;
        gltest::drawPhase();
        return added;
    };
    // Looking down at the point the ripples take: two ahead of the car's.
    standOn(at, 1000.0f);
    const _sSerial::_sVector3d target = course->getCenterPath()->getPoint(at + 2);
    camera.vTarget = {target.x, target.y + 0.3f, target.z};
    camera.setLookAt();
    camera.updateViewFrustum();
    // The course alone, the rain neither ticked nor drawn: the same frame without the rain.
    const auto courseFrame = [&] {
        model->update();
        beginFrame();
        model->draw();
        gltest::drawPhase();
    };
    const _sSerial::_sVector3d point{target.x, target.y + 0.3f, target.z};
    raceFrame(true); // from the origin: moved
    for (int f = 0; f < 3; ++f) {
        EXPECT_GT(raceFrame(true), 0u) << "still, frame " << f;
        uint32_t withRain = 0, without = 0;
        ASSERT_TRUE(onScreen(point, &withRain));
        courseFrame();
        ASSERT_TRUE(onScreen(point, &without));
        EXPECT_FALSE(gltest::colourNear(withRain, without, 8))
            << "still, frame " << f << std::hex << ": " << withRain << " " << without;
    }
    ASSERT_TRUE(rain.isVisible());
    // On the course's centre path, just above it, without offsets.
    const _sSerial::_sVector3d ripple =
        rain.aRipple[3 * ((rain.iCounter - 1) % 5)].mWorld.getTranslation();
    EXPECT_NEAR(double(ripple.x), double(target.x), 1e-3);
    EXPECT_NEAR(double(ripple.y), double(target.y) + 0.3, 1e-3);
    EXPECT_NEAR(double(ripple.z), double(target.z), 1e-3);
    // A moving camera hides them.
    for (int f = 1; f <= 3; ++f) {
        const _sSerial::_sVector3d eye = camera.vEye;
        camera.vEye = {eye.x + 0.5f, eye.y, eye.z};
        camera.setLookAt();
        camera.updateViewFrustum();
        EXPECT_EQ(raceFrame(true), 0u) << "moving, frame " << f;
        EXPECT_FALSE(rain.isVisible());
        uint32_t withRain = 0, without = 0;
        ASSERT_TRUE(onScreen(point, &withRain));
        courseFrame();
        ASSERT_TRUE(onScreen(point, &without));
        EXPECT_EQ(withRain, without) << "moving, frame " << f;
    }
    rain.terminate();
}

TEST_F(CourseModelGlTest, TheArchiveServesTheSceneryAndNoVisibilityIsComputed)
{
    // The visibility files are made once from the host files.
    ASSERT_NE(create(0), nullptr);
    course.reset();
    // Then the scenes are only in the archive.
    for (const coursegen::ObjectSet set : coursegen::kALL_OBJECT_SETS)
        ASSERT_EQ(std::remove((std::string("data/COURSE/KIRIMI/Day_Dry/") +
                               coursegen::objectSetFile(set))
                                  .c_str()),
                  0);
    for (const char* scene : {"TreeModelData.efo", "GalleryModel.efo"})
        ASSERT_EQ(std::remove((std::string("data/COURSE/KIRIMI/Day_Dry/") + scene).c_str()), 0);
    ASSERT_TRUE(db->openArchive(cCourseDB::kARCHIVE_PATH));
    // The record's map under the name the course model hands to the map is the archive's copy
    // of the generated map: one shape header, a ribbon of two vertices per centre point.
    {
        const cCourseData* kirimi = db->get(0);
        ASSERT_NE(kirimi, nullptr);
        const std::string map =
            cCourseModel::redirect(kirimi->naviMap, cCourseModel::archiveVolume());
        EXPECT_EQ(map, "COURSE:COURSE/KIRIMI/navimap.nav");
        _sSerial::_sSceneDatabase* scene = cFileUtil::createSceneDatabaseFromFile(map.c_str());
        ASSERT_NE(scene, nullptr) << map;
        ASSERT_EQ(scene->getShapeHeaderNumber(), 1);
        const _sSerial::_sShapeHeader* header = scene->getShapeHeader(0);
        ASSERT_TRUE(header && header->shape.getSize() == 1 && header->shape[0]->displayList);
        const _sSerial::_sGeometry* geometry = header->shape[0]->displayList->geometry;
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->vertexNumber, uint32_t(2 * s_points));
        scene->destroy();
    }
    const uint64_t queries = cOcclusionRender::s_ulQueryCount;
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getStorage()->_astrFile.front().rfind("COURSE:COURSE/KIRIMI/", 0), 0u);
    ASSERT_NE(model->_pcoNormal, nullptr);
    EXPECT_NE(model->_pcoDetailedSky, nullptr);
    EXPECT_NE(model->_pcoMirrored, nullptr);
    // A scene file found only in the archive counts as missing: the files beside the record's
    // names are read, nothing is computed.
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, queries);
    EXPECT_FALSE(model->_pcoNormal->aVisible[0].avPoint.empty());
    ASSERT_NE(model->_pPathTreeObject, nullptr);
    ASSERT_NE(model->_pPathGalleryObject, nullptr);
    EXPECT_FALSE(model->_pPathTreeObject->aVisible[0].avPoint.empty()) << "the host's tables";
    standOn(40);
    frame.beginPacketList();
    model->draw();
    EXPECT_GT(model->_pcoNormal->getDrawCounts().uQueued, 0u);
    EXPECT_GT(model->_pPathTreeObject->getDrawCounts().uLevel0, 0u);
    gltest::drawPhase();
    // The trees read back as from the host files.
    model->setDrawFlagCourse(false, false, false);
    model->setDrawFlagMountain(false);
    model->setDrawFlagGallery(false);
    standOn(14, 1000.0f);
    model->update();
    frame.beginPacketList();
    model->draw();
    const cPathTreeObjectEx* trees = model->_pPathTreeObject;
    size_t nearestTree = trees->aTreeObjectData.size();
    for (size_t t = 0; t < trees->aTreeObjectData.size(); ++t)
        if (queuedAt(trees->aTreeObjectData[t], 0) &&
            (nearestTree == trees->aTreeObjectData.size() ||
             (trees->aTreeObjectData[t].vBoxCenter - camera.vEye).length() <
                 (trees->aTreeObjectData[nearestTree].vBoxCenter - camera.vEye).length()))
            nearestTree = t;
    gltest::drawPhase();
    ASSERT_LT(nearestTree, trees->aTreeObjectData.size());
    uint32_t pixel = 0;
    if (onScreen(trees->aTreeObjectData[nearestTree].vBoxCenter, &pixel)) {
        const coursegen::TreeKind* kind = kindOf(trees->aPathData[nearestTree].U);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(gltest::colourNear(pixel, kind->nearColour, 3));
    }
    course.reset();
    // Put the host files back for the other cases.
    std::string error;
    const gamedbgen::Model small = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    const coursegen::Course kirimi = coursegen::buildCourse(small.courses[0]);
    ASSERT_TRUE(coursegen::writeCourseObjects(kirimi, "KIRIMI", "data", &error)) << error;
    ASSERT_TRUE(coursegen::writeCourseTrees(kirimi, "KIRIMI", "data", &error)) << error;
}

TEST_F(CourseModelGlTest, DestroyLeavesNoBufferOrTexture)
{
    cCourseModel* model = create(0);
    ASSERT_NE(model, nullptr);
    std::vector<GLuint> buffers, textures;
    for (const std::string& name : model->getStorage()->_astrFile) {
        _sSerial::_sSceneDatabase* scene = model->getStorage()->getSceneDatabase(name.c_str());
        ASSERT_NE(scene, nullptr) << name;
        for (int g = 0; g < scene->geometry.getSize(); ++g)
            if (scene->geometry[g] && scene->geometry[g]->vertexBufferObjectID)
                buffers.push_back(scene->geometry[g]->vertexBufferObjectID);
        for (int t = 0; t < scene->texture.getSize(); ++t)
            if (scene->texture[t] && scene->texture[t]->glTextureName)
                textures.push_back(scene->texture[t]->glTextureName);
    }
    // The trees' card batches have buffers of their own.
    size_t batches = 0;
    for (const cPathTreeObjectEx* trees : {model->_pPathTreeObject, model->_pPathTreeObjectBM}) {
        ASSERT_NE(trees, nullptr);
        for (const cQuardsPack& pack : trees->aQuardsPack)
            for (const auto& entry : pack.mapQuards)
                if (entry.second && entry.second->resource.pGeometry &&
                    entry.second->resource.pGeometry->vertexBufferObjectID) {
                    buffers.push_back(entry.second->resource.pGeometry->vertexBufferObjectID);
                    ++batches;
                }
    }
    EXPECT_GT(batches, 0u);
    ASSERT_FALSE(buffers.empty());
    ASSERT_FALSE(textures.empty());
    for (GLuint b : buffers)
        EXPECT_EQ(glIsBuffer(b), GLboolean(GL_TRUE));
    course.reset();
    for (GLuint b : buffers)
        EXPECT_EQ(glIsBuffer(b), GLboolean(GL_FALSE)) << b;
    for (GLuint t : textures)
        EXPECT_EQ(glIsTexture(t), GLboolean(GL_FALSE)) << t;
    EXPECT_EQ(s_groups->renderer.getCombinerFlag(), 10u);
    EXPECT_EQ(s_groups->renderer.getStretchCombinerFlag(), 0u);
    EXPECT_FALSE(s_groups->renderer.isEnableSunGammaControl());
}

} // namespace
