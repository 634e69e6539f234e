#pragma once
// layoutgen: writer of layout resources (".vlr", chunk "VLRS"). Each entry's data is an object
// stream written by the object system's serializer (so a resource is what the runtime reads
// back), placed 4-aligned after the entry table; the entry's data word points to it and is
// listed in the chunk's "POF0" table, which ZrChunkAddress builds (ChunkWriter).
//
//     layoutgen::Bytes vlr = layoutgen::writeVlr(layoutgen::basicVlr());
//     for (const layoutgen::Variant& v : layoutgen::damagedVlrVariants()) { v.name, v.bytes }
//
// The basic resources, slot by slot (virtual id in brackets):
//   0 [100] a model: the basic scene of tools/scenegen ("model", 1 shape header, 1 texture)
//   1 [101] a texture-only scene database ("texture", no shape headers, 1 texture)
//   2 [102] an animation database ("motion", 60 frames, its scene property only)
//   3 [103] a text table ("table": texts "abc", "", "hello"; defaults int 7, float 1.5,
//           string "xyz", uint 3)
//   4 [104] camera "camera0" (camera id 1, perspective)
//   5 [105] camera "camera1" (camera id 2, orthographic)
//
// Needs a started object system with the engine, the animation and the layout libraries linked
// whole. Not thread-safe.

#include "tools/layoutgen/LayoutGen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
class Object;
} // namespace morvane

namespace layoutgen {

// One text of a text table and one default value (type 0 int, 1 uint, 2 float, 3 string, other
// types travel as their type word alone).
struct TextDesc
{
    uint32_t id = 0;
    std::string text;
};
struct DefaultDesc
{
    uint32_t id = 0;
    int32_t type = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};
struct TextTableDesc
{
    std::string name = "table";
    std::vector<TextDesc> texts;
    std::vector<DefaultDesc> defaults;
};

struct CameraDesc
{
    std::string name = "camera"; // the stream's database name: the camera's name at run time
    uint8_t cameraId = 0;
    float position[3] = {0.0f, 0.0f, 10.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float fovY = 45.0f;
    float aspect = 4.0f / 3.0f;
    float nearClip = 1.0f;
    float farClip = 1000.0f;
    bool perspective = true;
    uint32_t width = 640;
    uint32_t height = 480;
};

// One resource entry: its data (an object stream or any block; empty: a null data pointer) and
// its virtual id.
struct ResourceDesc
{
    std::string name;
    Bytes data;
    uint32_t virtualId = 0;
};

// The object streams of each kind; empty on failure.
Bytes textTableStream(const TextTableDesc& desc);
Bytes cameraStream(const CameraDesc& desc);
// An animation database with its scene property only: the name and the frame count.
Bytes motionStream(const std::string& name, int32_t frames);
// One animated component of a node: transform slot `slot` (0 to 2 translation x, y, z) of the
// node named `node` runs from `from` at frame 0 to `to` at the last frame, with flat tangents
// (it eases in and out); the node's other components stay at the identity.
struct MotionNodeCurve
{
    std::string node = "bone0";
    uint32_t slot = 0;
    float from = 0.0f, to = 0.0f;
};
// The same database with a node property for every curve (one property per node named).
Bytes motionStream(const std::string& name, int32_t frames,
                   const std::vector<MotionNodeCurve>& curves);
// A scene from tools/scenegen: the basic scene, or with textureOnly no shape headers and no
// skeleton (texels of the one texture as given when not empty, size x size RGBA8 rows from the
// bottom).
Bytes sceneStream(const std::string& name, bool textureOnly,
                  const std::vector<uint32_t>& texels = {}, uint32_t size = 4);
// Two texture-only scene databases of platform 0 (nothing to upload): the base exports its one
// texture under the symbol "paint"; the user's one render state imports it from the base, so
// the user stays incomplete until a database named baseName is loaded in the same bank.
Bytes exportingSceneStream(const std::string& baseName);
Bytes importingSceneStream(const std::string& name, const std::string& baseName);
// The stream of any object, written with a database name.
Bytes objectStream(morvane::Object* root, const char* databaseName);

TextTableDesc basicTextTable();
// The six resources listed above.
std::vector<ResourceDesc> basicVlr();
Bytes writeVlr(const std::vector<ResourceDesc>& resources);

// Damaged resource chunks of the basic resources, named after what is wrong: header words,
// entry counts, POF0 positions and targets, data pointers, stream lengths, camera ids.
std::vector<Variant> damagedVlrVariants();
// Well-formed ones: the basic resources, a null entry, texts and cameras only, a big-endian
// text table.
std::vector<Variant> wellFormedVlrVariants();

// The fuzz target's seeds with real resources: the basic layout over every variant above, each
// named "vlr_res_" and the variant's name with spaces as underscores.
std::vector<Variant> resourceFuzzSeeds();

} // namespace layoutgen
