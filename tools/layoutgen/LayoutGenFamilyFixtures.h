#pragma once
// layoutgen: drawing fixtures of the texture animation and material colour modules, one textured
// quad leaf per member in its own cell of a 3 x 4 grid (cell centres x -8.4, 0, 8.4 and y 9, 3,
// -3, -9 in world units). Each quad is 2 x 2 on the modules' texture (list 0 holds it twice);
// its chain is a translate Normal of type 1 that puts it in its cell, then the member. A cell
// says what the quad shows at frame 1 (t = 0) and frame 21 (t = 20) of a 1-frame step: at the
// middles of its left and right quarters (the red and the white column of surface 0 when nothing
// changes them), or, where the quad shows one grid cell, at its centre (0: not checked).
//
//     for (const layoutgen::FamilyCell& c : layoutgen::textureFixtureCells()) ...
//     layoutgen::Bytes vld = layoutgen::familyFixtureVld(layoutgen::textureFixtureCells());
#include <cstdint>
#include <string>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

struct FamilyCell
{
    std::string name;
    uint32_t id = 0;
    float x = 0.0f, y = 0.0f;
    ParamBlock block;
    std::vector<MomDesc> before; // modules between the placing one and the member (senders)
    // Placement members: the batch's leaves (one per entry, 1 x 1 quads) and where each stands
    // relative to the cell's centre.
    std::vector<std::pair<float, float>> batch;
    // 0xAARRGGBB at frames 1 and 21.
    uint32_t left[2] = {0, 0}, right[2] = {0, 0}, centre[2] = {0, 0};
};

// 250 surface timeline (surface 0 for 10, then 1), 251 pattern timeline (cell 0 of a 4 x 1 grid
// for 10, then cell 3), 253 surface run (15 a surface), 254 cell run (10 a cell: cell 0, then 2
// at t = 20) and 255 texture list.
std::vector<FamilyCell> textureFixtureCells();
// 200 to 206, each turning the material colour into a grey: fixed 0.5, a swing from 0 through
// 0.5 at t = 20 (Sin, one-value RandomSin), a fixed draw of 0.25 (one-value RandomNormal), a goal
// from 1 down to 0 over 40 (Goal, one-value RandomGoal), 0.75 at every camera distance.
std::vector<FamilyCell> colourFixtureCells();
// 301 scroll by 0.0125 a frame, 302 swing between 0 and 0.5 (period 80), 303 set by a sender Add
// of 0.0125 a frame before it: each shifts surface 0 by a quarter (one column) by t = 20, which
// the left quarter shows (the right one wraps and is not checked then).
std::vector<FamilyCell> uvFixtureCells();
// 60 fan (a full circle of radius 2 about z), 61 line (from (-2, 0) to (2, 0)), 62 locations
// picked by the batch index, 63 closed square path of corners (+-2, +-2): each on a batch of
// four.
std::vector<FamilyCell> placeFixtureCells();
Bytes familyFixtureVld(const std::vector<FamilyCell>& cells);

// The camera fixture: a 2 x 2 quad leaf on the modules' texture standing at (subjectX, 0, 0),
// after plain leaves (kind 7) that drive the environment's current camera with a 1-frame step:
//   kEYE_AND_TARGET  one leaf set to (0, 0, 10) and one to the origin, both moved by a translate
//                    Add of 0.1 a frame along x, the first giving the camera's position (450),
//                    the second its target (451): at t = 20 the view has slid 2 along x;
//   kROLL            a sender Add of 4.5 degrees a frame feeding the roll (452): 90 at t = 20;
//   kFIELD_OF_VIEW   a sender Add of 1.5 degrees a frame feeding the field of view (550): 0 at
//                    t = 0 (not a field of view: the projection stays), 30 at t = 20;
//   kTURN            no driver: the quad itself turns to face the camera and moves 5 units
//                    toward it (150): from the origin to (0, 0, 5), halfway to the camera.
enum class CameraFixture { kEYE_AND_TARGET, kROLL, kFIELD_OF_VIEW, kTURN };
Bytes cameraFixtureVld(CameraFixture which, float subjectX);

} // namespace layoutgen
