// Scene files from an archive through the file system into uploaded scene databases: whole-file
// requests of plain and LZW entries, stream requests whose separate image data arrives in blocks,
// the failures of missing, truncated and corrupt entries, a stop while a load job reads the
// stream, and the range checks between the file system's `long` and the scene's 32-bit counts.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/dravik/ThreadPool.h"
#include "engine/database/common/sSceneDatabaseFile.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "engine/system/sSystem.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/filesystem/FileSystemFixture.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace scenefiletest {
namespace {

using _sSerial::_sSceneDatabase;
using _sSerial::_sSceneDatabaseFile;
using _sSerial::_sTextureImage;

// The scenes of the archive. "pair" keeps its images in the stream; "apart" stores them after it,
// RGBA8 so that texels read back as stored, with levels that straddle blocks of one sector.
scenegen::SceneSpec pairSpec()
{
    // The name is stored in the scene and found again by getByName, whichever archive path it was
    // loaded from. Two headers of two shapes give the four geometries that expectScene counts.
    scenegen::SceneSpec spec;
    spec.name = "pair";
    spec.shapeHeaders = 2;
    spec.shapesPerHeader = 2;
    spec.verticesPerShape = 40;
    spec.textures = 2;
    spec.textureSize = 16;
    return spec;
}

scenegen::SceneSpec apartSpec()
{
    scenegen::SceneSpec spec;
    spec.name = "apart";
    spec.shapeHeaders = 1;
    spec.shapesPerHeader = 3;
    spec.verticesPerShape = 30;
    spec.textures = 3;
    spec.textureSize = 32;
    spec.mipLevels = 0;
    // The images follow the object stream in the file; SetUp checks that more than 1000 bytes
    // really do.
    spec.separateImage = true;
    return spec;
}

scenegen::SceneSpec dxtSpec()
{
    // Only the images differ from "apart". Being compressed, they are left out of the texel
    // comparison in expectScene.
    scenegen::SceneSpec spec = apartSpec();
    spec.name = "blocks";
    spec.textures = 2;
    spec.textureSize = 64;
    spec.textureFormat = scenegen::TEXTURE_DXT1;
    return spec;
}

// "apart" with as many vertices as put the end of the object stream less than a DDS header before
// a sector's end: the first image's header straddles the body and the first block.
scenegen::SceneSpec straddleSpec()
{
    scenegen::SceneSpec spec = apartSpec();
    spec.name = "straddle";
    // Each try writes a whole scene, because the stream's length is known only from the bytes
    // written.
    for (uint32_t vertices = 30; vertices < 400; ++vertices) {
        spec.verticesPerShape = vertices;
        const scenegen::Bytes bytes = scenegen::writeScene(spec);
        // Too short to hold the 16-byte header that the length is read from, so the search gives
        // up.
        if (bytes.size() < 16)
            break;
        // The header's 16 bytes plus the little-endian count in bytes 8 to 11. With 10 0E 00 00
        // there, the count is 0x0E10 = 3600 and the stream is 3616 bytes long.
        const uint32_t length = 16
                                + (uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8
                                   | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24);
        // Bytes left in the last sector after the stream. For a sector of 2048 and a length of
        // 4000 this is 2048 - 1952 = 96. The outer remainder turns a stream that ends exactly on a
        // sector's end into 0 instead of a whole sector.
        const uint32_t tail =
            (ostrel_test::kSector - length % ostrel_test::kSector) % ostrel_test::kSector;
        // A DDS header with its magic takes 128 bytes. A tail of 0 starts the header in the next
        // sector, and one of 128 or more holds it whole; neither would straddle.
        if (tail > 0 && tail < 128)
            return spec;
    }
    spec.verticesPerShape = 0; // none found: the fixture fails
    return spec;
}

std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, size_t size)
{
    // The size must not exceed the length of bytes, as nothing here checks it.
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size));
}

// Databases in the table other than the placeholders that failed load jobs leave in their slots.
int loadedSlots()
{
    int count = 0;
    // Empty slots are null, so the pointer is tested before the placeholder question; each true
    // result adds one.
    for (_sSceneDatabase* slot : _sScene::pSceneDatabaseList)
        count += slot != nullptr && !slot->isPlaceholder();
    return count;
}

// Binding restored after a read-back, so that the engine's GL state cache stays true.
class BindingKeeper
{
public:
    BindingKeeper()
    {
        // The 2D texture binding belongs to a texture unit, so the active unit is saved first and
        // unit 0 selected before its binding is read. The array buffer binding does not depend on
        // the unit.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &_unit);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &_texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &_buffer);
    }
    ~BindingKeeper()
    {
        // The texture goes back while unit 0 is still active; restoring the unit first would bind
        // it to the wrong one.
        glBindTexture(GL_TEXTURE_2D, GLuint(_texture));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(_buffer));
        glActiveTexture(GLenum(_unit));
    }
    // A copy would restore the same bindings a second time, at a moment of its own.
    BindingKeeper(const BindingKeeper&) = delete;
    BindingKeeper& operator=(const BindingKeeper&) = delete;

private:
    GLint _unit = 0;
    GLint _texture = 0;
    GLint _buffer = 0;
};

std::vector<uint8_t> texelsOf(GLuint texture, uint32_t size)
{
    // Declared before the bind, so that its destructor restores the bindings on return, after the
    // texels are read.
    BindingKeeper keep;
    std::vector<uint8_t> texels(size_t(size) * size * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The RGBA8 images store B, G, R, A bytes.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Reads the first bytes of a GL buffer. A count past the buffer's end makes GL raise an error and
// leaves the zeros in place; the error then shows in expectScene's last check.
std::vector<uint8_t> bufferOf(GLuint buffer, size_t bytes)
{
    BindingKeeper keep;
    std::vector<uint8_t> data(bytes, 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data.data());
    return data;
}

// The database matches what scenegen wrote for spec: counts, names, the first geometry's vertices
// in memory and in its GL buffer, and for RGBA8 images the texels of level 0 of the first image.
void expectScene(_sSceneDatabase* db, const scenegen::SceneSpec& spec, const char* label)
{
    // A failed ASSERT leaves this function but not the test that called it, which is why callers
    // check db again before they use it.
    ASSERT_NE(db, nullptr) << label;
    EXPECT_TRUE(db->isInitialized()) << label;
    EXPECT_TRUE(db->isSeparateImageLoadFinish()) << label;
    EXPECT_STREQ(db->name.getText(), spec.name.c_str()) << label;
    // The lookup comes before the reference scene is built from the same spec further down.
    EXPECT_EQ(_sSceneDatabase::getByName(spec.name.c_str()), db) << label;
    const uint32_t shapes = spec.shapeHeaders * spec.shapesPerHeader;
    EXPECT_EQ(uint32_t(db->getShapeHeaderNumber()), spec.shapeHeaders) << label;
    EXPECT_EQ(uint32_t(db->getGeometryNumber()), shapes) << label;
    EXPECT_EQ(uint32_t(db->getDisplayListNumber()), shapes) << label;
    EXPECT_EQ(uint32_t(db->getTextureNumber()), spec.textures) << label;
    EXPECT_EQ(uint32_t(db->getTextureImageNumber()), spec.textures) << label;
    // Headers and images are numbered from 0, so with three textures the last image is "image2".
    EXPECT_NE(db->getShapeHeaderByName("header0"), nullptr) << label;
    EXPECT_NE(db->getTextureImageByName(("image" + std::to_string(spec.textures - 1)).c_str()),
              nullptr)
        << label;

    for (int i = 0; i < db->getTextureImageNumber(); ++i)
        EXPECT_TRUE(glIsTexture(db->getTextureImage(i)->glTextureName)) << label << " image " << i;
    for (int i = 0; i < db->getTextureNumber(); ++i) {
        // An ASSERT, because the lines below read through the pointer.
        ASSERT_NE(db->getTexture(i)->textureImage, nullptr) << label;
        EXPECT_NE(db->getTexture(i)->glTextureName, 0u)
            << label << " texture " << i << " took no GL texture";
        // A texture has to use the very GL name of its image, not an upload of its own.
        EXPECT_EQ(db->getTexture(i)->glTextureName, db->getTexture(i)->textureImage->glTextureName)
            << label;
    }

    // A second scene built in memory from the same spec, without file or loader, gives the vertex
    // bytes to compare with.
    _sSceneDatabase* reference = scenegen::buildScene(spec);
    ASSERT_NE(reference, nullptr);
    const _sSerial::_sGeometry* want = reference->getGeometry(0);
    const _sSerial::_sGeometry* got = db->getGeometry(0);
    // The sizes have to agree before the contents are compared, since each side is read with its
    // own size.
    ASSERT_EQ(got->vertexSize, want->vertexSize) << label;
    const uint8_t* wantBytes = static_cast<const uint8_t*>(want->vertexArray->getBuffer());
    const std::vector<uint8_t> expected(wantBytes, wantBytes + want->vertexSize);
    EXPECT_TRUE(glIsBuffer(got->vertexBufferObjectID)) << label;
    EXPECT_EQ(bufferOf(got->vertexBufferObjectID, got->vertexSize), expected)
        << label << ": vertex buffer";
    // The reference is let go once its bytes are copied and compared.
    reference->unlink();

    // Compressed images are decoded by the read-back, so their texels cannot be compared with the
    // stored bytes.
    if (spec.textureFormat == scenegen::TEXTURE_RGBA8) {
        // Image 0 was made from seed 1.
        const scenegen::Bytes dds = scenegen::makeDds(spec.textureSize, spec.textureSize,
                                                      spec.mipLevels, spec.textureFormat, 1);
        // Level 0 follows the 128-byte header. For a 32 by 32 image that is 32 * 32 * 4 = 4096
        // bytes, at offsets 128 to 4223 of the DDS data.
        const size_t level0 = size_t(spec.textureSize) * spec.textureSize * 4;
        const std::vector<uint8_t> texels(dds.begin() + 128, dds.begin() + 128 + long(level0));
        EXPECT_EQ(texelsOf(db->getTextureImage(0)->glTextureName, spec.textureSize), texels)
            << label << ": texels";
    }
    // Catches GL errors raised since SetUp cleared them or since the last such check, those of the
    // read-backs above included.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << label;
}

// Mounts an archive of good and damaged scene files as volume SCN and puts a thread pool of its
// own in place of the engine's. Tests give a loader a path into that volume and run frames with
// finish() until the request has ended.
class SceneDatabaseFile : public ostrel_test::FileSystemTest
{
protected:
    void SetUp() override
    {
        ostrel_test::FileSystemTest::SetUp();
        // One worker is enough to run the load jobs, and a test can block them all by occupying
        // it.
        ASSERT_TRUE(enginePool.initialize(1));
        // The engine's pool is remembered here and put back by TearDown.
        savedPool = _sSystem::pThreadPool;
        _sSystem::pThreadPool = &enginePool;
        gltest::clearGlErrors();

        pair = scenegen::writeScene(pairSpec());
        apart = scenegen::writeScene(apartSpec());
        blocks = scenegen::writeScene(dxtSpec());
        // straddleSpec() reports a failed search through a vertex count of 0; going on would test
        // a header that straddles nothing.
        ASSERT_NE(straddleSpec().verticesPerShape, 0u)
            << "no scene whose header straddles a sector";
        straddle = scenegen::writeScene(straddleSpec());
        ASSERT_FALSE(straddle.empty());
        ASSERT_FALSE(pair.empty());
        ASSERT_FALSE(apart.empty());
        ASSERT_FALSE(blocks.empty());
        const uint32_t streamLength = streamLengthOf(apart);
        // The margin also makes "images_cut" meaningful: taking 100 bytes off the end damages the
        // separate images and leaves the object stream whole.
        ASSERT_LT(streamLength + 1000, apart.size()) << "the separate data follows the stream";
        std::vector<uint8_t> garbage = xafgen::patternBytes(5000, 9);

        xafgen::Spec spec;
        // The number after the bytes is 1 for the .lzw entries and 0 for the others. The damaged
        // entries fail at different depths: a stream cut in half, images missing their end, 12
        // bytes where a header takes 16, and bytes that are no scene. The two bad .lzw entries
        // start as good ones and are damaged below.
        spec.entries = {
            {"scenes/pair.efo", pair, 0, 0, 0, false},
            {"scenes/pair.lzw", pair, 1, 0, 0, false},
            {"scenes/apart.efo", apart, 0, 0, 0, false},
            {"scenes/apart.lzw", apart, 1, 0, 0, false},
            {"scenes/blocks.efo", blocks, 0, 0, 0, false},
            {"scenes/straddle.efo", straddle, 0, 0, 0, false},
            {"bad/stream_cut.efo", cut(pair, pair.size() / 2), 0, 0, 0, false},
            {"bad/images_cut.efo", cut(apart, apart.size() - 100), 0, 0, 0, false},
            {"bad/header_only.efo", cut(apart, 12), 0, 0, 0, false},
            {"bad/garbage.efo", garbage, 0, 0, 0, false},
            {"bad/format.lzw", pair, 1, 0, 0, false},
            {"bad/short.lzw", pair, 1, 0, 0, false},
        };
        // The archive is first laid out whole, so that the places to damage can be looked up by
        // entry name, and is written to disk after both changes.
        xafgen::Image image = ostrel_test::buildImage(spec);
        // Not an LZW stream of format 2, and a record that promises one byte more than the stream
        // decodes to.
        image
            .archive[size_t(image.find("bad/format.lzw")->firstSector) * ostrel_test::kSector + 2] =
            1;
        xafgen::put32(image.archive, xafgen::recordOffset(image.find("bad/short.lzw")->index) + 80,
                      uint32_t(pair.size() + 1), xafgen::ByteOrder::Little);
        mount(folder.writeArchive("SCENES.xaf", image), "SCN");
    }

    void TearDown() override
    {
        // Jobs may still be running in this fixture's pool, so they get up to five seconds to end
        // before the engine's pointer moves away from it.
        enginePool.waitIdle(5000);
        _sSystem::pThreadPool = savedPool;
        ostrel_test::FileSystemTest::TearDown();
    }

    // Length of the object stream, header included, by the same sum as in straddleSpec(). The
    // bytes have to reach at least to offset 11.
    static uint32_t streamLengthOf(const std::vector<uint8_t>& bytes)
    {
        return 16
               + (uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16
                  | uint32_t(bytes[11]) << 24);
    }

    // Frames until the loader's request has ended.
    uint32_t finish(_sSceneDatabaseFile& loader)
    {
        // If the frames run out first, the state is still kSTATE_LOADING, and the caller's
        // comparison fails on it.
        runUntil([&] { return loader.getState() != _sSceneDatabaseFile::kSTATE_LOADING; });
        return loader.getState();
    }

    // Members are destroyed in reverse order, so the table scope outlives the pool and the scene
    // bytes.
    scenedbtest::SceneTableScope scope;
    dravik::ThreadPool enginePool;
    // A borrowed pointer, kept just for putting it back.
    dravik::ThreadPool* savedPool = nullptr;
    std::vector<uint8_t> pair;
    std::vector<uint8_t> apart;
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> straddle;
};

// Loads each scene with a single request for the whole file. The plain and packed entries of a
// scene are held against the same spec, so unpacking has to give identical results.
TEST_F(SceneDatabaseFile, WholeRequestsUploadPlainAndLzwEntries)
{
    struct Row
    {
        const char* name;
        const char* path;
        scenegen::SceneSpec spec;
    };
    for (const Row& row :
         {Row{"plain", "SCN:scenes/pair.efo", pairSpec()},
          Row{"lzw", "SCN:scenes/pair.lzw", pairSpec()},
          Row{"separate images", "SCN:scenes/apart.efo", apartSpec()},
          Row{"separate images, lzw", "SCN:scenes/apart.lzw", apartSpec()},
          Row{"separate dxt1", "SCN:scenes/blocks.efo", dxtSpec()},
          Row{"header across a sector", "SCN:scenes/straddle.efo", straddleSpec()}}) {
        SCOPED_TRACE(row.name);
        _sSceneDatabaseFile loader;
        // The 3 is the bank number, checked on the finished database below.
        ASSERT_TRUE(loader.loadRequest(row.path, 3, 0, 50));
        // The request returns before the load is done; the frames run by finish() bring it to its
        // end.
        EXPECT_EQ(loader.getState(), _sSceneDatabaseFile::kSTATE_LOADING);
        ASSERT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_LOADED);
        EXPECT_EQ(loader.getFile().getState(), ostrel::File::STATE_CLOSED)
            << "the file is let go once read";
        // Taking the database empties the loader, which goes back to idle, and leaves the test to
        // destroy it.
        _sSceneDatabase* db = loader.takeDatabase();
        EXPECT_EQ(loader.getState(), _sSceneDatabaseFile::kSTATE_IDLE);
        EXPECT_EQ(loader.getDatabase(), nullptr);
        expectScene(db, row.spec, row.name);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->getBankNumber(), 3u);
        // One database and no more: the slots must not keep a second one from the same load.
        EXPECT_EQ(loadedSlots(), 1);
        db->destroy();
        EXPECT_EQ(loadedSlots(), 0);
    }
}

TEST_F(SceneDatabaseFile, TheMemoryImageIsTheLoadersAndOutlivesNothingItFeeds)
{
    // A second load reuses the loader's image; the first database keeps what it read.
    _sSceneDatabaseFile loader;
    ASSERT_TRUE(loader.loadRequest("SCN:scenes/apart.efo", 0, 0, 50));
    ASSERT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_LOADED);
    _sSceneDatabase* first = loader.takeDatabase();
    // The same loader starts again while the first database is still alive and in the table.
    ASSERT_TRUE(loader.loadRequest("SCN:scenes/pair.efo", 0, 0, 50));
    ASSERT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_LOADED);
    // The image is freed before the comparisons, so a database that still pointed into it would
    // not go unnoticed so easily.
    loader.freeBuffer();
    expectScene(first, apartSpec(), "first");
    expectScene(loader.getDatabase(), pairSpec(), "second");
    EXPECT_EQ(loadedSlots(), 2);
    first->destroy();
    // The loader destroys a database nobody took.
}

// Loads through a stream request, where the head, the body and the image blocks arrive one after
// another. Small blocks split image data, and the straddling scene also splits an image's header.
TEST_F(SceneDatabaseFile, StreamRequestsDeliverSeparateImagesInBlocks)
{
    struct Row
    {
        const char* name;
        const char* path;
        // 0 asks for the default block size; 1 makes the blocks as small as they can be counted.
        long blockSectors;
        scenegen::SceneSpec spec;
    };
    for (const Row& row :
         {Row{"images in the stream", "SCN:scenes/pair.efo", 0, pairSpec()},
          Row{"separate, default blocks", "SCN:scenes/apart.efo", 0, apartSpec()},
          Row{"separate, one-sector blocks", "SCN:scenes/apart.efo", 1, apartSpec()},
          Row{"separate dxt1, one-sector blocks", "SCN:scenes/blocks.efo", 1, dxtSpec()},
          Row{"header across the body's end", "SCN:scenes/straddle.efo", 0, straddleSpec()},
          Row{"header across the body's end, one-sector blocks", "SCN:scenes/straddle.efo", 1,
              straddleSpec()}}) {
        SCOPED_TRACE(row.name);
        _sSceneDatabaseFile loader;
        ASSERT_TRUE(loader.loadStreamRequest(row.path, row.blockSectors, 50));
        ASSERT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_LOADED);
        // The loader may be finished before the file system is, so the frames go on until nothing
        // is pending there.
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(loader.getFile().getState(), ostrel::File::STATE_CLOSED);
        _sSceneDatabase* db = loader.takeDatabase();
        expectScene(db, row.spec, row.name);
        ASSERT_NE(db, nullptr);
        // Stream requests take no bank number, and the database ends up in bank 0.
        EXPECT_EQ(db->getBankNumber(), 0u);
        db->destroy();
        EXPECT_EQ(loadedSlots(), 0);
    }
}

// Sends missing, damaged and unsuitable entries through both kinds of request. Some are refused at
// once and others fail while loading, but each has to end in the failed state without a database.
TEST_F(SceneDatabaseFile, FailuresTakeTheFailurePath)
{
    morvanetest::PrintCapture quiet; // every refusal says why
    enum Mode { WHOLE, STREAM };
    struct Row
    {
        const char* name;
        const char* path;
        Mode mode;
        bool accepted; // the request is made; it fails later
    };
    // The accepted column separates what is known at the request, such as a missing entry or a
    // packed one to be streamed, from what shows only in the data.
    for (const Row& row :
         {Row{"missing entry", "SCN:scenes/none.efo", WHOLE, false},
          Row{"missing entry, streamed", "SCN:scenes/none.efo", STREAM, false},
          Row{"missing volume", "NOPE:scenes/pair.efo", WHOLE, false},
          Row{"stream cut", "SCN:bad/stream_cut.efo", WHOLE, true},
          Row{"stream cut, streamed", "SCN:bad/stream_cut.efo", STREAM, true},
          Row{"separate images cut", "SCN:bad/images_cut.efo", WHOLE, true},
          Row{"separate images cut, streamed", "SCN:bad/images_cut.efo", STREAM, true},
          Row{"shorter than a stream header", "SCN:bad/header_only.efo", WHOLE, true},
          Row{"shorter than a stream header, streamed", "SCN:bad/header_only.efo", STREAM, true},
          Row{"not a stream", "SCN:bad/garbage.efo", WHOLE, true},
          Row{"not a stream, streamed", "SCN:bad/garbage.efo", STREAM, true},
          Row{"lzw of another format", "SCN:bad/format.lzw", WHOLE, true},
          Row{"lzw one byte short", "SCN:bad/short.lzw", WHOLE, true},
          Row{"lzw cannot stream", "SCN:scenes/pair.lzw", STREAM, false}}) {
        SCOPED_TRACE(row.name);
        {
            // The loader lives in a block of its own, so that the slots and the pool are examined
            // after its destruction.
            _sSceneDatabaseFile loader;
            const bool made = row.mode == WHOLE ? loader.loadRequest(row.path, 0, 0, 50)
                                                : loader.loadStreamRequest(row.path, 1, 50);
            EXPECT_EQ(made, row.accepted);
            // A refused request also leaves the loader failed; finish() then has nothing to wait
            // for and returns the state.
            EXPECT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_FAILED);
            EXPECT_EQ(loader.getDatabase(), nullptr);
            EXPECT_EQ(loader.takeDatabase(), nullptr);
            EXPECT_TRUE(runUntilIdle());
        }
        EXPECT_EQ(loadedSlots(), 0) << "a database of the failed load stayed";
        EXPECT_TRUE(enginePool.waitIdle(5000)) << "a load job still runs";
    }
    // The loader is good for the next request after a failure.
    _sSceneDatabaseFile loader;
    // The volume exists but the entry does not, so the request is refused and the same loader goes
    // straight on to a good one.
    ASSERT_FALSE(loader.loadRequest("SCN:bad/none.efo", 0, 0, 50));
    ASSERT_TRUE(loader.loadStreamRequest("SCN:scenes/apart.efo", 0, 50));
    ASSERT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_LOADED);
    // The database is looked at without being taken, so it stays with the loader, which destroys
    // it.
    expectScene(loader.getDatabase(), apartSpec(), "after failures");
}

// Makes one read fail, either at the start of the stream or among its image blocks, and expects
// the load to finish without a new request and without a leftover database.
TEST_F(SceneDatabaseFile, AStreamStartedAgainAfterAReadErrorLoads)
{
    struct Row
    {
        const char* name;
        uint32_t phase; // the stream's phase when the next read fails
    };
    for (const Row& row : {Row{"in the head", ostrel::StreamInfo::PHASE_HEAD},
                           Row{"in the blocks", ostrel::StreamInfo::PHASE_BLOCKS}}) {
        SCOPED_TRACE(row.name);
        _sSceneDatabaseFile loader;
        // For the head the error is set up before the request, so that it meets the stream's first
        // read.
        if (row.phase == ostrel::StreamInfo::PHASE_HEAD)
            soundkit::test::injectReadErrors(1);
        ASSERT_TRUE(loader.loadStreamRequest("SCN:scenes/apart.efo", 1, 50));
        const ostrel::StreamInfo* info = loader.getFile().getStreamInfo();
        if (row.phase == ostrel::StreamInfo::PHASE_BLOCKS) {
            // For the blocks the test first runs frames until the stream has reached them; set up
            // earlier, the error would hit the head.
            ASSERT_TRUE(runUntil([&] { return info->phase == ostrel::StreamInfo::PHASE_BLOCKS; }));
            soundkit::test::injectReadErrors(1);
        }
        // Proves that the error took place. Without this check an undisturbed load would pass as a
        // recovered one.
        ASSERT_TRUE(runUntil([&] { return manager->isReadError(); })) << "no read failed";
        ASSERT_EQ(finish(loader), _sSceneDatabaseFile::kSTATE_LOADED);
        expectScene(loader.getDatabase(), apartSpec(), row.name);
        // What the first attempt had begun must be gone, leaving the database of the second alone
        // in the table.
        EXPECT_EQ(loadedSlots(), 1) << "the database of the first attempt stayed";
    }
}

TEST_F(SceneDatabaseFile, StopWaitsForTheLoadJobThatReadsTheBody)
{
    // The engine pool's one worker is held, so that the load job waits behind it while the file
    // holds the body for it; another thread lets the worker go while stop() waits.
    std::atomic<bool> release{false};
    // Set by the worker once it is occupied; release goes the other way and lets it continue.
    std::atomic<bool> holding{false};
    // The job takes a plain function and one pointer, so the two flags travel in this struct,
    // which has to live until the job has ended.
    struct Holder
    {
        std::atomic<bool>* release;
        std::atomic<bool>* holding;
        static void run(void* argument, dravik::WorkerThread*)
        {
            Holder* self = static_cast<Holder*>(argument);
            self->holding->store(true);
            // Bounded to about 10000 waits of a millisecond, so a test that stops early does not
            // block the pool for good.
            for (int i = 0; i < 10000 && !self->release->load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } holder{&release, &holding};
    dravik::ThreadPool::Job job;
    job.function = &Holder::run;
    job.argument = &holder;

    // The same scene is played twice: once with stop() and once with the destructor, which has to
    // wait in the same way.
    for (bool destroyInstead : {false, true}) {
        SCOPED_TRACE(destroyInstead ? "destroyed" : "stopped");
        // Both flags are reset for the second round; the waitIdle() that closes a round lets the
        // same job and holder be used again.
        release = false;
        holding = false;
        enginePool.addJob(&job);
        // The worker has to be occupied before the load is requested, or it could take the load
        // job first.
        ASSERT_TRUE(runUntil([&] { return holding.load(); }));
        // Allocated on the heap because one of the rounds destroys it in the middle of the test.
        auto* loader = new _sSceneDatabaseFile();
        ASSERT_TRUE(loader->loadStreamRequest("SCN:scenes/apart.efo", 0, 50));
        const ostrel::StreamInfo* info = loader->getFile().getStreamInfo();
        ASSERT_NE(info, nullptr);
        // In this phase the body has been read and the file waits for the load job, which is stuck
        // behind the holder.
        ASSERT_TRUE(
            runUntil([&] { return info->phase == ostrel::StreamInfo::PHASE_BODY_WAITING; }));
        // Needs a thread of its own, since the test's thread is blocked inside stop() or the
        // destructor at that time.
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release = true;
        });
        {
            morvanetest::PrintCapture quiet;
            if (destroyInstead) {
                delete loader;
                loader = nullptr;
            } else {
                loader->stop();
            }
        }
        // Read before the join. After it the flag would be true in any case and would say nothing
        // about the waiting.
        const bool waited = release.load();
        letGo.join();
        EXPECT_TRUE(waited) << "the stop did not wait for the load job reading the body";
        // Null in the round that destroyed the loader, so there is no state left to look at.
        if (loader) {
            EXPECT_EQ(loader->getState(), _sSceneDatabaseFile::kSTATE_FAILED);
            EXPECT_EQ(loader->getFile().getState(), ostrel::File::STATE_CLOSED);
            delete loader;
        }
        EXPECT_EQ(loadedSlots(), 0);
        EXPECT_TRUE(enginePool.waitIdle(5000));
        EXPECT_TRUE(runUntilIdle());
    }
}

// Goes through the edges of toByteCount, which turns a long into a 32-bit count if it is neither
// negative, past the limit nor past int32.
TEST_F(SceneDatabaseFile, ByteCountsOutsideThe32BitRangeFail)
{
    struct Row
    {
        const char* name;
        long bytes;
        // Wider than the result, so that a row can set a limit no 32-bit value reaches and leave
        // the refusal to the range check alone.
        uint64_t limit;
        bool ok;
    };
    // INT_MAX + 1 would still fit an unsigned 32-bit count and its limit, yet it is refused.
    // UINT32_MAX + 1 would become 0 if it were simply cut to 32 bits.
    for (const Row& row : {Row{"zero", 0, 100, true}, Row{"at the limit", 100, 100, true},
                           Row{"past the limit", 101, 100, false}, Row{"negative", -1, 100, false},
                           Row{"largest int32", INT_MAX, UINT32_MAX, true},
                           Row{"past int32", long(INT_MAX) + 1, UINT32_MAX, false},
                           Row{"past uint32", long(UINT32_MAX) + 1, UINT64_MAX, false},
                           Row{"most negative", LONG_MIN, UINT64_MAX, false}}) {
        // A marker value: a refused conversion has to leave the output as it was.
        uint32_t out = 7;
        EXPECT_EQ(_sSceneDatabaseFile::toByteCount(row.bytes, row.limit, &out), row.ok) << row.name;
        EXPECT_EQ(out, row.ok ? uint32_t(row.bytes) : 7u) << row.name;
    }
}

// Calls the loader's callbacks directly with sizes a working file system would not give, and
// expects the load to fail instead of using them.
TEST_F(SceneDatabaseFile, CallbacksGivenSizesOutOfRangeEndTheLoad)
{
    morvanetest::PrintCapture quiet;
    // The memory behind the calls is 4096 bytes, far less than the large sizes claim, so the
    // refusal has to come before the data is used.
    std::vector<uint8_t> block(4096, 0);
    using Callback = long (*)(void*, void*, long);
    struct Row
    {
        const char* name;
        Callback callback;
        long bytes;
    };
    // Cut to 32 bits, some of these would look harmless: UINT32_MAX + 2048 would become 2047.
    for (const Row& row :
         {Row{"head, negative", &_sSceneDatabaseFile::headCallback, -16},
          Row{"head, past int32", &_sSceneDatabaseFile::headCallback, long(INT_MAX) + 16},
          Row{"body, negative", &_sSceneDatabaseFile::bodyCallback, -1},
          Row{"body, past uint32", &_sSceneDatabaseFile::bodyCallback, long(UINT32_MAX) + 2048},
          Row{"block, negative", &_sSceneDatabaseFile::blockCallback, -2048},
          Row{"block, past int32", &_sSceneDatabaseFile::blockCallback, long(INT_MAX) + 1}}) {
        SCOPED_TRACE(row.name);
        _sSceneDatabaseFile loader;
        // A real request comes first, so the callback meets a loader that is in the middle of a
        // stream.
        ASSERT_TRUE(loader.loadStreamRequest("SCN:scenes/apart.efo", 0, 50));
        EXPECT_EQ(row.callback(&loader, block.data(), row.bytes), -1);
        EXPECT_EQ(loader.getState(), _sSceneDatabaseFile::kSTATE_FAILED);
        // The file system then ends the stream with its end callback, which asks nothing more.
        EXPECT_EQ(_sSceneDatabaseFile::endCallback(&loader, nullptr, 0), 1);
    }
    {
        SCOPED_TRACE("completion");
        // For a whole-file request a real size of 0 is a failure as well, although toByteCount
        // accepts 0.
        for (long realSize : {-1L, 0L, long(INT_MAX) + 1}) {
            _sSceneDatabaseFile loader;
            ASSERT_TRUE(loader.loadRequest("SCN:scenes/pair.efo", 0, 0, 50));
            _sSceneDatabaseFile::loadedCallback(loader.getFile().getDestination(), realSize,
                                                &loader);
            EXPECT_EQ(loader.getState(), _sSceneDatabaseFile::kSTATE_FAILED) << realSize;
            EXPECT_EQ(loader.getDatabase(), nullptr);
        }
        _sSceneDatabaseFile loader;
        ASSERT_TRUE(loader.loadRequest("SCN:scenes/pair.efo", 0, 0, 50));
        // One byte more than the file's size is a perfectly good 32-bit number, so it takes the
        // comparison with the buffer to refuse it.
        const long beyond = long(loader.getFile().getSize()) + 1;
        _sSceneDatabaseFile::loadedCallback(loader.getFile().getDestination(), beyond, &loader);
        EXPECT_EQ(loader.getState(), _sSceneDatabaseFile::kSTATE_FAILED)
            << "a size past the buffer";
    }
    // Counted after the loaders of all the rows are gone: none of the broken loads may leave a
    // database.
    EXPECT_EQ(loadedSlots(), 0);
}

} // namespace
} // namespace scenefiletest
