// The seeds of visibility_file and course_objects in fuzz/corpus are tools/coursegen's output of
// today (RC_WRITE_COURSE_OBJECT_CORPUS=1 rewrites them), each taken or refused by the loader as
// its variant says; the generated scenery holds what the course-object sets are tested with.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "course/model/cVisibleManager.h"
#include "tests/CorpusCheck.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

// Built once on first use and shared read-only, so the tests work on the same course without
// generating it again.
const coursegen::Course& kirimi()
{
    static const coursegen::Course course =
        coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
    return course;
}

TEST(CourseObjectsCorpus, VisibilitySeedsAreTheGeneratorsOutput)
{
    const std::vector<coursegen::VisibilityVariant> seeds =
        coursegen::visibilityFileVariants(kirimi());
    // Without a lower bound an empty list would let the loop below pass with nothing checked.
    ASSERT_GE(seeds.size(), 10u);
    corpustest::expectCorpus(corpustest::fuzzCorpus("visibility_file"), seeds,
                             {.rewriteVariable = "RC_WRITE_COURSE_OBJECT_CORPUS",
                              .othersAllowed = true});
    // The loader runs on the bytes just generated, with the generator's own candidate count;
    // another count would change which ids are in range and so which seeds are taken.
    for (const coursegen::VisibilityVariant& seed : seeds) {
        std::vector<_sSerial::_sVector3d> points;
        cVisibleManager::Lists lists;
        EXPECT_EQ(cVisibleManager::parse(reinterpret_cast<const uint8_t*>(seed.bytes.data()),
                                         seed.bytes.size(), 242,
                                         coursegen::kVISIBILITY_CANDIDATES, &points, &lists),
                  seed.accepted)
            << seed.name << ": " << seed.fault;
    }
}

TEST(CourseObjectsCorpus, TheGeneratedFileListsNearCandidatesNearestFirst)
{
    // The ids in the file index this list, so it has to be the same set, in the same order, as the
    // one the generator numbered its candidates from.
    const std::vector<coursegen::CourseObject> objects =
        coursegen::courseObjects(kirimi(), coursegen::kMODEL_DATA);
    // The first variant is taken as the good file, so the generator must keep an undamaged one at
    // the front.
    const std::string bytes = coursegen::visibilityFileVariants(kirimi()).front().bytes;
    std::vector<_sSerial::_sVector3d> points;
    cVisibleManager::Lists lists;
    ASSERT_TRUE(cVisibleManager::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       242, coursegen::kVISIBILITY_CANDIDATES, &points, &lists));
    ASSERT_EQ(points.size(), coursegen::visibilitySamples(kirimi().centre).size());
    for (const auto& [index, ids] : lists) {
        // Starting below zero lets a first distance of exactly 0 pass, and the reset per list
        // keeps one point's distances from being held against the next point's.
        float last = -1.0f;
        for (uint16_t id : ids) {
            const float dx = objects[id].x - points[index].x, dz = objects[id].z - points[index].z;
            const float d2 = dx * dx + dz * dz;
            // Distances stay squared, so the limit is 300 * 300 = 90000, measured in the ground
            // plane without height.
            EXPECT_LE(d2, 300.0f * 300.0f);
            EXPECT_GE(d2, last);
            last = d2;
        }
    }
}

struct Seed
{
    std::string name;
    scenegen::Bytes bytes;
};

TEST(CourseObjectsCorpus, SceneSeedsAreTheGeneratorsOutput)
{
    std::vector<Seed> seeds;
    for (coursegen::ObjectSet set : {coursegen::kMODEL_DATA, coursegen::kLOWEST_MODEL_DATA,
                                     coursegen::kMOUNTAIN_MODEL_DATA})
        seeds.push_back({std::string("gen_") + coursegen::objectSetFile(set),
                         scenegen::writeScene(coursegen::courseObjectScene(kirimi(), set))});
    seeds.push_back({"gen_cube.efo", scenegen::writeScene(coursegen::unitCubeScene())});
    for (const scenegen::Variant& v : scenegen::wellFormedVariants())
        seeds.push_back({"scene_" + v.name, v.bytes});
    // This comes before expectCorpus, which can rewrite the corpus, so an empty scene stops the
    // test before it could be stored as a seed.
    for (const Seed& seed : seeds)
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("course_objects"), seeds,
                             {.rewriteVariable = "RC_WRITE_COURSE_OBJECT_CORPUS",
                              .othersAllowed = true});
}

TEST(CourseObjectsCorpus, TheNearSetHoldsEveryCase)
{
    const std::vector<coursegen::CourseObject> objects =
        coursegen::courseObjects(kirimi(), coursegen::kMODEL_DATA);
    std::set<uint8_t> fills;
    bool sign = false, shadow = false, pair = false, hill = false;
    std::set<std::string> families;
    for (const coursegen::CourseObject& object : objects) {
        fills.insert(object.fillType);
        // Searching backwards from position 0 can match only a prefix, and |= keeps a hit found on
        // an earlier object. A sign counts only when its half is exactly 0.
        sign |= object.state.rfind("makersign_", 0) == 0 && object.half == 0.0f;
        shadow |= object.shader == "roadShadow";
        pair |= object.bones == 2;
        hill |= object.state == "hill";
        for (const char* family : {"downhill_", "hillclimb_"})
            if (object.state.rfind(family, 0) == 0)
                families.insert(family);
    }
    // The sets must be equal, so a fill type other than 0, 1 and 2 fails as well as a missing one.
    EXPECT_EQ(fills, (std::set<uint8_t>{0, 1, 2}));
    EXPECT_TRUE(sign && shadow && pair && hill);
    EXPECT_EQ(families.size(), 2u);
}

} // namespace
