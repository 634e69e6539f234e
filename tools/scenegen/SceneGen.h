#pragma once
// scenegen: writer of scene files for the scene database's tests, fuzz seeds and benchmark. Scenes
// are built through the scene classes' own members and written by the object system's
// serializer, so a file is what the engine itself writes; only the damaged variants patch bytes.
//
//     scenegen::SceneSpec spec;                         // the basic scene (below)
//     scenegen::Bytes efo = scenegen::writeScene(spec); // ".efo" memory image
//     spec.separateImage = true;                        // image data after the object stream
//     scenegen::Bytes sep = scenegen::writeScene(spec);
//     scenegen::Bytes efz = scenegen::writeScene(spec, "efz");  // LZW form (loadable from a file)
//     for (const scenegen::Variant& v : scenegen::damagedVariants()) { v.name, v.bytes, v.stage }
//     scenegen::writeFile("/tmp/basic.efo", efo);
//
// The basic scene: one shape header "header0" with one shape; its render state "state0" with one
// texture "texture0" on a 4x4 RGBA8 texture image "image0" (an embedded DDS file); a PnCT
// geometry of 4 vertices; a display list "displayList0" of 6 indices with one primitive list
// (2 triangles); a skeleton "skeleton0" of 3 bones (root "bone0" carries the shape header, bones
// 1 and 2 are its children). Version 0x04112904, platform 1: the upload accepts it.
//
// Needs a started object system (morvane::System::initializeSystem) and the engine linked whole
// (its classes register themselves). Not thread-safe: one caller at a time.

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
class Object;
} // namespace morvane

namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial

namespace scenegen {

using Bytes = std::vector<uint8_t>;

enum TextureFormat { TEXTURE_RGBA8, TEXTURE_DXT1, TEXTURE_DXT5 };

// How one shape looks, for scenes that are drawn and read back. A shape without a look keeps the
// defaults of the basic scene.
struct ShapeLook
{
    // Draw group of the state: 0 opaque, 1 alpha-tested, 2 transparent. A header's shapes must be
    // listed opaque first, then alpha-tested, then transparent.
    uint8_t fillType = 0;
    uint8_t alphaRef = 0;
    uint8_t opacity = 255;
    uint8_t cullMode = 1;
    // 0xAARRGGBB: the state's ambient, diffuse and constant colour and every vertex colour.
    uint32_t color = 0xFFFFFFFFu;
    bool textured = true;
    // A flat quad over [x0, x1] x [y0, y1] at height z, facing +z, replaces the fan.
    bool quad = false;
    float x0 = -1.0f, y0 = -1.0f, x1 = 1.0f, y1 = 1.0f, z = 0.0f;
};

struct SceneSpec
{
    std::string name = "scene";
    uint32_t shapeHeaders = 1;
    uint32_t shapesPerHeader = 1;
    // Vertices of each shape's geometry (3 to 65535), drawn as a triangle fan made a list.
    uint32_t verticesPerShape = 4;
    uint32_t textures = 1;
    uint32_t textureSize = 4; // width and height, a power of two
    uint32_t mipLevels = 1;   // 0: the whole chain down to 1x1
    TextureFormat textureFormat = TEXTURE_RGBA8;
    // The DDS data of every image after the object stream instead of inside it.
    bool separateImage = false;
    uint32_t bones = 3; // 0: no skeleton
    // Per render state, in state order: the shader name and the shader description word it
    // stores. States past the end of a list keep the defaults (no name, description 0).
    std::vector<std::string> stateShaderNames;
    std::vector<uint32_t> stateShaderDescs;
    // Per shape, in header order then shape order; shapes past the end keep the defaults.
    std::vector<ShapeLook> shapeLooks;
    uint32_t version = 0x04112904;
    uint32_t platform = 1;
};

// The scene of spec as objects: a scene database with one link, owned by the caller (unlink it).
// Null when spec cannot be built: a count out of range, or more objects than the 16-bit object
// ids of a stream can name (22767; a shape takes 6, a texture 2).
_sSerial::_sSceneDatabase* buildScene(const SceneSpec& spec);

// The object stream of root and everything it reaches, as a file of the given extension holds it
// ("efo" and "efs" plain, "efz" LZW). Empty on failure.
Bytes serialize(morvane::Object* root, const char* extension = "efo");
// The same stream in big-endian byte order (the reader follows the stream's magic), through a
// handler registered for the call only.
Bytes serializeBigEndian(morvane::Object* root);
// serialize() of a database, then, when its images have separate data, that data appended in
// image order with every image's separateImageOffset set to its place in the file. Separate data
// comes from the images' "file" blocks, which are emptied in the process.
Bytes serializeScene(_sSerial::_sSceneDatabase* database, const char* extension = "efo");
// buildScene + serializeScene. Empty on failure.
Bytes writeScene(const SceneSpec& spec, const char* extension = "efo");

// A DDS file of a 2D image: the 128-byte header and mipLevels levels (0: the whole chain) of
// bytes derived from seed.
Bytes makeDds(uint32_t width, uint32_t height, uint32_t mipLevels, TextureFormat format,
              uint8_t seed = 0);
// Bytes of level `level` of such an image.
uint64_t ddsLevelBytes(uint32_t width, uint32_t height, uint32_t level, TextureFormat format);

// Where a damaged file must be refused: by reading it (deserialisation or the database's checks
// that need no GL), or only by the upload of its initialisation.
enum Stage { STAGE_READ, STAGE_UPLOAD };

struct Variant
{
    std::string name; // also the fuzz seed's file name (with the extension)
    Bytes bytes;
    Stage stage;
    std::string fault; // what is wrong, for messages
};

// The basic scene damaged in many ways: truncations, counts and lengths patched in the bytes,
// and objects with out-of-range indexes, bad parent indices, cycles, null required references
// and bad separate-image layouts. Each variant names the stage that must refuse it.
std::vector<Variant> damagedVariants();
// The well-formed seeds: basic, separate image, several shapes with DXT textures, big-endian.
std::vector<Variant> wellFormedVariants();

// Whole-file helpers; false on any failure.
bool writeFile(const std::string& path, const Bytes& bytes);
bool readFile(const std::string& path, Bytes* out);

} // namespace scenegen
