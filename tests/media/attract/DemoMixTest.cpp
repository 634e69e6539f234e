// The attract mix that tools/demogen writes into the data folder: it reads into the nodes the
// scene expects, its clips load whole and keep the cars on the road, and its song is named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carmodel/state/cCarState.h"
#include "media/attract/cAdvClip.h"
#include "media/attract/cAdvMixer.h"
#include "media/clip/cAdvCameraClip.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/demogen/DemoGen.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

const coursegen::Course& firstCourse()
{
    static const coursegen::Course course =
        coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Full).courses.front());
    return course;
}

const std::string& fileOf(const std::vector<demogen::NamedBytes>& files, const std::string& name)
{
    for (const demogen::NamedBytes& f : files)
        if (f.name == name)
            return f.bytes;
    static const std::string none;
    ADD_FAILURE() << name << " is not written";
    return none;
}

} // namespace

TEST(DemoMix, ReadsIntoTheExpectedNodes)
{
    const auto files = demogen::mixFiles(firstCourse().centre);
    ASSERT_EQ(files.size(), 4u);
    cAdvMixContext context;
    cAdvTime* first = cAdvMixer::readMix(fileOf(files, demogen::kMIX_FILE).c_str(), &context);
    std::vector<std::pair<int32_t, std::vector<int32_t>>> nodes;
    for (cAdvEntity* n = first; n != nullptr; n = n->next) {
        nodes.push_back({static_cast<cAdvTime*>(n)->time, {}});
        for (cAdvEntity* e = n->child; e != nullptr; e = e->next)
            nodes.back().second.push_back(e->identify());
    }
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> expected = {
        {-1, {3, 5, 4, 8}}, {0, {2}}, {4000, {8}}, {6000, {9}}, {12000, {3}}};
    EXPECT_EQ(nodes, expected);
    auto* sound = static_cast<cAdvSound*>(first->next->child);
    EXPECT_STREQ(sound->bgm, demogen::kMIX_SONG);
    while (first != nullptr) {
        cAdvEntity* n = first->next;
        delete first;
        first = static_cast<cAdvTime*>(n);
    }
}

TEST(DemoMix, ClipsLoadWholeAndStayOnTheRoad)
{
    const coursegen::Course& course = firstCourse();
    const auto files = demogen::mixFiles(course.centre);
    // The lead car starts 40 m down the path (point 20), the second 9 m behind it (31 m: the
    // nearer of points 15 and 16 by the path's own geometry).
    const struct
    {
        const char* name;
        int32_t startPoint;
    } cars[] = {{"ADVERTISE/borun_car1.clip", 20}, {"ADVERTISE/borun_car2.clip", 15}};
    for (const auto& car : cars) {
        const char* name = car.name;
        const std::string& bytes = fileOf(files, name);
        EXPECT_EQ(bytes.size(), 76u + 244u * demogen::kCLIP_FRAMES) << name;
        cAdvClip clip;
        ASSERT_TRUE(clip.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << name;
        EXPECT_EQ(clip.frameCount(), demogen::kCLIP_FRAMES);
        cCarState s;
        s.init();
        float worst = 0.0f;
        for (int f = 0; f < clip.frameCount(); f += 10) {
            clip.update(long(f), &s);
            float best = INFINITY;
            for (const PATH_POINT& p : course.centre)
                best = std::fmin(best, std::hypot(p.x - s.position.x, p.z - s.position.z));
            worst = std::fmax(worst, best);
        }
        // Within the lane offset and the sway of the centre line, never off the road.
        EXPECT_LT(worst, 3.2f) << name;
        EXPECT_EQ(clip.startPathPoint(), car.startPoint) << name;
    }
    const std::string& camera = fileOf(files, "ADVERTISE/borun_camera.cam");
    EXPECT_EQ(camera.size(), 8u + 40u * demogen::kCLIP_FRAMES);
    cAdvCameraClip clip;
    EXPECT_TRUE(clip.loadFromMemory(reinterpret_cast<const uint8_t*>(camera.data()), camera.size()));
}
