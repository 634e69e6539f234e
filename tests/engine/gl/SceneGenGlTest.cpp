// The scene files of tools/scenegen loaded for drawing: the well-formed ones upload and leave GL
// objects behind, the separate image data is taken from where the images say it lies, and every
// variant whose fault only the upload can see is left uninitialised with no GL object of it left.

// First: the scene headers bring GL/gl.h, and the files after this one in a unity batch call
// extension entry points.
#define GL_GLEXT_PROTOTYPES 1

#include "tools/scenegen/SceneGen.h"

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "tests/core/morvane/ObjectTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

using namespace _sSerial;

TEST(SceneGenGl, WellFormedScenesUpload)
{
    for (const scenegen::Variant& v : scenegen::wellFormedVariants()) {
        if (v.name == "separate_image.efo")
            continue; // its images wait for their data (next test)
        scenegen::Bytes bytes = v.bytes;
        ASSERT_FALSE(bytes.empty()) << v.name;
        _sSceneDatabase* db =
            _sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
        ASSERT_NE(db, nullptr) << v.name;
        EXPECT_TRUE(db->isInitialized()) << v.name;
        for (int i = 0; i < db->textureImage.getSize(); ++i)
            EXPECT_EQ(glIsTexture(db->textureImage[i]->glTextureName), GL_TRUE)
                << v.name << " image " << i;
        for (int i = 0; i < db->geometry.getSize(); ++i)
            EXPECT_NE(db->geometry[i]->vertexBufferObjectID, 0u) << v.name << " geometry " << i;
        for (int i = 0; i < db->displayList.getSize(); ++i)
            EXPECT_NE(db->displayList[i]->getIndexBufferObjectID(), 0u)
                << v.name << " display list " << i;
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
    spec.mipLevels = 0;
    spec.textureFormat = scenegen::TEXTURE_DXT1;
    spec.separateImage = true;
    scenegen::Bytes bytes = scenegen::writeScene(spec);
    ASSERT_FALSE(bytes.empty());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory(bytes.data(), uint32_t(bytes.size()), 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isSeparateImage());
    EXPECT_FALSE(db->isSeparateImageLoadFinish());
    const uint32_t offset = db->getSeparateImageOffset();
    const uint32_t size = db->getSeparateImageSize();
    ASSERT_EQ(uint64_t(offset) + size, bytes.size()) << "the separate block ends the file";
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
        const bool separateWaiting = db->isSeparateImage() && !db->isSeparateImageLoadFinish();
        if (!separateWaiting) {
            EXPECT_FALSE(db->isInitialized()) << v.name << " (" << v.fault << ") was uploaded";
        }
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
