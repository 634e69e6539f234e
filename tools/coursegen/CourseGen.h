#pragma once
// coursegen: our own courses, built from one description per course in code, and the files the
// course reads: centre, record and side paths ("Path", kind 'P'), the road-collision file
// ("2LCR", through the road file writer), the light file ("CLSF"), the model index text, the
// corner-segment file, and the guide paths of both directions ("./data/PATH/", named by
// FileTableH of the car path file) of the courses with guide path names. The course records come from tools/gamedbgen: a record's course type, its
// checkpoints and its centre-path point count decide the course built for it, so the records
// never need the geometry.
//
//     const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
//     coursegen::Course kirimi = coursegen::buildCourse(model.courses[0]);
//     for (const coursegen::NamedBytes& f : coursegen::courseFiles(kirimi)) { f.name, f.bytes }
//     coursegen::writeCourseFiles(model, "data", &error);   // data/COURSE/<section>/...
//
// Geometry: world metres, y up. A centre point every kSTEP metres; cross-sections (rows) at the
// centre points, each a straight line across the road: from the left (negative lateral offset)
// wall band over apron, gutter and four lane strips to the right wall band. Right of a heading
// (fx, fz) is (-fz, fx), as the car's frame has it. Everything is deterministic.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "car/OtherCarPath.h"
#include "tools/coursegen/road/RoadFileWriter.h"

namespace gamedbgen {
struct CourseModel;
struct Model;
} // namespace gamedbgen

namespace coursegen {

constexpr float kSTEP = 2.0f; // metres between centre points

// Lateral offsets of a row's vertices (right positive), and what lies between two of them.
constexpr int kCOLUMNS = 11;
constexpr float kCOLUMN_OFFSET[kCOLUMNS] = {-7.0f, -5.5f, -4.5f, -4.0f, -2.0f, 0.0f,
                                            2.0f,  4.0f,  4.5f,  5.5f,  7.0f};
constexpr float kWALL_LINE = 5.5f;     // where the wall bands begin; the side paths run here
constexpr float kWALL_RISE = 1.0f;     // the wall band's outer edge above its inner edge
constexpr float kAREA_MARGIN = 1.0f;   // areas reach this far beyond the outer edges
constexpr float kPLANE_MARGIN = 0.5f;  // an area's plane lies this far under its lowest patch
constexpr int kAREA_ROWS = 4;          // steps per pair of area triangles

enum Band { kBAND_WALL, kBAND_APRON, kBAND_GUTTER, kBAND_LANE };
// The band of strip c (between columns c and c + 1).
constexpr Band kSTRIP_BAND[kCOLUMNS - 1] = {kBAND_WALL, kBAND_APRON, kBAND_GUTTER, kBAND_LANE,
                                            kBAND_LANE, kBAND_LANE,  kBAND_LANE,   kBAND_GUTTER,
                                            kBAND_APRON, kBAND_WALL};

// One piece of the plan: a straight (turn 0) or an arc turning by turnDegrees over its length,
// positive to the left.
struct PlanPiece
{
    float length;
    float turnDegrees;
};

// Rows first..last inclusive (centre-point indices).
struct RowRange
{
    int first;
    int last;
    bool holds(int row) const { return row >= first && row <= last; }
};

// A stretch of strips with an attribute of their own: strips [firstStrip, lastStrip] of rows
// rows.first..rows.last - 1 (the quads between a row and the next).
struct AttributeStretch
{
    RowRange rows;
    int firstStrip;
    int lastStrip;
    uint16_t attribute;
};

enum class Profile {
    Climb, // rises by `climb` from the first to the last point; the crossing `clearance` apart
    Waves  // closed: rises and falls by `climb` twice around the lap, lowest at `waveTrough`
};

// A corner banked at `degrees` over rows (falling toward the corner's inside), blended from and
// back to the course's own cross slope over `taper` rows on either side.
struct BankStretch
{
    RowRange rows;
    float degrees;
    int taper;
};

// A crest over the profile: rises by `height` from row `first` to row `crest`, falls back by row
// `last` (straight ramps).
struct Bump
{
    int first;
    int crest;
    int last;
    float height;
};

struct CourseDescription
{
    std::string name;
    int points = 0; // centre points, kSTEP apart
    bool closed = false;
    // The plan. On an open course the last piece is a straight filled up to the path's length,
    // (points - 1) * kSTEP; a closed plan must come back to its start by itself.
    std::vector<PlanPiece> plan;
    Profile profile = Profile::Climb;
    float climb = 0.0f;
    float clearance = 0.0f; // height of the upper road over the lower one where the plan crosses
    float maxBank = 0.0f;   // cross slope in the sharpest corners, falling toward their inside
    int waveTrough = 0;     // Waves: a row where the road is lowest (and level along)
    std::vector<BankStretch> banks;
    std::vector<Bump> bumps;
    std::vector<AttributeStretch> attributes; // over the defaults, later entries win
    std::vector<RowRange> guardRailLeft;      // U = 1 on the left side path
    std::vector<RowRange> guardRailRight;
    int modelStretch = 60;  // centre points per numbered stretch of the model index
    int lightSpacing = 0;   // a lamp every this many points (0: none), from lightRows
    RowRange lightRows = {0, -1};
};

// The two descriptions of the small set: the point-to-point mountain road (two hairpins, a loop
// that passes over its own approach on a bridge) and the circuit (with the places the physics
// car's tests drive to, below). `points` is the centre path's point count of the record the
// course is built for.
CourseDescription mountainRoad(int points);
CourseDescription circuit(int points);

// The circuit's places, in centre-path rows of the forward direction. Surface codes are the low
// byte of the attribute: below 16 off the road, 20 shakes the wheel (as the kerbs on the inner
// lane of the tighter corners do), 28 a jump, 45 and 47 rough.
namespace circuit_marks {
constexpr RowRange kBANK = {55, 78};          // the first corner, banked at kBANK_DEGREES
constexpr float kBANK_DEGREES = 8.0f;
constexpr int kBANK_TAPER = 8;
constexpr RowRange kOFF_ROAD = {90, 122};     // right of +2 m to the right wall: code 9
constexpr int kOFF_ROAD_FIRST_STRIP = 6;
constexpr uint8_t kOFF_ROAD_CODE = 9;
constexpr Bump kJUMP = {156, 166, 172, 1.0f}; // on the second wave's crest
constexpr RowRange kJUMP_CODE = {163, 166};   // code 28 on the lanes, up to the crest
constexpr uint8_t kJUMP_SURFACE = 28;
constexpr RowRange kROUGH = {178, 188};       // code 45 on the left lanes, 47 on the right ones
constexpr uint8_t kROUGH_LEFT = 45;
constexpr uint8_t kROUGH_RIGHT = 47;
// On the long straight after the rough stretch, clear of walls and corners: all four lanes.
constexpr RowRange kSHAKE = {225, 240};
constexpr uint8_t kSHAKE_SURFACE = 20;
} // namespace circuit_marks

// The description a record is built from: a circuit for course type 3, else the mountain road.
CourseDescription describe(const gamedbgen::CourseModel& record);

struct Light
{
    uint32_t pathPoint;
    float direction[3];
    float directionRange;
    float intensityRange;
    float offset[3];
    float directionBlend;
};

struct Corner
{
    int16_t side; // 0: the left side is the inner one; 1: the right one
    int16_t start;
    int16_t end;
    int16_t apex;
};

// Where the plan passes over itself: the lower and the upper centre-path position.
struct Crossing
{
    float lower = -1.0f;
    float upper = -1.0f;
};

struct Course
{
    CourseDescription description;
    std::vector<float> checkpoints; // the record's
    std::vector<PATH_POINT> centre;
    std::vector<PATH_POINT> record;
    std::vector<PATH_POINT> sideLeft;
    std::vector<PATH_POINT> sideRight;
    std::vector<float> curvature; // per centre point, 1/m, positive turning left, smoothed
    RoadMesh road;
    std::vector<Light> lights;
    std::vector<uint32_t> modelIndex; // first centre point of each numbered stretch
    std::vector<Corner> corners;
    Crossing crossing;
};

// Builds the course of a description; the vertex marks stand on the checkpoints' rows.
Course buildCourse(const CourseDescription& description, const std::vector<float>& checkpoints);
// The course of a record (describe, then buildCourse with its checkpoints).
Course buildCourse(const gamedbgen::CourseModel& record);

// ---- Guide paths ----

// Guide paths: the record line (toward each corner's inside), a point every kGUIDE_SPACING
// metres in the direction of travel, from 50 points behind the grid (so that a car's start index
// 50 is its grid) to the road's end, or on a circuit over as many whole laps as fit
// kGUIDE_MAX_POINTS; then empty records to the end of the block. Each point holds the heading of
// travel to the next point, the steering recording of its curve (x pi x 0.235 = the front wheel
// angle of a kGUIDE_WHEELBASE car) and the seconds the line takes for it at a speed limited by
// the curve, acceleration and braking.
constexpr float kGUIDE_SPACING = 0.25f;
constexpr int kGUIDE_MAX_POINTS = 29000;
constexpr float kGUIDE_WHEELBASE = 2.6f;
constexpr float kGUIDE_TOP_SPEED = 60.0f; // m/s

struct GuidePath
{
    int courseDirection = 0; // course index x 2 + 1 forward, + 0 reverse
    std::string name;        // FileTableH's
    std::vector<OtherCarPath> points;
};

// Both directions' guide paths (reverse first) of a course of the given database index; none for
// an index without guide path names or a course without checkpoints.
std::vector<GuidePath> guidePaths(const Course& course, int courseIndex);
// The 840,000-byte block of a guide path (points beyond the block are dropped).
std::string guidePathFile(const std::vector<OtherCarPath>& points);

// ---- Files ----

// The record keys' files of a course, named as gamedbgen's records name them below the course's
// folder: "center.pth", "side_l.pth", "side_r.pth", "record.pth", "collision.col",
// "model_index.dat", "light.lst", "corner.seg", and beside the side paths the particles' walls,
// "side_l_ptcl.pa4" and "side_r_ptcl.pa4".
std::vector<NamedBytes> courseFiles(const Course& course);

std::string pathFile(const std::vector<PATH_POINT>& points);
std::string lightFile(const std::vector<Light>& lights);
std::string modelIndexFile(const std::vector<uint32_t>& numbers);
std::string cornerFile(const std::vector<Corner>& corners);

// Writes the files of every course of the model that has at least two checkpoints into
// folder/COURSE/<section>/, and the guide paths of those a list offers (course type 0 or more)
// into folder/PATH/ (each file replaced whole); false with a reason.
bool writeCourseFiles(const gamedbgen::Model& model, const std::string& folder,
                      std::string* error);
// Writes bytes to path through a temporary file renamed over it, making the folders it needs.
bool writeWhole(const std::string& path, const std::string& bytes, std::string* error);

// ---- Camera courses ----

// Two closed courses of kCAMERA_COURSE_POINTS centre points for the replay cameras, sectioned
// "Wenrozaka" and "BorunLake" (the names the replay director's course table knows): a ring 2 m a
// point with side camera paths along the wall lines and corners of 12, 31, 32 and 64 points among
// others (kCAMERA_CORNERS), the same geometry for both.
constexpr int kCAMERA_COURSE_POINTS = 2500;
extern const char* const kCAMERA_COURSE_SECTIONS[2];
extern const Corner kCAMERA_CORNERS[];
extern const int kCAMERA_CORNER_COUNT;

struct CameraCourse
{
    std::string section;
    std::vector<PATH_POINT> centre;
    std::vector<PATH_POINT> sideLeft;
    std::vector<PATH_POINT> sideRight;
    std::vector<Corner> corners;
};

CameraCourse cameraCourse(const std::string& section);
// "center.pth", "side_l.pth", "side_r.pth" and "corner.seg".
std::vector<NamedBytes> cameraCourseFiles(const CameraCourse& course);
// Both camera courses' files into folder/COURSE/<section>/; false with a reason.
bool writeCameraCourses(const std::string& folder, std::string* error);

// ---- Benchmark, fixtures and fuzz seeds ----

// A road of about 100,000 triangles: a long serpentine of straights and wide hairpins.
RoadMesh benchRoad();

// One damaged copy of a good file per check the readers make, each named after what it breaks,
// and a few well-formed files the readers must take (named "ok_*").
std::vector<NamedBytes> lightFileVariants(const std::string& good);
std::vector<NamedBytes> modelIndexVariants(const std::string& good);

// Seeds of the fuzz targets road_file, light_file and model_index, every name starting "gen_":
// the small set's files and every variant. Written into root/<target>/.
struct Seeds
{
    std::string target;
    std::vector<NamedBytes> files;
};
std::vector<Seeds> fuzzSeeds();
bool writeSeeds(const std::string& root, std::string* error);

} // namespace coursegen
