// The game's scenery as the data command writes it (the full set's records, course files and
// coursegen's scenery of every course): each course in each time of day and weather, created
// through the installed hooks with its visibility tables loaded rather than computed, and one
// frame drawn from behind its start line, the road at the bottom of the picture and the sky of
// the set at the top.
#include "tests/render/gl/RenderGlSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cPathTreeObjectEx.h"
#include "course/model/cVisibleManager.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCourseDB.h"
#include "render/objects/cCourseObject.h"
#include "engine/database/opengl/sTexture.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseScenery.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace scenery_gl_test {

using rendergl::RenderGlTest;

constexpr unsigned long kWET = 1ul << 24;
constexpr unsigned long kNIGHT = 1ul << 20;

// The pixel is the colour scaled by one factor (the set's light), within a few steps a channel;
// the factor is returned.
bool scaledFrom(uint32_t pixel, uint32_t colour, float* factor)
{
    float pc[3], cc[3];
    for (int k = 0; k < 3; ++k) {
        pc[k] = float(pixel >> (8 * k) & 0xFFu);
        cc[k] = float(colour >> (8 * k) & 0xFFu);
    }
    const float dot = pc[0] * cc[0] + pc[1] * cc[1] + pc[2] * cc[2];
    const float norm = cc[0] * cc[0] + cc[1] * cc[1] + cc[2] * cc[2];
    const float s = norm > 0.0f ? dot / norm : 0.0f;
    *factor = s;
    // The course's light only darkens (rain, night, shadow): a colour brighter than its texel is
    // another colour.
    if (s > 1.05f)
        return false;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(pc[k] - s * cc[k]) > 8.0f)
            return false;
    return true;
}

class SceneryGlTest : public RenderGlTest
{
protected:
    static void SetUpTestSuite()
    {
        RenderGlTest::SetUpTestSuite();
        ASSERT_TRUE(s_dataRoot.enter("scenery"));
        s_model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(s_model))
            if (file.path == "COURSE/COURSE_DATA.ini") {
                ASSERT_TRUE(coursegen::writeWhole("data/" + file.path, file.bytes, &error))
                    << error;
            }
        ASSERT_TRUE(coursegen::writeCourseFiles(s_model, "data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseScenery(s_model, "data", &error)) << error;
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
        ASSERT_EQ(size_t(db->count), s_model.courses.size());
        previousDB = cCourseDB::_pInstance;
        cCourseDB::_pInstance = db.get();
        cCourseModel::installHooks();
        // The white shadow maps shade nothing: every point maps in front of their depth.
        lit = _sSerial::_sMatrix44::unit;
        lit.m[2][2] = 0.0f;
        for (uint8_t i = 0; i < 2; ++i)
            s_groups->course->setWorld2ShadowMapMatrix(i, &lit);
        s_groups->renderer.setEnableDrawBackMirror(false);
        savedScale = s_groups->course->getDistanceScale();
        white = std::make_unique<rendergl::Scene>(
            rendergl::quadScene({{"bg", {}, {}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
        // Not of the base map's type: a shadow map of that type would be taken for the colour
        // map when a draw-mode change attaches the course's materials again.
        white->texture(0)->textureType = 0;
        s_groups->course->setShadowMap(0, white->texture(0));
        s_groups->course->setShadowMap(1, white->texture(0));
    }
    void TearDown() override
    {
        course.reset();
        for (uint8_t i = 0; i < 2; ++i)
            s_groups->course->setWorld2ShadowMapMatrix(i, &toMap);
        s_groups->course->setShadowMap(0, nullptr);
        s_groups->course->setShadowMap(1, nullptr);
        white.reset();
        s_groups->course->setDistanceScale(savedScale);
        cCourseModel::uninstallHooks();
        cCourseDB::_pInstance = previousDB;
        db.reset();
        ostrel::FileManager::destroy();
        RenderGlTest::TearDown();
    }

    cCourseModel* create(unsigned long code)
    {
        course = std::make_unique<cCourse>();
        course->create(code, false);
        cCourseModel* model = course->getModel();
        if (!model)
            return nullptr;
        for (int frames = 0; frames < 20000; ++frames) {
            manager->execute();
            if (course->waitCreateAsyncModel()) {
                // The pixels below want no scattering, which the blender would set each frame.
                s_groups->course->setDistanceScale(0.0f);
                model->setEnableShaderParamBlender(false);
                return model;
            }
        }
        ADD_FAILURE() << "creation did not complete";
        return model;
    }

    // A chase camera: 3 m up, 12 m behind point `at` and 2 m right of the centre line, looking
    // 20 m on along the road.
    void chase(long at, bool reverse)
    {
        const long n = course->getCenterPath()->pointCount;
        const long back = reverse ? 6 : -6, ahead = reverse ? -10 : 10;
        const auto point = [&](long i) {
            return course->getCenterPath()->getPoint(std::clamp(i, 0l, n - 1));
        };
        const _sSerial::_sVector3d p = point(at + back), q = point(at + ahead);
        _sSerial::_sVector3d along = q - p;
        along.y = 0.0f;
        const float length = along.length();
        const _sSerial::_sVector3d right =
            length > 0.0f ? _sSerial::_sVector3d{-along.z / length, 0.0f, along.x / length}
                          : _sSerial::_sVector3d{1.0f, 0.0f, 0.0f};
        camera.vEye = p + right * 2.0f + _sSerial::_sVector3d{0.0f, 3.0f, 0.0f};
        camera.vTarget = q + right * 2.0f + _sSerial::_sVector3d{0.0f, 1.0f, 0.0f};
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, 1000.0f);
        camera.updateViewFrustum();
    }

    // The bytes a course's generator wrote, by name below the data folder.
    static std::map<std::string, std::string> files(const gamedbgen::CourseModel& record)
    {
        std::map<std::string, std::string> out;
        for (coursegen::NamedBytes& f : coursegen::courseSceneryFiles(record))
            out["./data/" + f.name] = std::move(f.bytes);
        return out;
    }

    // The course model read every generated table of the set: the lists it holds are the file's
    // (a computed table would hold what the occlusion queries saw), and nothing is left to
    // compute.
    void expectTablesLoaded(size_t index, unsigned long condition, const cCourseModel& model,
                            const std::map<std::string, std::string>& written)
    {
        EXPECT_TRUE(cVisibleManager::createReq.empty());
        const cCourseData& record = db->records[index];
        const cCourseModelSet& set = record.modelSets[cCourseModel::blockIndex(condition)];
        const std::string near = set.files[cCourseModel::kSLOT_MODEL];
        const std::string far = set.files[cCourseModel::kSLOT_LOWEST];
        const std::string trees = record.treePaths[0];
        const size_t points = size_t(course->getCenterPath()->pointCount);
        const struct
        {
            const cVisibleManager* manager;
            std::string file;
            size_t candidates;
            size_t step;
        } tables[] = {
            {&model._pcoNormal->aVisible[0], near + ".tbl",
             model._pcoNormal->aShapeHeader[0].aShapeHeader.size(), 4},
            {&model._pcoNormal->aVisible[2], near + ".wall.tbl",
             model._pcoNormal->aShapeHeader[0].aShapeHeader.size(), 4},
            {&model._pcoNormal->aVisible[1], far + ".tbl",
             model._pcoNormal->aShapeHeader[1].aShapeHeader.size(), 4},
            {&model._pPathTreeObject->aVisible[0], trees + ".tbl",
             model._pPathTreeObject->aTreeObjectData.size(), cPathTreeObjectEx::kVisibleStep},
            {&model._pPathTreeObject->aVisible[1], trees + ".wall.tbl",
             model._pPathTreeObject->aTreeObjectData.size(), cPathTreeObjectEx::kVisibleStep},
        };
        for (const auto& t : tables) {
            SCOPED_TRACE(t.file);
            const auto found = written.find(t.file);
            ASSERT_NE(found, written.end());
            ASSERT_GT(t.candidates, 0u);
            std::vector<_sSerial::_sVector3d> read;
            cVisibleManager::Lists lists;
            ASSERT_TRUE(cVisibleManager::parse(
                reinterpret_cast<const uint8_t*>(found->second.data()), found->second.size(),
                t.manager->uKey, t.candidates, &read, &lists));
            EXPECT_EQ(t.manager->uKey, cVisibleManager::keyOf(uint32_t(t.step)));
            EXPECT_TRUE(t.manager->isComplete());
            EXPECT_FALSE(t.manager->isPending());
            // As many sample points as the course model's own computation would take.
            EXPECT_EQ(t.manager->avPoint.size(), (points - 3) / t.step + 1);
            EXPECT_EQ(t.manager->avPoint.size(), read.size());
            EXPECT_TRUE(t.manager->mapList == lists) << "the lists are the file's";
        }
    }

    static inline rendergl::ShaderDataRoot s_dataRoot;
    static inline gamedbgen::Model s_model;
    ostrel::FileManager* manager = nullptr;
    std::unique_ptr<cCourseDB_Dynamic> db;
    cCourseDB* previousDB = nullptr;
    std::unique_ptr<cCourse> course;
    _sSerial::_sMatrix44 lit = _sSerial::_sMatrix44::unit;
    std::unique_ptr<rendergl::Scene> white;
    float savedScale = 0.0f;
};

// Each course in each set: its tables loaded, and from behind its start line (in reverse on the
// wet sets) the road at the bottom of the picture, with its edge line, and the set's sky at the
// top.
TEST_F(SceneryGlTest, EveryCourseLoadsItsTablesAndShowsItsRoadAndSky)
{
    const char* const kSets[] = {"Day_Dry", "Day_Rain", "Night_Dry", "Night_Rain"};
    int drawn = 0;
    for (size_t index = 0; index < s_model.courses.size(); ++index) {
        const gamedbgen::CourseModel& record = s_model.courses[index];
        if (!record.completeSets)
            continue;
        const std::map<std::string, std::string> written = files(record);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(record.section + " " + kSets[s]);
            // Reverse on the odd sets: both directions' start lines.
            const bool reverse = s % 2 == 1;
            const unsigned long code = index | (s % 2 ? kWET : 0) | (s >= 2 ? kNIGHT : 0)
                                       | (reverse ? 1ul << cCourse::kDIRECTION_SHIFT : 0);
            cCourseModel* model = create(code);
            ASSERT_NE(model, nullptr);
            ASSERT_TRUE(model->isCreated());
            expectTablesLoaded(index, code, *model, written);
            const float start = reverse ? record.checkpoints.back() : record.checkpoints.front();
            chase(long(start), reverse);
            model->update();
            frame.beginPacketList();
            model->draw();
            gltest::drawPhase();
            ++drawn;
            // The bottom centre: the right lane's asphalt, lit as the set lights it.
            const uint32_t road = gltest::readPixel(int(gltest::kWindowWidth / 2), 12);
            float roadLight = 0.0f;
            EXPECT_TRUE(scaledFrom(road, coursegen::kASPHALT_COLOUR, &roadLight))
                << std::hex << road;
            EXPECT_GT(roadLight, 0.25f) << "not black: " << std::hex << road;
            // Along the same row, the right edge line in the same light.
            bool line = false;
            for (int x = 0; x < int(gltest::kWindowWidth) && !line; ++x) {
                float lineLight = 0.0f;
                line = scaledFrom(gltest::readPixel(x, 12), coursegen::kLINE_COLOUR, &lineLight)
                       && std::fabs(lineLight - roadLight) < 0.15f * roadLight;
            }
            EXPECT_TRUE(line) << "an edge line";
            // The top centre: the set's sky, somewhere between its horizon and zenith colours.
            const uint32_t sky =
                gltest::readPixel(int(gltest::kWindowWidth / 2), int(gltest::kWindowHeight) - 6);
            const coursegen::SkyColours colours = coursegen::skyColours(s);
            bool onGradient = false;
            float skyLight = 0.0f;
            for (int k = 0; k <= 16 && !onGradient; ++k) {
                const float t = float(k) / 16.0f;
                uint32_t c = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const float a = float(colours.horizon >> shift & 0xFFu);
                    const float b = float(colours.zenith >> shift & 0xFFu);
                    c |= uint32_t(a + (b - a) * t + 0.5f) << shift;
                }
                onGradient = scaledFrom(sky, c, &skyLight) && skyLight > 0.25f;
            }
            EXPECT_TRUE(onGradient) << std::hex << sky;
            const int red = int(sky >> 16 & 0xFFu), blue = int(sky & 0xFFu);
            if (s == 0)
                EXPECT_GT(blue, red + 60) << "a blue day sky: " << std::hex << sky;
            if (s == 1)
                EXPECT_LT(std::abs(blue - red), 20) << "a grey rain sky: " << std::hex << sky;
            if (s >= 2) {
                EXPECT_GT(blue, red) << "a blue night: " << std::hex << sky;
                EXPECT_GE(blue, 30) << "not black: " << std::hex << sky;
            }
            course.reset();
        }
    }
    EXPECT_EQ(drawn, 4 * 13) << "twelve courses and the attract scene's, in four sets";
}

// A colour scaled by a factor, each channel clamped to 255.
uint32_t scaled(uint32_t colour, float factor)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(std::min(255.0f, float(colour >> shift & 0xFFu) * factor + 0.5f)) << shift;
    return out;
}

// The pixels of the window within 4 a channel of a colour.
int pixelsOf(uint32_t colour)
{
    int n = 0;
    for (int y = 0; y < int(gltest::kWindowHeight); ++y)
        for (int x = 0; x < int(gltest::kWindowWidth); ++x) {
            const uint32_t p = gltest::readPixel(x, y);
            bool near = true;
            for (int shift = 0; shift < 24 && near; shift += 8)
                near = std::abs(int(p >> shift & 0xFFu) - int(colour >> shift & 0xFFu)) <= 4;
            n += near ? 1 : 0;
        }
    return n;
}

// The street lamps stand where the course's light list puts its lights, on the near road's scene
// (a post and a head for each light), and they are lit at night: the first course's first lamp,
// seen close up from the road before it, shows its glass in its own colour by day and at twice
// that colour at night, when its post, in the course's own colours, is halved.
TEST_F(SceneryGlTest, TheStreetLampsStandAtTheCourseLightsAndAreLitAtNight)
{
    const gamedbgen::CourseModel& record = s_model.courses[0];
    ASSERT_TRUE(record.completeSets);
    const coursegen::Course built = coursegen::buildCourse(record);
    ASSERT_FALSE(built.lights.empty());
    EXPECT_EQ(coursegen::lampPieces(built).size(), 2 * built.lights.size());
    const coursegen::Light& light = built.lights.front();
    const struct
    {
        const char* name;
        unsigned long code;
        float lamp; // the glass's colour scaled by this
        float post; // the post's
    } kSETS[] = {{"by day", 0, 1.0f, 1.0f}, {"at night", kNIGHT, 2.0f, 0.5f}};
    for (const auto& set : kSETS) {
        SCOPED_TRACE(set.name);
        cCourseModel* model = create(set.code);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->isCreated());
        const cPathUtil* centre = course->getCenterPath();
        ASSERT_GT(centre->pointCount, long(light.pathPoint));
        const _sSerial::_sVector3d lamp =
            centre->getPoint(long(light.pathPoint))
            + _sSerial::_sVector3d{light.offset[0], light.offset[1], light.offset[2]};
        // From 8 m back along the road and 2 m up, a narrow view on the lamp's head.
        camera.vEye = centre->getPoint(long(light.pathPoint) - 4) + _sSerial::_sVector3d{0.0f, 2.0f, 0.0f};
        camera.vTarget = lamp;
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(0.35f, 1.0f, 0.5f, 1000.0f);
        camera.updateViewFrustum();
        model->update();
        frame.beginPacketList();
        model->draw();
        gltest::drawPhase();
        // The head fills some hundreds of pixels of the narrow view, the post a few dozen.
        const uint32_t lit = scaled(coursegen::kLAMP_GLASS_COLOUR, 2.0f);
        const int glass = pixelsOf(set.lamp > 1.0f ? lit : coursegen::kLAMP_GLASS_COLOUR);
        const int other = pixelsOf(set.lamp > 1.0f ? coursegen::kLAMP_GLASS_COLOUR : lit);
        EXPECT_GT(glass, 400) << std::hex << scaled(coursegen::kLAMP_GLASS_COLOUR, set.lamp);
        EXPECT_EQ(other, 0);
        EXPECT_GT(pixelsOf(scaled(coursegen::kLAMP_POST_COLOUR, set.post)), 100);
        course.reset();
    }
}

} // namespace scenery_gl_test
