// Scene databases in GL: loading from memory, from files and through load jobs uploads every
// texture, vertex buffer and index buffer; every way of releasing deletes them again; a failed
// upload keeps none; streamed loading fills separately stored images.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dravik/ThreadPool.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/sScene.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using namespace scenedbtest;
using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sTexture;
using _sSerial::_sTextureImage;

using gltest::GlNames;
using gltest::liveCount;
using gltest::namesOf;

// Every GL buffer and texture name made after this point is found by scanning the names above a
// probe taken now: GL hands out fresh names upward.
class GlNameWatch
{
public:
    // The two probe names are generated but not bound, so they mark the highest name in use at
    // this moment without creating a buffer or texture object of their own.
    GlNameWatch()
    {
        glGenBuffers(1, &_buffer);
        glGenTextures(1, &_texture);
    }
    // The fixture's TearDown reads the watch before the fixture's members are destroyed, so the
    // probes are still reserved while the names above them are counted.
    ~GlNameWatch()
    {
        glDeleteBuffers(1, &_buffer);
        glDeleteTextures(1, &_texture);
    }
    // A copy would delete the same two names a second time, when GL might already have given them
    // to someone else.
    GlNameWatch(const GlNameWatch&) = delete;
    GlNameWatch& operator=(const GlNameWatch&) = delete;

    // GL objects alive among the names made since the probe.
    int liveSince() const
    {
        // Each kind is scanned over 255 names: with a probe of 7 the loop asks about 8 to 262.
        // Names past that window are not counted, so a test should stay below 255 new names of a
        // kind. Asking about an unused name raises no GL error, and a name that was generated but
        // not bound counts as not alive.
        int live = 0;
        for (GLuint name = _buffer + 1; name < _buffer + 256; ++name)
            live += glIsBuffer(name) == GL_TRUE;
        for (GLuint name = _texture + 1; name < _texture + 256; ++name)
            live += glIsTexture(name) == GL_TRUE;
        return live;
    }

private:
    GLuint _buffer = 0;
    GLuint _texture = 0;
};

// Several tests depend on these numbers: two shape headers give two vertex and two index buffers,
// and two textures give two GL textures, six objects in all. The name is also looked up in the
// database table.
scenegen::SceneSpec twoShapes()
{
    scenegen::SceneSpec spec;
    spec.name = "pair";
    spec.shapeHeaders = 2;
    spec.textures = 2;
    return spec;
}

// Checks a fully uploaded database: every geometry and display list has its buffer, every image
// its texture, every texture the GL texture of its image.
void expectUploaded(const _sSceneDatabase* db, const char* label)
{
    // A fatal assertion leaves this helper only and the calling test runs on, which is why a
    // caller that loops over several files looks at the pointer again itself.
    ASSERT_NE(db, nullptr) << label;
    EXPECT_TRUE(db->isInitialized()) << label;
    EXPECT_TRUE(db->isDependencyComplete()) << label;
    for (int i = 0; i < db->getGeometryNumber(); ++i)
        EXPECT_TRUE(glIsBuffer(db->getGeometry(i)->vertexBufferObjectID))
            << label << " geometry " << i;
    for (int i = 0; i < db->getDisplayListNumber(); ++i)
        EXPECT_TRUE(glIsBuffer(db->getDisplayList(i)->indexBufferObjectID))
            << label << " list " << i;
    for (int i = 0; i < db->getTextureImageNumber(); ++i)
        EXPECT_TRUE(glIsTexture(db->getTextureImage(i)->glTextureName)) << label << " image " << i;
    for (int i = 0; i < db->getTextureNumber(); ++i) {
        const _sTexture* texture = db->getTexture(i);
        // Checked fatally because the next check reads through the pointer.
        ASSERT_NE(texture->textureImage, nullptr) << label;
        // A texture keeps its own copy of the GL name, so the copy must have been refreshed after
        // the image was uploaded. Several textures may name the same image.
        EXPECT_EQ(texture->glTextureName, texture->textureImage->glTextureName)
            << label << " texture " << i;
    }
    // Reading the error also clears it. SetUp cleared older ones, so an error found here was
    // raised since the test began.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << label;
}

// The probe is taken when the fixture is constructed, before the test body loads anything. Each
// test then ends with the table emptied and the names above the probe scanned, so a leak is
// charged to the test that caused it.
class SceneDatabaseGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Errors left by earlier tests are not ours.
        gltest::clearGlErrors();
    }
    void TearDown() override
    {
        // What a test left in the table goes as at engine end; nothing may outlive that.
        _sSceneDatabase::terminateAll();
        // This has to follow terminateAll: a database the test left in the table would still own
        // live objects and be counted as a leak.
        EXPECT_EQ(watch.liveSince(), 0) << "a GL object outlived its database";
    }
    // Declared before the scope, so the probe is taken before the scope is constructed and given
    // up after the scope is destroyed.
    GlNameWatch watch;
    SceneTableScope scope;
};

TEST_F(SceneDatabaseGl, FromMemoryUploadsEverythingAndDestroyDeletesIt)
{
    const scenegen::Bytes bytes = scenegen::writeScene(twoShapes());
    ASSERT_FALSE(bytes.empty());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    expectUploaded(db, "memory");
    // The names are copied out while the database exists, because after destroy there is no object
    // left to read them from. GL itself is then asked whether they are alive.
    const GlNames names = namesOf(db);
    EXPECT_EQ(names.buffers.size(), 4u) << "two vertex and two index buffers";
    EXPECT_EQ(names.textures.size(), 2u);
    EXPECT_EQ(liveCount(names), 6);
    db->destroy();
    EXPECT_EQ(liveCount(names), 0);
    EXPECT_EQ(occupiedSlots(), 0);
    EXPECT_EQ(_sSceneDatabase::getByName("pair"), nullptr);
}

TEST_F(SceneDatabaseGl, FromFilesOfEveryKind)
{
    // The same default scene is written in each of the three formats and must give the same result
    // whichever one the loader meets.
    for (const char* extension : {"efo", "efs", "efz"}) {
        const std::string path = tempPath((std::string("scene.") + extension).c_str());
        ASSERT_TRUE(
            scenegen::writeFile(path, scenegen::writeScene(scenegen::SceneSpec(), extension)));
        _sSceneDatabase* db = _sSceneDatabase::createFromFile(path.c_str(), 0, 0);
        expectUploaded(db, extension);
        // The helper reported a null database but could not end this test, so the remaining
        // formats still get their turn.
        if (!db)
            continue;
        const GlNames names = namesOf(db);
        // The default scene makes three GL objects, half of the six that twoShapes makes.
        EXPECT_EQ(liveCount(names), 3) << extension;
        // Unlike destroy followed by frame steps, kill must have deleted the objects by the time
        // it returns.
        db->kill();
        EXPECT_EQ(liveCount(names), 0) << extension;
        std::remove(path.c_str());
    }
}

TEST_F(SceneDatabaseGl, ThroughALoadJobOnTheEnginePool)
{
    dravik::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    // The engine's pool pointer is global. It is exchanged for a local pool with one worker and
    // put back at the end, before the local pool goes out of scope.
    dravik::ThreadPool* saved = _sSystem::pThreadPool;
    _sSystem::pThreadPool = &pool;
    const scenegen::Bytes bytes = scenegen::writeScene(twoShapes());
    _sSceneDatabase::LoadObj job((void*)bytes.data(), bytes.size(), 1, 0);
    // create only starts the work on the pool, so the result may not be used until waitDone has
    // seen the job finish.
    ASSERT_TRUE(job.create());
    ASSERT_TRUE(waitDone(job));
    EXPECT_EQ(job.getStatus(), 0);
    // The GL half of the load runs here, on the test's own thread, since a GL context is current
    // on one thread at a time. The job has only prepared the data by now.
    _sSceneDatabase* db = job.initialize(false);
    expectUploaded(db, "job");
    EXPECT_EQ(_sSceneDatabase::get(job.getEntryID()), db);
    const GlNames names = namesOf(db);
    db->destroy();
    EXPECT_EQ(liveCount(names), 0);
    // The worker must have nothing left to do before the pool that owns it is destroyed at the end
    // of the test.
    pool.waitIdle(5000);
    _sSystem::pThreadPool = saved;
}

TEST_F(SceneDatabaseGl, UploadRunsInItsOrderBetweenTheHooks)
{
    // The hooks are lambdas that capture nothing, and a static local can be used without capture.
    // Being static it also survives a repeated run of the test, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    _sSceneDatabase::_fpPreCreate = [](_sSceneDatabase* db) {
        // Shaders are attached, nothing is in GL yet.
        seen.push_back(namesOf(db).buffers.empty() && namesOf(db).textures.empty() ? "pre: empty"
                                                                                   : "pre: filled");
    };
    _sSceneDatabase::_fpPostCreate = [](_sSceneDatabase* db) {
        const _sSerial::_sShapeHeader* header = db->getShapeHeader(0);
        // The three counters are added up so that the check does not depend on which class the
        // shape falls into. The expected text places this hook after the shapes are counted but
        // before the database is flagged as initialized.
        seen.push_back(std::string("post: ") + (db->isInitialized() ? "flagged" : "unflagged")
                       + ", "
                       + std::to_string(header->opaqueShapeNumber + header->punchThroughShapeNumber
                                        + header->transparentShapeNumber)
                       + " shape counted");
    };
    const scenegen::Bytes bytes = scenegen::writeScene(twoShapes());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    // The hooks are shared by all databases, so they are taken out right after the one load they
    // were meant to watch, before any check is made.
    _sSceneDatabase::_fpPreCreate = nullptr;
    _sSceneDatabase::_fpPostCreate = nullptr;
    expectUploaded(db, "ordered");
    EXPECT_EQ(seen, (std::vector<std::string>{"pre: empty", "post: unflagged, 1 shape counted"}));
    // Textures take their image's GL texture, so images come first; GL numbers buffers upward,
    // so every vertex buffer (geometry) precedes every index buffer (display lists).
    GLuint lastVertexBuffer = 0;
    // The largest value is the neutral start for a minimum, as 0 is for the maximum above. With
    // vertex buffers 5 and 6 and index buffers 7 and 8 the check compares 6 < 7 and holds; uploads
    // that alternated would give 5, 7 and 6, 8, and 7 < 6 fails.
    GLuint firstIndexBuffer = ~0u;
    for (int i = 0; i < db->getGeometryNumber(); ++i)
        lastVertexBuffer =
            std::max<GLuint>(lastVertexBuffer, db->getGeometry(i)->vertexBufferObjectID);
    for (int i = 0; i < db->getDisplayListNumber(); ++i)
        firstIndexBuffer =
            std::min<GLuint>(firstIndexBuffer, db->getDisplayList(i)->indexBufferObjectID);
    EXPECT_LT(lastVertexBuffer, firstIndexBuffer);
    db->destroy();
}

TEST_F(SceneDatabaseGl, PrimitiveRestartPassesLeaveTriangleListsDrawable)
{
    // The flag has to be set before the database is created, because the lists are examined for a
    // restart form during the load.
    _sSystem::ulFlags |= _sSystem::kFLAG_PRIMITIVE_RESTART;
    const scenegen::Bytes bytes = scenegen::writeScene(twoShapes());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    expectUploaded(db, "restart");
    for (int i = 0; i < db->getDisplayListNumber(); ++i) {
        const _sDisplayList* list = db->getDisplayList(i);
        EXPECT_TRUE(list->restartDisabled) << "a triangle list takes no restart form " << i;
        EXPECT_EQ(list->restartIndexBuffer.getSize(), 0) << "no restart form left behind " << i;
    }
    const GlNames names = namesOf(db);
    db->destroy();
    EXPECT_EQ(liveCount(names), 0);
}

TEST_F(SceneDatabaseGl, DestroyCountKeepsTheGlObjectsForThatManyFrames)
{
    const scenegen::Bytes bytes = scenegen::writeScene(scenegen::SceneSpec());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    expectUploaded(db, "counted");
    const GlNames names = namesOf(db);
    // The slot number is kept apart from the database, since it is still needed to query the table
    // after the object is gone.
    const uint32_t slot = db->getID();
    // A count of 2 means the database outlives two frame steps: the first lowers it to 1, the
    // second to 0, and only the third step deletes it.
    db->setDestroyCount(2);
    db->destroy();
    db->destroy(); // a second destroy releases nothing more
    // Lookup by name and lookup by slot part ways here: the name is free again at once, while the
    // slot stays taken until the GL objects are deleted.
    EXPECT_EQ(_sSceneDatabase::getByName("scene"), nullptr) << "the entry goes at once";
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(_sSceneDatabase::get(slot), db) << "frame " << frame;
        EXPECT_TRUE(db->isDeath());
        EXPECT_EQ(liveCount(names), 3) << "frame " << frame;
        g_engineHooks.pCheckKill(); // the engine's frame step
    }
    // Reaching zero does not delete by itself. The database is still in its slot until the next
    // checkKill finds the count used up.
    EXPECT_EQ(_sSceneDatabase::get(slot), db);
    EXPECT_EQ(db->getDestroyCount(), 0u);
    _sSceneDatabase::checkKill();
    EXPECT_EQ(_sSceneDatabase::get(slot), nullptr);
    EXPECT_EQ(liveCount(names), 0);
}

TEST_F(SceneDatabaseGl, KillAllFinishesTheDeadAndEngineEndTheRest)
{
    const scenegen::Bytes bytes = scenegen::writeScene(scenegen::SceneSpec());
    // Both databases come from the same bytes but own separate GL objects, so deleting one set
    // must leave the other at three.
    _sSceneDatabase* dead =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    _sSceneDatabase* live =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    expectUploaded(dead, "dead");
    expectUploaded(live, "live");
    const GlNames deadNames = namesOf(dead);
    const GlNames liveNames = namesOf(live);
    // Five frames would normally have to pass. killAll does not wait for the remaining count,
    // though it only touches databases already marked dead.
    dead->setDestroyCount(5);
    dead->destroy();
    _sSceneDatabase::killAll();
    EXPECT_EQ(liveCount(deadNames), 0);
    EXPECT_EQ(liveCount(liveNames), 3) << "live databases are left alone";
    EXPECT_EQ(occupiedSlots(), 1);
    live->link();                             // a user that never lets go
    // Engine end goes further than killAll: it also takes databases that were not destroyed, even
    // while someone holds a link on them.
    g_engineHooks.pTerminateSceneDatabases(); // engine end
    EXPECT_EQ(liveCount(liveNames), 0);
    EXPECT_EQ(occupiedSlots(), 0);
}

TEST_F(SceneDatabaseGl, DroppingTheCpuCopiesKeepsItDrawable)
{
    const scenegen::Bytes bytes = scenegen::writeScene(scenegen::SceneSpec());
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    expectUploaded(db, "copies");
    db->deleteTextureFile();
    db->deleteVertexArray();
    EXPECT_EQ(db->getTextureImage(0)->file.getFileSize(), 0ul);
    // The source data is gone, so a second upload would have nothing to read. initialize must
    // notice that the work is done and return success without starting over.
    EXPECT_EQ(db->initialize(), 0) << "uploaded once, nothing to redo";
    expectUploaded(db, "after dropping copies");
    db->destroy();
}

TEST_F(SceneDatabaseGl, DamagedFilesAreRefusedAndAFailedUploadKeepsNoGlObject)
{
    // Building the variants prints messages that would clutter the test log. Only one capture can
    // be active at a time, so this one is closed before the loop opens its own.
    testing::internal::CaptureStdout();
    const std::vector<scenegen::Variant> variants = scenegen::damagedVariants();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(variants.empty());
    for (const scenegen::Variant& v : variants) {
        const std::string label = v.name + " (" + v.fault + ")";
        testing::internal::CaptureStdout();
        const int32_t verified = _sSceneDatabase::verifyFromMemory(v.bytes.data(), v.bytes.size());
        _sSceneDatabase* db =
            _sSceneDatabase::createFromMemory((void*)v.bytes.data(), v.bytes.size(), 0, 0);
        // The capture ends before the checks, otherwise the failure messages of the test
        // framework, which also go to stdout, would be swallowed with the loader's output.
        testing::internal::GetCapturedStdout();
        // The outcomes fall into three groups: separate data that reaches past the end of the
        // bytes, files refused while reading, and files that read well but fail later. The sum is
        // widened to 64 bits because a damaged offset near the 32-bit limit would wrap round to a
        // small number and seem to fit.
        if (v.stage == scenegen::STAGE_READ && db && db->isSeparateImage()
            && uint64_t(db->getSeparateImageOffset()) + db->getSeparateImageSize()
                   > v.bytes.size()) {
            // Separate data announced but absent from the bytes: nothing reads past them, the
            // images simply stay unfilled.
            EXPECT_FALSE(db->isSeparateImageLoadFinish()) << label;
        } else if (v.stage == scenegen::STAGE_READ) {
            EXPECT_EQ(verified, 2) << label;
            EXPECT_EQ(db, nullptr) << label;
        } else {
            EXPECT_EQ(verified, 0) << label;
            ASSERT_NE(db, nullptr) << label;
            // A database with separate images skips those images on upload and may count as
            // initialized, so the checks on a failed upload apply only to the others.
            if (!db->isSeparateImage()) {
                EXPECT_FALSE(db->isInitialized()) << label;
                EXPECT_TRUE(namesOf(db).buffers.empty())
                    << label << ": a buffer of the failed upload stayed";
            }
        }
        // Refused files gave no database. For the rest, destroy must come before the leak checks,
        // because a failed upload keeps its image textures until the database goes.
        if (db)
            db->destroy();
        // Checked once per variant, so a leak is reported under the label of the file that caused
        // it.
        EXPECT_EQ(occupiedSlots(), 0) << label;
        EXPECT_EQ(watch.liveSince(), 0) << label;
    }
}

TEST_F(SceneDatabaseGl, AFailedUploadIsRepeatedByTheNextInitialize)
{
    scenegen::SceneSpec spec;
    _sSceneDatabase* built = scenegen::buildScene(spec);
    ASSERT_NE(built, nullptr);
    _sGeometry* geometry = built->getGeometry(0);
    // The true count is kept so that the loaded copy can be repaired later. The wrong one is
    // written into the serialized bytes and reaches the new database that way.
    const uint32_t vertices = geometry->vertexNumber;
    geometry->vertexNumber = 60000; // beyond the vertex array: the geometry refuses its upload
    const scenegen::Bytes bytes = scenegen::serializeScene(built);
    built->unlink();
    _sSceneDatabase* db =
        _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->isInitialized());
    EXPECT_TRUE(namesOf(db).buffers.empty());
    EXPECT_TRUE(glIsTexture(db->getTextureImage(0)->glTextureName))
        << "images keep their GL textures until the database goes";
    db->getGeometry(0)->vertexNumber = vertices;
    // The failed attempt must have left the database in a state from which the whole upload can
    // run again, with the image textures of the first attempt still in place.
    EXPECT_EQ(db->initialize(), 0);
    expectUploaded(db, "second try");
    db->destroy();
}

TEST_F(SceneDatabaseGl, StreamedLoadDeliversSeparateImagesInPieces)
{
    dravik::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1));
    dravik::ThreadPool* saved = _sSystem::pThreadPool;
    _sSystem::pThreadPool = &pool;
    scenegen::SceneSpec spec = twoShapes();
    spec.separateImage = true;
    spec.textureSize = 8;
    const scenegen::Bytes file = scenegen::writeScene(spec);
    ASSERT_FALSE(file.empty());

    _sSceneDatabase::StreamContext context;
    // The first 16 bytes are enough to tell how long the ordinary part of the file is. The
    // separate image data starts right behind that length.
    const int32_t streamLength =
        _sSceneDatabase::readSeparateImageHeaderCallback(&context, (void*)file.data(), 16);
    ASSERT_GT(streamLength, 16);
    ASSERT_LT(size_t(streamLength), file.size());
    int32_t separate = 0;
    // The callback returns 0 while the load is still running on the pool, and the size of the
    // separate data once it is finished. The limit of 10000 tries, a millisecond or more apart,
    // keeps a stuck load from hanging the test.
    for (int i = 0; i < 10000 && separate == 0; ++i) {
        separate = _sSceneDatabase::readSeparateImageNormalCallback(&context, (void*)file.data(),
                                                                    streamLength);
        if (separate == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(size_t(separate), file.size() - size_t(streamLength))
        << "the separate data follows the stream";
    _sSceneDatabase* db = context.pDatabase;
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized()) << "the upload skips the separate images";
    EXPECT_TRUE(db->isSeparateImage());
    EXPECT_EQ(db->getSeparateImageOffset(), uint32_t(streamLength));
    EXPECT_FALSE(db->isSeparateImageLoadFinish());
    EXPECT_EQ(db->getTexture(0)->glTextureName, 0u) << "nothing to bind before the data arrives";

    // Blocks of 200 bytes, so that shares and headers straddle them; what a call leaves is
    // offered again with the next block, as a streamed reader does.
    size_t at = size_t(streamLength);
    // Each result is the number of bytes taken, or -1 when the images are complete. If a call
    // takes 72 of 200 bytes, the position moves by 72 and the next block starts with the 128 that
    // were left. The limit on calls ends the loop if nothing is taken any more.
    int32_t result = 0;
    for (int call = 0; call < 1000 && at < file.size(); ++call) {
        const size_t block = std::min<size_t>(200, file.size() - at);
        result = _sSceneDatabase::readSeparateImageStreamCallback(
            &context, (void*)(file.data() + at), long(block));
        if (result == -1) {
            // The closing -1 replaces a byte count, so there is nothing to add and the position is
            // moved to the end by hand.
            at = file.size();
            break;
        }
        ASSERT_GE(result, 0);
        ASSERT_LE(size_t(result), block);
        at += size_t(result);
    }
    EXPECT_EQ(result, -1) << "the last block completes the images";
    EXPECT_EQ(context.ulState, 16u);
    EXPECT_TRUE(db->isSeparateImageLoadFinish());
    expectUploaded(db, "streamed");
    // Collected before the cancel callback, which destroys the database and clears the pointer in
    // the context.
    const GlNames names = namesOf(db);
    EXPECT_EQ(_sSceneDatabase::readSeparateImageCancelCallback(&context, nullptr, 0), 0);
    EXPECT_EQ(liveCount(names), 0);
    EXPECT_EQ(context.pDatabase, nullptr);
    pool.waitIdle(5000);
    _sSystem::pThreadPool = saved;
}

TEST_F(SceneDatabaseGl, ABlockEndingInsideTheSecondImageCompletesOnlyTheFirst)
{
    scenegen::SceneSpec spec = twoShapes();
    spec.separateImage = true;
    const scenegen::Bytes file = scenegen::writeScene(spec);
    _sSceneDatabase* db = _sSceneDatabase::createFromMemory((void*)file.data(), file.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    const uint32_t start = db->getSeparateImageOffset();
    const uint32_t first = db->getTextureImage(0)->getSeparateImageSize();
    // Without this the block below would reach the end of the second image, and the test would no
    // longer stop in the middle of it.
    ASSERT_GT(db->getTextureImage(1)->getSeparateImageSize(), 136u);
    const uint32_t block = first + 136; // the second image's header and two of its pixels
    // The whole block is taken although it ends inside an image, so the database itself has to
    // remember how far the second image got. Called directly, the reader returns the byte count
    // even for the last block, not the -1 of the stream callback.
    EXPECT_EQ(db->readSeparateImage((void*)(file.data() + start), block), int32_t(block));
    EXPECT_TRUE(db->getTextureImage(0)->isSeparateImageLoadFinish());
    EXPECT_FALSE(db->getTextureImage(1)->isSeparateImageLoadFinish());
    EXPECT_EQ(db->getTexture(0)->glTextureName, 0u) << "textures wait for every image";
    const uint32_t rest = uint32_t(file.size()) - start - block;
    EXPECT_EQ(db->readSeparateImage((void*)(file.data() + start + block), rest), int32_t(rest));
    EXPECT_TRUE(db->isSeparateImageLoadFinish());
    expectUploaded(db, "two blocks");
    db->destroy();
}

TEST_F(SceneDatabaseGl, TheUnreadRestOfAShareIsSkippedAcrossBlocks)
{
    scenegen::SceneSpec spec = twoShapes();
    spec.separateImage = true;
    _sSceneDatabase* built = scenegen::buildScene(spec);
    ASSERT_NE(built, nullptr);
    const scenegen::Bytes plain = scenegen::serializeScene(built);
    // Size and offset are read before they are changed below, as they are needed to cut the plain
    // file into its two shares.
    const uint32_t first = built->getTextureImage(0)->getSeparateImageSize();
    const uint32_t start = built->getTextureImage(0)->getSeparateImageOffset();
    ASSERT_GT(plain.size(), size_t(start) + first);
    // The first share announces 100 bytes more than its image takes: padding to be skipped.
    const uint32_t pad = 100;
    built->getTextureImage(0)->setSeparateImageSize(first + pad);
    // The second share has to move back by the padding. With a start of 1000 and a first share of
    // 144 bytes it now begins at 1000 + 144 + 100 = 1244.
    built->getTextureImage(1)->setSeparateImageOffset(start + first + pad);
    scenegen::Bytes file = scenegen::serialize(built);
    built->unlink();
    // serialize writes only the part in front of the image data, so the file must end exactly
    // where the first share begins. Had the changed numbers altered its length, every offset
    // stored in it would be wrong.
    ASSERT_EQ(file.size(), size_t(start)) << "the offsets are fixed-size fields";
    // The separate data is put together by hand in the order the offsets promise: first share,
    // padding, second share.
    file.insert(file.end(), plain.begin() + start, plain.begin() + start + first);
    file.insert(file.end(), pad, 0xee);
    file.insert(file.end(), plain.begin() + start + first, plain.end());

    _sSceneDatabase* db = _sSceneDatabase::createFromMemory((void*)file.data(), file.size(), 0, 0);
    ASSERT_NE(db, nullptr);
    // The first block ends 40 bytes into the padding, the second starts inside it.
    const uint32_t cut = first + 40;
    EXPECT_EQ(db->readSeparateImage((void*)(file.data() + start), cut), int32_t(cut));
    EXPECT_TRUE(db->getTextureImage(0)->isSeparateImageLoadFinish());
    const uint32_t rest = uint32_t(file.size()) - start - cut;
    EXPECT_EQ(db->readSeparateImage((void*)(file.data() + start + cut), rest), int32_t(rest));
    EXPECT_TRUE(db->isSeparateImageLoadFinish())
        << "the second image got its own bytes, not padding";
    expectUploaded(db, "padded");
    db->destroy();
}

TEST_F(SceneDatabaseGl, TextureSharingUsesTheImageOfAnotherDatabaseOfTheBank)
{
    _sSystem::ulFlags |= _sSystem::kFLAG_TEXTURE_SHARING;
    // Every scene has image "image0.dds"; a texture is matched by its own file name.
    auto scene = [](const char* name) {
        scenegen::SceneSpec spec;
        spec.name = name;
        _sSceneDatabase* built = scenegen::buildScene(spec);
        built->getTexture(0)->fileName.set(built->getTextureImage(0)->getFileName());
        scenegen::Bytes bytes = scenegen::serializeScene(built);
        built->unlink();
        return bytes;
    };
    const scenegen::Bytes owner = scene("owner");
    const scenegen::Bytes borrower = scene("borrower");
    const scenegen::Bytes stranger = scene("stranger");

    // The owner is loaded first so that there is an image to borrow. The stranger then loads into
    // bank 2 and the borrower into bank 1, so the bank alone decides which of them shares.
    _sSceneDatabase* a = _sSceneDatabase::createFromMemory((void*)owner.data(), owner.size(), 1, 0);
    _sSceneDatabase* c =
        _sSceneDatabase::createFromMemory((void*)stranger.data(), stranger.size(), 2, 0);
    _sSceneDatabase* b =
        _sSceneDatabase::createFromMemory((void*)borrower.data(), borrower.size(), 1, 0);
    expectUploaded(a, "owner");
    expectUploaded(b, "borrower");
    expectUploaded(c, "stranger");
    _sTextureImage* shared = a->getTextureImage(0);
    ASSERT_EQ(b->getTexture(0)->textureImage, shared);
    ASSERT_EQ(b->getTextureImage(0), shared)
        << "b's list holds the shared image in place of its own";
    EXPECT_EQ(b->getTexture(0)->glTextureName, shared->glTextureName);
    EXPECT_NE(c->getTexture(0)->textureImage, shared) << "other banks are never used";

    // These names include the shared texture, which must outlive its first owner. They can all be
    // gone only after the borrower is destroyed as well.
    const GlNames sharedNames = namesOf(a);
    a->destroy();
    EXPECT_TRUE(glIsTexture(shared->glTextureName)) << "b still holds the shared image";
    expectUploaded(b, "borrower after the owner left");
    b->destroy();
    c->destroy();
    EXPECT_EQ(liveCount(sharedNames), 0);
}

TEST_F(SceneDatabaseGl, NoTextureIsLeftOnAnImageThatSharingReplaced)
{
    _sSystem::ulFlags |= _sSystem::kFLAG_TEXTURE_SHARING;
    scenegen::SceneSpec spec;
    spec.textures = 2;
    spec.shapeHeaders = 2;
    spec.name = "owner";
    _sSceneDatabase* built = scenegen::buildScene(spec);
    ASSERT_NE(built, nullptr);
    built->getTexture(0)->fileName.set(built->getTextureImage(0)->getFileName());
    const scenegen::Bytes owner = scenegen::serializeScene(built);
    // The borrower's second texture samples the same image as its first but names no file.
    built->name.set("borrower");
    built->getTexture(1)->textureImage = built->getTextureImage(0);
    built->getTexture(1)->fileName.set("");
    const scenegen::Bytes borrower = scenegen::serializeScene(built);
    built->unlink();

    _sSceneDatabase* a = _sSceneDatabase::createFromMemory((void*)owner.data(), owner.size(), 1, 0);
    expectUploaded(a, "owner");
    _sTextureImage* shared = a->getTextureImage(0);
    // Taken before the borrower loads, so that any difference afterwards is due to the borrower
    // alone.
    const int sharedLinks = shared->getReferenceCount();
    _sSceneDatabase* b =
        _sSceneDatabase::createFromMemory((void*)borrower.data(), borrower.size(), 1, 0);
    expectUploaded(b, "borrower");
    ASSERT_EQ(b->getTexture(0)->textureImage, shared);
    EXPECT_EQ(b->getTexture(1)->textureImage, shared) << "the second texture follows its image";
    EXPECT_EQ(b->getTextureImage(0), shared);
    // Two of the borrower's textures point to the image, yet the count rises by one only: the link
    // belongs to the image list, and textures add none. That single link must keep the image alive
    // when the owner is destroyed next.
    EXPECT_EQ(shared->getReferenceCount(), sharedLinks + 1) << "b's list holds one link on it";
    a->destroy();
    expectUploaded(b, "borrower alone");
    b->destroy();
}

} // namespace
