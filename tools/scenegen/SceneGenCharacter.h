#pragma once
// scenegen's character fixtures: the files of a generated cast, written into one folder.
//
//     scenegen::CastFiles cast = scenegen::writeCast("/tmp/cast/");   // false members on failure
//
// Per character key ("CAST00", "CAST01"): a skinned body "<key>_body.efo" (boxes of PNTW2
// vertices on two blend matrices, spine and head: "c_body", the head parts "c_face" and
// "c_fronthair" (a fringe overhanging the face, in a material with base and highlight maps), a
// "_lens" glasses box with a translucent material, hands "_te_0R" / "_te_3R" / "_te_0" / "_te_2"
// with the "_handR_DEFAULT_" / "_handL_DEFAULT_" defaults, an "eye_ctrl" node with "eye_EX0"
// and "eye_EX2" poses, the face base "kao" in the bone frame that makes the head-shadow frame
// upright, and a "Shadow" node); a face
// "<key>_face.efo" of one plate with 21 blend targets (expression e moves the plate up by
// 0.05 e); a texture database "<key>_tex.efo" of three base and three highlight images and its
// table "<key>_tex.tbl"; an edge flag file "<key>_flag.bin" (the body's lower front edge shown,
// the head's top front edge hidden). Shared: "shadow.efo" (a flat circle-shadow quad) and
// "CHARACTER_DATA.ini" naming all of them with absolute paths.
//
// Needs a started object system and the engine linked whole, as the other writers.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenegen/RendererSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace scenegen {

// Colours of the generated materials (0xAARRGGBB of their base textures).
constexpr uint32_t kCAST_BODY_COLOUR = 0xFFC08040u;
constexpr uint32_t kCAST_FACE_COLOURS[3] = {0xFFF0C0A0u, 0xFF40C040u, 0xFF4040F0u};
constexpr uint32_t kCAST_SHADOW_COLOUR = 0xFF202020u;
// The face plate lies in front of the head at this depth; expression e lifts it by e * step.
constexpr float kCAST_FACE_Z = 0.26f;
constexpr float kCAST_EXPRESSION_STEP = 0.05f;
// The front hair's underside and front: it overhangs the face plate, above the eyes.
constexpr float kCAST_FRINGE_BOTTOM = 1.68f;
constexpr float kCAST_FRINGE_FRONT = 0.56f;

struct CastFiles
{
    std::string folder;
    std::string settings; // CHARACTER_DATA.ini
    std::string shadow;   // the circle-shadow scene
    std::vector<std::string> keys;
    bool ok = false;
};

// The body, face and texture database scenes of a character, as files.
Bytes writeCharacterBody();
Bytes writeCharacterFace(uint32_t targets = 21);
Bytes writeCharacterTextures();
Bytes writeCircleShadow();
// Two names a set: "face_base<i>", "face_spec<i>".
Bytes characterTextureTable(uint32_t sets = 3);
Bytes characterEdgeFlags();
CastFiles writeCast(const std::string& folder);
// The same cast under other keys.
CastFiles writeCast(const std::string& folder, const std::vector<std::string>& keys);
// The game's cast below the data folder ("CHARACTER/"): "CAST00", "CAST01" and every rival of
// the first six courses of the game set ("RIVAL_00" to "RIVAL_47"), who speak in the story's
// talks and the time attack's comments.
std::vector<std::string> gameCastKeys();
CastFiles writeGameCast(const std::string& dataFolder);

} // namespace scenegen
