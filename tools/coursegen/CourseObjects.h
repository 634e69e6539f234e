#pragma once
// The course-object scenery of a generated course, through tools/scenegen: for a set ("ModelData"
// near, "LowestModelData" its far copy, "MountainModelData" the distant hills) one skeleton per
// object whose bone carries the object's shape header at the inverse of its place (the default
// matrices are inverse binds), placed beside the centre path. The near set holds boxes of every
// fill type in flat colours, pairs of bones with equal default matrices, the state families the
// draw modes hide ("downhill_", "hillclimb_"), a "makersign_" board under 2 m high with over 1000
// polygons, a "roadShadow" shape and a hill that hides the box behind it from the road beside it.
// The reflections' copies ("SpecularModelData", "MirroredModelData": the roadside boxes in one
// colour each), the three sky boxes, and the blender files the records name complete the
// mountain road's model set; the whole set also goes into "COURSE.xaf".
// Also the unit cube the occlusion queries draw, and visibility files of our own (every candidate
// within 300 units of a sample point, nearest first) with damaged copies, as the loader's fixtures
// and the visibility_file fuzz seeds.
//
//     scenegen::SceneSpec near = coursegen::courseObjectScene(kirimi, coursegen::kMODEL_DATA);
#include <cstdint>
#include <string>
#include <vector>

#include "tools/coursegen/CourseGen.h"
#include "tools/scenegen/SceneGen.h"

namespace _sSerial {
class _sShape;
class _sShapeHeader;
} // namespace _sSerial

namespace coursegen {

enum ObjectSet {
    kMODEL_DATA,
    kLOWEST_MODEL_DATA,
    kMOUNTAIN_MODEL_DATA,
    // The course seen in reflections: the roadside boxes in their reflection colours.
    kSPECULAR_MODEL_DATA,
    kMIRRORED_MODEL_DATA,
    // Skies: one box around the origin, seen from inside, that follows the camera.
    kDETAILED_SKY_MODEL_DATA,
    kSPECULAR_SKY_MODEL_DATA,
    kMIRRORED_SKY_MODEL_DATA,
};
constexpr ObjectSet kALL_OBJECT_SETS[] = {
    kMODEL_DATA,          kLOWEST_MODEL_DATA,       kMOUNTAIN_MODEL_DATA,
    kSPECULAR_MODEL_DATA, kMIRRORED_MODEL_DATA,     kDETAILED_SKY_MODEL_DATA,
    kSPECULAR_SKY_MODEL_DATA, kMIRRORED_SKY_MODEL_DATA};
// The sky boxes' half edge and colours (0xAARRGGBB). A sky box follows the camera and is drawn
// after the scenery with the depth test, so whatever stands beyond its walls is hidden: the walls
// stand past the hills (500 units off the road) and the far trees' cards (200 to 400 units and
// more), and its corners (953 units off) inside a far clip of 1000.
constexpr float kSKY_HALF = 550.0f;
constexpr uint32_t kSKY_COLOUR = 0xFF80C0F0u;
constexpr uint32_t kSPECULAR_SKY_COLOUR = 0xFFA0A0F0u;
// The mirrored sky fills the course specular map, which a dry course's final stretch adds to
// the frame whole: a fifth of the sky's brightness, so that a day frame is not driven to white.
constexpr uint32_t kMIRRORED_SKY_COLOUR = 0xFF182430u;

// The file name of a set ("ModelData.efo", ...): its model-set key with ".efo".
const char* objectSetFile(ObjectSet set);

// One object of a set: where it stands, its state name and shader, its cube's half size (0: the
// scene's many-polygon fan) and its colour (0xAARRGGBB), its fill type and the bones it has.
struct CourseObject
{
    std::string state;
    std::string shader;
    float x, y, z;
    float half;
    uint32_t colour;
    uint8_t fillType;
    uint32_t bones; // 2: a second bone with an equal default matrix, carrying its own header
};
// The objects of a set, in skeleton order.
std::vector<CourseObject> courseObjects(const Course& course, ObjectSet set);
scenegen::SceneSpec courseObjectScene(const Course& course, ObjectSet set);
// A course-object scene of the objects given, one skeleton each, as the sets above are made.
scenegen::SceneSpec objectScene(const std::string& name, const std::vector<CourseObject>& objects);
// The unit cube of "./data/RENDERER/cube.efo": shape header 0, a closed cube of edge 1.
scenegen::SceneSpec unitCubeScene();

// ---- Visibility files ----

// The sampling of the course-object sets, as the course model's own computation samples: centre
// points 1, 5, 9, ... below the last (the trees': every 6th, step 6).
std::vector<PATH_POINT> visibilitySamples(const std::vector<PATH_POINT>& centre, uint32_t step = 4);
// A visibility file: key, the points, and one list per sample of the candidates within `reach`
// units (horizontal), nearest first (equal distances by id).
std::string visibilityFile(uint32_t key, const std::vector<PATH_POINT>& samples,
                           const std::vector<PATH_POINT>& candidates, float reach = 300.0f);

struct VisibilityVariant
{
    std::string name;
    std::string bytes;
    bool accepted; // for kVISIBILITY_CANDIDATES candidates and key 242
    std::string fault;
};
constexpr uint32_t kVISIBILITY_CANDIDATES = 64;
// Good files over the course's centre path (and a short one) and a damaged copy per check of the
// loader.
std::vector<VisibilityVariant> visibilityFileVariants(const Course& course);

// ---- Blenders ----

// The shader-parameter blender files of a model set, in the renderer's formats, named by their
// model-set keys ("RaceBlenderSetting.cbs", "RaceLightScattering0.ssf", ...): the race and the
// demo blender each blend from the course's first to its last centre point, from a bright slot
// 0 to a dimmer slot 1. Scattering is off (distance scale 0) in both slots.
std::vector<NamedBytes> blenderFiles(const Course& course);
// The wet UV scale of both slots' light-scattering settings.
constexpr float kWET_UV_SCALE = 0.02f;
// A blender file: "CBSF", version 1, the begin and end points and the loop flag.
std::string blenderFile(uint32_t beginPoint, uint32_t endPoint, bool loop);

// Writes the sets of the course's Day_Dry folder (folder/COURSE/<section>/Day_Dry/), its blender
// files and the cube (folder/RENDERER/cube.efo), each replaced whole; false with a reason.
bool writeCourseObjects(const Course& course, const std::string& section,
                        const std::string& folder, std::string* error);
// Every file writeCourseObjects writes for the course, named below the data folder
// ("COURSE/<section>/Day_Dry/ModelData.efo", ...), without the cube.
std::vector<NamedBytes> courseObjectFiles(const Course& course, const std::string& section);
// The car selection's stand under the names gamedbgen's "Selector" record gives, below the data
// folder: its scene ("COURSE/Selector/Day_Dry/ModelData.efo", one box of half-size 1.5 whose
// front face lies 0.5 behind the car's plane, wider than the car) and its four settings, the
// bright slot of the courses' race settings.
std::vector<NamedBytes> selectorFiles();
bool writeSelectorObjects(const std::string& folder, std::string* error);
// The developer course viewer's default test course below the data folder, a folder per time and
// weather ("TEST/VIEWER/COURSE/day_dry/", "day_ran/", "ngt_dry/", "ngt_ran/"): its model
// ("course.efo", a ground block in a colour of the folder's own, its top at height 0), its
// blender ("default.cbs", points 0 to 0) and its four settings ("default.lss", ".cfs", ".ess",
// ".sss"): by day the courses' bright slot, at night the dim one. The viewer loads no other file
// of the test course.
std::vector<NamedBytes> viewerCourseFiles();
bool writeViewerCourses(const std::string& folder, std::string* error);
// The bounds the model's culling and depth read, set on a header and its one shape from the
// corners of the box round its vertices.
void setShapeBounds(_sSerial::_sShapeHeader* header, _sSerial::_sShape* shape, const float lo[3],
                    const float hi[3]);

// ---- Course maps ----

// The race's navigation map of a course: one shape header holding a flat opaque ribbon
// kMAP_HALF_WIDTH either side of the centre path (joined round on a circuit), facing up, drawn
// from both sides, in kMAP_COLOUR on the course shader "bg" (opaque: it writes depth, so the back
// plate the map draws 100 below the car darkens only what lies around the road). Empty when it
// cannot be built.
constexpr float kMAP_HALF_WIDTH = 6.0f;
constexpr uint32_t kMAP_COLOUR = 0xFFF0F0F0u;
scenegen::Bytes courseMapScene(const Course& course);
// The map of every course of the model that has a road, named as its record's "Navimap" below
// the data folder ("COURSE/KIRIMI/navimap.nav"); empty when one cannot be built.
std::vector<NamedBytes> courseMapFiles(const gamedbgen::Model& model);
bool writeCourseMaps(const gamedbgen::Model& model, const std::string& folder,
                     std::string* error);

// folder/COURSE.xaf: the archive gamedbgen writes for the model with the course's scenery files
// (the sets, the blender files, the tree and gallery scenes) and the model's course maps
// added under their names below the data folder ("COURSE/KIRIMI/Day_Dry/ModelData.efo"), as
// the volume "COURSE" resolves the records' redirected names; false with a reason.
bool writeCourseArchive(const gamedbgen::Model& model, const Course& course,
                        const std::string& section, const std::string& folder,
                        std::string* error);

} // namespace coursegen
