// The scene files of tools/scenegen: the basic scene reads back as it was built, the separate
// image data lies where the images say, the LZW form reads from a file, every damaged variant is
// refused by reading or reads and is left to the upload as its stage says, and the fuzz seeds in
// fuzz/corpus/scene_load are the writer's output of today (RC_WRITE_SCENE_CORPUS rewrites them).

#include "tools/scenegen/SceneGen.h"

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
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace _sSerial;
using morvanetest::own;

namespace {

// The stream read into objects with a serializer of the test's own (no table, no GL).
struct Read
{
    // The serializer is used while db is being initialised, and members are initialised in the
    // order of their declaration, so serializer has to stay declared above db. The buffer type is
    // left to detection, which lets the same constructor read both byte orders. Users assert db
    // before they go on.
    explicit Read(const scenegen::Bytes& bytes)
        : db(own(_sSceneDatabase::dynamicCast(serializer.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO))))
    {}
    morvane::Serializer serializer;
    morvanetest::Owned<_sSceneDatabase> db;
};

} // namespace

// Verifies the bytes of a default scene, reads them into objects, then follows the references from
// header to shape, state, texture and image.
TEST(SceneGen, BasicSceneReadsBackAsBuilt)
{
    const scenegen::Bytes bytes = scenegen::writeScene(scenegen::SceneSpec());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(_sSceneDatabase::verifyFromMemory(bytes.data(), uint32_t(bytes.size())),
              _sSceneDatabase::kLOAD_OK);
    Read read(bytes);
    ASSERT_NE(read.db, nullptr);
    _sSceneDatabase& db = *read.db;
    EXPECT_STREQ(db.name.getText(), "scene");
    EXPECT_EQ(db.version, 0x04112904u);
    EXPECT_EQ(db.platform, 1u);
    ASSERT_EQ(db.shapeHeader.getSize(), 1);
    ASSERT_EQ(db.state.getSize(), 1);
    ASSERT_EQ(db.geometry.getSize(), 1);
    ASSERT_EQ(db.displayList.getSize(), 1);
    ASSERT_EQ(db.texture.getSize(), 1);
    ASSERT_EQ(db.textureImage.getSize(), 1);
    ASSERT_EQ(db.skeleton.getSize(), 1);

    _sShapeHeader* header = db.shapeHeader[0];
    ASSERT_EQ(header->shape.getSize(), 1);
    // Pointers are compared, not contents: a shape must refer to the very objects in the
    // database's lists. Equal copies would break code that changes a state through the list and
    // expects the shape to see it.
    EXPECT_EQ(header->shape[0]->state, db.state[0]);
    EXPECT_EQ(header->shape[0]->displayList, db.displayList[0]);
    ASSERT_EQ(db.state[0]->texture.getSize(), 1);
    EXPECT_EQ(db.state[0]->texture[0], db.texture[0]);
    EXPECT_EQ(db.texture[0]->textureImage, db.textureImage[0]);

    const _sTextureImage* image = db.textureImage[0];
    // The image is a whole DDS file held inside the object: 128 bytes of header plus 4 x 4 pixels
    // of 4 bytes, 192 in all.
    ASSERT_EQ(image->getFileSize(), 128u + 4 * 4 * 4) << "header and one 4x4 RGBA8 level";
    EXPECT_EQ(std::memcmp(image->getTexFile(), "DDS ", 4), 0);
    EXPECT_FALSE(image->isSeparateImage());

    const _sGeometry* geometry = db.geometry[0];
    // The three sizes depend on each other: 4 vertices of 32 bytes make a vertexSize of 128 bytes.
    EXPECT_EQ(geometry->vertexNumber, 4u);
    EXPECT_EQ(geometry->strideSize, 32u);
    EXPECT_EQ(geometry->vertexSize, 128u);
    ASSERT_NE(_sVertexArrayPnCT::dynamicCast(geometry->vertexArray), nullptr)
        << "a PnCT vertex array";
    EXPECT_EQ(geometry->vertexArray->getVertexNumber(), 4u);

    const _sDisplayList* list = db.displayList[0];
    EXPECT_EQ(list->geometry, db.geometry[0]);
    // Six indices over four vertices form two triangles that share an edge, drawn by a single
    // triangle list.
    ASSERT_EQ(list->index.getSize(), 6);
    ASSERT_EQ(list->primitiveList.getSize(), 1);
    EXPECT_EQ(list->primitiveList[0]->primitiveType, uint32_t(_sPrimitiveList::kTRIANGLES));
    EXPECT_EQ(list->primitiveList[0]->indexNumber, 6u);

    const _sSkeleton* skeleton = db.skeleton[0];
    ASSERT_EQ(skeleton->bone.getSize(), 3);
    // The three bones form a small tree: bone 0 has bone 1 as its child, and bone 2 hangs off bone
    // 1 as its sibling, so the walk has to follow both kinds of link to reach it.
    EXPECT_EQ(skeleton->checkHierarchy(), _sSkeleton::kHIERARCHY_OK);
    EXPECT_EQ(skeleton->bone[0]->shapeHeader, header);
    EXPECT_EQ(skeleton->bone[0]->child, skeleton->bone[1]);
    EXPECT_EQ(skeleton->bone[1]->sibling, skeleton->bone[2]);
    EXPECT_EQ(skeleton->getBoneByName("bone2"), skeleton->bone[2]);

    // With one shape and one texture, the header must report one opaque shape and one texture name
    // once initialize() has succeeded.
    EXPECT_TRUE(header->initialize());
    EXPECT_EQ(header->opaqueShapeNumber, 1);
    ASSERT_EQ(header->textureNameList.getSize(), 1);
    EXPECT_STREQ(header->textureNameList[0].getText(), "texture0");
}

// Gives the generator an explicit mesh instead of the default shape and checks that vertices,
// index ranges and bounds all follow from it.
TEST(SceneGen, AMeshLookKeepsItsVerticesTrianglesAndBounds)
{
    scenegen::SceneSpec spec;
    scenegen::ShapeLook look;
    // Two triangles of a 4 x 2 quad standing at x 10..14, z 3..5, facing -y, in two colours.
    const float nx = 0.0f, ny = -1.0f, nz = 0.0f;
    // Each row is position, normal, packed colour and texture coordinates. The lower edge has one
    // colour and the upper edge another, so vertices that were reordered would be noticed.
    look.meshVertices = {{10, 0, 3, nx, ny, nz, 0xFF102030u, 0, 0},
                         {14, 0, 3, nx, ny, nz, 0xFF102030u, 1, 0},
                         {14, 0, 5, nx, ny, nz, 0xFF405060u, 1, 1},
                         {10, 0, 5, nx, ny, nz, 0xFF405060u, 0, 1}};
    // Both triangles start at vertex 0 and share its diagonal to vertex 2.
    look.meshIndices = {0, 1, 2, 0, 2, 3};
    spec.shapeLooks.push_back(look);
    const scenegen::Bytes bytes = scenegen::writeScene(spec);
    ASSERT_FALSE(bytes.empty());
    Read read(bytes);
    ASSERT_NE(read.db, nullptr);
    const _sGeometry* geometry = read.db->geometry[0];
    ASSERT_EQ(geometry->vertexNumber, 4u);
    auto* array = _sVertexArrayPnCT::dynamicCast(geometry->vertexArray);
    ASSERT_NE(array, nullptr);
    const _sVertexPnCT* v = array->getRecords();
    EXPECT_FLOAT_EQ(v[2].position.x, 14.0f);
    EXPECT_FLOAT_EQ(v[2].position.z, 5.0f);
    // The normal's y of -1.0 is scaled by 32767, the largest signed 16-bit value, which gives
    // -32767.
    EXPECT_EQ(v[2].normal.y, -32767) << "unit normals packed to 16 bits";
    EXPECT_EQ(v[2].color, 0xFF405060u);
    EXPECT_FLOAT_EQ(v[3].texCoord0.y, 1.0f);
    const _sDisplayList* list = read.db->displayList[0];
    ASSERT_EQ(list->index.getSize(), 6);
    EXPECT_EQ(list->index[5], 3);
    // Six indices at three per triangle give 2 primitives. The range of vertices used is inclusive
    // at both ends, so 0 to 3 covers 4 vertices.
    EXPECT_EQ(list->primitiveList[0]->primitiveNumber, 2u);
    EXPECT_EQ(list->primitiveList[0]->startNumber, 0u);
    EXPECT_EQ(list->primitiveList[0]->endNumber, 3u) << "the range spans every vertex";
    EXPECT_EQ(list->primitiveList[0]->vertexNumber, 4u);
    // A header's bounds enclose its meshes, or the scenery is culled where it stands.
    const _sShapeHeader* header = read.db->shapeHeader[0];
    // The centre is the middle of the extents: x from 10 to 14 gives 12, z from 3 to 5 gives 4.
    EXPECT_FLOAT_EQ(header->BSphere.x, 12.0f);
    EXPECT_FLOAT_EQ(header->BSphere.z, 4.0f);
    // The radius reaches from the centre to a corner, with half extents 2 and 1: the square root
    // of 4 + 1.
    EXPECT_FLOAT_EQ(header->BSphere.w, std::sqrt(5.0f));
    // The box size is the full width, 14 - 10 = 4, and not the half extent.
    EXPECT_FLOAT_EQ(header->BBoxSize.x, 4.0f);
    // The header has just this one shape, so its sphere and the shape's have the same radius.
    EXPECT_FLOAT_EQ(header->shape[0]->BSphere.w, header->BSphere.w);
}

// With separateImage set, the image objects carry only an offset and a size, and the DDS files
// themselves lie behind the stream in the same buffer.
TEST(SceneGen, SeparateImageDataFollowsTheStream)
{
    scenegen::SceneSpec spec;
    spec.textures = 2;
    spec.shapesPerHeader = 2;
    spec.textureSize = 8;
    // A level count of 0 asks for the full chain, which for 8 x 8 has four levels.
    spec.mipLevels = 0;
    spec.textureFormat = scenegen::TEXTURE_DXT5;
    spec.separateImage = true;
    const scenegen::Bytes bytes = scenegen::writeScene(spec);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(_sSceneDatabase::verifyFromMemory(bytes.data(), uint32_t(bytes.size())),
              _sSceneDatabase::kLOAD_OK);
    Read read(bytes);
    ASSERT_NE(read.db, nullptr);
    ASSERT_EQ(read.db->textureImage.getSize(), 2);
    // 8x8, 4x4, 2x2, 1x1 of 16-byte blocks: 64 + 16 + 16 + 16.
    const uint64_t share = 128 + 64 + 16 + 16 + 16;
    // Holds the end of the previous image's share, which is where the next one has to begin.
    uint64_t end = 0;
    for (int i = 0; i < 2; ++i) {
        const _sTextureImage* image = read.db->textureImage[i];
        EXPECT_TRUE(image->isSeparateImage());
        EXPECT_EQ(image->getFileSize(), 0u) << "no embedded data";
        EXPECT_EQ(image->getSeparateImageSize(), share);
        const uint64_t offset = image->getSeparateImageOffset();
        // The offset comes out of the stream, so it is checked against the buffer before the bytes
        // it points to are read.
        ASSERT_LE(offset + share, bytes.size());
        EXPECT_EQ(std::memcmp(bytes.data() + offset, "DDS ", 4), 0) << "image " << i;
        // Bytes 84 to 87 of a DDS file hold the four-character format code, here DXT5. Its first
        // and last characters are checked.
        EXPECT_EQ(bytes[size_t(offset) + 84], 'D');
        EXPECT_EQ(bytes[size_t(offset) + 87], '5');
        if (i == 0) {
            // Each share is 240 bytes, 128 of header and 112 of blocks, so with two images the
            // first one starts 480 bytes before the end.
            EXPECT_EQ(offset, bytes.size() - 2 * share) << "the block starts where the stream ends";
        } else {
            EXPECT_EQ(offset, end) << "shares lie in image order, back to back";
        }
        end = offset + share;
    }
    // The last share ends exactly with the buffer, so no padding or stray bytes follow it.
    EXPECT_EQ(end, bytes.size());
    // The LZW form cannot carry separate data: its reader could not find the stream's end.
    EXPECT_TRUE(scenegen::writeScene(spec, "efz").empty());
}

TEST(SceneGen, CompressedFormReadsFromAFile)
{
    // The same scene is written twice and only the extension differs, so that is what selects the
    // compressed form.
    const scenegen::Bytes plain = scenegen::writeScene(scenegen::SceneSpec(), "efo");
    const scenegen::Bytes packed = scenegen::writeScene(scenegen::SceneSpec(), "efz");
    ASSERT_FALSE(packed.empty());
    EXPECT_NE(packed, plain);
    // mkdtemp() writes the final name over the trailing X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char dir[] = "/tmp/scenegen_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/basic.efz";
    ASSERT_TRUE(scenegen::writeFile(path, packed));
    morvane::Serializer serializer;
    auto db = own(_sSceneDatabase::dynamicCast(serializer.deserialize(path.c_str(), nullptr)));
    // The file goes first because rmdir() removes only an empty directory. Both calls come before
    // the assertions, so a failed read leaves nothing behind in /tmp.
    std::remove(path.c_str());
    rmdir(dir);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->shapeHeader.getSize(), 1);
    ASSERT_EQ(db->skeleton.getSize(), 1);
    EXPECT_EQ(db->skeleton[0]->bone.getSize(), 3);
}

TEST(SceneGen, BigEndianFormReadsAsTheLittleEndianOne)
{
    _sSceneDatabase* built = scenegen::buildScene(scenegen::SceneSpec());
    ASSERT_NE(built, nullptr);
    // Both streams are written from the same built scene, which leaves the byte order as the only
    // thing that differs, and the scene is released once both exist.
    const scenegen::Bytes big = scenegen::serializeBigEndian(built);
    const scenegen::Bytes little = scenegen::serialize(built);
    built->unlink();
    ASSERT_FALSE(big.empty());
    // The four-byte mark at the start appears reversed between the two forms, which lets a reader
    // recognise the byte order.
    EXPECT_EQ(std::memcmp(big.data(), "XRKQ", 4), 0);
    EXPECT_EQ(std::memcmp(little.data(), "QKRX", 4), 0);
    EXPECT_EQ(big.size(), little.size());
    EXPECT_EQ(morvane::Serializer::getHandlerByExtension("sgb"), nullptr)
        << "the handler is gone again";
    Read a(big);
    Read b(little);
    ASSERT_NE(a.db, nullptr);
    ASSERT_NE(b.db, nullptr);
    // Written again in one byte order, both read the same.
    EXPECT_EQ(scenegen::serialize(a.db.get()), scenegen::serialize(b.db.get()));
    ASSERT_EQ(a.db->geometry.getSize(), 1);
    auto* va = _sVertexArrayPnCT::dynamicCast(a.db->geometry[0]->vertexArray);
    auto* vb = _sVertexArrayPnCT::dynamicCast(b.db->geometry[0]->vertexArray);
    ASSERT_NE(va, nullptr);
    ASSERT_NE(vb, nullptr);
    // Compares the records of all four vertices as raw memory, so every component must have been
    // swapped at its own width: a packed colour as one 32-bit value, a normal in 16-bit parts.
    EXPECT_EQ(std::memcmp(va->getRecords(), vb->getRecords(), 4 * sizeof(_sVertexPnCT)), 0);
}

TEST(SceneGen, BuildRefusesSpecsOutOfRange)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(scenegen::SceneSpec& s);
    };
    const Case cases[] = {
        {"two vertices", [](scenegen::SceneSpec& s) { s.verticesPerShape = 2; }},
        {"more vertices than 16-bit indices reach",
         [](scenegen::SceneSpec& s) { s.verticesPerShape = 70000; }},
        {"texture size not a power of two", [](scenegen::SceneSpec& s) { s.textureSize = 12; }},
        {"no texture", [](scenegen::SceneSpec& s) { s.textures = 0; }},
        {"header without shapes", [](scenegen::SceneSpec& s) { s.shapesPerHeader = 0; }},
        {"more objects than stream ids name",
         [](scenegen::SceneSpec& s) { s.shapeHeaders = 4000; }},
    };
    // Every case starts from a fresh default spec and changes one value, so a refusal can only
    // come from that value. For instance, 70000 vertices exceed the 65536 that a 16-bit index can
    // address.
    for (const Case& c : cases) {
        scenegen::SceneSpec spec;
        c.change(spec);
        EXPECT_EQ(scenegen::buildScene(spec), nullptr) << c.what;
        // writeScene() has to pass the refusal on as an empty buffer, which is the sign of failure
        // its callers test for.
        EXPECT_TRUE(scenegen::writeScene(spec).empty()) << c.what;
    }
}

TEST(SceneGen, DamagedVariantsAreRefusedAtTheirStage)
{
    const std::vector<scenegen::Variant> variants = scenegen::damagedVariants();
    // With no variants the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(variants.empty());
    morvanetest::PrintCapture quiet; // the refusals print their reasons
    for (const scenegen::Variant& v : variants) {
        // An empty buffer must not get as far as the verification, where being refused could be
        // mistaken for the damage having been detected.
        ASSERT_FALSE(v.bytes.empty()) << v.name << ": the generator could not make it";
        const int32_t code =
            _sSceneDatabase::verifyFromMemory(v.bytes.data(), uint32_t(v.bytes.size()));
        // Verification covers reading alone. Damage of the read stage must give an error code
        // here, while damage of a later stage has to read without complaint, because it is left
        // for the upload to find.
        if (v.stage == scenegen::STAGE_READ) {
            EXPECT_NE(code, _sSceneDatabase::kLOAD_OK) << v.name << " (" << v.fault << ") was read";
        } else {
            EXPECT_EQ(code, _sSceneDatabase::kLOAD_OK)
                << v.name << " (" << v.fault << ") should read";
        }
    }
    // This is the counterpart to the loop above: a reader that refused too much would satisfy the
    // read-stage variants but fail on these.
    for (const scenegen::Variant& v : scenegen::wellFormedVariants()) {
        ASSERT_FALSE(v.bytes.empty()) << v.name;
        EXPECT_EQ(_sSceneDatabase::verifyFromMemory(v.bytes.data(), uint32_t(v.bytes.size())),
                  _sSceneDatabase::kLOAD_OK)
            << v.name;
    }
}

TEST(SceneGen, CorpusSeedsAreTheWritersOutput)
{
    std::vector<scenegen::Variant> seeds = scenegen::wellFormedVariants();
    // The returned vector lives until the loop ends, so its elements can be moved into the seeds
    // instead of copying their bytes.
    for (scenegen::Variant& v : scenegen::damagedVariants())
        seeds.push_back(std::move(v));
    // No stale seed of an earlier writer stays behind.
    corpustest::expectCorpus(corpustest::fuzzCorpus("scene_load"), seeds,
                             {.rewriteVariable = "RC_WRITE_SCENE_CORPUS"});
}
