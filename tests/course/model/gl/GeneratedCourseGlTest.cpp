// The generated mountain road with coursegen's Day_Dry scenery: its visibility computed with
// occlusion queries along the road's own paths, the hill hiding the box behind it from the road
// beside it, the files loaded again without a query, and a roadside box drawn where the camera
// of scene manager 12 sees it.
#include "tests/render/gl/RenderGlSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "course/model/cCourseObjectEx.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

using rendergl::RenderGlTest;

// Builds a generated course in a data folder of the test's own and runs a course-object set over
// it from creation to pixels. The fixture writes the scene files, loads the near and far databases
// and turns the centre line and the two side lines into paths. makeSet then polls a new set to
// completion: the first has to compute its visibility, a second over the same files reads the
// stored result. Both sets borrow the fixture's databases, so they must be gone before TearDown
// destroys those; as locals of the test body they are.
class GeneratedCourseGlTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        ASSERT_TRUE(dataRoot.enter("generated_course"));
        // Must follow dataRoot.enter, because the scene files are written and reopened through
        // paths relative to the working folder.
        course = coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
        std::string error;
        ASSERT_TRUE(coursegen::writeCourseObjects(course, "KIRIMI", "data", &error)) << error;
        for (int level = 0; level < 2; ++level) {
            db[level] = cFileUtil::createSceneDatabaseFromFile(path(level).c_str());
            ASSERT_NE(db[level], nullptr) << path(level);
        }
        const std::vector<PATH_POINT>* lines[3] = {&course.centre, &course.sideLeft,
                                                   &course.sideRight};
        for (int k = 0; k < 3; ++k) {
            const std::string bytes = coursegen::pathFile(*lines[k]);
            ASSERT_TRUE(paths[k].loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                bytes.size()));
        }
        sides[0] = &paths[1];
        sides[1] = &paths[2];
        // With white shadow maps and a distance scale of 0, neither shadow nor scattering alters
        // the base colour, which the pixel check at the end of the test relies on.
        white = std::make_unique<rendergl::Scene>(
            rendergl::quadScene({{"bg", {}, {}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
        s_groups->course->setShadowMap(0, white->texture(0));
        s_groups->course->setShadowMap(1, white->texture(0));
        savedScale = s_groups->course->getDistanceScale();
        s_groups->course->setDistanceScale(0.0f);
    }
    void TearDown() override
    {
        // The course shader group is shared, so its scale is put back and its shadow maps are
        // cleared before the texture they point to goes away with white.
        s_groups->course->setDistanceScale(savedScale);
        s_groups->course->setShadowMap(0, nullptr);
        s_groups->course->setShadowMap(1, nullptr);
        white.reset();
        // googletest runs TearDown even when an assertion ends SetUp early, so an entry can still
        // be null.
        for (_sSerial::_sSceneDatabase*& d : db)
            if (d)
                d->destroy();
        dataRoot.leave();
        RenderGlTest::TearDown();
    }
    // Must name the folder writeCourseObjects fills. The set also gets this path, and its
    // visibility files are stored beside the scene file.
    static std::string path(int level)
    {
        return std::string("./data/COURSE/KIRIMI/Day_Dry/") +
               coursegen::objectSetFile(level == 0 ? coursegen::kMODEL_DATA
                                                   : coursegen::kLOWEST_MODEL_DATA);
    }
    std::unique_ptr<cCourseObjectEx> makeSet()
    {
        auto set = std::make_unique<cCourseObjectEx>(cRenderer::kSCENE_MANAGER_FRAME);
        set->aArgs.push_back({db[0], 0, 0});
        set->aArgs.push_back({db[1], 0, 1});
        set->initializeVisibleManager(&paths[0], sides, path(0).c_str(), path(1).c_str(), db[0],
                                      db[1]);
        // Creation advances one step per call, so the bound turns a stall into a test failure. The
        // set is returned even then, which is why callers assert bCreated.
        for (int calls = 0; calls < 1000; ++calls)
            if (set->createPolling())
                return set;
        ADD_FAILURE() << "creation did not complete";
        return set;
    }
    // The position in the generator's list doubles as the key in mapObject. The first match wins;
    // -1 means no object has that state.
    int objectNamed(const std::string& state) const
    {
        const std::vector<coursegen::CourseObject> objects =
            coursegen::courseObjects(course, coursegen::kMODEL_DATA);
        for (size_t k = 0; k < objects.size(); ++k)
            if (objects[k].state == state)
                return int(k);
        return -1;
    }

    rendergl::ShaderDataRoot dataRoot;
    coursegen::Course course;
    _sSerial::_sSceneDatabase* db[2] = {nullptr, nullptr};
    cPathUtil paths[3];
    cPathUtil* sides[2] = {nullptr, nullptr};
    std::unique_ptr<rendergl::Scene> white;
    float savedScale = 0.0f;
};

TEST_F(GeneratedCourseGlTest, TheMountainRoadsVisibilityIsComputedOnceAndDrawn)
{
    // The query counter is static and keeps growing across sets, so only differences between
    // readings count.
    const uint64_t start = cOcclusionRender::s_ulQueryCount;
    auto set = makeSet();
    ASSERT_TRUE(set->bCreated);
    EXPECT_GT(cOcclusionRender::s_ulQueryCount, start);
    // A reference into set, compared again after the reload, so set has to stay alive until then.
    const cVisibleManager& level0 = set->aVisible[0];
    ASSERT_EQ(level0.avPoint.size(), coursegen::visibilitySamples(course.centre).size());
    ASSERT_NE(set->aVisible[2].pWall, nullptr);
    EXPECT_FALSE(set->aVisible[2].pWall->aVertex.empty());

    // The box behind the hill: not from the stretch beside the hill, but from somewhere.
    const int behind = objectNamed("behind_hill");
    ASSERT_GE(behind, 0);
    const uint32_t id = set->mapObject.at(uint32_t(behind)).aModel[0].at(0).uId;
    // Samples are taken at centre points 1, 5, 9 and so on, so point 300 falls in segment (300 -
    // 1) / 4 = 74, which starts at point 297.
    const uint32_t beside = (300 - 1) / 4;
    const auto listed = [&](uint32_t segment) {
        const auto found = level0.mapList.find(segment);
        return found != level0.mapList.end() &&
               std::find(found->second.begin(), found->second.end(), id) != found->second.end();
    };
    EXPECT_FALSE(listed(beside));
    // Without this search the check above would also pass if the box were in no list at all.
    bool somewhere = false;
    for (const auto& [segment, ids] : level0.mapList)
        somewhere |= listed(segment);
    EXPECT_TRUE(somewhere);

    // Loaded again with no query.
    const uint64_t before = cOcclusionRender::s_ulQueryCount;
    auto again = makeSet();
    ASSERT_TRUE(again->bCreated);
    EXPECT_EQ(cOcclusionRender::s_ulQueryCount, before);
    EXPECT_EQ(again->aVisible[0].mapList, level0.mapList);

    // The first roadside box seen from the road 16 m before it: it stands beyond the road-side
    // wall, so the wall manager does not list it and the box is drawn at level 1, in the far
    // set's colour.
    const coursegen::CourseObject rock = coursegen::courseObjects(course, coursegen::kMODEL_DATA)[0];
    ASSERT_EQ(rock.fillType, 0);
    const PATH_POINT& eye = course.centre[2];
    camera.setPerspective(1.0471976f, 1.0f, 0.5f, 1000.0f);
    camera.vEye = {eye.x, eye.y + 3.0f, eye.z};
    camera.vTarget = {rock.x, rock.y, rock.z};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    camera.updateViewFrustum();
    frame.beginPacketList();
    // Only queues the models; drawPhase renders them, so the pixel can be read only after that.
    again->draw(&frame, nullptr);
    EXPECT_GT(again->getDrawCounts().uQueued, 0u);
    EXPECT_EQ(again->getLevelChoice().at(0), 1u);
    gltest::drawPhase();
    const uint32_t far =
        coursegen::courseObjects(course, coursegen::kLOWEST_MODEL_DATA)[0].colour;
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, {rock.x, rock.y, rock.z}), far, 3));
}

} // namespace
