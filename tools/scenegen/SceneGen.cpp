/*
 * Builds small scene databases in memory from a SceneSpec and turns them into the bytes of a scene
 * file. writeScene runs the whole path: buildScene checks the spec and creates the textures, the
 * shape headers with their states, geometries and display lists, and then the skeletons;
 * serializeScene writes the object graph and appends separate image data; the database is then
 * unlinked. One running shape index spans all headers and picks the spec's per-shape entries.
 * Headers must exist before skeletons, since bones point at them. Failure comes back as null or as
 * empty bytes.
 */
#include "tools/scenegen/SceneGen.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertexArray.h"
#include <algorithm>
#include <map>
#include <vector>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace scenegen {

using namespace _sSerial;

namespace {

// Vertex description of a PnCT record: position, short normal, colour, one texture coordinate set.
constexpr uint32_t kPnCTDesc = _sGeometry::kDESC_POSITION | _sGeometry::kDESC_NORMAL_SHORT
                               | _sGeometry::kDESC_COLOR | _sGeometry::kDESC_TEXCOORD0;
constexpr uint32_t kPnCTStride = sizeof(_sVertexPnCT);
// The stride is stored in the geometry beside the records, so a member or padding change that
// alters the size stops the build here instead of changing the written layout.
static_assert(sizeof(_sVertexPnCT) == 32, "PnCT records are 32 bytes");
// A skinned vertex: position, short normal, one texture coordinate set, the two-weight word.
constexpr uint32_t kPnTW2Desc = _sGeometry::kDESC_POSITION | _sGeometry::kDESC_NORMAL_SHORT
                                | _sGeometry::kDESC_TEXCOORD0 | _sGeometry::kDESC_WEIGHT0;
constexpr uint32_t kPnTW2Stride = sizeof(_sVertexPnTW2);
static_assert(sizeof(_sVertexPnTW2) == 32, "PnTW2 records are 32 bytes");
// An outline quad vertex: position P, normal Q, tangent (R, S.z), colour, two texture pairs
// ((S.x, S.y), (corner, border)), two weight words.
constexpr uint32_t kPBCT2W4Desc = 0x1E6F;
static_assert(sizeof(_sVertexPBCT2W4) == 68, "PBCT2W4 records are 68 bytes");
// A box has 12 triangles and 18 edges (12 sides and 6 face diagonals).
constexpr uint32_t kBoxEdges = 18;
// A skinned shape is two quads of four vertices.
constexpr uint32_t kSkinnedVertices = 8;
// Description words of the two-weight lit skinning shaders (the shader manager's table).
constexpr uint32_t kDescLitW2 = 0x106;
constexpr uint32_t kDescLitTexturedW2 = 0x10106;

// A stream names its objects by 16-bit ids from 10001 up, so it holds at most this many.
constexpr uint64_t kMaxStreamObjects = 32767 - 10001 + 1;

// The characters stand in reverse because putWord writes the lowest byte first: 0x44, 'D', lands
// at the lowest offset.
constexpr uint32_t kFourCC_DXT1 = 0x31545844; // "DXT1"
constexpr uint32_t kFourCC_DXT5 = 0x35545844; // "DXT5"

// Stores a freshly created object in a strong list slot: the creation link becomes the list's.
template <class T, bool strong>
void adopt(morvane::ObjectVector<T, strong>& list, int index, T* object)
{
    list[index] = object;
}

std::string numbered(const char* base, uint32_t n)
{
    return std::string(base) + std::to_string(n);
}

// Writes the low byte first whatever the host's byte order, as a DDS file needs. The caller keeps
// offset + 4 within the size of out.
void putWord(Bytes& out, size_t offset, uint32_t value)
{
    out[offset] = uint8_t(value);
    out[offset + 1] = uint8_t(value >> 8);
    out[offset + 2] = uint8_t(value >> 16);
    out[offset + 3] = uint8_t(value >> 24);
}

// Halves each side, stopping at 1, until both are 1, and counts the starting level too. 64 x 16
// goes through 32 x 8, 16 x 4, 8 x 2, 4 x 1 and 2 x 1 to 1 x 1, which makes 7 levels.
uint32_t fullChainLevels(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

// A height of 0 in the spec means a square texture, so sizes and texel counts are taken from here
// and not from the field itself.
uint32_t textureHeight(const SceneSpec& spec)
{
    return spec.textureHeight ? spec.textureHeight : spec.textureSize;
}

// Makes a complete DDS file in memory, puts the spec's own texels over its first level, and lets
// the image read the result. Further levels keep their generated bytes, so given texels show
// unmixed only where level 0 is sampled.
_sTextureImage* makeImage(const SceneSpec& spec, uint32_t i)
{
    _sTextureImage* image = _sTextureImage::_create();
    if (!image)
        return nullptr;
    image->name.set(numbered("image", i).c_str());
    image->fullName.set(("images/" + numbered("image", i)).c_str());
    // The seed gives neighbouring images different filler: 1, 38, 75 and so on, cut to 8 bits.
    // Texel t of the first level sits at byte 128 + 4 * t, right behind the header, which holds
    // for the uncompressed format alone.
    Bytes dds = makeDds(spec.textureSize, textureHeight(spec), spec.mipLevels, spec.textureFormat,
                        uint8_t(i * 37 + 1));
    // buildScene checked the count and the format.
    if (i < spec.textureTexels.size())
        for (size_t t = 0; t < spec.textureTexels[i].size(); ++t)
            putWord(dds, 128 + t * 4, spec.textureTexels[i][t]);
    image->setFileName((numbered("image", i) + ".dds").c_str());
    image->readFileFromMemory(dds.data(), dds.size());
    const uint32_t levels =
        spec.mipLevels ? spec.mipLevels : fullChainLevels(spec.textureSize, textureHeight(spec));
    // This is the index of the last level, not the count: a 16 x 16 image with a full chain has 5
    // levels and gets 4.
    image->setMaxMipmapLevel(uint8_t(levels - 1));
    // serializeScene moves the data out of the stream for images that announce a separate size.
    if (spec.separateImage)
        image->setSeparateImageSize(static_cast<unsigned long>(dds.size()));
    return image;
}

_sTexture* makeTexture(const SceneSpec& spec, uint32_t i, _sTextureImage* image)
{
    _sTexture* texture = _sTexture::_create();
    if (!texture)
        return nullptr;
    // A spec may name just its first textures; those past the end of the list get a numbered name.
    const std::string name = i < spec.textureNames.size() ? spec.textureNames[i] : numbered("texture", i);
    texture->name.set(name.c_str());
    texture->fullName.set(("textures/" + name).c_str());
    texture->width = uint16_t(spec.textureSize);
    texture->height = uint16_t(textureHeight(spec));
    // A mipLevels of 0 asks for the full chain, so 1 is the one value that turns mipmapping off.
    texture->useMipmap = spec.mipLevels != 1 ? 1 : 0;
    texture->textureImage = image;
    return texture;
}

// A fan of n vertices around the centre, written as a triangle list: 3 * (n - 2) indices.
void fillGeometry(_sGeometry* geometry, uint32_t n, uint32_t seed)
{
    // When the array cannot be made, the geometry is left untouched. fillSolidBox, fillMesh and
    // applyLookVertices therefore test vertexArray before they use its records.
    auto* array = _sVertexArrayPnCT::_create();
    if (!array)
        return;
    array->setVertexNumber(n);
    _sVertexPnCT* v = array->getRecords();
    for (uint32_t i = 0; v && i < n; ++i) {
        // t runs from 0 to (n - 1) / n, so x starts at -1 and stays below 1. The seed is the
        // shape's index, which shifts y and z and makes shapes of one scene differ.
        const float t = float(i) / float(n);
        v[i].position = {t * 2.0f - 1.0f, float((i * 7 + seed) % 13) / 13.0f - 0.5f,
                         float(seed % 5)};
        // In a signed 16-bit normal 32767 stands for 1.0, so this one points along +z.
        v[i].normal = {0, 0, 32767, 0};
        // The mask keeps the varying part to the lower 24 bits; however large the seed's product
        // grows, alpha stays 0xFF.
        v[i].color = 0xFF000000u | ((seed * 0x10203u + i) & 0xFFFFFFu);
        v[i].texCoord0 = {t, 1.0f - t};
    }
    geometry->vertexDesc = kPnCTDesc;
    geometry->vertexNumber = n;
    geometry->strideSize = kPnCTStride;
    geometry->vertexSize = n * kPnCTStride;
    geometry->vertexArray = array; // the creation link is the strong reference's
}

// A fan over n vertices, or (separateQuads) a fan over each run of four; either as a triangle
// list. A single quad gives the same indices both ways.
void fillDisplayList(_sDisplayList* list, _sGeometry* geometry, uint32_t n,
                     bool separateQuads = false)
{
    list->geometry = geometry;
    const uint32_t fan = separateQuads ? 4 : n;
    // Eight vertices give 2 * 2 = 4 triangles as separate quads, but 6 as one fan. n must be at
    // least 3, and a multiple of four for separate quads, or the vertices left over get no
    // triangle.
    const uint32_t triangles = (n / fan) * (fan - 2);
    list->index.setArraySize(int(triangles * 3));
    for (uint32_t t = 0; t < triangles; ++t) {
        // base is the first vertex of the fan that triangle t belongs to, and k its place in that
        // fan. With separate quads, t = 3 gives base 4 and k 1, so the indices 4, 6, 7. Indices
        // are 16 bits wide, which is why buildScene limits verticesPerShape to 0xFFFF.
        const uint32_t base = (t / (fan - 2)) * fan;
        const uint32_t k = t % (fan - 2);
        list->index[int(t * 3)] = uint16_t(base);
        list->index[int(t * 3 + 1)] = uint16_t(base + k + 1);
        list->index[int(t * 3 + 2)] = uint16_t(base + k + 2);
    }
    list->polygonNumber = triangles;
    list->createPrimitiveList(1);
    _sPrimitiveList* primitives =
        list->primitiveList.getSize() > 0 ? list->primitiveList[0] : nullptr;
    if (!primitives)
        return;
    primitives->name.set(list->name.getText());
    primitives->primitiveType = _sPrimitiveList::kTRIANGLES;
    primitives->primitiveNumber = triangles;
    primitives->indexStart = 0;
    primitives->indexNumber = triangles * 3;
    primitives->startNumber = 0;
    // endNumber is the last vertex that may be used, counted in, while vertexNumber is a count;
    // hence the difference of one.
    primitives->endNumber = n - 1;
    primitives->vertexNumber = n;
}

// Builds a flat tree: bone 0 is the root and the others are its direct children, chained through
// sibling. With four bones the root's child is bone 1, followed by 2 and 3. The database's shape
// headers must be filled in already, because bones take their pointers from that list.
void fillSkeleton(_sSkeleton* skeleton, uint32_t bones, _sSceneDatabase* db,
                  const std::vector<BoneLook>& looks, const std::string& name = "skeleton0")
{
    skeleton->name.set(name.c_str());
    skeleton->fullName.set(("skeletons/" + name).c_str());
    skeleton->createBone(bones);
    // The root takes no part in blending. Bone i has blend index i - 1, so four bones give three
    // blend matrices, 0 to 2.
    skeleton->blendBoneNumber = bones > 1 ? bones - 1 : 0;
    // Entries that createBone could not fill stay empty and are passed over.
    const uint32_t made = uint32_t(skeleton->bone.getSize());
    _sBone* root = made > 0 ? skeleton->bone[0] : nullptr;
    for (uint32_t i = 0; i < made; ++i) {
        _sBone* bone = skeleton->bone[int(i)];
        if (!bone)
            continue;
        bone->name.set(numbered("bone", i).c_str());
        bone->fullName.set((name + "/" + numbered("bone", i)).c_str());
        bone->parentIndex = i == 0 ? -1 : 0;
        bone->blendIndex = i == 0 ? -1 : int32_t(i - 1);
        bone->vertexBlendTarget = i != 0;
        // A bone without a look is placed at height i on the y axis, which keeps unplaced bones
        // apart. Positions are relative to the root, as it is the parent of the rest.
        const _sVector3d at = i < looks.size() ? _sVector3d{looks[i].x, looks[i].y, looks[i].z}
                                               : _sVector3d{0.0f, float(i), 0.0f};
        bone->mtxLocal.setTranslation(at);
        // The default matrix is copied after the translation is set, so the rest pose and the
        // current pose agree.
        bone->mtxDefault = bone->mtxLocal;
        bone->translation = at;
        // buildScene checked the index.
        if (i < looks.size() && looks[i].shapeHeader >= 0) {
            bone->shapeHeader = db->shapeHeader[looks[i].shapeHeader];
            bone->shapeHeaderIndex = looks[i].shapeHeader;
        }
        if (i > 0) {
            bone->parent = root;
            bone->parentName.set("bone0");
            // The last bone gets no sibling, which ends the chain.
            if (i + 1 < made)
                bone->sibling = skeleton->bone[int(i + 1)];
        }
    }
    if (!root)
        return;
    if (made > 1)
        root->child = skeleton->bone[1];
    // With no looks at all the root carries header 0, so a plain spec still attaches a shape. As
    // soon as one look is given, headers are attached by the looks alone.
    if (looks.empty() && db->shapeHeader.getSize() > 0) {
        root->shapeHeader = db->shapeHeader[0];
        root->shapeHeaderIndex = 0;
    }
}

// Lays a look over a state that buildScene has already given its textures and shader name. It has
// to run after those steps: it empties the texture list of an untextured look, and picks a
// skinning shader by whether a name is there.
void applyLookState(const ShapeLook& look, _sState* state)
{
    state->fillType = look.fillType;
    state->alphaRef = look.alphaRef;
    state->opacity = look.opacity;
    state->cullMode = look.cullMode;
    state->ambient = _sColor8(look.color);
    state->diffuse = _sColor8(look.color);
    state->constant = _sColor8(look.color);
    if (!look.textured)
        state->texture.setArraySize(0);
    if (!look.skinned)
        return;
    state->maxInfluence = 2;
    const char* name = state->shaderName.getText();
    // A shader named by the spec wins and keeps its description word. Otherwise name and word are
    // set as a pair, so that they agree; a word the spec gave without a name is replaced.
    if (!name || !*name) {
        state->shaderName.set(look.textured ? "s_L_T_W2" : "s_L_W2");
        state->shaderDesc = look.textured ? kDescLitTexturedW2 : kDescLitW2;
    }
}

// A box's corners: corner i has x, y, z at +h where bit 0, 1, 2 of i is set, else at -h. Its
// twelve triangles, counter-clockwise seen from outside.
const uint16_t kBoxTriangles[12][3] = {{4, 5, 7}, {4, 7, 6}, {1, 0, 2}, {1, 2, 3},
                                       {5, 1, 3}, {5, 3, 7}, {0, 4, 6}, {0, 6, 2},
                                       {6, 7, 3}, {6, 3, 2}, {0, 1, 5}, {0, 5, 4}};

_sVectorStruct3d boxCorner(uint32_t i, float h)
{
    // Corner 5, binary 101, with h = 1 is (1, -1, 1). kBoxTriangles and the outline both rely on
    // this numbering.
    return {i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h};
}

// A closed box: its eight corners, in the look's colour, and its twelve triangles.
void fillSolidBox(_sGeometry* geometry, _sDisplayList* list, const ShapeLook& look)
{
    // fillGeometry supplies the array and the size fields. Position and colour are then replaced,
    // while the normals stay along +z on all sides and the texture coordinates stay those of the
    // fan.
    fillGeometry(geometry, 8, 0);
    auto* array = static_cast<_sVertexArrayPnCT*>(geometry->vertexArray);
    _sVertexPnCT* v = array ? array->getRecords() : nullptr;
    for (uint32_t i = 0; v && i < 8; ++i) {
        v[i].position = boxCorner(i, look.boxHalf);
        v[i].color = look.color;
    }
    // This call links the geometry and creates the primitive list with its range of vertices 0 to
    // 7. Its fan has just 6 triangles, so the indices and counts are replaced by the box's 12
    // triangles below.
    fillDisplayList(list, geometry, 8);
    list->index.setArraySize(36);
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
            list->index[t * 3 + k] = kBoxTriangles[t][k];
    // The triangle count is held both by the list and by its primitive entry, and the two must be
    // changed together.
    list->polygonNumber = 12;
    if (list->primitiveList.getSize() > 0 && list->primitiveList[0]) {
        list->primitiveList[0]->primitiveNumber = 12;
        list->primitiveList[0]->indexNumber = 36;
    }
}

// A mesh look's vertices and triangles.
void fillMesh(_sGeometry* geometry, _sDisplayList* list, const ShapeLook& look)
{
    const uint32_t n = uint32_t(look.meshVertices.size());
    fillGeometry(geometry, n, 0);
    auto* array = static_cast<_sVertexArrayPnCT*>(geometry->vertexArray);
    _sVertexPnCT* v = array ? array->getRecords() : nullptr;
    // Clamping comes first so that the product fits 16 bits: -1 or less gives -32767, 0.5 gives
    // 16384, and 1 or more gives 32767.
    const auto pack = [](float c) { return int16_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 32767.0f)); };
    for (uint32_t i = 0; v && i < n; ++i) {
        const MeshVertex& m = look.meshVertices[i];
        v[i].position = {m.x, m.y, m.z};
        v[i].normal = {pack(m.nx), pack(m.ny), pack(m.nz), 0};
        v[i].color = m.color;
        v[i].texCoord0 = {m.u, m.v};
    }
    std::vector<uint16_t> indices;
    // An index past the last vertex becomes 0 instead of being dropped, because dropping one would
    // shift the grouping of all indices after it.
    for (uint16_t i : look.meshIndices)
        indices.push_back(i < n ? i : 0);
    uint32_t triangles = uint32_t(indices.size() / 3);
    // For a strip the indices must come in groups of six, each a quad written as a, b, c, a, c, d.
    // An incomplete group at the end is left out.
    if (look.meshStrip) {
        std::vector<uint16_t> strip;
        for (size_t q = 0; q + 6 <= indices.size(); q += 6) {
            const uint16_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 5];
            // Repeating the last index and the next first one joins two quads by triangles without
            // area. Quads 0, 1, 2, 3 and 4, 5, 6, 7 become 0 1 3 2 2 4 4 5 7 6. The second quad
            // starts at an even position, so its winding is kept.
            if (!strip.empty()) {
                strip.push_back(strip.back());
                strip.push_back(a);
            }
            // The order a, b, d, c makes the triangles a b d and b d c. A strip flips the winding
            // of every second triangle, so both face the same way as in the list.
            strip.insert(strip.end(), {a, b, d, c});
        }
        indices = strip;
        // A strip of m indices has m - 2 triangles, those without area included: 10 indices for
        // two quads give 8.
        triangles = indices.size() >= 2 ? uint32_t(indices.size() - 2) : 0;
    }
    // The 3 merely serves to link the geometry and create the primitive list with one triangle.
    // Everything derived from it, the vertex range included, is set again below from the real
    // mesh.
    fillDisplayList(list, geometry, 3);
    list->index.setArraySize(int(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        list->index[int(i)] = indices[i];
    list->polygonNumber = triangles;
    if (list->primitiveList.getSize() > 0 && list->primitiveList[0]) {
        _sPrimitiveList* primitives = list->primitiveList[0];
        if (look.meshStrip)
            primitives->primitiveType = _sPrimitiveList::kTRIANGLE_STRIP;
        primitives->primitiveNumber = triangles;
        primitives->indexNumber = uint32_t(indices.size());
        // The range the indices span: readers that copy a list check every index against it.
        primitives->endNumber = n > 0 ? n - 1 : 0;
        primitives->vertexNumber = n;
    }
}

// The bounds of a header's mesh looks: the sphere about the middle of their box, and the box's
// size. False when the header has none.
bool meshBounds(const std::vector<const ShapeLook*>& looks, _sVector4d* sphere, _sVector3d* size)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (const ShapeLook* look : looks) {
        for (const MeshVertex& m : look->meshVertices) {
            const float p[3] = {m.x, m.y, m.z};
            for (int k = 0; k < 3; ++k) {
                // The first vertex sets both corners. Starting from the zeros instead would
                // stretch the box to the origin for a mesh that lies away from it.
                lo[k] = any ? std::min(lo[k], p[k]) : p[k];
                hi[k] = any ? std::max(hi[k], p[k]) : p[k];
            }
            any = true;
        }
    }
    // Without a vertex the outputs are left unwritten, so a caller may read them only after true.
    if (!any)
        return false;
    // The radius is half the box's diagonal, which encloses the vertices but need not be the
    // tightest fit. A box of 2 x 2 x 2 gives about 1.73.
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    *sphere = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f,
               0.5f * std::sqrt(dx * dx + dy * dy + dz * dz)};
    *size = {dx, dy, dz};
    return true;
}

// The edges of a box's triangles with their opposite vertices, packed four corners an edge.
void fillOutlineGeometry(_sGeometry* geometry, const ShapeLook& look)
{
    auto* array = _sVertexArrayPBCT2W4::_create();
    if (!array)
        return;
    _sVectorStruct3d corner[8];
    for (uint32_t i = 0; i < 8; ++i)
        corner[i] = boxCorner(i, look.boxHalf);
    // Maps an edge to the third vertices of the triangles that share it. The ordered map also
    // fixes the order in which edges are written, so equal input gives equal records.
    std::map<uint32_t, std::vector<uint16_t>> opposites;
    const auto receive = [&opposites](uint16_t a, uint16_t b, uint16_t c) {
        // The larger index goes into the upper half, so an edge has one key whichever way a
        // triangle runs along it: 4 to 5 and 5 to 4 both give 0x00050004.
        const uint32_t id = a > b ? uint32_t(a) << 16 | b : uint32_t(b) << 16 | a;
        std::vector<uint16_t>& list = opposites[id];
        if (std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    for (const auto& t : kBoxTriangles) {
        receive(t[0], t[1], t[2]);
        receive(t[1], t[2], t[0]);
        receive(t[0], t[2], t[1]);
    }
    // The closed box yields 18 edges, thus 72 records. buildScene passes kBoxEdges * 4 to
    // fillDisplayList on its own, so the two numbers have to agree.
    array->setVertexNumber(uint32_t(opposites.size()) * 4);
    _sVertexPBCT2W4* v = array->getRecords();
    uint32_t n = 0;
    for (const auto& [id, list] : opposites) {
        const uint16_t p = uint16_t(id >> 16), q = uint16_t(id & 0xFFFF);
        // Edge 4-5 belongs to the triangles 4 5 7 and 0 5 4, so p = 5, q = 4, r = 7 and s = 0. An
        // edge with a single triangle would take s = p, which the border value in texCoord1 then
        // marks with 1.
        const uint16_t r = list[0], s = list.size() > 1 ? list[1] : p;
        for (uint32_t k = 0; v && k < 4; ++k, ++n) {
            _sVertexPBCT2W4& out = v[n];
            // Clearing the record first gives the members not assigned below, the weight words
            // among them, a fixed value in the file.
            std::memset(&out, 0, sizeof out);
            out.position = corner[p];
            out.normal = corner[q];
            out.tangent = {corner[r].x, corner[r].y, corner[r].z, corner[s].z};
            out.texCoord0 = {corner[s].x, corner[s].y};
            // The four records of an edge are alike except for k, which tells the quad's corners
            // apart.
            out.texCoord1 = {float(k), s == p ? 1.0f : 0.0f};
        }
    }
    geometry->vertexDesc = kPBCT2W4Desc;
    geometry->vertexNumber = n;
    geometry->strideSize = sizeof(_sVertexPBCT2W4);
    geometry->vertexSize = n * uint32_t(sizeof(_sVertexPBCT2W4));
    geometry->vertexArray = array;
}

// The two halves of a skinned look, left then right, each a quad of corners (x0, y0), (x1, y0),
// (x1, y1), (x0, y1) bound wholly to its blend matrix.
void fillSkinnedGeometry(_sGeometry* geometry, const ShapeLook& look)
{
    auto* array = _sVertexArrayPnTW2::_create();
    if (!array)
        return;
    array->setVertexNumber(kSkinnedVertices);
    _sVertexPnTW2* v = array->getRecords();
    // Both halves have vertices of their own at the middle, so the quads can move apart when their
    // matrices differ.
    const float xm = (look.x0 + look.x1) * 0.5f;
    const float xs[2][2] = {{look.x0, xm}, {xm, look.x1}};
    for (uint32_t i = 0; v && i < kSkinnedVertices; ++i) {
        const uint32_t half = i / 4, corner = i % 4;
        // The corners run around the quad: 1 and 2 are on the right, 2 and 3 at the top. That
        // order suits the fan 0 1 2, 0 2 3 which fillDisplayList makes of each four.
        const bool right = corner == 1 || corner == 2, top = corner >= 2;
        v[i].position = {xs[half][right ? 1 : 0], top ? look.y1 : look.y0, look.z};
        v[i].normal = {0, 0, 32767, 0};
        // u covers 0 to 0.5 on the left half and 0.5 to 1 on the right, so one texture spans the
        // two quads.
        v[i].texCoord0 = {(float(half) + (right ? 1.0f : 0.0f)) * 0.5f, top ? 1.0f : 0.0f};
        // Weight A | weight B << 8 | index A << 16 | index B << 24: one full influence.
        const uint32_t index = look.skinIndex[half];
        // Index 2 gives 0x020200FF. The second influence repeats the index with weight 0, so it
        // names a matrix already in use and adds nothing. An index must fit in 8 bits, or it would
        // run into its neighbour.
        v[i].weight0 = 255u | index << 16 | index << 24;
    }
    geometry->vertexDesc = kPnTW2Desc;
    geometry->vertexNumber = kSkinnedVertices;
    geometry->strideSize = kPnTW2Stride;
    geometry->vertexSize = kSkinnedVertices * kPnTW2Stride;
    geometry->vertexArray = array;
}

// A far card: the look's quad of PCT vertices in its colour.
void fillCardGeometry(_sGeometry* geometry, const ShapeLook& look)
{
    auto* array = _sVertexArrayPCT::_create();
    if (!array)
        return;
    array->setVertexNumber(4);
    _sVertexPCT* v = array->getRecords();
    // The corners go around the quad, so the two fan triangles 0 1 2 and 0 2 3 cover it without
    // crossing. These records have no normal.
    const float corner[4][2] = {
        {look.x0, look.y0}, {look.x1, look.y0}, {look.x1, look.y1}, {look.x0, look.y1}};
    for (uint32_t i = 0; v && i < 4; ++i) {
        v[i].position = {corner[i][0], corner[i][1], look.z};
        v[i].color = look.color;
        v[i].texCoord0 = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
    }
    geometry->vertexDesc = _sGeometry::kDESC_POSITION | _sGeometry::kDESC_COLOR
                           | _sGeometry::kDESC_TEXCOORD0;
    geometry->vertexNumber = 4;
    geometry->strideSize = sizeof(_sVertexPCT);
    geometry->vertexSize = 4 * sizeof(_sVertexPCT);
    geometry->vertexArray = array;
}

// The look's vertex colours, and the corners of its quad (the geometry was made with 4 vertices
// for a quad).
void applyLookVertices(const ShapeLook& look, const _sGeometry* geometry)
{
    // The cast holds only for geometry that fillGeometry made. buildScene therefore calls this for
    // plain and quad looks and for no other kind.
    auto* array = static_cast<_sVertexArrayPnCT*>(geometry->vertexArray);
    _sVertexPnCT* v = array ? array->getRecords() : nullptr;
    if (!v)
        return;
    const float corner[4][2] = {
        {look.x0, look.y0}, {look.x1, look.y0}, {look.x1, look.y1}, {look.x0, look.y1}};
    for (uint32_t i = 0; i < geometry->vertexNumber; ++i) {
        // A look that is not a quad keeps its generated positions and has just its colour changed.
        // For a quad, i stays within the four corners because buildScene made the geometry with 4
        // vertices.
        if (look.quad) {
            v[i].position = {corner[i][0], corner[i][1], look.z};
            v[i].normal = {0, 0, 32767, 0};
            v[i].texCoord0 = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
        }
        v[i].color = look.color;
    }
}

// Creates an empty file with a unique name and returns its path, or an empty string when that
// fails. The file stays on disk, which keeps the name taken, and the caller has to remove it.
std::string temporaryPath(const char* extension)
{
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/scenegen_XXXXXX." + extension;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps writes the chosen characters into its argument, hence the writable copy. The suffix
    // length counts the dot too: 4 for "efz".
    const int fd = mkstemps(buffer.data(), int(std::strlen(extension) + 1));
    if (fd < 0)
        return std::string();
    close(fd);
    return std::string(buffer.data());
}

} // namespace

// Halves the sides level times, never below 1, and then counts bytes. The compressed formats store
// 4 x 4 blocks and round up, so a 2 x 2 level still takes a whole block. For 64 x 64, level 3 is 8
// x 8: 32 bytes as DXT1, 64 as DXT5 and 256 uncompressed.
uint64_t ddsLevelBytes(uint32_t width, uint32_t height, uint32_t level, TextureFormat format)
{
    uint64_t w = width, h = height;
    for (uint32_t l = 0; l < level; ++l) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    switch (format) {
    case TEXTURE_DXT1:
        return 8 * ((w + 3) / 4) * ((h + 3) / 4);
    case TEXTURE_DXT5:
        return 16 * ((w + 3) / 4) * ((h + 3) / 4);
    case TEXTURE_RGBA8:
        break;
    }
    return 4 * w * h;
}

// Writes the DDS signature and header, then fills the levels, which follow each other from the
// largest down without gaps. The same arguments give the same bytes on each call.
Bytes makeDds(uint32_t width, uint32_t height, uint32_t mipLevels, TextureFormat format,
              uint8_t seed)
{
    const uint32_t levels = mipLevels ? mipLevels : fullChainLevels(width, height);
    // The signature takes 4 bytes and the header 124. A 4 x 4 uncompressed image with its full
    // chain comes to 128 + 64 + 16 + 4 = 212 bytes.
    uint64_t total = 128;
    for (uint32_t l = 0; l < levels; ++l)
        total += ddsLevelBytes(width, height, l, format);
    Bytes out(size_t(total), 0);
    std::memcpy(out.data(), "DDS ", 4);
    const bool compressed = format != TEXTURE_RGBA8;
    // CAPS | HEIGHT | WIDTH | PIXELFORMAT, then PITCH or LINEARSIZE, MIPMAPCOUNT when chained.
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (compressed ? 0x80000 : 0x8);
    if (levels > 1)
        flags |= 0x20000;
    putWord(out, 4, 124);
    putWord(out, 8, flags);
    putWord(out, 12, height);
    putWord(out, 16, width);
    // The field's meaning depends on the flag chosen above: the size of the whole first level for
    // compressed data, the bytes of one row otherwise.
    putWord(out, 20, compressed ? uint32_t(ddsLevelBytes(width, height, 0, format)) : width * 4);
    putWord(out, 28, levels);
    putWord(out, 76, 32);
    if (compressed) {
        putWord(out, 80, 0x4); // the four-character code alone
        putWord(out, 84, format == TEXTURE_DXT1 ? kFourCC_DXT1 : kFourCC_DXT5);
    } else {
        putWord(out, 80, 0x41); // RGB with alpha
        putWord(out, 88, 32);
        // The masks for red, green, blue and alpha describe a word 0xAARRGGBB. That is why
        // makeImage can store the spec's texels with putWord as they are.
        putWord(out, 92, 0x00FF0000);
        putWord(out, 96, 0x0000FF00);
        putWord(out, 100, 0x000000FF);
        putWord(out, 104, 0xFF000000);
    }
    // The texture bit is always set; the bits for a complex surface and for mipmaps are added when
    // there is more than one level.
    putWord(out, 108, 0x1000 | (levels > 1 ? 0x400008 : 0));
    uint32_t state = 0x9E3779B9u ^ seed;
    // Fills all levels with repeatable noise. The top byte of the state is used because the low
    // bits of such a generator repeat after short periods.
    for (size_t i = 128; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = uint8_t(state >> 24);
    }
    return out;
}

// Returns a database that the caller must unlink, or null. The checks of the spec come before the
// first object is created, so a refused spec leaves nothing to release.
_sSceneDatabase* buildScene(const SceneSpec& spec)
{
    // The product is formed in 64 bits, so large spec values cannot wrap around and slip under the
    // object limit.
    const uint64_t shapes = uint64_t(spec.shapeHeaders) * spec.shapesPerHeader;
    // Per shape: the shape, its state, geometry, vertex array, display list and primitive list.
    const uint64_t objects = 1 + spec.shapeHeaders + shapes * 6 + uint64_t(spec.textures) * 2
                             + (spec.bones ? 1 + uint64_t(spec.bones) : 0);
    // n & (n - 1) is 0 just for a power of two or zero: 64 & 63 is 0, 48 & 47 is 32. A zero
    // textureSize is refused separately, while a zero textureHeight passes because it means
    // square.
    if (spec.verticesPerShape < 3 || spec.verticesPerShape > 0xFFFF || spec.textures == 0
        || spec.textureSize == 0 || spec.textureSize > 4096
        || (spec.textureSize & (spec.textureSize - 1)) != 0 || spec.textureHeight > 4096
        || (spec.textureHeight & (spec.textureHeight - 1)) != 0 || spec.shapesPerHeader == 0
        || spec.shapesPerHeader > _sShapeHeader::kMaxShapes || objects > kMaxStreamObjects)
        return nullptr;
    // The comparison is signed, so a negative index passes; fillSkeleton takes it as no header.
    for (const BoneLook& bone : spec.boneLooks)
        if (bone.shapeHeader >= int64_t(spec.shapeHeaders))
            return nullptr;
    uint64_t moreBones = 0;
    for (const std::vector<BoneLook>& skeleton : spec.moreSkeletons) {
        moreBones += 1 + skeleton.size();
        for (const BoneLook& bone : skeleton)
            if (bone.shapeHeader >= int64_t(spec.shapeHeaders))
                return nullptr;
    }
    // Further skeletons need the first one, because the skeleton list is created only when the
    // spec has bones.
    if (objects + moreBones > kMaxStreamObjects || (spec.bones == 0 && !spec.moreSkeletons.empty()))
        return nullptr;
    // An empty entry is allowed and leaves the generated noise in place. A filled one must cover
    // exactly the first level, since makeImage copies it without another check.
    for (const std::vector<uint32_t>& texels : spec.textureTexels)
        if (!texels.empty()
            && (spec.textureFormat != TEXTURE_RGBA8
                || texels.size() != uint64_t(spec.textureSize) * textureHeight(spec)))
            return nullptr;
    _sSceneDatabase* db = _sSceneDatabase::_create();
    if (!db)
        return nullptr;
    db->name.set(spec.name.c_str());
    db->fullName.set(("scenes/" + spec.name).c_str());
    db->magic = 0x53434E45; // "SCNE"
    db->version = spec.version;
    db->platform = spec.platform;
    db->converterVersion.set("scenegen 1");

    db->textureImage.setArraySize(int(spec.textures));
    db->texture.setArraySize(int(spec.textures));
    for (uint32_t i = 0; i < spec.textures; ++i) {
        _sTextureImage* image = makeImage(spec, i);
        adopt(db->textureImage, int(i), image);
        adopt(db->texture, int(i), makeTexture(spec, i, image));
        if (i < spec.textureTypes.size() && db->texture[int(i)])
            db->texture[int(i)]->textureType = spec.textureTypes[i];
    }

    db->shapeHeader.setArraySize(int(spec.shapeHeaders));
    db->state.setArraySize(int(shapes));
    db->geometry.setArraySize(int(shapes));
    db->displayList.setArraySize(int(shapes));
    // s numbers the shapes across all headers. With three shapes a header, shape 2 of header 1 has
    // s = 5. Per-shape lists of the spec may be shorter than the number of shapes; the rest get
    // defaults.
    uint32_t s = 0;
    for (uint32_t h = 0; h < spec.shapeHeaders; ++h) {
        _sShapeHeader* header = _sShapeHeader::_create();
        adopt(db->shapeHeader, int(h), header);
        header->name.set(numbered("header", h).c_str());
        header->fullName.set(("headers/" + numbered("header", h)).c_str());
        header->createShape(spec.shapesPerHeader);
        header->BSphere = {0.0f, 0.0f, 0.0f, 1.5f};
        header->BBoxSize = {2.0f, 2.0f, 2.0f};
        std::vector<const ShapeLook*> meshLooks;
        for (uint32_t k = 0; k < spec.shapesPerHeader; ++k, ++s) {
            _sState* state = _sState::_create();
            _sGeometry* geometry = _sGeometry::_create();
            _sDisplayList* list = _sDisplayList::_create();
            adopt(db->state, int(s), state);
            adopt(db->geometry, int(s), geometry);
            adopt(db->displayList, int(s), list);
            // Whichever of the three were made are already in the database's lists, so unlinking
            // the database is the only cleanup here.
            if (!state || !geometry || !list) {
                db->unlink();
                return nullptr;
            }
            state->name.set(s < spec.stateNames.size() ? spec.stateNames[s].c_str()
                                                       : numbered("state", s).c_str());
            state->fullName.set(("states/" + numbered("state", s)).c_str());
            state->texture.setArraySize(1);
            // Textures are dealt out in turn: with two of them, shapes 0, 1, 2 get textures 0, 1,
            // 0. The check for zero textures keeps the remainder defined.
            state->texture[0] = db->texture[int(s % spec.textures)];
            if (s < spec.stateShaderNames.size())
                state->shaderName.set(spec.stateShaderNames[s].c_str());
            if (s < spec.stateShaderDescs.size())
                state->shaderDesc = spec.stateShaderDescs[s];
            // A list given by the spec replaces the single default texture. An index past the last
            // texture leaves that unit empty, so the units after it keep their places.
            if (s < spec.stateTextures.size()) {
                const std::vector<uint32_t>& units = spec.stateTextures[s];
                state->texture.setArraySize(int(units.size()));
                for (std::size_t u = 0; u < units.size(); ++u)
                    state->texture[int(u)] =
                        units[u] < spec.textures ? db->texture[int(units[u])] : nullptr;
            }
            if (s < spec.stateUserParameters.size()) {
                const auto& parameters = spec.stateUserParameters[s];
                state->userParameter.setArraySize(int(parameters.size()));
                for (std::size_t p = 0; p < parameters.size(); ++p) {
                    const SceneSpec::UserParameter& given = parameters[p];
                    state->userParameter[int(p)].setName(given.name.c_str());
                    state->userParameter[int(p)].setValue(
                        _sVariant(_sVector4d{given.x, given.y, given.z, given.w}));
                }
            }
            const ShapeLook* look = s < spec.shapeLooks.size() ? &spec.shapeLooks[s] : nullptr;
            // A look may ask for several kinds at once, and the first in the order skinned,
            // outline, solid, card, mesh wins. At most one of these flags is true, which the
            // branches below depend on.
            const bool skinned = look && look->skinned;
            const bool outline = look && look->outlineBox && !skinned;
            const bool solid = look && look->solidBox && !skinned && !outline;
            const bool card = look && look->card && !skinned && !outline && !solid;
            const bool mesh = look && !look->meshVertices.empty() && !look->meshIndices.empty()
                              && !skinned && !outline && !solid && !card;
            if (mesh)
                meshLooks.push_back(look);
            // This count is used for fans and separate quads only; solid boxes and meshes work out
            // their own.
            const uint32_t vertices = skinned                          ? kSkinnedVertices
                                      : outline                        ? kBoxEdges * 4
                                      : look && (look->quad || card) ? 4
                                                                       : spec.verticesPerShape;
            geometry->name.set(numbered("geometry", s).c_str());
            if (skinned) {
                fillSkinnedGeometry(geometry, *look);
                // The flag belongs to the header, so one skinned shape marks the whole header as
                // blended.
                header->flag |= _sShapeHeader::kFLAG_VERTEX_BLEND;
            } else if (outline) {
                fillOutlineGeometry(geometry, *look);
            } else if (card) {
                fillCardGeometry(geometry, *look);
            } else if (!solid && !mesh) {
                fillGeometry(geometry, vertices, s);
            }
            list->name.set(numbered("displayList", s).c_str());
            // Meshes and solid boxes fill geometry and display list in one call, because their
            // triangles are not a fan. For the other kinds the geometry is ready by now.
            if (mesh)
                fillMesh(geometry, list, *look);
            else if (solid)
                fillSolidBox(geometry, list, *look);
            else
                fillDisplayList(list, geometry, vertices, skinned || outline);
            _sShape* shape = header->shape[int(k)];
            shape->name.set(s < spec.shapeNames.size() ? spec.shapeNames[s].c_str()
                                                       : numbered("shape", s).c_str());
            shape->state = state;
            shape->displayList = list;
            shape->BSphere = header->BSphere;
            shape->BBoxSize = header->BBoxSize;
            if (look)
                applyLookState(*look, state);
            // Left over are the plain and quad looks, whose records came from fillGeometry and
            // have the type applyLookVertices casts to.
            if (look && !skinned && !outline && !solid && !card && !mesh)
                applyLookVertices(*look, geometry);
        }
        _sVector4d sphere;
        _sVector3d size;
        // Mesh looks replace the fixed default bounds. The header and all its shapes share one
        // sphere and box around the header's meshes together, and shapes of other kinds in that
        // header get them too.
        if (meshBounds(meshLooks, &sphere, &size)) {
            header->BSphere = sphere;
            header->BBoxSize = size;
            for (uint32_t k = 0; k < spec.shapesPerHeader; ++k)
                if (_sShape* shape = header->shape[int(k)]) {
                    shape->BSphere = sphere;
                    shape->BBoxSize = size;
                }
        }
    }

    if (spec.bones > 0) {
        db->skeleton.setArraySize(int(1 + spec.moreSkeletons.size()));
        _sSkeleton* skeleton = _sSkeleton::_create();
        adopt(db->skeleton, 0, skeleton);
        fillSkeleton(skeleton, spec.bones, db, spec.boneLooks);
        for (size_t k = 0; k < spec.moreSkeletons.size(); ++k) {
            const std::vector<BoneLook>& looks = spec.moreSkeletons[k];
            _sSkeleton* more = _sSkeleton::_create();
            adopt(db->skeleton, int(k + 1), more);
            // A further skeleton takes its bone count from its looks, and an empty list still
            // gives it one bone. Names go on from "skeleton1", as the first has the default name.
            if (more)
                fillSkeleton(more, uint32_t(looks.empty() ? 1 : looks.size()), db, looks,
                             numbered("skeleton", uint32_t(k + 1)));
        }
    }
    // The stored counts are read back from the lists, so they must be set after the last list has
    // its size.
    db->textureSize = uint32_t(db->texture.getSize());
    db->textureImageSize = uint32_t(db->textureImage.getSize());
    db->shapeHeaderSize = uint32_t(db->shapeHeader.getSize());
    db->geometrySize = uint32_t(db->geometry.getSize());
    db->displayListSize = uint32_t(db->displayList.getSize());
    db->skeletonSize = uint32_t(db->skeleton.getSize());
    return db;
}

// Returns the stream's bytes, or none on any failure. The extension selects the output form, and
// "efz" takes a detour through a temporary file that is read back.
Bytes serialize(morvane::Object* root, const char* extension)
{
    if (!root || !extension)
        return Bytes();
    const std::string fileName = std::string("scene.") + extension;
    if (std::strcmp(extension, "efz") == 0) {
        // The LZW form comes from its handler's own file stream.
        const std::string path = temporaryPath(extension);
        if (path.empty())
            return Bytes();
        Bytes out;
        morvane::Serializer serializer;
        const bool written = serializer.serialize(root, path.c_str(), "scene", nullptr);
        const bool read = written && readFile(path, &out);
        // The temporary file is removed whether or not writing and reading worked.
        std::remove(path.c_str());
        return read ? out : Bytes();
    }
    morvane::Serializer serializer;
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    if (!serializer.serialize(root, fileName.c_str(), "scene", &stream))
        return Bytes();
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

Bytes serializeBigEndian(morvane::Object* root)
{
    if (!root)
        return Bytes();
    // An extension no scene file uses; the handler lives only while it is registered.
    static const char* const kExtension = "sgb";
    morvane::SerializeHandlerBinaryBE handler;
    // The handler is a local object, so it must be unregistered before this function returns.
    // Between the two calls there is no other way out.
    if (!morvane::Serializer::registerHandler(&handler, kExtension))
        return Bytes();
    Bytes out = serialize(root, kExtension);
    morvane::Serializer::unregisterHandler(&handler);
    return out;
}

// Writes the database and, for images that announce a separate size, puts their data behind the
// stream with offsets that point to it. Those images lose their data in the process, so the
// database is not fit for a second call of this kind.
Bytes serializeScene(_sSceneDatabase* database, const char* extension)
{
    if (!database)
        return Bytes();
    // The separate data, in image order, taken out of the images.
    Bytes separate;
    std::vector<std::pair<_sTextureImage*, uint64_t>> placed;
    for (int i = 0; i < database->textureImage.getSize(); ++i) {
        _sTextureImage* image = database->textureImage[i];
        if (!image || image->getSeparateImageSize() == 0)
            continue;
        const _sFile& file = image->getFile();
        if (file.getBuffer() && file.getFileSize()) {
            // The bytes are copied before deleteTextureFile, as the pointer leads into the image's
            // own buffer. The position noted for each image counts from the start of the separate
            // data.
            const auto* bytes = static_cast<const uint8_t*>(file.getBuffer());
            placed.push_back({image, separate.size()});
            separate.insert(separate.end(), bytes, bytes + file.getFileSize());
            image->setSeparateImageSize(file.getFileSize());
            image->deleteTextureFile();
        } else {
            placed.push_back({image, separate.size()});
        }
    }
    if (placed.empty())
        return serialize(database, extension);
    // Only the plain forms let a reader find the end of the stream.
    if (std::strcmp(extension, "efz") == 0)
        return Bytes();
    // The offsets are fixed-size fields, so the stream's length does not depend on their values.
    for (auto& [image, at] : placed)
        image->setSeparateImageOffset(static_cast<unsigned long>(1 + at));
    // The first pass only measures the stream. If it takes 5000 bytes and two images have 200 and
    // 300, the second pass stores the offsets 5000 and 5200, and the result is 5500 bytes long.
    const Bytes measured = serialize(database, extension);
    // The whole file has to stay within 32 bits.
    if (measured.empty() || measured.size() + separate.size() > 0xFFFFFFFFull)
        return Bytes();
    for (auto& [image, at] : placed)
        image->setSeparateImageOffset(static_cast<unsigned long>(measured.size() + at));
    Bytes out = serialize(database, extension);
    // A second stream of another length would make the stored offsets point to the wrong place, so
    // nothing is returned.
    if (out.size() != measured.size())
        return Bytes();
    out.insert(out.end(), separate.begin(), separate.end());
    return out;
}

Bytes writeScene(const SceneSpec& spec, const char* extension)
{
    _sSceneDatabase* db = buildScene(spec);
    if (!db)
        return Bytes();
    Bytes out = serializeScene(db, extension);
    // The bytes are complete by now and do not depend on the database. It is released on failure
    // as well, when out is empty.
    db->unlink();
    return out;
}

// Replaces an existing file. The folder must already exist, since opening a stream does not create
// one.
bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// If the file cannot be opened, out keeps its former contents. An empty file counts as success and
// leaves out empty.
bool readFile(const std::string& path, Bytes* out)
{
    if (!out)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Makes a quad look with (x0, y0) as the corner at texture coordinate (0, 0) and (x1, y1) at (1,
// 1). Members not set here, z among them, keep the defaults of ShapeLook.
ShapeLook flatQuad(float x0, float y0, float x1, float y1, bool textured, uint32_t color)
{
    ShapeLook look;
    look.quad = true;
    look.textured = textured;
    look.cullMode = 2;
    look.color = color;
    look.x0 = x0;
    look.y0 = y0;
    look.x1 = x1;
    look.y1 = y1;
    return look;
}

} // namespace scenegen
