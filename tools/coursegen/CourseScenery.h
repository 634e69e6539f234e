#pragma once
// The scenery a player drives by: for every course of the model whose sets are complete (the full
// set's), the files its records name. The road's model ("ModelData", near; "LowestModelData", its
// far copy) is cut from the road-collision mesh itself, so the car sits on what is drawn: dark
// asphalt between white edge lines with a dashed centre line, grey gutters, green verges on the
// aprons, the wall bands in concrete with a guard rail on top, and grass beyond them. Hills stand
// round the course ("MountainModelData", with tinted copies for the reflections), a sky per time
// of day and weather (day: blue above, paler at the horizon; rain: grey; night: dark blue), the
// blender and settings files per set, the trees and spectators, and the visibility tables the
// course model would otherwise compute with occlusion queries at the race's load.
//
//     coursegen::writeCourseScenery(gamedbgen::makeModel(gamedbgen::SetSize::Full), "data", &error);
#include <cstdint>
#include <string>
#include <vector>

#include "tools/coursegen/CourseGen.h"
#include "tools/scenegen/SceneGen.h"

namespace gamedbgen {
struct CourseModel;
struct Model;
} // namespace gamedbgen

namespace coursegen {

// Colours of the road's parts (0xAARRGGBB), one texel column each of the road's texture.
constexpr uint32_t kASPHALT_COLOUR = 0xFF4A4D52u;
constexpr uint32_t kLINE_COLOUR = 0xFFE8E8E8u;
constexpr uint32_t kGUTTER_COLOUR = 0xFF76767Au;
constexpr uint32_t kVERGE_COLOUR = 0xFF4E8C3Cu;
constexpr uint32_t kWALL_COLOUR = 0xFFB4B4AAu;
constexpr uint32_t kRAIL_COLOUR = 0xFFDCDCE0u;
constexpr uint32_t kGRASS_COLOUR = 0xFF3C7030u;
// Lateral offsets (right positive) of the painted lines and the grass beyond the walls.
constexpr float kEDGE_LINE_INNER = 3.8f; // the edge lines run from here out to the lanes' edge
constexpr float kCENTRE_LINE_HALF = 0.1f;
constexpr float kDASH_PERIOD = 12.0f; // metres: a 6 m dash, a 6 m gap
constexpr float kRAIL_HEIGHT = 0.6f;  // above the wall band's outer edge
constexpr float kGRASS_EDGE = 14.0f;
// Rows of the collision mesh a road piece (one course object) spans.
constexpr int kPIECE_ROWS = 25;

// The sky of a set: 0 "Day_Dry", 1 "Day_Rain", 2 "Night_Dry", 3 "Night_Rain". Zenith and horizon.
struct SkyColours
{
    uint32_t zenith;
    uint32_t horizon;
};
SkyColours skyColours(int set);

// One object of a generated scene: its shape's world-space vertices (position, texture
// coordinates) and triangle list, and the state name it draws with.
struct SceneryVertex
{
    float x, y, z;
    float u, v;
};
struct SceneryPiece
{
    std::string state;
    // The course shader it draws with and the index of its scene's texture.
    std::string shader = "bg";
    uint32_t texture = 0;
    std::vector<SceneryVertex> vertices;
    std::vector<uint16_t> indices;
    // The centre of its bounds: where the visibility tables measure from.
    float centre[3] = {0.0f, 0.0f, 0.0f};
};

// The road's pieces: near (every collision row where the road bends or climbs, at most 0.02 m
// off the collision between them) or far (0.1 m, without lines and rails).
std::vector<SceneryPiece> roadPieces(const Course& course, bool far);
// Hills round the course: a ring of eight-sided cones, their sides shaded by the way they face.
std::vector<SceneryPiece> hillPieces(const Course& course);
// The sky: an open cylinder of radius 540 round the camera, capped; its texture coordinates climb
// a 4 x 16 texture from the horizon's rows (at and below the horizon) to the zenith's.
std::vector<SceneryPiece> skyPieces();
// The street lamps, one where each light of the course's light list stands (its path point's
// centre point moved by the light's offset): a post from below the ground up to the lamp and the
// lamp's head round that point, kLAMP_HEAD_HALF across the road, on texture 1 of the near road's
// scene (lampTexels). The post draws with "bg"; the head with "sp", whose night variants light
// it (twice its colour where the course's own colours are halved) and its day ones do not.
constexpr float kLAMP_POST_HALF = 0.1f;
constexpr float kLAMP_HEAD_HALF[3] = {0.35f, 0.12f, 0.7f}; // along the road, up, across
constexpr uint32_t kLAMP_POST_COLOUR = 0xFF6A6C72u;
constexpr uint32_t kLAMP_GLASS_COLOUR = 0xFF8A7E5Cu;
constexpr uint32_t kLAMP_TEXTURE = 1;
std::vector<SceneryPiece> lampPieces(const Course& course);
// The lamps' texture: 8 x 8, the post's colour in the left half, the glass's in the right.
std::vector<uint32_t> lampTexels();
// The near set ("ModelData"): the road's near pieces, then the lamps.
std::vector<SceneryPiece> nearPieces(const Course& course);

// A scene of pieces: one skeleton each, one bone at the origin carrying one shape on the piece's
// course shader, textured by the piece's texture of those given (each width x height, 0xAARRGGBB
// from the bottom row; the first named as the scene). Empty when it cannot be built.
scenegen::Bytes piecesScene(const std::string& name, const std::vector<SceneryPiece>& pieces,
                            uint32_t width, uint32_t height,
                            const std::vector<std::vector<uint32_t>>& textures);
inline scenegen::Bytes piecesScene(const std::string& name, const std::vector<SceneryPiece>& pieces,
                                   uint32_t width, uint32_t height,
                                   const std::vector<uint32_t>& texels)
{
    return piecesScene(name, pieces, width, height, std::vector<std::vector<uint32_t>>{texels});
}
// The road's texture: 8 x 8, a column per colour above; column 7 the centre line, white over
// its lower half and asphalt over the upper (v repeats every kDASH_PERIOD metres).
std::vector<uint32_t> roadTexels();

// The visibility tables (see course/model/cVisibleManager.h) are visibilityFile's: the
// course-object sets' sampled as visibilitySamples does with key 242, the trees' every 6th
// centre point with key 242 + 2 x 65536.
constexpr uint32_t kOBJECT_TABLE_KEY = 242u;
constexpr uint32_t kTREE_TABLE_STEP = 6;
constexpr uint32_t kTREE_TABLE_KEY = 242u + ((kTREE_TABLE_STEP - 4u) & 0xFFu) * 65536u;
// How far the tables reach: the near set's and its wall table's a little past the detail
// distance of 300, the far set's every piece; trees seen within their far distance (400) and
// drawn with models within their middle one (120), with room for a piece's or tree's size.
constexpr float kNEAR_REACH = 340.0f;
constexpr float kFAR_REACH = 1.0e6f;
constexpr float kTREE_SEEN_REACH = 420.0f;
constexpr float kTREE_MODEL_REACH = 130.0f;
// The game's courses' trees: a tree path holds one every 4 m, kTREE_SIDE metres from the
// centre line, on the grass beyond the wall; near, a crown kTREE_HALF_WIDTH either way.
constexpr size_t kSCENERY_TREES_PER_PATH = 300;
constexpr float kTREE_SIDE = 10.5f;
constexpr float kTREE_HALF_WIDTH = 1.5f;

// Every file a course's records name (below the data folder, "COURSE/<section>/..."), with the
// visibility tables beside the near and far road scenes and the first tree path, the tree paths,
// the gallery paths and the tree and gallery scenes. Empty when a scene cannot be built or the
// record's sets are not complete.
std::vector<NamedBytes> courseSceneryFiles(const gamedbgen::CourseModel& record);
// The names among them that go into the course archive: the scenes (the blenders and settings
// are read from the host folder).
bool archivedSceneryFile(const std::string& name);
// Writes the scenery files of every course with complete sets, the unit cube of the occlusion
// queries and the rain ripple; false with a reason.
bool writeCourseScenery(const gamedbgen::Model& model, const std::string& folder,
                        std::string* error);
// folder/COURSE.xaf: gamedbgen's entries, the scenes of every course with complete sets and the
// course maps; false with a reason.
bool writeSceneryArchive(const gamedbgen::Model& model, const std::string& folder,
                         std::string* error);

} // namespace coursegen
