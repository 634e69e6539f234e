// The scene files of tools/scenegen loaded for drawing: the well-formed ones upload and leave GL
// objects behind, the separate image data is taken from where the images say it lies, and every
// variant whose fault only the upload can see is left uninitialised with no GL object of it left.
// Skinned looks, bone looks and given texels are checked as built, and a skinned scene uploads
// with the default skinning shaders.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include "tools/scenegen/SceneGen.h"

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
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/engine/gl/ShippedShaders.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace _sSerial;

TEST(SceneGenGl, WellFormedScenesUpload)
{
    for (const scenegen::Variant& v : scenegen::wellFormedVariants()) {
        // A waiting image has no GL texture yet, so the glIsTexture check below would fail for
        // this variant.
        if (v.name == "separate_image.efo")
            continue; // its images wait for their data (next test)
        // The variant is const and the loader gets a pointer to writable bytes, so each pass works
        // on a copy, which lives until after destroy() at the end of the pass.
        scenegen::Bytes bytes = v.bytes;
        ASSERT_FALSE(bytes.empty()) << v.name;
        _sSceneDatabase* db =
            _sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        ASSERT_NE(db, nullptr) << v.name;
        EXPECT_TRUE(db->isInitialized()) << v.name;
        // GL reports a name as a texture only once it has been bound, so this shows that the image
        // was set up and not merely given a name.
        for (int i = 0; i < db->textureImage.getSize(); ++i)
            EXPECT_EQ(glIsTexture(db->textureImage[i]->glTextureName), GL_TRUE)
                << v.name << " image " << i;
        for (int i = 0; i < db->geometry.getSize(); ++i)
            EXPECT_NE(db->geometry[i]->vertexBufferObjectID, 0u) << v.name << " geometry " << i;
        for (int i = 0; i < db->displayList.getSize(); ++i)
            EXPECT_NE(db->displayList[i]->getIndexBufferObjectID(), 0u)
                << v.name << " display list " << i;
        // These scenes hold no transparent shapes: the opaque count of a header has to equal its
        // whole shape count.
        for (int i = 0; i < db->shapeHeader.getSize(); ++i)
            EXPECT_EQ(db->shapeHeader[i]->opaqueShapeNumber, db->shapeHeader[i]->shape.getSize())
                << v.name;
        db->destroy();
    }
}

TEST(SceneGenGl, SeparateImageDataArrivesAfterTheStream)
{
    scenegen::SceneSpec spec;
    spec.textures = 2;
    spec.shapesPerHeader = 2;
    spec.textureSize = 16;
    // Zero asks for the full chain of levels. From 16 texels a side that is 16, 8, 4, 2 and 1,
    // five levels in each image.
    spec.mipLevels = 0;
    spec.textureFormat = scenegen::TEXTURE_DXT1;
    spec.separateImage = true;
    scenegen::Bytes bytes = scenegen::writeScene(spec);
    ASSERT_FALSE(bytes.empty());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
    ASSERT_NE(db, nullptr);
    // The load itself succeeds without the image data. The database only reports that it is still
    // waiting, and the two getters then tell which bytes of the file it wants.
    EXPECT_TRUE(db->isSeparateImage());
    EXPECT_FALSE(db->isSeparateImageLoadFinish());
    const uint32_t offset = db->getSeparateImageOffset();
    const uint32_t size = db->getSeparateImageSize();
    // The sum is taken in 64 bits so that a bad offset cannot wrap round to the right total. It is
    // an ASSERT because the next call reads size bytes from bytes.data() + offset, which must stay
    // inside the buffer.
    ASSERT_EQ(uint64_t(offset) + size, bytes.size()) << "the separate block ends the file";
    // The return value is the number of bytes taken, so anything but the full size counts as a
    // failure here.
    EXPECT_EQ(db->readSeparateImage(bytes.data() + offset, size), int32_t(size));
    EXPECT_TRUE(db->isSeparateImageLoadFinish());
    for (int i = 0; i < db->textureImage.getSize(); ++i)
        EXPECT_EQ(glIsTexture(db->textureImage[i]->glTextureName), GL_TRUE) << "image " << i;
    db->destroy();
}

TEST(SceneGenGl, UploadStageVariantsStayUninitialised)
{
    morvanetest::PrintCapture quiet; // the refusals print their reasons
    for (const scenegen::Variant& v : scenegen::damagedVariants()) {
        if (v.stage != scenegen::STAGE_UPLOAD)
            continue;
        scenegen::Bytes bytes = v.bytes;
        _sSceneDatabase* db =
            _sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        if (!db)
            continue; // refused even earlier
        // A database that still waits for its separate image data has not been through the whole
        // upload, so its initialised flag is not held against it. The other variants must be
        // uninitialised at this point.
        const bool separateWaiting = db->isSeparateImage() && !db->isSeparateImageLoadFinish();
        if (!separateWaiting) {
            EXPECT_FALSE(db->isInitialized()) << v.name << " (" << v.fault << ") was uploaded";
        }
        // Buffers and textures are held to different rules. Buffer names must already be zero when
        // the load returns, while a texture may live on until its database is destroyed. Its name
        // is noted here because the image that holds it cannot be asked after destroy().
        std::vector<GLuint> textures;
        if (!db->isInitialized()) {
            for (int i = 0; i < db->geometry.getSize(); ++i)
                EXPECT_EQ(db->geometry[i]->vertexBufferObjectID, 0u)
                    << v.name << ": a failed upload left a buffer";
            for (int i = 0; i < db->displayList.getSize(); ++i)
                EXPECT_EQ(db->displayList[i]->indexBufferObjectID, 0u)
                    << v.name << ": a failed upload left an index buffer";
            for (int i = 0; i < db->textureImage.getSize(); ++i)
                if (db->textureImage[i]->glTextureName)
                    textures.push_back(db->textureImage[i]->glTextureName);
        }
        db->destroy();
        // The images' textures go with the database at the latest.
        for (GLuint name : textures)
            EXPECT_EQ(glIsTexture(name), GL_FALSE)
                << v.name << ": texture " << name << " outlived its database";
    }
}

namespace {

// Header 0 plain, header 1 skinned (left half by blend matrix 2, right half by 0), header 2
// skinned and textured with a shader the scene description names; bone 1 carries header 1, bone 2 header 0,
// bone 3 header 2.
scenegen::SceneSpec skinnedScene()
{
    // One look for each of the three headers. The tests below rely on geometry, display list,
    // state and shape header 1 being the untextured skinned look, and on state and header 2 being
    // the textured one.
    scenegen::SceneSpec spec;
    spec.shapeHeaders = 3;
    spec.bones = 4;
    scenegen::ShapeLook plain;
    plain.quad = true;
    scenegen::ShapeLook skinned;
    skinned.skinned = true;
    skinned.textured = false;
    // The skinned quad spans x from -2 to 4, so its halves meet at (-2 + 4) / 2 = 1. The bounds
    // are uneven on purpose of the checks: a swapped or mirrored corner gives a different number.
    skinned.x0 = -2.0f;
    skinned.x1 = 4.0f;
    skinned.y0 = -1.0f;
    skinned.y1 = 3.0f;
    skinned.z = 0.5f;
    // Left half, then right half. The two values differ, so a build that mixed up the halves or
    // used one matrix for both would show in the weights.
    skinned.skinIndex[0] = 2;
    skinned.skinIndex[1] = 0;
    // Copied after the skinned look is filled in, so header 2 has the same corners and matrices
    // and differs only in having a texture.
    scenegen::ShapeLook named = skinned;
    named.textured = true;
    spec.shapeLooks = {plain, skinned, named};
    // The names go by state. An empty one leaves the choice to the builder, which gives the
    // skinned state 1 its default skinning shader; state 2 keeps the name written here.
    spec.stateShaderNames = {"", "", "s_L_T_W4"};
    // Three looks for four bones: entries 0 to 2 are taken from the list and bone 3 falls past its
    // end. Entry 0 stays at its defaults, which leaves the root without a shape header.
    spec.boneLooks.resize(3);
    spec.boneLooks[1].shapeHeader = 1;
    spec.boneLooks[1].x = 0.5f;
    spec.boneLooks[1].z = -2.0f;
    spec.boneLooks[2].shapeHeader = 0;
    // Bone 3 is past the list: the basic skeleton's place (0, 3, 0), and no header.
    return spec;
}

} // namespace

TEST(SceneGenSkinned, GeometryCarriesTwoHalvesBoundWholeToTheirBlendMatrices)
{
    auto db = morvanetest::own(scenegen::buildScene(skinnedScene()));
    ASSERT_NE(db, nullptr);
    const _sGeometry& geometry = *db->geometry[1];
    EXPECT_EQ(geometry.vertexDesc,
              uint32_t(_sGeometry::kDESC_POSITION | _sGeometry::kDESC_NORMAL_SHORT
                       | _sGeometry::kDESC_TEXCOORD0 | _sGeometry::kDESC_WEIGHT0));
    EXPECT_EQ(geometry.strideSize, uint32_t(sizeof(_sVertexPnTW2)));
    // Four vertices for each half. The middle edge cannot be shared, because its vertices at x = 1
    // follow matrix 2 in the left half and matrix 0 in the right. The loop below reads all eight,
    // hence the ASSERT.
    ASSERT_EQ(geometry.vertexNumber, 8u);
    EXPECT_EQ(geometry.vertexSize, 8u * sizeof(_sVertexPnTW2));
    EXPECT_TRUE(geometry.isLayoutWithinData());
    // The cast is unchecked and rests on the vertex description and stride compared above.
    auto* array = static_cast<_sVertexArrayPnTW2*>(geometry.vertexArray);
    ASSERT_NE(array, nullptr);
    const _sVertexPnTW2* v = array->getRecords();
    ASSERT_NE(v, nullptr);
    // Corners of each half in order (x0, y0), (x1, y0), (x1, y1), (x0, y1); the halves meet at 1.
    const float corner[8][2] = {{-2, -1}, {1, -1}, {1, 3}, {-2, 3},
                                {1, -1},  {4, -1}, {4, 3}, {1, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.x, corner[i][0]) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].position.y, corner[i][1]) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].position.z, 0.5f) << "vertex " << i;
        // 32767 is the largest signed 16-bit value, a full-length normal along +z.
        EXPECT_EQ(v[i].normal.z, 32767) << "vertex " << i;
        // Weight 255 on index A, none on B; both indices name the half's matrix.
        const uint32_t index = i < 4 ? 2u : 0u;
        // Lowest byte first: weight A, weight B, index A, index B. The left half gives 0x020200FF
        // and the right half 0x000000FF.
        EXPECT_EQ(v[i].weight0, 255u | index << 16 | index << 24) << "vertex " << i;
    }
    // One texture across both halves.
    EXPECT_FLOAT_EQ(v[1].texCoord0.x, 0.5f);
    // The u coordinate runs over the full width of 6: vertex 1 at x = 1 has (1 + 2) / 6 = 0.5, and
    // vertex 5 at x = 4 has 1. If each half had its own texture range, vertex 1 would already be
    // at 1.
    EXPECT_FLOAT_EQ(v[5].texCoord0.x, 1.0f);
    EXPECT_FLOAT_EQ(v[6].texCoord0.y, 1.0f);

    // Two quads, each as two triangles of its own four vertices.
    const _sDisplayList& list = *db->displayList[1];
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ASSERT_EQ(list.index.getSize(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list.index[i], indices[i]) << "index " << i;
    EXPECT_EQ(list.polygonNumber, 4u);
    ASSERT_GT(list.primitiveList.getSize(), 0);
    EXPECT_EQ(list.primitiveList[0]->indexNumber, 12u);
    // The end is the highest vertex used, 7, and not the vertex count of 8.
    EXPECT_EQ(list.primitiveList[0]->endNumber, 7u);
}

TEST(SceneGenSkinned, HeadersStatesAndBonesTakeTheSkinnedLook)
{
    auto db = morvanetest::own(scenegen::buildScene(skinnedScene()));
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->shapeHeader[0]->flag & _sShapeHeader::kFLAG_VERTEX_BLEND);
    EXPECT_TRUE(db->shapeHeader[1]->flag & _sShapeHeader::kFLAG_VERTEX_BLEND);
    EXPECT_TRUE(db->shapeHeader[2]->flag & _sShapeHeader::kFLAG_VERTEX_BLEND);

    struct Row
    {
        int state;
        const char* shader;
        uint32_t desc;
        uint8_t influences;
    };
    // State 1 was given no name and receives both a name and a description from the builder. State
    // 2 was given a name, so its description stays 0. Both count two influences, whatever the name
    // says.
    const Row rows[] = {{0, "", 0u, 0}, {1, "s_L_W2", 0x106u, 2}, {2, "s_L_T_W4", 0u, 2}};
    for (const Row& row : rows) {
        const _sState& state = *db->state[row.state];
        const char* name = state.shaderName.getText();
        // EXPECT_STREQ tells a null pointer from an empty string, so a state without a name is
        // turned into "" before the comparison.
        EXPECT_STREQ(name ? name : "", row.shader) << "state " << row.state;
        EXPECT_EQ(state.shaderDesc, row.desc) << "state " << row.state;
        EXPECT_EQ(state.maxInfluence, row.influences) << "state " << row.state;
    }
    // The texture count follows the textured flag of the look, not the skinning.
    EXPECT_EQ(db->state[1]->texture.getSize(), 0);
    EXPECT_EQ(db->state[2]->texture.getSize(), 1);

    const _sSkeleton& skeleton = *db->skeleton[0];
    ASSERT_EQ(skeleton.bone.getSize(), 4);
    EXPECT_EQ(static_cast<_sShapeHeader*>(skeleton.bone[0]->shapeHeader), nullptr)
        << "a bone list replaces the basic root";
    EXPECT_EQ(static_cast<_sShapeHeader*>(skeleton.bone[1]->shapeHeader), db->shapeHeader[1]);
    // A bone keeps its header both as a pointer and as an index, and the two must name the same
    // one.
    EXPECT_EQ(skeleton.bone[1]->shapeHeaderIndex, 1);
    EXPECT_EQ(static_cast<_sShapeHeader*>(skeleton.bone[2]->shapeHeader), db->shapeHeader[0]);
    EXPECT_EQ(static_cast<_sShapeHeader*>(skeleton.bone[3]->shapeHeader), nullptr);
    // The place of a bone is the last column of its 3x4 matrix: x 0.5, y left at 0, z -2.
    const _sMatrix34& placed = skeleton.bone[1]->mtxLocal;
    EXPECT_FLOAT_EQ(placed.m[0][3], 0.5f);
    EXPECT_FLOAT_EQ(placed.m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(placed.m[2][3], -2.0f);
    // The default matrix must match the local one bit for bit; unlike a float comparison, memcmp
    // also tells 0 from -0.
    EXPECT_EQ(std::memcmp(&skeleton.bone[1]->mtxDefault, &placed, sizeof placed), 0);
    EXPECT_FLOAT_EQ(skeleton.bone[3]->mtxLocal.m[1][3], 3.0f) << "past the list: the basic place";
    EXPECT_EQ(skeleton.bone[2]->blendIndex, 1);
}

TEST(SceneGenSkinned, GivenTexelsReplaceTheDerivedLevelZero)
{
    scenegen::SceneSpec spec;
    spec.textures = 2;
    spec.textureSize = 2;
    spec.mipLevels = 0;
    // Four words fill the 2x2 level 0 of texture 0 only. Texture 1 has no entry in the list.
    spec.textureTexels = {{0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u}};
    auto db = morvanetest::own(scenegen::buildScene(spec));
    ASSERT_NE(db, nullptr);
    const _sFile& file = db->textureImage[0]->getFile();
    // A DDS file starts with 128 bytes, its 4-byte magic and 124-byte header. Four texels of 4
    // bytes make 16 more, and the single texel of the last level 4, giving 148.
    ASSERT_EQ(file.getFileSize(), 128u + 16u + 4u) << "levels 2x2 and 1x1";
    const auto* bytes = static_cast<const uint8_t*>(file.getBuffer());
    for (size_t t = 0; t < 4; ++t) {
        // The word is put together lowest byte first, whatever the byte order of the machine:
        // 0x11223344 lies in the file as 44 33 22 11.
        const uint32_t word = uint32_t(bytes[128 + t * 4]) | uint32_t(bytes[129 + t * 4]) << 8
                              | uint32_t(bytes[130 + t * 4]) << 16
                              | uint32_t(bytes[131 + t * 4]) << 24;
        EXPECT_EQ(word, spec.textureTexels[0][t]) << "texel " << t;
    }
    // The next level and the texture past the list keep the derived bytes.
    const scenegen::Bytes derived = scenegen::makeDds(2, 2, 0, scenegen::TEXTURE_RGBA8, 1);
    // Level 1 begins at 128 + 16 = 144, right after the given texels.
    EXPECT_EQ(std::memcmp(bytes + 144, derived.data() + 144, 4), 0);
    const _sFile& second = db->textureImage[1]->getFile();
    // The last argument has to be the one the builder uses for the texture, 1 for texture 0 and 38
    // for texture 1, or the derived bytes would not match.
    const scenegen::Bytes secondDerived = scenegen::makeDds(2, 2, 0, scenegen::TEXTURE_RGBA8, 38);
    ASSERT_EQ(second.getFileSize(), secondDerived.size());
    EXPECT_EQ(std::memcmp(second.getBuffer(), secondDerived.data(), secondDerived.size()), 0);
}

TEST(SceneGenSkinned, SpecsThatCannotBeBuiltAreRefused)
{
    struct Row
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(scenegen::SceneSpec*);
    };
    const Row rows[] = {
        {"bone names a missing header",
         [](scenegen::SceneSpec* s) { s->boneLooks.resize(1, {3}); }},
        {"too few texels", [](scenegen::SceneSpec* s) { s->textureTexels = {{0xFFFFFFFFu}}; }},
        {"texels of a compressed format",
         [](scenegen::SceneSpec* s) {
             s->textureFormat = scenegen::TEXTURE_DXT1;
             s->textureTexels = {std::vector<uint32_t>(16, 0xFFFFFFFFu)};
         }},
    };
    for (const Row& row : rows) {
        scenegen::SceneSpec spec;
        // With three headers the valid indices are 0 to 2, so the 3 in the first row is the first
        // one missing. It is set before change() so that a row could still override it.
        spec.shapeHeaders = 3;
        row.change(&spec);
        _sSceneDatabase* db = scenegen::buildScene(spec);
        EXPECT_EQ(db, nullptr) << row.name;
        // A failed EXPECT goes on to the next row, so a database that was built after all is let
        // go here.
        if (db)
            db->unlink();
    }
}

TEST(SceneGenSkinned, SkinnedSceneUploadsWithTheSkinningShader)
{
    gltest::ShippedShaders shaders;
    ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
    // The upload looks for its shaders through this global, so the manager must be in place before
    // the load.
    _sScene::pShaderManager = shaders.manager;
    scenegen::Bytes bytes = scenegen::writeScene(skinnedScene());
    ASSERT_FALSE(bytes.empty());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
    // Cleared before the next ASSERT, which may leave the test early; the global would otherwise
    // still point at a manager that goes with the local shaders.
    _sScene::pShaderManager = nullptr;
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
    EXPECT_NE(db->geometry[1]->vertexBufferObjectID, 0u);
    EXPECT_NE(db->displayList[1]->getIndexBufferObjectID(), 0u);
    EXPECT_EQ(db->state[1]->shader, shaders.manager->getShaderByName("s_L_W2"));
    EXPECT_EQ(db->state[2]->shader, shaders.manager->getShaderByName("s_L_T_W4"));
    // The comparison above would also hold if the lookup found nothing and both sides were null.
    EXPECT_NE(db->state[1]->shader, nullptr);
    EXPECT_TRUE(db->shapeHeader[1]->flag & _sShapeHeader::kFLAG_VERTEX_BLEND);
    db->destroy();
}
