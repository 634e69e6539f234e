// The course lights: the sorted list and its changes, the nearest light on open and closed paths,
// and the light file read and written whole.
#include "course/cCourseLight.h"

#include "tests/app/base/AppBaseTestSupport.h"
#include "tests/course/LightIndexSeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace courselighttest {

using lightindextest::Bytes;
using lightindextest::light;
using lightindextest::lightFile;

std::vector<uint32_t> points(const cCourseLight& lights)
{
    std::vector<uint32_t> out;
    for (unsigned long i = 0; i < lights.getLightNumber(); ++i)
        out.push_back(lights.getLightByIndex(i)->ulPathPoint);
    return out;
}

bool sameLight(const cCourseLight::Light& a, const cCourseLight::Light& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void fill(cCourseLight& lights, const std::vector<uint32_t>& at)
{
    for (uint32_t p : at)
        lights.appendLight(light(p, float(p)));
}

std::string asString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(CourseLight, StartsEmptyWithoutArray)
{
    cCourseLight lights;
    EXPECT_EQ(lights.getLightNumber(), 0u);
    EXPECT_EQ(lights._pLights, nullptr);
    EXPECT_EQ(lights.getLightByIndex(0), nullptr);
    EXPECT_EQ(lights.getNearestLight(5, true, 100), nullptr);
}

TEST(CourseLight, AppendKeepsPathPointOrderAndReplacesOnTheSamePoint)
{
    cCourseLight lights;
    fill(lights, {30, 10, 20});
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{10, 20, 30}));

    const cCourseLight::Light replacement = light(20, 99.0f);
    lights.appendLight(replacement);
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_TRUE(sameLight(*lights.getLightByPathPoint(20), replacement));
    EXPECT_TRUE(sameLight(*lights.getLightByPathPoint(10), light(10, 10.0f)));
}

TEST(CourseLight, AppendAtBothEndsAndBetween)
{
    cCourseLight lights;
    fill(lights, {50, 60, 5, 55, 100, 0});
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{0, 5, 50, 55, 60, 100}));
}

TEST(CourseLight, LookupsByPathPoint)
{
    cCourseLight lights;
    fill(lights, {10, 20});
    EXPECT_TRUE(lights.isExistPathPoint(10));
    EXPECT_FALSE(lights.isExistPathPoint(15));
    EXPECT_EQ(lights.getLightByPathPoint(15), nullptr);
    // A point beyond 32 bits is no alias of the light its low bits name.
    EXPECT_EQ(lights.getLightByPathPoint(0x100000000ul + 10), nullptr);
    EXPECT_EQ(lights.getLightInfoByPathPoint(15), nullptr);

    cCourseLight::LightInfo* info = lights.getLightInfoByPathPoint(20);
    ASSERT_NE(info, nullptr);
    info->fIntensityRange = 77.0f;
    EXPECT_EQ(lights.getLightByPathPoint(20)->fIntensityRange, 77.0f);
    EXPECT_EQ(lights.getLightByPathPoint(20)->ulPathPoint, 20u);
    EXPECT_EQ(lights.getLightByIndex(2), nullptr);
}

TEST(CourseLight, RemoveByPathPointWhereNoLightStandsChangesNothing)
{
    cCourseLight lights;
    fill(lights, {10, 20, 30});
    const cCourseLight::Light* before = lights._pLights;
    lights.removeLightByPathPoint(25);
    lights.removeLightByIndex(3);
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(lights._pLights, before);
}

TEST(CourseLight, RemoveKeepsTheOthersInOrder)
{
    cCourseLight lights;
    fill(lights, {10, 20, 30, 40});
    lights.removeLightByIndex(1);
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{10, 30, 40}));
    lights.removeLightByPathPoint(40);
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{10, 30}));
    EXPECT_TRUE(sameLight(*lights.getLightByIndex(1), light(30, 30.0f)));
    lights.removeLightByIndex(0);
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{30}));
}

TEST(CourseLight, RemovingTheOnlyLightLeavesNoArray)
{
    cCourseLight lights;
    fill(lights, {7});
    lights.removeLightByPathPoint(7);
    EXPECT_EQ(lights.getLightNumber(), 0u);
    EXPECT_EQ(lights._pLights, nullptr);
}

TEST(CourseLight, DestroyEmptiesTheList)
{
    cCourseLight lights;
    fill(lights, {1, 2, 3});
    lights.destroy();
    EXPECT_EQ(lights.getLightNumber(), 0u);
    EXPECT_EQ(lights._pLights, nullptr);
    lights.destroy();
    EXPECT_EQ(lights.getLightNumber(), 0u);
}

struct NearestRow
{
    const char* name;
    std::vector<uint32_t> lights;
    bool closed;
    uint32_t count;
    uint32_t point;
    uint32_t expected;
};

TEST(CourseLight, NearestLight)
{
    const NearestRow rows[] = {
        {"one light anywhere", {400}, false, 1000, 3, 400},
        {"circuit before the first, forward is nearer", {100, 900}, true, 1000, 50, 100},
        {"circuit after the last, the last is nearer", {100, 900}, true, 1000, 980, 900},
        {"circuit before the first, across the wrap", {100, 950}, true, 1000, 20, 950},
        {"circuit after the last, across the wrap", {50, 900}, true, 1000, 990, 50},
        {"circuit equal wrap distance goes to the first", {100, 900}, true, 1000, 0, 100},
        {"circuit on the first", {100, 900}, true, 1000, 100, 100},
        {"open before the first", {100, 900}, false, 1000, 20, 100},
        {"open after the last", {100, 950}, false, 1000, 999, 950},
        {"between, a tie goes to the higher", {100, 200}, false, 1000, 150, 200},
        {"between, nearer the lower", {100, 200}, false, 1000, 149, 100},
        {"between, on a light", {100, 200, 300}, true, 1000, 200, 200},
        {"many lights", {0, 10, 20, 30, 40, 50, 60, 70, 80}, false, 100, 44, 40},
        {"many lights, upper half", {0, 10, 20, 30, 40, 50, 60, 70, 80}, false, 100, 76, 80},
    };
    for (const NearestRow& row : rows) {
        SCOPED_TRACE(row.name);
        cCourseLight lights;
        fill(lights, row.lights);
        const cCourseLight::Light* nearest = lights.getNearestLight(row.point, row.closed,
                                                                    row.count);
        ASSERT_NE(nearest, nullptr);
        EXPECT_EQ(nearest->ulPathPoint, row.expected);
    }
}

TEST(CourseLight, NearestLightAgreesWithAScanBetweenTheEnds)
{
    cCourseLight lights;
    const std::vector<uint32_t> at = {3, 17, 18, 40, 41, 77, 200, 255};
    fill(lights, at);
    for (uint32_t point = 3; point <= 255; ++point) {
        uint32_t best = at.front();
        for (uint32_t p : at) {
            const uint32_t d = p > point ? p - point : point - p;
            const uint32_t bestD = best > point ? best - point : point - best;
            if (d < bestD || (d == bestD && p > best))
                best = p;
        }
        EXPECT_EQ(lights.getNearestLight(point, false, 256)->ulPathPoint, best) << point;
    }
}

// ---- The light file ----

class CourseLightFile : public ::testing::Test
{
protected:
    app_base_test::TempFolder folder;
};

TEST_F(CourseLightFile, WritesTheLayoutAndReadsItBack)
{
    cCourseLight lights;
    lights.appendLight(light(300, 3));
    lights.appendLight(light(7, 1));
    lights.appendLight(light(42, 2));
    const std::string path = folder.at("course.lgt");
    ASSERT_TRUE(lights.serialize(path.c_str()));
    EXPECT_EQ(app_base_test::TempFolder::read(path),
              asString(lightFile({light(7, 1), light(42, 2), light(300, 3)})));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    cCourseLight again;
    ASSERT_TRUE(again.deserialize(path.c_str()));
    ASSERT_EQ(again.getLightNumber(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_TRUE(sameLight(*again.getLightByIndex(i), *lights.getLightByIndex(i))) << i;
}

TEST_F(CourseLightFile, AnEmptyListWritesAHeaderOnlyAndReadsBackEmpty)
{
    cCourseLight lights;
    const std::string path = folder.at("empty.lgt");
    ASSERT_TRUE(lights.serialize(path.c_str()));
    EXPECT_EQ(app_base_test::TempFolder::read(path), asString(lightFile({})));

    cCourseLight again;
    again.appendLight(light(5));
    ASSERT_TRUE(again.deserialize(path.c_str()));
    EXPECT_EQ(again.getLightNumber(), 0u);
    EXPECT_EQ(again._pLights, nullptr);
}

TEST_F(CourseLightFile, ReadingSortsAndKeepsTheLastOfEqualPoints)
{
    const std::string path = folder.write(
        "mixed.lgt",
        asString(lightFile({light(900, 1), light(100, 2), light(900, 3), light(500, 4),
                            light(100, 5)})));
    cCourseLight lights;
    ASSERT_TRUE(lights.deserialize(path.c_str()));
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{100, 500, 900}));
    EXPECT_TRUE(sameLight(*lights.getLightByPathPoint(100), light(100, 5)));
    EXPECT_TRUE(sameLight(*lights.getLightByPathPoint(900), light(900, 3)));
}

TEST_F(CourseLightFile, ReadingReplacesTheList)
{
    const std::string path = folder.write("two.lgt", asString(lightFile({light(1), light(2)})));
    cCourseLight lights;
    fill(lights, {10, 20, 30});
    ASSERT_TRUE(lights.deserialize(path.c_str()));
    EXPECT_EQ(points(lights), (std::vector<uint32_t>{1, 2}));
}

TEST_F(CourseLightFile, DamagedFilesAreRefusedAndTheListStays)
{
    using lightindextest::LightFileShape;
    const std::vector<cCourseLight::Light> three = {light(10, 1), light(20, 2), light(30, 3)};
    struct Row
    {
        const char* name;
        Bytes bytes;
    };
    const Row rows[] = {
        {"bad magic", lightFile(three, {.magic = 0x4653434C})},
        {"version 0", lightFile(three, {.version = 0})},
        {"version 2", lightFile(three, {.version = 2})},
        {"version 3", lightFile(three, {.version = 3})},
        {"count beyond the records", lightFile(three, {.count = 4})},
        {"count short of the records", lightFile(three, {.count = 2})},
        {"count of all bits", lightFile(three, {.count = 0xFFFFFFFF})},
        {"count over the limit", lightFile({}, {.count = cCourseLight::kMAX_LIGHTS + 1})},
        {"record cut short", lightFile(three, {.cutBytes = 1})},
        {"bytes after the records", lightFile(three, {.extraBytes = 1})},
        {"header cut short", lightFile({}, {.cutBytes = 1})},
        {"no bytes", Bytes{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.write("damaged.lgt", asString(row.bytes));
        cCourseLight lights;
        fill(lights, {4, 8});
        EXPECT_FALSE(lights.deserialize(path.c_str()));
        EXPECT_EQ(points(lights), (std::vector<uint32_t>{4, 8}));
        EXPECT_FALSE(lights.deserializeFromMemory(row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(points(lights), (std::vector<uint32_t>{4, 8}));
    }
}

TEST_F(CourseLightFile, UnreadableSourcesAreRefusedAndTheListStays)
{
    const std::string big(cCourseLight::kMAX_FILE_BYTES + 1, '\0');
    const std::string tooBig = folder.write("big.lgt", big);
    const char* sources[] = {"/nonexistent/course.lgt", "/tmp", tooBig.c_str(), nullptr};
    for (const char* source : sources) {
        SCOPED_TRACE(source ? source : "(null)");
        cCourseLight lights;
        fill(lights, {4, 8});
        EXPECT_FALSE(lights.deserialize(source));
        EXPECT_EQ(points(lights), (std::vector<uint32_t>{4, 8}));
    }
}

TEST_F(CourseLightFile, AFileOfTheLargestCountIsRead)
{
    std::vector<cCourseLight::Light> many;
    for (uint32_t i = 0; i < cCourseLight::kMAX_LIGHTS; ++i)
        many.push_back(light(cCourseLight::kMAX_LIGHTS - 1 - i));
    const Bytes bytes = lightFile(many);
    ASSERT_EQ(bytes.size(), cCourseLight::kMAX_FILE_BYTES);
    const std::string path = folder.write("many.lgt", asString(bytes));
    cCourseLight lights;
    ASSERT_TRUE(lights.deserialize(path.c_str()));
    EXPECT_EQ(lights.getLightNumber(), cCourseLight::kMAX_LIGHTS);
    EXPECT_EQ(lights.getLightByIndex(0)->ulPathPoint, 0u);
    EXPECT_EQ(lights.getLightByIndex(cCourseLight::kMAX_LIGHTS - 1)->ulPathPoint,
              cCourseLight::kMAX_LIGHTS - 1);
}

TEST_F(CourseLightFile, AWriteReplacesTheOldFileWhole)
{
    const std::string path =
        folder.write("course.lgt", asString(lightFile({light(1), light(2), light(3)})));
    cCourseLight lights;
    fill(lights, {9});
    ASSERT_TRUE(lights.serialize(path.c_str()));
    EXPECT_EQ(app_base_test::TempFolder::read(path), asString(lightFile({light(9, 9.0f)})));
}

TEST_F(CourseLightFile, AWriteThatCannotBeMadeFailsAndLeavesWhatWasThere)
{
    cCourseLight lights;
    fill(lights, {9});
    EXPECT_FALSE(lights.serialize(folder.at("missing/course.lgt").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.at("missing")));

    const std::string dir = folder.at("a_folder");
    std::filesystem::create_directory(dir);
    EXPECT_FALSE(lights.serialize(dir.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_FALSE(lights.serialize(nullptr));
}

} // namespace courselighttest
