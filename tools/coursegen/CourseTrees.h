#pragma once
// The trees, spectators and rain of a generated course, through tools/scenegen. The tree scene
// holds one skeleton per tree kind with bones "a<id>" (near model, a box), "b<id>" (middle, a
// smaller box) and "c<id>" (far: a punch-through card of 24-byte vertices on a 64 x 32 texture);
// the two tree paths ('V' records: position, model id, facing, angles, scale) stand beside the
// centre path, about 2,000 trees on the mountain road. The gallery scene holds the spectator
// templates "f30_l45" (turns toward the camera) and "f2000_l10" (sways), each a body and a head
// bone; three gallery paths place spectators near the start. The ripple effect is one
// transparent box.
//
//     scenegen::SceneSpec trees = coursegen::treeScene();
//     std::string file = coursegen::vertexPathFile(coursegen::treePoints(course.centre, 9, 1000, 0));
#include <cstdint>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/scenegen/SceneGen.h"

namespace _sSerial {
class _sSceneDatabase;
}

namespace coursegen {

// One tree kind: its model id, the colours of its three levels (0xAARRGGBB) and its height.
struct TreeKind
{
    uint32_t id;
    uint32_t nearColour, middleColour, cardColour;
    float height;
};
const std::vector<TreeKind>& treeKinds();
constexpr uint32_t kCARD_TEXTURE_WIDTH = 64;
constexpr uint32_t kCARD_TEXTURE_HEIGHT = 32;

// The tree scene as built objects, with bone names, skeleton names and header boxes set; owned by
// the caller (unlink). Null when it cannot be built.
_sSerial::_sSceneDatabase* buildTreeScene();
scenegen::Bytes treeSceneFile();

// `count` tree points evenly along the centre path, `side` metres to its left (negative: right),
// the first `phase` (0 to 1) of a spacing in, the kinds in turn, facing along the road with turns
// about the vertical and scales 0.8 to 1.2.
std::vector<PATH_VERTEX> treePoints(const std::vector<PATH_POINT>& centre, float side,
                                    size_t count, float phase);
// The trees of each of the two tree paths of a generated course.
constexpr size_t kTREES_PER_PATH = 1000;
// A 'V' path file of the points.
std::string vertexPathFile(const std::vector<PATH_VERTEX>& points);

// Spectator templates: skeleton names in order.
const std::vector<std::string>& gallerySkeletons();
// The texture colour (0xAARRGGBB) of part 0 (body) or 1 (head) of template k.
uint32_t galleryColour(size_t k, uint32_t part);
_sSerial::_sSceneDatabase* buildGalleryScene();
scenegen::Bytes gallerySceneFile();
// Gallery path k (0 to 2): spectators near the start, left of the road, facing it.
std::vector<PATH_VERTEX> galleryPoints(const std::vector<PATH_POINT>& centre, uint32_t k);
constexpr uint32_t kGALLERY_PATHS = 3;
constexpr uint32_t kGALLERY_SPECTATORS = 24;

// The ripple of the rain effect: one transparent white box in the effect shader "efA", which
// takes the model's transparency.
scenegen::SceneSpec rippleScene();

// The seeds of the path_objects fuzz target: a kind byte (0 trees, 1 spectators), the scene
// image's length (u32, little-endian), the scene image, then a path file. Generated scenes and
// paths, and damaged ones: bad bone names, model ids out of range (NaN, infinite, huge,
// negative), a scene without templates, a cut scene image, a cut path.
struct PathObjectSeed
{
    std::string name;
    std::string bytes;
};
std::vector<PathObjectSeed> pathObjectSeeds(const Course& course);
std::string pathObjectInput(uint8_t kind, const scenegen::Bytes& scene, const std::string& path);

// The tree and gallery scenes named below the data folder, as the records name them:
// "COURSE/<section>/Day_Dry/TreeModelData.efo" and ".../GalleryModel.efo"; empty when a scene
// cannot be built.
std::vector<NamedBytes> courseTreeScenes(const std::string& section);

// The files, each replaced whole, below folder: COURSE/<section>/Day_Dry/TreeModelData.efo,
// COURSE/<section>/tree0.pth and tree1.pth, COURSE/<section>/Day_Dry/GalleryModel.efo,
// COURSE/<section>/gallery0.pth to gallery2.pth and DEMO/eff_raindrop_ripple_m.efo. False with a
// reason.
bool writeCourseTrees(const Course& course, const std::string& section, const std::string& folder,
                      std::string* error);

} // namespace coursegen
