// The game's scenery from tools/coursegen: the road drawn where the collision puts it, the full
// set's records naming a generated file for every scene of every set, and the visibility tables
// the course model takes instead of computing them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "course/cCourseCollision.h"
#include "course/model/cVisibleManager.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseScenery.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace scenery_test {

const gamedbgen::Model& full()
{
    static const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    return model;
}

// The first full-set course of each kind: a mountain road and a circuit.
std::vector<const gamedbgen::CourseModel*> kinds()
{
    std::vector<const gamedbgen::CourseModel*> out;
    bool circuit = false, road = false;
    for (const gamedbgen::CourseModel& c : full().courses) {
        if (c.checkpoints.size() < 2)
            continue;
        bool& seen = c.courseType == 3 ? circuit : road;
        if (!seen)
            out.push_back(&c);
        seen = true;
    }
    return out;
}

float roadU(int column)
{
    return (float(column) + 0.5f) / 8.0f;
}

// Over the lanes, the gutters and the aprons the road's triangles lie on the collision: their
// corners and their centres (between the rows the road leaves out on straight stretches), as the
// course's collision answers a car's probe 0.5 m above.
TEST(Scenery, TheRoadLiesOnTheCollision)
{
    for (const gamedbgen::CourseModel* record : kinds()) {
        SCOPED_TRACE(record->section);
        const coursegen::Course course = coursegen::buildCourse(*record);
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("scenery_test_" + std::to_string(::getpid()));
        std::string error;
        for (const coursegen::NamedBytes& f : coursegen::courseFiles(course))
            ASSERT_TRUE(coursegen::writeWhole((dir / f.name).string(), f.bytes, &error)) << error;
        cCourseCollision collision;
        collision.load((dir / "collision.col").c_str(), (dir / "side_l.pth").c_str(),
                       (dir / "side_r.pth").c_str());
        collision.setRoadDirection(0);
        // The drivable bands' colours: asphalt, lines, gutter, verge.
        const std::set<float> drivable = {roadU(0), roadU(1), roadU(2), roadU(3), roadU(7)};
        const std::vector<coursegen::SceneryPiece> pieces = coursegen::roadPieces(course, false);
        ASSERT_EQ(pieces.size(), size_t((course.centre.size() + coursegen::kPIECE_ROWS - 1
                                         - (course.description.closed ? 0 : 1))
                                        / coursegen::kPIECE_ROWS));
        size_t probed = 0, triangles = 0;
        for (const coursegen::SceneryPiece& piece : pieces) {
            triangles += piece.indices.size() / 3;
            for (size_t t = 0; t + 2 < piece.indices.size(); t += 3) {
                const coursegen::SceneryVertex* v[3] = {&piece.vertices[piece.indices[t]],
                                                        &piece.vertices[piece.indices[t + 1]],
                                                        &piece.vertices[piece.indices[t + 2]]};
                if (!drivable.count(v[0]->u) || !drivable.count(v[1]->u)
                    || !drivable.count(v[2]->u))
                    continue;
                const float c[3] = {(v[0]->x + v[1]->x + v[2]->x) / 3.0f,
                                    (v[0]->y + v[1]->y + v[2]->y) / 3.0f,
                                    (v[0]->z + v[1]->z + v[2]->z) / 3.0f};
                cCrsColliResult result;
                ASSERT_TRUE(collision.check(&result, {c[0], c[1] + 0.5f, c[2]}))
                    << piece.state << " triangle " << t / 3;
                // The collision's patches bend into the crease between the apron and the wall
                // band: a few centimetres more there.
                const bool verge =
                    v[0]->u == roadU(3) || v[1]->u == roadU(3) || v[2]->u == roadU(3);
                EXPECT_NEAR(result.vContact.y, c[1], verge ? 0.08f : 0.05f)
                    << piece.state << " triangle " << t / 3;
                ++probed;
            }
        }
        EXPECT_GT(probed, triangles / 3);
        // The road leaves out rows only where it runs straight: fewer than the collision's.
        size_t vertices = 0;
        for (const coursegen::SceneryPiece& piece : pieces)
            vertices += piece.vertices.size();
        EXPECT_LT(vertices, course.centre.size() * 34);
        std::filesystem::remove_all(dir);
    }
}

// Every set of every full-set course names generated files only, the road's in each.
TEST(Scenery, EverySetOfEveryCourseNamesGeneratedFiles)
{
    size_t courses = 0;
    for (const gamedbgen::CourseModel& record : full().courses) {
        if (record.stand || record.checkpoints.size() < 2)
            continue;
        SCOPED_TRACE(record.section);
        ASSERT_TRUE(record.completeSets);
        std::set<std::string> written;
        for (const coursegen::NamedBytes& f : coursegen::courseSceneryFiles(record)) {
            EXPECT_FALSE(f.bytes.empty()) << f.name;
            written.insert("./data/" + f.name);
        }
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            size_t named = 0;
            for (int k = 0; k < gamedbgen::kMODEL_SET_FIELDS; ++k) {
                const std::string file = gamedbgen::modelSetFile(record, s, k);
                if (file.empty())
                    continue;
                ++named;
                EXPECT_TRUE(written.count(file)) << file;
            }
            // Ten scenes, two blenders and sixteen settings.
            EXPECT_EQ(named, 28u);
            EXPECT_NE(gamedbgen::modelSetFile(record, s, 0), "");
            EXPECT_NE(gamedbgen::modelSetFile(record, s, 4)
                          .find(std::string("/")
                                + (s == 0   ? "Day_Dry"
                                   : s == 1 ? "Day_Rain"
                                   : s == 2 ? "Night_Dry"
                                            : "Night_Rain")
                                + "/DetailedSkyModelData.efo"),
                      std::string::npos)
                << "each set's own sky";
        }
        EXPECT_TRUE(written.count(gamedbgen::courseFile(record, "tree0.pth.tbl")));
        ++courses;
    }
    EXPECT_EQ(courses, 13u) << "twelve courses and the attract scene's";
}

// The near road's table and its wall table list the pieces (the road's, then the lamps') within
// reach of each stretch, nearest first, among them the piece under the sample point; the far table lists every piece. The
// loader's parse takes each with the candidate count of its scene.
TEST(Scenery, TablesListThePiecesWithinReachNearestFirst)
{
    for (const gamedbgen::CourseModel* record : kinds()) {
        SCOPED_TRACE(record->section);
        const coursegen::Course course = coursegen::buildCourse(*record);
        std::map<std::string, std::string> files;
        for (coursegen::NamedBytes& f : coursegen::courseSceneryFiles(*record))
            files[f.name] = std::move(f.bytes);
        const std::string folder = "COURSE/" + record->section + "/Day_Dry/";
        const std::vector<coursegen::SceneryPiece> pieces[2] = {
            coursegen::nearPieces(course), coursegen::roadPieces(course, true)};
        const struct
        {
            std::string name;
            int level;
            float reach;
        } tables[] = {{folder + "ModelData.efo.tbl", 0, coursegen::kNEAR_REACH},
                      {folder + "ModelData.efo.wall.tbl", 0, coursegen::kNEAR_REACH},
                      {folder + "LowestModelData.efo.tbl", 1, coursegen::kFAR_REACH}};
        for (const auto& table : tables) {
            SCOPED_TRACE(table.name);
            ASSERT_TRUE(files.count(table.name));
            const std::string& bytes = files[table.name];
            const std::vector<coursegen::SceneryPiece>& set = pieces[table.level];
            std::vector<_sSerial::_sVector3d> points;
            cVisibleManager::Lists lists;
            ASSERT_TRUE(cVisibleManager::parse(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               bytes.size(), cVisibleManager::keyOf(4), set.size(),
                                               &points, &lists));
            EXPECT_FALSE(cVisibleManager::parse(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                bytes.size(), cVisibleManager::keyOf(4),
                                                set.size() - 1, nullptr, nullptr))
                << "the last piece is listed";
            ASSERT_EQ(points.size(), (course.centre.size() - 3) / 4 + 1);
            ASSERT_EQ(lists.size(), points.size());
            for (const auto& [index, ids] : lists) {
                float last = -1.0f;
                for (uint16_t id : ids) {
                    const float dx = set[id].centre[0] - points[index].x;
                    const float dz = set[id].centre[2] - points[index].z;
                    EXPECT_GE(dx * dx + dz * dz, last);
                    last = dx * dx + dz * dz;
                }
                // The piece of the sample's own row.
                const size_t row = 1 + 4 * size_t(index);
                const uint16_t own = uint16_t(row / coursegen::kPIECE_ROWS);
                EXPECT_NE(std::find(ids.begin(), ids.end(), own), ids.end()) << index;
                if (table.level == 1) {
                    EXPECT_EQ(ids.size(), set.size());
                    continue;
                }
                // Every piece within reach of the sample point, and no other.
                size_t within = 0;
                for (const coursegen::SceneryPiece& piece : set)
                    within += std::hypot(piece.centre[0] - points[index].x,
                                         piece.centre[2] - points[index].z)
                              <= table.reach;
                EXPECT_EQ(ids.size(), within) << index;
            }
        }
        // The trees' tables: key of step 6, every tree of both paths a candidate.
        for (const char* suffix : {".tbl", ".wall.tbl"}) {
            const std::string name = "COURSE/" + record->section + "/tree0.pth" + suffix;
            ASSERT_TRUE(files.count(name));
            cVisibleManager::Lists lists;
            EXPECT_TRUE(cVisibleManager::parse(
                reinterpret_cast<const uint8_t*>(files[name].data()), files[name].size(),
                cVisibleManager::keyOf(6), 2 * coursegen::kSCENERY_TREES_PER_PATH, nullptr, &lists))
                << name;
            EXPECT_EQ(lists.size(), (course.centre.size() - 3) / 6 + 1) << name;
        }
    }
}

// A lamp stands at each light of the course's light list, on both kinds of course: its head round
// the light's place (its path point's centre point moved by its offset), its post from below the
// road up to the head, both on the lamps' texture; the head draws with the lamps' stem "sp",
// the post with the course's "bg".
TEST(Scenery, ALampStandsAtEachLightOfTheCourse)
{
    for (const gamedbgen::CourseModel* record : kinds()) {
        SCOPED_TRACE(record->section);
        const coursegen::Course course = coursegen::buildCourse(*record);
        const std::vector<coursegen::SceneryPiece> lamps = coursegen::lampPieces(course);
        ASSERT_FALSE(course.lights.empty());
        ASSERT_EQ(lamps.size(), 2 * course.lights.size());
        for (size_t k = 0; k < course.lights.size(); ++k) {
            SCOPED_TRACE(k);
            const coursegen::Light& light = course.lights[k];
            const PATH_POINT& at = course.centre[light.pathPoint];
            const float place[3] = {at.x + light.offset[0], at.y + light.offset[1],
                                    at.z + light.offset[2]};
            const coursegen::SceneryPiece& post = lamps[2 * k];
            const coursegen::SceneryPiece& head = lamps[2 * k + 1];
            EXPECT_EQ(head.shader, "sp");
            EXPECT_EQ(post.shader, "bg");
            EXPECT_EQ(head.texture, coursegen::kLAMP_TEXTURE);
            EXPECT_EQ(post.texture, coursegen::kLAMP_TEXTURE);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(head.centre[c], place[c], 1e-3f) << c;
            float low = post.vertices[0].y, high = low;
            for (const coursegen::SceneryVertex& v : post.vertices) {
                low = std::min(low, v.y);
                high = std::max(high, v.y);
                EXPECT_NEAR(std::hypot(v.x - place[0], v.z - place[2]),
                            coursegen::kLAMP_POST_HALF * std::sqrt(2.0f), 1e-3f);
            }
            EXPECT_LT(low, at.y) << "the post stands in the ground";
            EXPECT_NEAR(high, place[1] - coursegen::kLAMP_HEAD_HALF[1], 1e-3f);
        }
    }
}

} // namespace scenery_test
