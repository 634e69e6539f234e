/*
 * Builds the files of a small test cast: a skinned body, a face plate with blend targets, texture
 * images, a round shadow, a texture name table and edge flags. The scene writers share one path:
 * newDatabase makes an empty database, helpers create objects and park them in g_pending through
 * append, and written commits the lists, serialises the database and releases it. Objects refer to
 * each other by pointer while they are built, so geometry comes before its display list, and
 * headers before the skeleton that carries them. writeCast then stores one set of these bytes
 * under every key, beside an ini file that lists the paths.
 */
#include "tools/scenegen/SceneGenCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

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

namespace scenegen {

using namespace _sSerial;

namespace {

// Position, float normal, one texture set, the two-weight word: what the skinned toon shaders read.
constexpr uint32_t kPNTW2Desc = 0x623;
// Goes with the _sVertexPnCT records of writeCircleShadow: the description, the array class and
// the stride of a geometry have to change together.
constexpr uint32_t kPnCTDesc = 0x2029;
// Lit two-weight skinning with the skinned bit the character model tests.
constexpr uint32_t kSkinnedDesc = 0x10E;
// Blend matrix indices written into the vertices. They must equal the blend numbers of the "spine"
// and "head" bones in writeCharacterBody.
constexpr uint32_t kSpineMatrix = 0, kHeadMatrix = 1;
// Height of the head joint, and also the centre of the face box and the face plate; the hidden
// edge in characterEdgeFlags is derived from it too.
constexpr float kHeadY = 1.5f;

struct Vec
{
    float x, y, z;
};

struct Vertex
{
    Vec p, n;
    float u, v;
};

// 24 vertices (four a face, counter-clockwise seen from outside) and 36 indices, whose triangles
// run clockwise seen from outside: the engine's front faces (its cull mode 1 drops the others).
void boxVertices(Vec c, Vec h, std::vector<Vertex>* vertices, std::vector<uint16_t>* indices)
{
    // The axes u and v follow the face's axis cyclically (x: y, z; y: z, x; z: x, y), so u cross v
    // points along +axis and the corners run counter-clockwise for sign 1. For sign -1 the corners
    // are taken in reverse, which keeps them counter-clockwise from that side too.
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {1, -1}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Taken before the face's vertices are added, so the indices stay right when the
            // vector already holds other faces. The sixth face of a lone box has base 20.
            const uint16_t base = uint16_t(vertices->size());
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                const int kk = sign > 0 ? k : 3 - k;
                float p[3] = {c.x, c.y, c.z}, n[3] = {0, 0, 0};
                const float hh[3] = {h.x, h.y, h.z};
                p[axis] += sign * hh[axis];
                p[u] += su[kk] * hh[u];
                p[v] += sv[kk] * hh[v];
                n[axis] = float(sign);
                vertices->push_back({{p[0], p[1], p[2]},
                                     {n[0], n[1], n[2]},
                                     su[kk] * 0.5f + 0.5f,
                                     sv[kk] * 0.5f + 0.5f});
            }
            // Swapping the last two corners of each triangle turns the counter-clockwise corners
            // into clockwise triangles.
            for (uint16_t i : {0, 2, 1, 0, 3, 2})
                indices->push_back(uint16_t(base + i));
        }
    }
}

// Objects waiting for their database list: a list's size is set once (setting it again drops
// what it held), when the database is finished.
std::map<const void*, std::vector<void*>> g_pending;

// The key is the list's address, so the database must stay alive until commit. T is deduced from
// both arguments: the object has exactly the list's element type, which makes the cast back from
// void* in commit valid.
template <class T, bool strong>
void append(morvane::ObjectVector<T, strong>& list, T* object)
{
    g_pending[&list].push_back(object);
}

// What the list will hold, in its final order. The reference is good until commit erases the
// entry; a list that nothing was appended to gets an empty entry here.
template <class T, bool strong>
const std::vector<void*>& pendingOf(morvane::ObjectVector<T, strong>& list)
{
    return g_pending[&list];
}

// Sizes the list once and fills it in the order of the append calls, so a position in the pending
// vector is also the final index. A list without pending objects is set to size 0.
template <class T, bool strong>
void commit(morvane::ObjectVector<T, strong>& list)
{
    std::vector<void*>& objects = g_pending[&list];
    list.setArraySize(int(objects.size()));
    // The creation link of each object becomes the list's.
    for (size_t i = 0; i < objects.size(); ++i)
        list[int(i)] = static_cast<T*>(objects[i]);
    // Without this, a later database allocated at the same address would inherit these pointers.
    g_pending.erase(&list);
}

// One 4x4 level in a single colour. The seeded texels of makeDds are overwritten after the
// 128-byte header: 16 texels of 4 bytes, bytes 128 to 191.
_sTextureImage* colourImage(const std::string& name, uint32_t colour)
{
    _sTextureImage* image = _sTextureImage::_create();
    image->name.set(name.c_str());
    image->fullName.set(("images/" + name).c_str());
    Bytes dds = makeDds(4, 4, 1, TEXTURE_RGBA8);
    for (size_t t = 0; t < 16; ++t)
        std::memcpy(dds.data() + 128 + 4 * t, &colour, 4);
    image->setFileName((name + ".dds").c_str());
    image->readFileFromMemory(dds.data(), dds.size());
    image->setMaxMipmapLevel(0);
    return image;
}

// Makes an image and a texture of the same name and queues both, the texture pointing at its
// image. The width and height set here must stay those of colourImage.
_sTexture* colourTexture(_sSceneDatabase* db, const std::string& name, uint32_t colour,
                         uint8_t type)
{
    _sTextureImage* image = colourImage(name, colour);
    append(db->textureImage, image);
    _sTexture* texture = _sTexture::_create();
    texture->name.set(name.c_str());
    texture->fullName.set(("textures/" + name).c_str());
    texture->width = 4;
    texture->height = 4;
    texture->textureImage = image;
    texture->textureType = type;
    append(db->texture, texture);
    return texture;
}

// The version and platform are the SceneSpec defaults, which the upload accepts. The caller holds
// the database until it hands it to written, which unlinks it.
_sSceneDatabase* newDatabase(const char* name)
{
    _sSceneDatabase* db = _sSceneDatabase::_create();
    db->name.set(name);
    db->fullName.set((std::string("scenes/") + name).c_str());
    db->magic = 0x53434E45;
    db->version = 0x04112904;
    db->platform = 1;
    db->converterVersion.set("scenegen 1");
    return db;
}

// A state of the given name over textures; skinned states take the skinned description.
_sState* newState(_sSceneDatabase* db, const std::string& name,
                  const std::vector<_sTexture*>& textures, bool skinned, uint8_t fillType = 0)
{
    _sState* state = _sState::_create();
    state->name.set(name.c_str());
    state->fullName.set(("states/" + name).c_str());
    // The position in textures becomes the texture's place in the state, so callers list the base
    // map first and the highlight map second.
    state->texture.setArraySize(int(textures.size()));
    for (size_t i = 0; i < textures.size(); ++i)
        state->texture[int(i)] = textures[i];
    state->shaderDesc = skinned ? kSkinnedDesc : 0;
    state->maxInfluence = skinned ? 2 : 0;
    state->fillType = fillType;
    // Fill type 2 is the transparent group; 30 of 255 is about 12 percent, so what lies behind a
    // lens or under the shadow stays visible.
    if (fillType == 2)
        state->opacity = 30;
    append(db->state, state);
    return state;
}

// Binds every vertex wholly to one matrix. For matrix 1 the weight word is 0x010100FF: weight A
// 255, weight B 0, both indices 1. The second index names the same matrix, so it stays valid for a
// shader that reads two influences. An index above 255 would not fit its byte.
_sGeometry* skinnedGeometry(_sSceneDatabase* db, const std::string& name,
                            const std::vector<Vertex>& vertices, uint32_t matrix)
{
    auto* array = _sVertexArrayPNTW2::_create();
    array->setVertexNumber(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        _sVertexPNTW2& v = array->getRecords()[i];
        // Clears whatever the assignments below don't set, so no leftover memory reaches the file.
        std::memset(&v, 0, sizeof v);
        v.position = {vertices[i].p.x, vertices[i].p.y, vertices[i].p.z};
        v.normal = {vertices[i].n.x, vertices[i].n.y, vertices[i].n.z};
        v.texCoord0 = {vertices[i].u, vertices[i].v};
        // Weight A | weight B << 8 | index A << 16 | index B << 24: one full influence.
        v.weight0 = 255u | matrix << 16 | matrix << 24;
    }
    _sGeometry* g = _sGeometry::_create();
    g->name.set(name.c_str());
    g->fullName.set(("geometries/" + name).c_str());
    g->vertexArray = array;
    g->vertexDesc = kPNTW2Desc;
    g->vertexNumber = uint32_t(vertices.size());
    g->strideSize = sizeof(_sVertexPNTW2);
    // The size of the whole vertex block in bytes, not of one vertex.
    g->vertexSize = g->vertexNumber * g->strideSize;
    append(db->geometry, g);
    return g;
}

// One primitive list over all indices, which must come three to a triangle. The vertex range runs
// from 0 to the largest index used: a box has 36 indices, 12 triangles, end number 23 and 24
// vertices.
_sDisplayList* triangleList(_sSceneDatabase* db, const std::string& name, _sGeometry* g,
                            const std::vector<uint16_t>& indices)
{
    _sDisplayList* list = _sDisplayList::_create();
    list->name.set(name.c_str());
    list->fullName.set(("displayLists/" + name).c_str());
    list->geometry = g;
    list->index.setArraySize(int(indices.size()));
    uint16_t largest = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        list->index[int(i)] = indices[i];
        largest = std::max(largest, indices[i]);
    }
    list->polygonNumber = uint32_t(indices.size() / 3);
    list->createPrimitiveList(1);
    _sPrimitiveList* p = list->primitiveList[0];
    p->name.set(name.c_str());
    p->primitiveType = _sPrimitiveList::kTRIANGLES;
    p->primitiveNumber = uint32_t(indices.size() / 3);
    p->indexStart = 0;
    p->indexNumber = uint32_t(indices.size());
    p->startNumber = 0;
    p->endNumber = largest;
    p->vertexNumber = uint32_t(largest) + 1;
    append(db->displayList, list);
    return list;
}

// A header with a single shape, so both get the same bounds. skinned has to agree with the state
// and the geometry behind list, since it sets only the header's flag.
_sShapeHeader* header(_sSceneDatabase* db, const std::string& name, _sState* state,
                      _sDisplayList* list, bool skinned, Vec centre, Vec half)
{
    _sShapeHeader* h = _sShapeHeader::_create();
    h->name.set(name.c_str());
    h->fullName.set(("headers/" + name).c_str());
    h->createShape(1);
    h->flag = skinned ? uint32_t(_sShapeHeader::kFLAG_VERTEX_BLEND) : 0u;
    // Half the box's diagonal, so the sphere encloses the corners: half sizes of 0.25 give about
    // 0.433. The box size below is the full extent, hence the factor 2.
    const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    h->BSphere = {centre.x, centre.y, centre.z, radius};
    h->BBoxCenter = {centre.x, centre.y, centre.z};
    h->BBoxSize = {2 * half.x, 2 * half.y, 2 * half.z};
    _sShape* shape = h->shape[0];
    shape->name.set((name + "_shape").c_str());
    shape->state = state;
    shape->displayList = list;
    shape->BSphere = h->BSphere;
    shape->BBoxCenter = h->BBoxCenter;
    shape->BBoxSize = h->BBoxSize;
    append(db->shapeHeader, h);
    return h;
}

// c and h are in model space, not relative to a joint. The bone that carries the header therefore
// sits at the origin, and matrix alone decides which joint moves the box.
_sShapeHeader* skinnedBox(_sSceneDatabase* db, const std::string& name, _sState* state, Vec c,
                          Vec h, uint32_t matrix)
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    boxVertices(c, h, &vertices, &indices);
    _sGeometry* g = skinnedGeometry(db, name + "_geometry", vertices, matrix);
    return header(db, name, state, triangleList(db, name + "_dl", g, indices), true, c, h);
}

// One row of a skeleton table; parents are named by their position in the same table.
struct BoneDef
{
    const char* name;
    // -1 for a root. Otherwise it must be smaller than the bone's own position, because
    // addSkeleton reads the parent's world place while filling the child.
    int parent;
    // The matrix index that skinned vertices name, or -1 for a bone that moves no vertices.
    int blend;
    Vec at;
    _sShapeHeader* shape;
    // The face base's frame as the modelling tool leaves it: its X axis forward, Y down and Z
    // sideways, so that the character's head-shadow frame (this frame turned -90 degrees about
    // Y, then 180 about X) is upright and the head clippers lie on the head parts.
    bool faceBaseFrame = false;
};

// Fills the bones in table order, then links children and siblings in a second pass. blendMatrices
// must exceed the largest blend number in the table.
void addSkeleton(_sSceneDatabase* db, const char* name, const std::vector<BoneDef>& bones,
                 uint32_t blendMatrices)
{
    _sSkeleton* skeleton = _sSkeleton::_create();
    skeleton->name.set(name);
    skeleton->fullName.set((std::string("skeletons/") + name).c_str());
    skeleton->createBone(uint32_t(bones.size()));
    skeleton->blendBoneNumber = blendMatrices;
    // World translations at rest, for the bind matrices of the joints.
    std::vector<Vec> world(bones.size());
    // World places are sums of translations only. That is enough here because the one turned bone,
    // "kao", has no children.
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneDef& d = bones[i];
        const Vec up = d.parent >= 0 ? world[size_t(d.parent)] : Vec{0, 0, 0};
        world[i] = {up.x + d.at.x, up.y + d.at.y, up.z + d.at.z};
        _sBone* bone = skeleton->bone[int(i)];
        bone->name.set(d.name);
        bone->fullName.set((std::string(name) + "/" + d.name).c_str());
        bone->parentIndex = d.parent;
        bone->blendIndex = d.blend;
        bone->vertexBlendTarget = d.blend >= 0;
        bone->mtxLocal.setTranslation({d.at.x, d.at.y, d.at.z});
        if (d.faceBaseFrame) {
            // The matrix is symmetric, so it reads the same whether rows or columns hold the axes.
            // Only the turning part is replaced.
            const float frame[3][3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    bone->mtxLocal.m[r][c] = frame[r][c];
        }
        bone->translation = {d.at.x, d.at.y, d.at.z};
        // A joint's blend matrix is its world matrix times this: identity at rest.
        bone->mtxDefault = _sMatrix34::unit;
        // Vertices are stored in model space, so the joint's own place has to be taken off first.
        // The head joint at y 1.5 gets a translation of -1.5, and the product at rest leaves
        // vertices where they are.
        if (d.blend >= 0)
            bone->mtxDefault.setTranslation({-world[i].x, -world[i].y, -world[i].z});
        if (d.shape) {
            bone->shapeHeader = d.shape;
            // The list itself is still empty at this point, so the index comes from the pending
            // headers; commit keeps their order. In the body file "c_glass_lens" is queued fourth
            // and gets index 3. A header must be queued before the skeleton that names it.
            const std::vector<void*>& headers = pendingOf(db->shapeHeader);
            for (size_t k = 0; k < headers.size(); ++k)
                if (headers[k] == d.shape)
                    bone->shapeHeaderIndex = int32_t(k);
        }
        if (d.parent >= 0) {
            bone->parent = skeleton->bone[d.parent];
            bone->parentName.set(bones[size_t(d.parent)].name);
        }
    }
    // The first later bone with this parent becomes the child, the next later bone with the same
    // parent the sibling. In the body the root's child is "spine", whose sibling is "c_body" at
    // position 4; "eye_EX0" at 13 is followed by "eye_EX2" at 15.
    for (size_t i = 0; i < bones.size(); ++i) {
        _sBone* bone = skeleton->bone[int(i)];
        for (size_t k = i + 1; k < bones.size() && !bone->child; ++k)
            if (bones[k].parent == int(i))
                bone->child = skeleton->bone[int(k)];
        for (size_t k = i + 1; k < bones.size() && !bone->sibling; ++k)
            if (bones[k].parent == bones[i].parent)
                bone->sibling = skeleton->bone[int(k)];
    }
    append(db->skeleton, skeleton);
}

// Run once per database: a second commit would find nothing pending and set each list to size 0.
void finish(_sSceneDatabase* db)
{
    commit(db->textureImage);
    commit(db->texture);
    commit(db->state);
    commit(db->geometry);
    commit(db->displayList);
    commit(db->shapeHeader);
    commit(db->skeleton);
    // The counts are read back from the lists, so they have to follow the commits.
    db->textureSize = uint32_t(db->texture.getSize());
    db->textureImageSize = uint32_t(db->textureImage.getSize());
    db->shapeHeaderSize = uint32_t(db->shapeHeader.getSize());
    db->geometrySize = uint32_t(db->geometry.getSize());
    db->displayListSize = uint32_t(db->displayList.getSize());
    db->skeletonSize = uint32_t(db->skeleton.getSize());
}

// Consumes the database: db must not be used afterwards. An empty result from serializeScene is
// passed on as it is.
Bytes written(_sSceneDatabase* db)
{
    finish(db);
    Bytes out = serializeScene(db);
    db->unlink();
    return out;
}

// Low byte first whatever the host's byte order: 4 becomes 04 00 00 00.
void putWord(Bytes* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}

// Writes the float's bit pattern through putWord: 1.0 becomes 00 00 80 3F.
void putFloat(Bytes* out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putWord(out, bits);
}

} // namespace

// The boxes are queued in the order of their creation, which fixes their header indices; the
// skeleton comes last so that it can look them up.
Bytes writeCharacterBody()
{
    _sSceneDatabase* db = newDatabase("character_body");
    _sTexture* skin = colourTexture(db, "body_tex", kCAST_BODY_COLOUR, 1);
    _sState* body = newState(db, "m_body", {skin}, true);
    // The head parts' self-shadow shader reads a highlight map beside the base map.
    _sTexture* highlight = colourTexture(db, "head_spec", 0xFF000000u, 5);
    _sState* head = newState(db, "m_face", {skin, highlight}, true);
    _sState* lens = newState(db, "m_glass_lens", {skin}, true, 2);
    const float hy = kHeadY;
    _sShapeHeader* torso =
        skinnedBox(db, "c_body", body, {0, 0.6f, 0}, {0.35f, 0.6f, 0.2f}, kSpineMatrix);
    _sShapeHeader* face =
        skinnedBox(db, "c_face", head, {0, hy, 0}, {0.25f, 0.25f, 0.25f}, kHeadMatrix);
    // The fringe overhangs the face plate: light from above the camera puts a band of the
    // forehead in its shadow.
    const float hairTop = hy + 0.36f, hairBack = -0.15f;
    // The box is worked out from its faces: the centre is the mean of two opposite faces, the half
    // size half their distance. The top lies at 1.86 and the back at -0.15; bottom and front come
    // from the shared fringe constants.
    _sShapeHeader* hair = skinnedBox(
        db, "c_fronthair", head,
        {0, (hairTop + kCAST_FRINGE_BOTTOM) * 0.5f, (hairBack + kCAST_FRINGE_FRONT) * 0.5f},
        {0.27f, (hairTop - kCAST_FRINGE_BOTTOM) * 0.5f, (kCAST_FRINGE_FRONT - hairBack) * 0.5f},
        kHeadMatrix);
    // Spans z 0.28 to 0.32, in front of the face box, whose front lies at 0.25.
    _sShapeHeader* glass = skinnedBox(db, "c_glass_lens", lens, {0, hy + 0.05f, 0.3f},
                                      {0.2f, 0.05f, 0.02f}, kHeadMatrix);
    // The open and closed forms of a hand use the same box and state and differ only in name, so
    // they look alike when drawn.
    const Vec hand = {0.08f, 0.08f, 0.08f};
    _sShapeHeader* rightOpen =
        skinnedBox(db, "c_handR_DEFAULT__te_0R", body, {0.5f, 0.6f, 0}, hand, kSpineMatrix);
    _sShapeHeader* rightFist =
        skinnedBox(db, "c_handR__te_3R", body, {0.5f, 0.6f, 0}, hand, kSpineMatrix);
    _sShapeHeader* leftOpen =
        skinnedBox(db, "c_handL_DEFAULT__te_0", body, {-0.5f, 0.6f, 0}, hand, kSpineMatrix);
    _sShapeHeader* leftFist =
        skinnedBox(db, "c_handL__te_2", body, {-0.5f, 0.6f, 0}, hand, kSpineMatrix);
    // The open eye is three times as high as the closed one (half heights 0.03 and 0.01) at the
    // same centre, so the two can be told apart in a picture.
    _sShapeHeader* eyeOpen = skinnedBox(db, "c_eye_open", head, {0, hy + 0.12f, 0.27f},
                                        {0.15f, 0.03f, 0.01f}, kHeadMatrix);
    _sShapeHeader* eyeShut = skinnedBox(db, "c_eye_closed", head, {0, hy + 0.12f, 0.27f},
                                        {0.15f, 0.01f, 0.01f}, kHeadMatrix);
    // The parent numbers are positions in this table: "eye_ctrl" is 12, "eye_EX0" 13 and "eye_EX2"
    // 15. Inserting a bone above them means renumbering. Bones that carry boxes hang at the origin
    // because the vertices already hold model places.
    addSkeleton(db, "body",
                {
                    {"root", -1, -1, {0, 0, 0}, nullptr},
                    {"spine", 0, 0, {0, 0, 0}, nullptr},
                    {"head", 1, 1, {0, hy, 0}, nullptr},
                    {"kao", 2, -1, {0, 0, 0}, nullptr, true},
                    {"c_body", 0, -1, {0, 0, 0}, torso},
                    {"c_face", 0, -1, {0, 0, 0}, face},
                    {"c_fronthair", 0, -1, {0, 0, 0}, hair},
                    {"c_glass_lens", 0, -1, {0, 0, 0}, glass},
                    {"c_handR_DEFAULT__te_0R", 0, -1, {0, 0, 0}, rightOpen},
                    {"c_handR__te_3R", 0, -1, {0, 0, 0}, rightFist},
                    {"c_handL_DEFAULT__te_0", 0, -1, {0, 0, 0}, leftOpen},
                    {"c_handL__te_2", 0, -1, {0, 0, 0}, leftFist},
                    {"eye_ctrl", 0, -1, {0, 0, 0}, nullptr},
                    {"eye_EX0", 12, -1, {0, 0, 0}, nullptr},
                    {"c_eye_open", 13, -1, {0, 0, 0}, eyeOpen},
                    {"eye_EX2", 12, -1, {0, 0, 0}, nullptr},
                    {"c_eye_closed", 15, -1, {0, 0, 0}, eyeShut},
                    {"Shadow", 0, -1, {0, 0, 0}, nullptr},
                },
                2);
    return written(db);
}

// targets counts the base plate, so there are targets - 1 blend geometries; 0 and 1 both give
// none. Each target is also queued in the geometry list, where target t ends up at index t, after
// the plate at 0.
Bytes writeCharacterFace(uint32_t targets)
{
    _sSceneDatabase* db = newDatabase("character_face");
    _sTexture* base = colourTexture(db, "face_base", kCAST_FACE_COLOURS[0], 1);
    _sTexture* spec = colourTexture(db, "face_spec", 0xFF000000u, 5);
    _sState* state = newState(db, "m_face_plate", {base, spec}, true);
    const float z = kCAST_FACE_Z, y0 = kHeadY - 0.15f, y1 = kHeadY + 0.15f;
    // Targets share the plate's four vertices in the same order and differ only in height, so one
    // index list serves them all.
    auto plate = [&](float lift) {
        return std::vector<Vertex>{{{-0.2f, y0 + lift, z}, {0, 0, 1}, 0, 0},
                                   {{0.2f, y0 + lift, z}, {0, 0, 1}, 1, 0},
                                   {{0.2f, y1 + lift, z}, {0, 0, 1}, 1, 1},
                                   {{-0.2f, y1 + lift, z}, {0, 0, 1}, 0, 1}};
    };
    _sGeometry* g = skinnedGeometry(db, "face_plate", plate(0), kHeadMatrix);
    _sDisplayList* list = triangleList(db, "face_plate_dl", g, {0, 2, 1, 0, 3, 2});
    list->blendGeometry.setArraySize(int(targets > 0 ? targets - 1 : 0));
    for (uint32_t t = 1; t < targets; ++t) {
        // Integer division puts seven targets on each expression step, with thousandths telling
        // them apart inside it: target 15 is lifted by two steps plus 0.001.
        const float lift = float(t / 7) * kCAST_EXPRESSION_STEP + float(t % 7) * 0.001f;
        list->blendGeometry.setItem(
            int(t - 1),
            skinnedGeometry(db, "face_target" + std::to_string(t), plate(lift), kHeadMatrix));
    }
    _sShapeHeader* h = header(db, "face", state, list, true, {0, kHeadY, z}, {0.2f, 0.15f, 0.01f});
    // This skeleton has no joints of its own, while the plate's vertices name matrix 1, the head's
    // number in the body file.
    addSkeleton(db, "face", {{"c_face", -1, -1, {0, 0, 0}, h}}, 0);
    return written(db);
}

// Holds images only, without textures or states. They run base 0, spec 0, base 1, spec 1 and so
// on, the order in which characterTextureTable lists the names; the two must change together.
Bytes writeCharacterTextures()
{
    _sSceneDatabase* db = newDatabase("character_textures");
    for (uint32_t i = 0; i < 3; ++i) {
        append(db->textureImage,
               colourImage("face_base" + std::to_string(i), kCAST_FACE_COLOURS[i]));
        append(db->textureImage, colourImage("face_spec" + std::to_string(i), 0xFF000000u));
    }
    return written(db);
}

// A unit quad lying in the xz plane, raised by 0.001 above height 0. It is unskinned and has no
// skeleton, so its header stands alone in the database.
Bytes writeCircleShadow()
{
    _sSceneDatabase* db = newDatabase("circle_shadow");
    _sTexture* tex = colourTexture(db, "shadow_tex", kCAST_SHADOW_COLOUR, 1);
    _sState* state = newState(db, "m_shadow", {tex}, false, 2);
    auto* array = _sVertexArrayPnCT::_create();
    array->setVertexNumber(4);
    const float c[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    for (int i = 0; i < 4; ++i) {
        _sVertexPnCT& v = array->getRecords()[i];
        std::memset(&v, 0, sizeof v);
        v.position = {c[i][0], 0.001f, c[i][1]};
        v.normal = {0, 32767, 0, 0};
        v.color = 0xFFFFFFFFu;
        // Moves the corners from -0.5..0.5 to texture coordinates 0..1.
        v.texCoord0 = {c[i][0] + 0.5f, c[i][1] + 0.5f};
    }
    _sGeometry* g = _sGeometry::_create();
    g->name.set("shadow_geometry");
    g->vertexArray = array;
    g->vertexDesc = kPnCTDesc;
    g->vertexNumber = 4;
    g->strideSize = sizeof(_sVertexPnCT);
    g->vertexSize = 4 * g->strideSize;
    append(db->geometry, g);
    _sDisplayList* list = triangleList(db, "shadow_dl", g, {0, 1, 2, 0, 2, 3});
    header(db, "circle_shadow", state, list, false, {0, 0, 0}, {0.5f, 0.001f, 0.5f});
    return written(db);
}

// Each name is a 32-bit length and then its characters, with no terminator. "face_base0" takes 4 +
// 10 bytes, so a set with a one-digit number takes 28.
Bytes characterTextureTable(uint32_t sets)
{
    Bytes out;
    for (uint32_t i = 0; i < sets; ++i) {
        for (const char* kind : {"face_base", "face_spec"}) {
            const std::string name = kind + std::to_string(i);
            putWord(&out, uint32_t(name.size()));
            out.insert(out.end(), name.begin(), name.end());
        }
    }
    return out;
}

// The positions repeat corners of the torso and face boxes of writeCharacterBody; if those boxes
// move, these must follow. The result has 80 bytes: four words, twelve floats and four position
// indices.
Bytes characterEdgeFlags()
{
    // Positions 0-1: the torso's lower front edge (shown); 2-3: the head's top front edge (hidden).
    const float p[4][3] = {{-0.35f, 0.0f, 0.2f},
                           {0.35f, 0.0f, 0.2f},
                           {-0.25f, kHeadY + 0.25f, 0.25f},
                           {0.25f, kHeadY + 0.25f, 0.25f}};
    Bytes out;
    putWord(&out, 0);
    putWord(&out, 4);
    putWord(&out, 1);
    putWord(&out, 1);
    for (const auto& q : p)
        for (float f : q)
            putFloat(&out, f);
    // Two edges as pairs of positions: the hidden head edge (2, 3) comes first, then the shown
    // torso edge (0, 1).
    for (uint32_t v : {2u, 3u, 0u, 1u})
        putWord(&out, v);
    return out;
}

CastFiles writeCast(const std::string& folder)
{
    return writeCast(folder, {"CAST00", "CAST01"});
}

// The two cast keys followed by RIVAL_00 to RIVAL_47, 50 in all.
std::vector<std::string> gameCastKeys()
{
    std::vector<std::string> keys = {"CAST00", "CAST01"};
    for (int r = 0; r < 48; ++r) {
        char key[24];
        std::snprintf(key, sizeof key, "RIVAL_%02d", r);
        keys.push_back(key);
    }
    return keys;
}

// The slash at the end is needed: writeCast joins folder and file name without adding one.
CastFiles writeGameCast(const std::string& dataFolder)
{
    return writeCast(dataFolder + "/CHARACTER/", gameCastKeys());
}

// Names in files are relative to folder, while the ini text holds them with folder in front. Each
// key adds five files to the shadow and the ini, so two keys make 12 files and the 50 game keys
// 252.
CastFiles writeCast(const std::string& folder, const std::vector<std::string>& keys)
{
    CastFiles cast;
    cast.folder = folder;
    cast.keys = keys;
    cast.shadow = folder + "shadow.efo";
    cast.settings = folder + "CHARACTER_DATA.ini";
    // Every file is replaced whole: a run that stops half-way leaves the old cast.
    std::vector<RendererFile> files = {{"shadow.efo", writeCircleShadow()}};
    std::string ini = "[ SHADOW ]\nModel = " + cast.shadow + "\n[ CharacterOrder ]\n";
    for (size_t i = 0; i < cast.keys.size(); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "Character%02zu", i);
        ini += std::string(entry) + " = " + cast.keys[i] + "\n";
    }
    // The cast's members differ only in their keys: one set of files serves every copy.
    const Bytes body = writeCharacterBody(), face = writeCharacterFace(),
                textures = writeCharacterTextures(), table = characterTextureTable(),
                edges = characterEdgeFlags();
    for (const std::string& key : cast.keys) {
        files.push_back({key + "_body.efo", body});
        files.push_back({key + "_face.efo", face});
        files.push_back({key + "_tex.efo", textures});
        files.push_back({key + "_tex.tbl", table});
        files.push_back({key + "_flag.bin", edges});
        const std::string at = folder + key;
        ini += "[ " + key + " ]\nBodyModelData = " + at + "_body.efo\nFaceModelData = " + at
               + "_face.efo\nEdgeFlagData = " + at + "_flag.bin\nEdgeData = " + at
               + "_edge.dat\nTextureData = " + at + "_tex.efo\nTextureTable = " + at + "_tex.tbl\n";
    }
    // Queued last because the loop above is still adding a section per key to the text.
    files.push_back({"CHARACTER_DATA.ini", Bytes(ini.begin(), ini.end())});
    // The only report of a failed write; callers have to look at ok before using the paths.
    cast.ok = writeFiles(folder, files);
    return cast;
}

} // namespace scenegen
