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
// Scenes for drawing tests change the basic scene through looks: per shape (ShapeLook: draw
// group, colours, a flat or a skinned quad), per bone (BoneLook: the header it carries, its place)
// and per texture (given texels). Their defaults leave the basic scene and every variant byte for
// byte as they are.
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

// One vertex of a mesh look: place, unit normal, colour (0xAARRGGBB) and texture coordinates.
struct MeshVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};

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
    // A skinned quad (the corners above, quad implied): two halves split at the middle of x, four
    // vertices each, the left half moved wholly by blend matrix skinIndex[0], the right by
    // skinIndex[1] (a bone's matrix is the one of its blendIndex, bone i > 0 has i - 1). Its
    // geometry is PnTW2 (the skinning shaders read no vertex colour), its header is flagged
    // skinned, and its state takes two influences and, unless the scene description names its shader, the
    // default skinning shader "s_L_W2" ("s_L_T_W2" textured) with its description word.
    bool skinned = false;
    uint8_t skinIndex[2] = {0, 1};
    // Outline quads of a box of half-size boxHalf at the origin: the geometry is PBCT2W4 (vertex
    // description 0x1E6F), four vertices per edge of the box's twelve triangles, each carrying
    // the edge's ends P (the larger welded index) and Q, its opposite vertices R and S (S = P
    // for a border edge), the quad corner 0 to 3 and the border flag, as the outline shaders
    // read them; weight bytes are 0. Every edge of the box has two triangles.
    bool outlineBox = false;
    // A closed box of that half-size instead (PnCT, eight corners in the look's colour, twelve
    // triangles counter-clockwise seen from outside).
    bool solidBox = false;
    float boxHalf = 1.0f;
    // A flat quad (the corners above, at height z, facing +z) of 24-byte PCT vertices (position,
    // colour, texture coordinates 0 to 1; vertex description 0x29), every vertex in the look's
    // colour: the far cards of trees.
    bool card = false;
    // A triangle mesh instead (PnCT, the vertices as given, three indices a triangle,
    // counter-clockwise seen from the front): the scenery and cars that are drawn as models.
    // The bounds of its shape header enclose every mesh of the header.
    std::vector<MeshVertex> meshVertices;
    std::vector<uint16_t> meshIndices;
    // The mesh as one triangle strip instead, as car parts hold their shapes (the car's
    // combiner stitches strips): meshIndices then come six a quad, {a, b, c, a, c, d}, each
    // quad becoming a, b, d, c, joined to the next by repeating the last and the first index.
    bool meshStrip = false;
};

// A flat quad over [x0, x1] x [y0, y1] at height 0 facing +z, drawn from both sides (cull mode
// 2, none), every vertex in one colour.
ShapeLook flatQuad(float x0, float y0, float x1, float y1, bool textured,
                   uint32_t color = 0xFFFFFFFFu);

// Where one bone of the skeleton sits and what it carries.
struct BoneLook
{
    int32_t shapeHeader = -1; // index of the header it carries, -1 none
    // Translation from its parent; the bind (default) matrix is the same. A bone's blend matrix
    // is its world matrix times its bind matrix, taken relative to the skinned shape's node, so a
    // skinned shape on bone 0 is drawn where its vertices are stored when the bones it names sit
    // at bone 0's origin.
    float x = 0.0f, y = 0.0f, z = 0.0f;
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
    uint32_t textureHeight = 0; // a power of two up to 4096 instead of textureSize; 0: square
    uint32_t mipLevels = 1;   // 0: the whole chain down to 1x1
    TextureFormat textureFormat = TEXTURE_RGBA8;
    // The DDS data of every image after the object stream instead of inside it.
    bool separateImage = false;
    uint32_t bones = 3; // 0: no skeleton
    // Per bone, in skeleton order. Empty: the basic skeleton (bone 0 carries header 0, bone i
    // sits at (0, i, 0)); bones past the end of a list carry nothing and sit at (0, i, 0). Bone
    // i > 0 is always a child of bone 0 with blend index i - 1.
    std::vector<BoneLook> boneLooks;
    // Skeletons after skeleton 0 ("skeleton1", ...), each of its looks' bones (one bone when
    // empty), laid out as skeleton 0; needs bones > 0.
    std::vector<std::vector<BoneLook>> moreSkeletons;
    // Per texture, in order: its level-0 texels, 0xAARRGGBB row by row from the bottom
    // (width times height words), instead of bytes derived from a seed. RGBA8 images only;
    // further levels keep derived bytes. Textures past the end keep derived texels.
    std::vector<std::vector<uint32_t>> textureTexels;
    // Per render state, in state order: the shader name and the shader description word it
    // stores. States past the end of a list keep the defaults (no name, description 0).
    std::vector<std::string> stateShaderNames;
    // Per render state and per shape (header order, then shape order): names other than
    // "state<i>" and "shape<i>".
    std::vector<std::string> stateNames;
    std::vector<std::string> shapeNames;
    std::vector<uint32_t> stateShaderDescs;
    // Per render state, in state order: user parameters (colour values) it stores, and the
    // indices of the textures on its units (an index past the textures leaves its unit empty).
    // States past the end keep none and their one texture.
    struct UserParameter
    {
        std::string name;
        float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    };
    std::vector<std::vector<UserParameter>> stateUserParameters;
    std::vector<std::vector<uint32_t>> stateTextures;
    // Per texture, in order: its texture type byte (shader groups place textures by it); textures
    // past the end keep the default type 1.
    std::vector<uint8_t> textureTypes;
    // Per texture, in order: its name; textures past the end are "texture<i>".
    std::vector<std::string> textureNames;
    // Per shape, in header order then shape order; shapes past the end keep the defaults.
    std::vector<ShapeLook> shapeLooks;
    uint32_t version = 0x04112904;
    uint32_t platform = 1;
};

// The scene of spec as objects: a scene database with one link, owned by the caller (unlink it).
// Null when spec cannot be built: a count out of range, or more objects than the 16-bit object
// ids of a stream can name (22767; a shape takes 6, a texture 2), a bone naming a header that
// does not exist, or texels of the wrong count or for a compressed format.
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
