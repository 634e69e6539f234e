// Texture images and textures without GL: field tables, defaults, the parameter memory, the
// separate-data bookkeeping and checks, taking an image's GL name, texture sharing, and the
// object stream.

#include "core/morvane/ObjectField.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sTexture.h"
#include "tests/engine/database/TexSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace _sSerial;
using namespace textest;

namespace {

// Compares the reflected fields of the image and texture classes with literal rows, then drives
// single objects by setting their public members by hand, where a real run would have an upload or
// a loader set them. GL names such as 77, 5 and 9 are plain numbers here, so the tests that use
// them set them back to 0 before the holders clean up. The image tests come first, because the
// texture tests rely on the same load state, cube-map flag and GL name when a texture takes over
// its image's name. The final test sends a linked texture and image through the object stream and
// reads them back.
struct FieldRow
{
    const char* name;
    const char* typeName;
    int storageSize;
    int requirement;
};

// Steps through the class's linked field list and the rows together, so the order of the rows
// matters as much as their content. A field inserted in the middle makes the rows from there on
// fail, not just one.
void expectFields(const morvane::ClassObject* classObject, const std::vector<FieldRow>& rows)
{
    const morvane::FieldObject* field = classObject->getFirstField();
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Has to be fatal, as the lines below dereference the field. In a helper the assertion
        // leaves only the helper: the calling test goes on after it.
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->getFieldName(), row.name);
        EXPECT_STREQ(field->getTypeName(), row.typeName);
        EXPECT_EQ(field->getStorageSize(), row.storageSize);
        EXPECT_EQ(field->getFieldRequirement(), row.requirement);
        field = field->getNext();
    }
    // With as many fields as rows the walk has just stepped past the last one and holds null. A
    // field added to the class without a row here leaves it non-null.
    EXPECT_EQ(field, nullptr) << "more fields than expected";
}

TEST(TexImage, FieldTableIsTheStoredLayout)
{
    const morvane::ClassObject* image = _sTextureImage::getClassObject();
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->getClassName(), "_sSerial::_sTextureImage");
    EXPECT_EQ(image->getSuperClass(), _sResource::getClassObject());
    EXPECT_EQ(image->getLibrary(), Lib_sSerial::getLibrary());
    // Fixed-size types carry their byte count, while the string has size 0. The embedded file is
    // the one field here with requirement 1.
    expectFields(image, {
                            {"file", "_sFile", 24, 1},
                            {"maxMipmapLevel", "u8", 1, 0},
                            {"fileName", "String", 0, 0},
                            {"separateImageSize", "u32", 4, 0},
                            {"separateImageOffset", "u32", 4, 0},
                        });
}

TEST(TexImage, NewImageHasItsRunTimeDefaults)
{
    Owned<_sTextureImage> image;
    ASSERT_NE(image.object, nullptr);
    EXPECT_FALSE(image->initialized);
    EXPECT_EQ(image->mipCount, 1u);
    EXPECT_EQ(image->glTextureName, 0u);
    // The remembered filter starts at a value outside the small filter numbers, so the first query
    // on a new image reports a change for filter 0 as well as for 1.
    EXPECT_EQ(image->lastMagFilter, 0xFFFFFFFFu);
    EXPECT_EQ(image->lastLODBias, -1.0f);
    EXPECT_EQ(image->getFileSize(), 0u);
    EXPECT_STREQ(image->getFileName(), "");
    // An embedded image counts as finished.
    EXPECT_FALSE(image->isSeparateImage());
    EXPECT_TRUE(image->isSeparateImageLoadFinish());
    // Without file data there is nothing to make a texture from.
    EXPECT_FALSE(image->initialize());
}

TEST(TexImage, ParameterMemoryReportsChangesAndRemembers)
{
    Owned<_sTextureImage> image;
    // Each query compares with the remembered value and then stores the new one: 1 differs from
    // the initial 0xFFFFFFFF, the repeated 1 does not, and 0 differs from the 1 stored before it.
    EXPECT_TRUE(image->isResetMagFilter(1));
    EXPECT_FALSE(image->isResetMagFilter(1));
    EXPECT_TRUE(image->isResetMagFilter(0));
    EXPECT_TRUE(image->isResetWrapU(2));
    EXPECT_FALSE(image->isResetWrapU(2));
    // Zero on a fresh image is a change too, which shows that the wrap memory does not start at 0.
    EXPECT_TRUE(image->isResetWrapV(0));
    EXPECT_TRUE(image->isResetAnisoNumber(1));
    EXPECT_FALSE(image->isResetAnisoNumber(1));

    // Both filters are remembered even when the first alone differs.
    EXPECT_TRUE(image->isResetMinMipFilter(1, 5));
    EXPECT_EQ(image->lastMinFilter, 1u);
    EXPECT_EQ(image->lastMipFilter, 5u);
    EXPECT_FALSE(image->isResetMinMipFilter(1, 5));
    // The min filter stays at 1 and only the mip filter moves from 5 to 3: a difference in either
    // one is enough.
    EXPECT_TRUE(image->isResetMinMipFilter(1, 3));

    // The first bias query compares with -1; a NaN always counts as a change.
    EXPECT_FALSE(image->isResetLODBias(-1.0f));
    EXPECT_TRUE(image->isResetLODBias(0.5f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(image->isResetLODBias(nan));
    EXPECT_TRUE(image->isResetLODBias(nan));
    // The NaN has replaced the earlier 0.5 in the memory, so the same 0.5 counts as new again.
    EXPECT_TRUE(image->isResetLODBias(0.5f));
}

TEST(TexImage, LevelSizesOfCompressedAndUncompressedData)
{
    Owned<_sTextureImage> image;
    image->compressed = true;
    image->unitSize = 8;
    image->width = 256;
    image->height = 256;
    image->mipCount = 9;
    // With compressed data the unit is one block of 4 by 4 pixels, 8 bytes here. Level 0 has 64 by
    // 64 blocks, 64 * 64 * 8 = 32768 bytes; level 6 is a single block of 8. Levels 7 and 8 are
    // smaller than a block but still take a whole one, so the sizes stop falling at 8.
    const unsigned long sizes[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    for (uint32_t level = 0; level < 9; ++level) {
        SCOPED_TRACE(level);
        // The level is not an argument: the calculation reads it from the image, so it has to be
        // set before each call.
        image->currentLevel = level;
        unsigned long w = 0, h = 0, size = 0;
        const bool uploadable = image->calcSeparateImageLODSize(&w, &h, &size);
        EXPECT_EQ(size, sizes[level]);
        // The width is the level's true pixel size, down to 1 at level 8, and is not rounded up to
        // the block size that the byte count uses.
        EXPECT_EQ(w, 256ul >> level);
        EXPECT_EQ(uploadable, level < 7) << "levels of 2 and 1 pixels are not uploadable";
    }
    // A level past the count has no bytes, and the walk ends there.
    image->currentLevel = 9;
    // Size starts at 1 so that the 0 expected below must have been written by the call.
    unsigned long w = 0, h = 0, size = 1;
    EXPECT_FALSE(image->calcSeparateImageLODSize(&w, &h, &size));
    EXPECT_EQ(size, 0ul);

    // RGBA8, 4 by 2, one pixel 4 bytes (unit size 64), then a non-square chain that stops at 1.
    image->compressed = false;
    image->unitSize = 64;
    image->width = 4;
    image->height = 2;
    image->mipCount = 3;
    // At 4 bytes a pixel: 4 * 2 * 4 = 32, then 2 * 1 * 4 = 8, then 1 * 1 * 4 = 4. In the last step
    // the height is already 1 and is held there; halved to 0 it would give a level without bytes.
    const unsigned long uncompressed[] = {32, 8, 4};
    for (uint32_t level = 0; level < 3; ++level) {
        image->currentLevel = level;
        EXPECT_TRUE(image->calcSeparateImageLODSize(&w, &h, &size));
        EXPECT_EQ(size, uncompressed[level]) << level;
    }
    EXPECT_EQ(h, 1ul);
}

TEST(TexImage, SeparateDataChecksBeforeAnyUpload)
{
    struct Case
    {
        const char* name;
        uint32_t separateSize;
        unsigned long pieceSize;
        bool nullData;
        long result;
    };
    // 100 bytes are too few for the header and 200 are enough, so each row trips one check and
    // passes the others. The result is 0 where there is nothing to take or not yet enough of it,
    // and -1 where the data cannot be used.
    const Case cases[] = {
        {"EmbeddedImageTakesNothing", 0, 200, false, 0},
        {"PieceShorterThanTheHeader", 4096, 100, false, 0},
        {"ShareSmallerThanItsHeader", 100, 200, false, -1},
        {"NullData", 4096, 200, true, -1},
    };
    // Longer than the largest piece size in the table, so no case claims more bytes than the
    // buffer holds.
    const std::vector<unsigned char> piece(256, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<_sTextureImage> image;
        image->setSeparateImageSize(c.separateSize);
        EXPECT_EQ(image->readSeparateImage(c.nullData ? nullptr : piece.data(), c.pieceSize),
                  c.result);
        EXPECT_EQ(image->separateReadSize, 0u) << "nothing consumed";
        EXPECT_EQ(image->glTextureName, 0u);
    }
}

TEST(TexImage, SeparateRangeAndRest)
{
    Owned<_sTextureImage> image;
    image->setSeparateImageOffset(100);
    image->setSeparateImageSize(50);
    // The end is exclusive: a share of 50 bytes at offset 100 ends at 150, so it just fits a file
    // of 150 bytes and misses one of 149.
    EXPECT_TRUE(image->isSeparateRangeInside(150));
    EXPECT_FALSE(image->isSeparateRangeInside(149));
    // The sum is 0xFFFFFFF0 + 0x20 = 0x100000010. Cut to 32 bits it would be 0x10 and look as if
    // it lay well inside the file, so the check must add in a wider type or compare without
    // adding.
    image->setSeparateImageOffset(0xFFFFFFF0u);
    image->setSeparateImageSize(0x20);
    EXPECT_FALSE(image->isSeparateRangeInside(0xFFFFFFFFu)) << "no 32-bit wrap-around";

    // With 20 of 32 bytes consumed the call answers 12: it returns the bytes still to be read, not
    // a position in the file.
    image->separateReadSize = 20;
    EXPECT_EQ(image->getSeprateImageNextOffset(), 0x20ul - 20);
    EXPECT_FALSE(image->isSeparateImageLoadFinish());
    // A cube map is finished after the last face whatever its share says.
    image->cubemap = true;
    // Faces count from 0 to 5, so 6 means the last one is done, although 12 bytes of the share are
    // still open.
    image->currentFace = 6;
    EXPECT_TRUE(image->isSeparateImageLoadFinish());
}

TEST(TexImage, DeleteTextureFileKeepsTheImageInitialised)
{
    Owned<_sTextureImage> image;
    // Any content will do: the file only has to be present so that its removal can be seen, and
    // these four bytes are far too short to be a real image.
    ASSERT_TRUE(image->readFileFromMemory("DDS ", 4));
    image->initialized = true; // as after an upload
    image->deleteTextureFile();
    EXPECT_EQ(image->getTexFile(), nullptr);
    // A new image without file data answers false, so the initialised flag has to be tested before
    // the file. In the other order, dropping the file after an upload would turn a working image
    // into a failed one.
    EXPECT_TRUE(image->initialize());
}

TEST(TexTexture, FieldTableIsTheStoredLayout)
{
    const morvane::ClassObject* texture = _sTexture::getClassObject();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->getClassName(), "_sSerial::_sTexture");
    EXPECT_EQ(texture->getSuperClass(), _sResource::getClassObject());
    // String and vector fields have storage size 0, and the image reference takes 2 bytes because
    // an object id is stored in place of a pointer.
    expectFields(texture, {
                              {"alphaRef", "u8", 1, 0},
                              {"height", "u16", 2, 0},
                              {"width", "u16", 2, 0},
                              {"format", "u8", 1, 0},
                              {"alphaMode", "u8", 1, 0},
                              {"wrapU", "u8", 1, 0},
                              {"wrapV", "u8", 1, 0},
                              {"minFilter", "u8", 1, 0},
                              {"magFilter", "u8", 1, 0},
                              {"mipFilter", "u8", 1, 0},
                              {"useMipmap", "u8", 1, 0},
                              {"maxMipmapLevel", "u8", 1, 0},
                              {"anisoNumber", "u8", 1, 0},
                              {"preserveFormat", "u8", 1, 0},
                              {"lodBias", "f32", 4, 0},
                              {"fileName", "String", 0, 0},
                              {"plugName", "String", 0, 0},
                              {"normalMapCompressMode", "String", 0, 0},
                              {"uvScale", "_sVector2d", 8, 0},
                              {"uvOffset", "_sVector2d", 8, 0},
                              {"uvSetIndex", "u8", 1, 0},
                              {"textureType", "u8", 1, 0},
                              {"textureID", "u8", 1, 0},
                              {"textureImage", "ObjectId", 2, 0},
                              {"mipmapFileName", "Vector", 0, 0},
                              {"userParameter", "Vector", 0, 0},
                          });
    const morvane::FieldObject* image = texture->getFieldByName("textureImage");
    const auto* reference =
        morvane::ObjectFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(image));
    ASSERT_NE(reference, nullptr);
    // A weak link does not keep the image alive. Whoever holds the texture must see to it that the
    // image outlives its use, as the round trip below does by keeping the serializer.
    EXPECT_FALSE(reference->isStrongLink());
}

TEST(TexTexture, NewTextureDefaults)
{
    Owned<_sTexture> texture;
    ASSERT_NE(texture.object, nullptr);
    EXPECT_EQ(texture->minFilter, 1);
    EXPECT_EQ(texture->magFilter, 1);
    EXPECT_EQ(texture->mipFilter, 1);
    EXPECT_EQ(texture->anisoNumber, 1);
    EXPECT_EQ(texture->textureType, 1);
    EXPECT_EQ(texture->uvScale.x, 1.0f);
    EXPECT_EQ(texture->uvScale.y, 1.0f);
    EXPECT_EQ(texture->uvOffset.x, 0.0f);
    // A braced list in a range loop must deduce one element type, so width and height, which are
    // 16 bits wide, get their own checks. A failure here shows the value but not which member held
    // it.
    for (uint8_t zero :
         {texture->alphaRef, texture->format, texture->alphaMode, texture->wrapU, texture->wrapV,
          texture->useMipmap, texture->maxMipmapLevel, texture->preserveFormat, texture->uvSetIndex,
          texture->textureID, texture->textureFlags})
        EXPECT_EQ(zero, 0);
    EXPECT_EQ(texture->width, 0);
    EXPECT_EQ(texture->height, 0);
    EXPECT_EQ(texture->lodBias, 0.0f);
    EXPECT_STREQ(texture->fileName.getText(), "");
    EXPECT_EQ(texture->mipmapFileName.getSize(), 0);
    EXPECT_EQ(texture->userParameter.getSize(), 0);
    EXPECT_EQ(texture->textureImage, nullptr);
    EXPECT_EQ(texture->resetParameter, 1);
    EXPECT_EQ(texture->getLockBuffer(), nullptr);

    // The object system fills reference slots through Object** views of them: the object base of
    // a texture must sit at its start, before the GL-side record.
    EXPECT_EQ(static_cast<void*>(static_cast<morvane::Object*>(texture.object)),
              static_cast<void*>(texture.object));
    // The conversion to the base moves the pointer to the record inside the texture. Both sides
    // are compared as void pointers because, as class pointers, the texture would first be
    // converted to the same base and the two would be equal.
    const _sTextureGL* record = texture.object;
    EXPECT_NE(static_cast<const void*>(record), static_cast<const void*>(texture.object));
}

TEST(TexTexture, InitializeTakesTheImagesGlName)
{
    Owned<_sTexture> texture;
    Owned<_sTextureImage> image;

    // No image: false, nothing changes.
    texture->anisoNumber = 0;
    EXPECT_FALSE(texture->initialize());
    // The 0 is a marker: taking an image's name would have raised it to 1, so it shows that the
    // call stopped before it touched any parameter.
    EXPECT_EQ(texture->anisoNumber, 0);

    // A separate image still loading: true, still unbound.
    texture->textureImage = image.object;
    image->setSeparateImageSize(4096);
    // The name is already there, so it is the unfinished share (0 of 4096 bytes read) that holds
    // the texture back, not a missing name.
    image->glTextureName = 77;
    EXPECT_TRUE(texture->initialize());
    // True only means that nothing failed. Whether the texture can be drawn with has to be read
    // from its name or from isBoundToImage.
    EXPECT_EQ(texture->glTextureName, 0u);

    // Loaded cube map: name and target taken, anisotropy 0 becomes 1, wraps clamp.
    image->separateReadSize = 4096;
    image->cubemap = true;
    image->glTarget = 0x8513;
    // Neither wrap starts at 2 and the reset flag is cleared, so the values found after the call
    // can only come from initialize.
    texture->wrapU = 0;
    texture->wrapV = 1;
    texture->resetParameter = 0;
    EXPECT_TRUE(texture->initialize());
    EXPECT_EQ(texture->glTextureName, 77u);
    EXPECT_EQ(texture->glTarget, 0x8513u);
    EXPECT_EQ(texture->anisoNumber, 1);
    EXPECT_EQ(texture->resetParameter, 1);
    EXPECT_TRUE(texture->textureFlags & _sTextureGL::TEXTURE_FLAG_CUBEMAP);
    EXPECT_EQ(texture->wrapU, 2);
    EXPECT_EQ(texture->wrapV, 2);
    EXPECT_TRUE(texture->isBoundToImage());

    // A second initialize changes nothing.
    texture->anisoNumber = 0;
    texture->wrapU = 1;
    EXPECT_TRUE(texture->initialize());
    // Both members were changed after the bind: a second pass through the binding code would have
    // turned them back into 1 and 2.
    EXPECT_EQ(texture->anisoNumber, 0);
    EXPECT_EQ(texture->wrapU, 1);

    // Terminating a texture with an image leaves the image's GL name to the image.
    texture->textureFlags |= _sTextureGL::TEXTURE_FLAG_RENDER_TARGET;
    texture->terminate();
    EXPECT_EQ(texture->glTextureName, 77u);
    EXPECT_FALSE(texture->textureFlags & _sTextureGL::TEXTURE_FLAG_RENDER_TARGET);
    // The link and both copies of 77 go before the holders clean up, so that no clean-up passes a
    // made-up name to GL.
    texture->textureImage = nullptr;
    image->glTextureName = 0; // the name was made up: no GL object stands behind it
    texture->glTextureName = 0;
}

TEST(TexTexture, SharingRepointsAndDropsTheOldImagesName)
{
    Owned<_sTexture> texture;
    Owned<_sTextureImage> oldImage;
    Owned<_sTextureImage> shared;
    // The two images differ in name and in cube-map flag, so each check below can tell whose state
    // the texture carries.
    oldImage->glTextureName = 5;
    oldImage->cubemap = true;
    shared->glTextureName = 9;
    texture->textureImage = oldImage.object;
    ASSERT_TRUE(texture->initialize());
    ASSERT_EQ(texture->glTextureName, 5u);

    // The first argument is the image the caller believes the texture has. On a mismatch the call
    // changes nothing, so a replacement can be offered to many textures and only the users of the
    // old image take it.
    EXPECT_FALSE(texture->replaceTextureImage(shared.object, oldImage.object)) << "not its image";
    EXPECT_EQ(texture->textureImage, oldImage.object);
    EXPECT_TRUE(texture->replaceTextureImage(oldImage.object, shared.object));
    EXPECT_EQ(texture->textureImage, shared.object);
    EXPECT_EQ(texture->glTextureName, 0u) << "no name of the replaced image stays behind";
    EXPECT_FALSE(texture->textureFlags & _sTextureGL::TEXTURE_FLAG_CUBEMAP);
    // Replacing only repoints the texture; the new name arrives with the next initialize. The name
    // had to be cleared for that, since a texture that is already bound keeps what it has.
    ASSERT_TRUE(texture->initialize());
    EXPECT_EQ(texture->glTextureName, 9u);

    // A texture without image takes one too.
    Owned<_sTexture> bare;
    EXPECT_TRUE(bare->replaceTextureImage(nullptr, shared.object));
    EXPECT_EQ(bare->textureImage, shared.object);

    texture->textureImage = nullptr;
    texture->glTextureName = 0;
    oldImage->glTextureName = 0;
    shared->glTextureName = 0;
}

TEST(TexTexture, ObjectStreamRoundTripWithItsImage)
{
    Owned<_sTexture> texture;
    Owned<_sTextureImage> image;
    // The values differ from a new texture's defaults, so a field lost in the stream would show.
    // The fractions are exact in binary, which allows comparing them with plain equality.
    texture->width = 320;
    texture->height = 200;
    texture->format = 16;
    texture->wrapU = 3;
    texture->lodBias = -0.5f;
    texture->uvScale = _sVector2d(2.0f, 0.5f);
    texture->fileName.set("road.dds");
    texture->textureType = 4;
    // Entry 0 stays empty and entry 1 gets the name, so the list must keep an empty string and its
    // order.
    texture->mipmapFileName.setArraySize(2);
    texture->mipmapFileName[1].set("road_1.dds");
    texture->userParameter.setArraySize(1);
    texture->userParameter[0].setName("bump");
    texture->userParameter[0].setValue(_sVariant(0.75f));
    texture->name.set("road");
    texture->textureImage = image.object;
    image->setFileName("road.dds");
    image->setMaxMipmapLevel(5);
    image->setSeparateImageSize(1000);
    image->setSeparateImageOffset(64);
    ASSERT_TRUE(image->readFileFromMemory("DDS data", 8));

    const Bytes bytes = writeToMemory(texture.object, "tex.efo");
    ASSERT_FALSE(bytes.empty());
    // The image is held by the stream's object database only: keep the serializer.
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(
        bytes.data(), static_cast<unsigned>(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO);
    // Declared after the serializer and therefore destroyed before it, while the image the texture
    // points to is still held.
    Owned<_sTexture> back(_sTexture::dynamicCast(root));
    ASSERT_NE(back.object, nullptr);
    EXPECT_EQ(back->width, 320);
    EXPECT_EQ(back->height, 200);
    EXPECT_EQ(back->format, 16);
    EXPECT_EQ(back->wrapU, 3);
    EXPECT_EQ(back->lodBias, -0.5f);
    EXPECT_EQ(back->uvScale.x, 2.0f);
    EXPECT_STREQ(back->fileName.getText(), "road.dds");
    EXPECT_EQ(back->textureType, 4);
    ASSERT_EQ(back->mipmapFileName.getSize(), 2);
    EXPECT_STREQ(back->mipmapFileName[1].getText(), "road_1.dds");
    ASSERT_EQ(back->userParameter.getSize(), 1);
    EXPECT_STREQ(back->userParameter[0].getName(), "bump");
    EXPECT_EQ(back->userParameter[0].getValue().getF32(), 0.75f);
    EXPECT_STREQ(back->name.getText(), "road");
    // The reset flag and the GL name are not in the field table, so a loaded texture has them as a
    // new one does and must be initialised before use.
    EXPECT_EQ(back->resetParameter, 1);
    EXPECT_EQ(back->glTextureName, 0u);
    ASSERT_NE(back->textureImage, nullptr);
    EXPECT_STREQ(back->textureImage->getFileName(), "road.dds");
    EXPECT_EQ(back->textureImage->getMaxMipmapLevel(), 5);
    EXPECT_EQ(back->textureImage->getSeparateImageSize(), 1000ul);
    EXPECT_EQ(back->textureImage->getSeparateImageOffset(), 64ul);
    ASSERT_EQ(back->textureImage->getFileSize(), 8ul);
    // The length is passed because the stored file bytes have no terminating zero.
    EXPECT_EQ(std::string(static_cast<const char*>(back->textureImage->getTexFile()), 8),
              "DDS data");
}

} // namespace
