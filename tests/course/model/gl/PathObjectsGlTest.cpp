// Trees, spectators and rain ripples under Xvfb: the generated tree scene along a straight road
// with visibility tables of the test's own, counted per level in the main view and the mirror,
// drawn and read back near (models) and far (cards); the batch buffers mapped one pack a frame
// and gone with the object; spectators within 75 units, turning and read back; ripples only by
// a still camera, by age, and read back.
#include "tests/render/gl/RenderGlSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "course/model/cCourseRain.h"
#include "course/model/cPathGalleryObject.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "tests/app/PathFiles.h"
#include "tests/render/RenderTestSupport.h"
#include "tools/coursegen/CourseTrees.h"

namespace {

using rendergl::RenderGlTest;
using V = _sSerial::_sVector3d;
using _sSerial::_sMatrix34;

// The road: a straight centre line along +x at z = 0, a point every 4 units from x = 0 to 400.
constexpr int kTreeRoad = 101;
// Stem of both visibility table files. The path is relative, so it resolves only after SetUp has
// changed into the test's own folder; writeTables appends ".tbl" and ".wall.tbl", and makeTrees
// hands the bare stem to the tree object.
const char kStem[] = "data/COURSE/tree0.pth";

PATH_VERTEX treeAt(float x, float z, float id)
{
    PATH_VERTEX p = path_files::vertex(x, 0.0f, z, id);
    p.userA[2] = 1.0f;  // facing +z
    p.userB[3] = 1.0f;  // scale
    return p;
}

// Stands in for std::rand through cCourseRain::s_pfnRand, so that ripple positions can be compared
// with exact path points. The base TearDown puts std::rand back.
int fixedRand()
{
    return 128; // offsets of 0
}

// Shared fixture of the tree, spectator and rain tests. It owns a temporary working folder, the
// straight road, the tree database and white shadow maps. The tests write their input files by
// relative path, so nothing may be written before SetUp has run.
class PathObjectsGlTest : public RenderGlTest
{
protected:
    // An ASSERT that fails here leaves the function early, yet TearDown still runs. The members
    // therefore start empty or null, and TearDown tests the folder names and the database before
    // it uses them.
    void SetUp() override
    {
        RenderGlTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char folder[] = "/tmp/path_objects_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        ASSERT_EQ(chdir(root.c_str()), 0);
        ASSERT_EQ(mkdir("data", 0755), 0);
        ASSERT_EQ(mkdir("data/COURSE", 0755), 0);
        ASSERT_EQ(mkdir("data/DEMO", 0755), 0);
        std::vector<PATH_VERTEX> road;
        for (int i = 0; i < kTreeRoad; ++i)
            road.push_back(path_files::vertex(4.0f * float(i), 0.0f, 0.0f));
        const path_files::Bytes file = path_files::pathFile('P', road);
        ASSERT_TRUE(centre.loadFromMemory(file.data(), file.size()));
        // The bytes are kept in a member, so they stay in memory for as long as the database made
        // from them.
        treeBytes = coursegen::treeSceneFile();
        ASSERT_FALSE(treeBytes.empty());
        treeDb = _sSerial::_sSceneDatabase::createFromMemory(treeBytes.data(),
                                                             uint32_t(treeBytes.size()), 0, 0);
        ASSERT_NE(treeDb, nullptr);
        // White shadow maps, no scattering: the course colour is the base map's.
        white = std::make_unique<rendergl::Scene>(
            rendergl::quadScene({{"bg", {}, {}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
        s_groups->course->setShadowMap(0, white->texture(0));
        s_groups->course->setShadowMap(1, white->texture(0));
        // The course group is shared state that outlives the object graph of one test, so the old
        // scale is kept here and put back in TearDown.
        savedScale = s_groups->course->getDistanceScale();
        s_groups->course->setDistanceScale(0.0f);
        // The angle is pi/3, 60 degrees. Tests that need another view set it before they call
        // look(), which rebuilds the frustum.
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, 1000.0f);
    }
    void TearDown() override
    {
        // The order matters: the trees were built from treeDb and go before it is destroyed, and
        // the course lets go of the white texture before the scene that owns it is released.
        trees.reset();
        s_groups->course->setDistanceScale(savedScale);
        s_groups->course->setShadowMap(0, nullptr);
        s_groups->course->setShadowMap(1, nullptr);
        white.reset();
        if (treeDb)
            treeDb->destroy();
        // The working directory is changed back before the folder is deleted, so the process never
        // stands in a removed directory.
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
        if (!root.empty()) {
            EXPECT_EQ(std::system(("rm -rf " + root).c_str()), 0);
        }
        // Both hooks are static and would carry a test's replacement over into the next test, so
        // they are reset here whether or not this test changed them.
        cPathGalleryObject::s_pfnDayOfMonth = &cPathGalleryObject::localDayOfMonth;
        cCourseRain::s_pfnRand = &std::rand;
        RenderGlTest::TearDown();
    }

    // Points the shared camera. The frustum is rebuilt last, from the new view, because the
    // culling that the tests count on would otherwise still use the previous one.
    void look(const V& eye, const V& target)
    {
        camera.vEye = eye;
        camera.vTarget = target;
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.updateViewFrustum();
    }

    // Both tables: viewpoints on centre points 1, 7, 13, ...; every viewpoint sees all trees
    // (the ".tbl" visible set) and draws models for those of modelSet (".wall.tbl").
    void writeTables(size_t count, const std::vector<uint16_t>& modelSet)
    {
        // With 101 road points the loop takes points 1, 7, ... 97, which makes 17 viewpoints;
        // makeTrees expects the same number from (101 - 2) / 6 + 1.
        std::vector<V> points;
        for (int i = 1; i + 1 < kTreeRoad; i += 6)
            points.push_back(centre.getPoint(i));
        cVisibleManager::Lists visible, models;
        std::vector<uint16_t> all;
        for (size_t t = 0; t < count; ++t)
            all.push_back(uint16_t(t));
        // Each viewpoint gets the same two lists, so the result does not depend on which viewpoint
        // the object picks for the camera. What the tests count then comes from the model set, the
        // culling and the level limits alone.
        for (uint32_t p = 0; p < points.size(); ++p) {
            visible[p] = all;
            models[p] = modelSet;
        }
        const uint32_t key = cVisibleManager::keyOf(cPathTreeObjectEx::kVisibleStep);
        ASSERT_TRUE(scenegen::writeFile(std::string(kStem) + ".tbl",
                                        toBytes(cVisibleManager::build(key, points, visible))));
        ASSERT_TRUE(scenegen::writeFile(std::string(kStem) + ".wall.tbl",
                                        toBytes(cVisibleManager::build(key, points, models))));
    }
    static scenegen::Bytes toBytes(const std::string& s) { return {s.begin(), s.end()}; }

    // A ready tree object over the points, on scene manager id.
    std::unique_ptr<cPathTreeObjectEx> makeTrees(const std::vector<PATH_VERTEX>& points,
                                                 cRenderer::SCENE_MANAGER_ID id,
                                                 bool tables = true)
    {
        // The path utility is kept in treePaths because sides holds only a raw pointer to it. Each
        // one has its own allocation, so a second call, as in the mirror test, does not move the
        // path of the first object when the vector grows.
        const path_files::Bytes file = path_files::pathFile('V', points);
        treePaths.push_back(std::make_unique<cPathUtil>());
        EXPECT_TRUE(treePaths.back()->loadFromMemory(file.data(), file.size()));
        // Only the first side is filled. The second stays null, so these tests run with trees on
        // one path only.
        sides[0] = treePaths.back().get();
        auto made = std::make_unique<cPathTreeObjectEx>(id);
        made->initialize(treeDb, sides, nullptr, 4296);
        made->initializeVisibleManager(kStem, &centre, sides, treeDb, treeDb);
        // Creation advances by polling. The limit turns a creation that never finishes into a
        // failed bReady check instead of a test that hangs.
        int calls = 0;
        while (!made->createPolling() && calls < 100000)
            ++calls;
        EXPECT_TRUE(made->bReady);
        // Proves that the files were really read: 17 sample points with tables, none without.
        EXPECT_EQ(made->aVisible[0].avPoint.size(),
                  tables ? size_t((kTreeRoad - 2) / 6 + 1) : size_t(0));
        return made;
    }
    // One complete frame: empty the packet list, let the object queue its models and cards, then
    // render. Starting with beginPacketList keeps packets of an earlier frame out of this one.
    void drawTrees(cPathTreeObjectEx& object, _sSceneManager& manager)
    {
        manager.beginPacketList();
        object.draw();
        gltest::drawPhase();
    }

    std::string previous, root;
    cPathUtil centre;
    std::vector<std::unique_ptr<cPathUtil>> treePaths;
    cPathUtil* sides[2] = {nullptr, nullptr};
    scenegen::Bytes treeBytes;
    _sSerial::_sSceneDatabase* treeDb = nullptr;
    std::unique_ptr<cPathTreeObjectEx> trees;
    std::unique_ptr<rendergl::Scene> white;
    float savedScale = 0.0f;
};

// ---- Trees ----

TEST_F(PathObjectsGlTest, TreesCountLevelsInTheMainViewAndTheMirror)
{
    // 130 trees ahead along the road, all in the model set.
    std::vector<PATH_VERTEX> points;
    std::vector<uint16_t> all;
    for (int t = 0; t < 130; ++t) {
        // The trees alternate between the two sides of the road, 2 units apart from x = 20 to x =
        // 278, so that all 130 lie ahead of the camera and none is lost to culling.
        points.push_back(treeAt(20.0f + 2.0f * float(t), t % 2 ? 6.0f : -6.0f, 7));
        all.push_back(uint16_t(t));
    }
    writeTables(points.size(), all);
    look({0, 3, 0}, {100, 3, 0});
    trees = makeTrees(points, cRenderer::kSCENE_MANAGER_FRAME);
    frame.beginPacketList();
    trees->draw();
    // The 130 trees split by their place in the set: 5 at level 0, the next 95 at level 1, which
    // fills the first 100, and the last 30 as cards.
    EXPECT_EQ(trees->getDrawCounts().uLevel1, 95u);
    EXPECT_EQ(trees->getDrawCounts().uBillboards, 30u);
    // Trees 1 to 5 in set order have level 0 queued, 6 to 100 level 1.
    const auto queued = [&](size_t t, int level) {
        // The argument counts from 0 while the note above counts from 1, so queued(4, 0) asks
        // about the fifth tree, the last one at level 0, and queued(5, 0) about the sixth.
        return (trees->aTreeObjectData[t].aModel[level][0].getFlags() & _sModel::kFLAG_QUEUED) != 0;
    };
    EXPECT_TRUE(queued(0, 0) && queued(4, 0) && !queued(5, 0));
    EXPECT_TRUE(queued(5, 1) && queued(99, 1) && !queued(100, 1));
    gltest::drawPhase();
    // Checked only after the draw phase, unlike the level 1 and card counts, which are read as
    // soon as draw() returns.
    EXPECT_EQ(trees->getDrawCounts().uLevel0, 5u);

    // Level 0 off: the counter never moves, model-set trees draw nothing.
    trees->abDrawLayer[0] = false;
    drawTrees(*trees, frame);
    EXPECT_EQ(trees->getDrawCounts().uLevel0 + trees->getDrawCounts().uLevel1, 0u);
    // Not even the 30 trees past the first hundred become cards: with the counter standing still,
    // no tree reaches the place where cards take over.
    EXPECT_EQ(trees->getDrawCounts().uBillboards, 0u);
    trees->abDrawLayer[0] = true;
    // Billboards off.
    trees->abDrawLayer[2] = false;
    drawTrees(*trees, frame);
    // Switching cards off does not move their trees to another level: the last 30 are left out and
    // level 1 keeps its 95.
    EXPECT_EQ(trees->getDrawCounts().uBillboards, 0u);
    EXPECT_EQ(trees->getDrawCounts().uLevel1, 95u);
    trees->abDrawLayer[2] = true;

    // The mirror: level 1 for the first 50, cards for the rest.
    cFrameSceneManager mirror;
    // The mirror object needs a scene manager under its own id, with a camera attached, before
    // anything can be queued for that view.
    ASSERT_TRUE(mirror.initialize(cRenderer::kSCENE_MANAGER_BACKMIRROR));
    mirror.attachCamera(&camera);
    std::unique_ptr<cPathTreeObjectEx> back = makeTrees(points, cRenderer::kSCENE_MANAGER_BACKMIRROR);
    mirror.beginPacketList();
    back->draw();
    gltest::drawPhase();
    EXPECT_EQ(back->getDrawCounts().uLevel0, 0u);
    EXPECT_EQ(back->getDrawCounts().uLevel1, 50u);
    // The same 130 trees again, now without level 0: 50 models and 130 - 50 = 80 cards.
    EXPECT_EQ(back->getDrawCounts().uBillboards, 80u);
    // The tree object is released while the manager it draws through still exists.
    back.reset();
    mirror.terminate();
}

TEST_F(PathObjectsGlTest, LevelZeroOffStillLeavesCardsOutsideTheModelSet)
{
    std::vector<PATH_VERTEX> points;
    for (int t = 0; t < 40; ++t)
        points.push_back(treeAt(20.0f + 3.0f * float(t), 5.0f, 12));
    // Only the first 10 of the 40 trees are in the model set, which leaves 40 - 10 = 30 for the
    // cards. With level 0 off those 10 vanish, but the cards do not depend on that switch.
    writeTables(points.size(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    look({0, 3, 0}, {100, 3, 0});
    trees = makeTrees(points, cRenderer::kSCENE_MANAGER_FRAME);
    trees->abDrawLayer[0] = false;
    drawTrees(*trees, frame);
    EXPECT_EQ(trees->getDrawCounts().uLevel0 + trees->getDrawCounts().uLevel1, 0u);
    EXPECT_EQ(trees->getDrawCounts().uBillboards, 30u);
    // Looking away, nothing passes the culling.
    trees->abDrawLayer[0] = true;
    look({0, 3, 0}, {-100, 3, 0});
    drawTrees(*trees, frame);
    EXPECT_EQ(trees->getDrawCounts().uBillboards + trees->getDrawCounts().uLevel0, 0u);
}

TEST_F(PathObjectsGlTest, NearTreesShowTheirModelsFarTreesTheirCards)
{
    const coursegen::TreeKind& kind = coursegen::treeKinds()[0];
    // Tree 0 near and in the model set, tree 1 far and outside it.
    const std::vector<PATH_VERTEX> points = {treeAt(20, 0, float(kind.id)),
                                             treeAt(120, 0, float(kind.id))};
    writeTables(points.size(), {0});
    trees = makeTrees(points, cRenderer::kSCENE_MANAGER_FRAME);
    // The pixels are sampled through the box centres that the object computed, so the test needs
    // no tree height of its own.
    const V nearCentre = trees->aTreeObjectData[0].vBoxCenter;
    const V farCentre = trees->aTreeObjectData[1].vBoxCenter;
    look({0, 3, 0}, nearCentre);
    drawTrees(*trees, frame);
    EXPECT_EQ(trees->getDrawCounts().uLevel0, 1u);
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, nearCentre), kind.nearColour, 3));
    // From beside the near tree, looking past it at the far one: its card in the card colour.
    look({20, 3, 12}, farCentre);
    drawTrees(*trees, frame);
    EXPECT_EQ(trees->getDrawCounts().uBillboards, 1u);
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, farCentre), kind.cardColour, 3));
    // Beside the card (half as wide as the tree box) the clear colour shows.
    const V beside{farCentre.x, farCentre.y, farCentre.z + 2.5f};
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, beside), 0xFF000000u, 3));
}

TEST_F(PathObjectsGlTest, BatchBuffersAreMappedOnePackAFrameAndGoWithTheObject)
{
    std::vector<PATH_VERTEX> points;
    for (int t = 0; t < 20; ++t)
        points.push_back(treeAt(30.0f + 4.0f * float(t), -5.0f, 23));
    // The empty model set makes all 20 trees cards, so each frame has to fill a buffer.
    writeTables(points.size(), {});
    look({0, 3, 0}, {100, 3, 0});
    trees = makeTrees(points, cRenderer::kSCENE_MANAGER_FRAME);
    std::vector<uint32_t> buffers;
    for (const cQuardsPack& pack : trees->aQuardsPack) {
        // One batch for the cards' state, holding at least 16 quads.
        ASSERT_EQ(pack.mapQuards.size(), 1u);
        const cQuards* quads = pack.mapQuards.begin()->second;
        EXPECT_NE(pack.mapQuards.begin()->first, nullptr);
        // Four vertices for each of the 20 trees, 80 in all. The tree count is above the minimum
        // of 16 quads, so it is the count that decides the capacity here.
        EXPECT_EQ(quads->iVertexCapacity, 4 * 20);
        ASSERT_NE(quads->resource.pGeometry, nullptr);
        // The names are copied out now because the packs that hold them are gone once the trees
        // are reset.
        buffers.push_back(quads->resource.pGeometry->vertexBufferObjectID);
        // glIsBuffer is true only for a name that has a buffer object behind it. This makes the
        // same query after the reset meaningful.
        EXPECT_TRUE(glIsBuffer(buffers.back()));
    }
    uint32_t mapsPerPack[4] = {0, 0, 0, 0};
    // Eight frames are two rounds through the four packs. The pack index starts at 0 on the first
    // draw, so frame 5 uses pack 1, and a buffer that was filled is not mapped again until four
    // frames later.
    for (uint32_t f = 0; f < 8; ++f) {
        drawTrees(*trees, frame);
        EXPECT_EQ(trees->getDrawCounts().uPack, f % 4);
        EXPECT_EQ(trees->getDrawCounts().uBillboards, 20u);
        EXPECT_EQ(trees->getDrawCounts().uBatches, 1u);
        mapsPerPack[trees->getDrawCounts().uPack] += trees->getDrawCounts().uBufferMaps;
    }
    for (uint32_t maps : mapsPerPack)
        EXPECT_EQ(maps, 2u) << "each pack's buffer once in four frames";
    const cQuards* first = trees->aQuardsPack[0].mapQuards.begin()->second;
    const _sSerial::_sShapeHeader* header = first->resource.pShapeHeader;
    EXPECT_EQ(header->shape.getSize(), 1);
    EXPECT_EQ(header->sortGroup, 0);
    // The model carries the sort group that makeTrees passed to initialize, while the group in the
    // shape header stays 0.
    EXPECT_EQ(first->model.getSortGroup(), 4296);
    // The pointers first and header lead into the object and must not be used after this line.
    trees.reset();
    for (uint32_t buffer : buffers)
        EXPECT_FALSE(glIsBuffer(buffer)) << "buffer " << buffer << " outlived the trees";
}

TEST_F(PathObjectsGlTest, WithoutTablesNoTreesAreDrawn)
{
    // No tables are written, and the folder is new for each test, so none can be found. Both trees
    // stand in plain view, so the zero below comes from the missing visible set and not from
    // culling.
    const std::vector<PATH_VERTEX> points = {treeAt(20, 0, 7), treeAt(30, 0, 7)};
    trees = makeTrees(points, cRenderer::kSCENE_MANAGER_FRAME, false);
    look({0, 3, 0}, {100, 3, 0});
    drawTrees(*trees, frame);
    EXPECT_EQ(trees->getDrawCounts().uLevel0 + trees->getDrawCounts().uBillboards, 0u);
}

// ---- Spectators ----

class GalleryGlTest : public PathObjectsGlTest
{
protected:
    void SetUp() override
    {
        // The base fixture must come first, since it sets up the GL state and the working folder.
        PathObjectsGlTest::SetUp();
        galleryBytes = coursegen::gallerySceneFile();
        ASSERT_FALSE(galleryBytes.empty());
        galleryDb = _sSerial::_sSceneDatabase::createFromMemory(
            galleryBytes.data(), uint32_t(galleryBytes.size()), 0, 0);
        ASSERT_NE(galleryDb, nullptr);
    }
    void TearDown() override
    {
        // Same order as in the base class: first the object that uses the database, then the
        // database, then the shared state.
        gallery.reset();
        if (galleryDb)
            galleryDb->destroy();
        PathObjectsGlTest::TearDown();
    }
    // Builds one spectator point. The default facing of -x looks back at a camera near the origin,
    // and the id selects the template, such as template 0 in the turning test.
    static PATH_VERTEX spectatorAt(float x, float z, float id, V facing = {-1, 0, 0})
    {
        PATH_VERTEX p = path_files::vertex(x, 0.0f, z, id);
        p.userA[0] = facing.x;
        p.userA[1] = facing.y;
        p.userA[2] = facing.z;
        p.userB[2] = 1.0f;
        p.userB[3] = 1.0f;
        return p;
    }
    void drawGallery(const V& target)
    {
        frame.beginPacketList();
        gallery->draw(target);
        gltest::drawPhase();
    }
    scenegen::Bytes galleryBytes;
    _sSerial::_sSceneDatabase* galleryDb = nullptr;
    std::unique_ptr<cPathGalleryObject> gallery;
};

TEST_F(GalleryGlTest, SpectatorsWithin75UnitsAreDrawn)
{
    gallery = std::make_unique<cPathGalleryObject>(cRenderer::kSCENE_MANAGER_FRAME);
    gallery->initialize(galleryDb, {}, nullptr, 4196);
    // The body's sphere centre stands 0.4 above the point: the eye at that height.
    gallery->initializePathData({spectatorAt(74, 0, 0), spectatorAt(0, 75, 1),
                                 spectatorAt(-5, 0, 0)});
    // The angle of 2.6 is about 149 degrees. Looking along the diagonal, the spectators on the x
    // and z axes are each 45 degrees off centre and inside the view, while the one at x = -5 is
    // 135 degrees off. So the one at 75 units can be missing only because of its distance.
    camera.setPerspective(2.6f, 1.0f, 0.5f, 1000.0f);
    look({0, 0.4f, 0}, {1, 0.4f, 1});
    frame.beginPacketList();
    gallery->draw({0, 0, 0});
    EXPECT_EQ(gallery->getDrawnCount(), 1u) << "74 units drawn, 75 not, the one behind culled";
    // The count alone would not tell which spectator was drawn; the queued flags show that it was
    // the one at 74 units.
    EXPECT_TRUE(gallery->aGalleryObjectData[0].aModel[0][0].getFlags() & _sModel::kFLAG_QUEUED);
    EXPECT_FALSE(gallery->aGalleryObjectData[1].aModel[0][0].getFlags() & _sModel::kFLAG_QUEUED);
    gltest::drawPhase();
    gallery->setDrawFlag(false);
    drawGallery({0, 0, 0});
    // A switched-off gallery reports 0 and does not keep the count of the last frame it drew.
    EXPECT_EQ(gallery->getDrawnCount(), 0u);
}

TEST_F(GalleryGlTest, SpectatorsAreReadBackAndTurnTowardTheTarget)
{
    gallery = std::make_unique<cPathGalleryObject>(cRenderer::kSCENE_MANAGER_FRAME);
    gallery->initialize(galleryDb, {}, nullptr, 4196);
    // Template 0 follows within 45 degrees; it faces -x toward the camera.
    gallery->initializePathData({spectatorAt(8, 0, 0)});
    // A reference into the gallery's own array, so later draws show through it. It would dangle if
    // the path data were set up again.
    const cPathGalleryObject::GalleryObjectData& s = gallery->aGalleryObjectData[0];
    look({0, 0.6f, 0}, {8, 0.4f, 0});
    drawGallery(camera.vEye);
    const V body{8, 0.4f, 0};
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, body), 0xFF2040C0u, 3));
    // The camera straight ahead of the spectator: the head is not turned.
    const _sMatrix34 placed = s.mFrame * s.mJoint;
    EXPECT_NEAR(s.aModel[0][1].mWorld.m[0][0], placed.m[0][0], 1e-5f);
    // A target 90 degrees to the side: the head turns by the limit.
    drawGallery({8, 0, 50});
    // These are the x axes of the turned and unturned head, seen from above. Dividing by both
    // lengths below removes any scale, so acos gives the pure turning angle in radians.
    const V x{s.aModel[0][1].mWorld.m[0][0], 0, s.aModel[0][1].mWorld.m[2][0]};
    const V x0{placed.m[0][0], 0, placed.m[2][0]};
    EXPECT_NEAR(std::acos(x.dot(x0) / (x.length() * x0.length())), 45 * 0.017453292f, 1e-4f);
}

TEST_F(GalleryGlTest, TheDayOfTheMonthPicksTheGalleryPath)
{
    // Three paths of 2, 3 and 4 points: the 31st takes the second.
    std::vector<std::string> names;
    for (int k = 0; k < 3; ++k) {
        // Each path has a different number of points, so the number of spectators placed reveals
        // which file was chosen.
        std::vector<PATH_VERTEX> points;
        for (int i = 0; i < k + 2; ++i)
            points.push_back(spectatorAt(float(i), 0, float(i)));
        names.push_back("data/COURSE/gallery" + std::to_string(k) + ".pth");
        ASSERT_TRUE(scenegen::writeFile(names.back(), path_files::pathFile('V', points)));
    }
    cPathGalleryObject::s_pfnDayOfMonth = [] { return 31; };
    gallery = std::make_unique<cPathGalleryObject>(cRenderer::kSCENE_MANAGER_FRAME);
    gallery->initialize(galleryDb, names, nullptr, 4196);
    // Three spectators mean path index 1, which fits 31 % 3 = 1 and its 1 + 2 points.
    EXPECT_EQ(gallery->aGalleryObjectData.size(), 3u);
    // A missing path file places nobody.
    cPathGalleryObject::s_pfnDayOfMonth = [] { return 1; };
    // Neither file exists, so the outcome is the same whichever the day picks. The object is local
    // and is gone before TearDown destroys galleryDb.
    cPathGalleryObject missing(cRenderer::kSCENE_MANAGER_FRAME);
    missing.initialize(galleryDb, {"data/COURSE/none.pth", "data/COURSE/none2.pth"}, nullptr, 0);
    EXPECT_TRUE(missing.aGalleryObjectData.empty());
}

// ---- Rain ----

class RainGlTest : public PathObjectsGlTest
{
protected:
    void SetUp() override
    {
        PathObjectsGlTest::SetUp();
        // The effect file has to be in place before a test calls initialize, which loads the scene
        // from it.
        ASSERT_TRUE(scenegen::writeFile(cCourseRain::kEffectFile,
                                        scenegen::writeScene(coursegen::rippleScene())));
        cCourseRain::s_pfnRand = &fixedRand;
    }
    // One rain frame. The tick comes first because it decides whether the ripples show, and the
    // packet count is taken before the draw phase, while the queued packets are still listed.
    void tickFrame(cCourseRain& rain, long index)
    {
        frame.beginPacketList();
        rain.tick(index);
        rain.draw();
        packets = frame.getPacketNumber();
        gltest::drawPhase();
    }
    // Length of the matrix's x axis on the ground plane, which is the horizontal scale whatever
    // the ripple's rotation about the vertical axis.
    static float scaleOf(const cCourseRain::cRipple& ripple)
    {
        const _sMatrix34& m = ripple.mWorld;
        return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[2][0] * m.m[2][0]);
    }
    uint32_t packets = 0;
};

TEST_F(RainGlTest, RipplesAgeByFrameWhileTheCameraStandsStill)
{
    cCourseRain rain;
    EXPECT_EQ(rain.iLookAhead, 1);
    rain.initialize(nullptr);
    ASSERT_NE(rain.pSceneDatabase, nullptr);
    rain.pCenterPath = &centre;
    look({0, 3, 0}, {40, 0, 0});
    frame.beginPacketList();
    rain.draw();
    EXPECT_EQ(frame.getPacketNumber(), 0u) << "no draw before the first tick";
    gltest::drawPhase();
    // The eye stands at (0, 3, 0) and the previous position is the origin: 3 units, hidden.
    tickFrame(rain, 10);
    EXPECT_FALSE(rain.isVisible());
    // Still: group 1 (counter 1) is placed at point 12 with the age-0 look.
    tickFrame(rain, 10);
    ASSERT_TRUE(rain.isVisible());
    EXPECT_GT(packets, 0u);
    // Ripples are stored three to a group, so index 3 is the first of group 1. Point 12 is two
    // past the index of 10, and with 4 units between points it lies at x = 48.
    EXPECT_TRUE(std::fabs(rain.aRipple[3].mWorld.getTranslation().x - 48.0f) < 1e-4f);
    EXPECT_FLOAT_EQ(rain.aRipple[3].mWorld.getTranslation().y, 0.3f);
    EXPECT_NEAR(scaleOf(rain.aRipple[3]), cCourseRain::horzTbl[0], 1e-6f);
    // The age has already moved on to 1 although the frame showed the look of age 0, so iAge names
    // the look of the next frame.
    EXPECT_EQ(rain.aRipple[3].iAge, 1);
    // Four frames later it shows the age-4 look; the next frame places its group again.
    for (int f = 0; f < 4; ++f)
        tickFrame(rain, 10);
    EXPECT_NEAR(scaleOf(rain.aRipple[3]), cCourseRain::horzTbl[4], 1e-6f);
    EXPECT_NEAR(rain.aRipple[3].mWorld.m[1][1], cCourseRain::vertTbl[4], 1e-6f);
    EXPECT_NEAR(rain.aRipple[3].model.getTransparency(), cCourseRain::alphaTbl[4], 0.01f);
    // There are five groups and each tick places one. Group 1 was placed at counter 1, so its turn
    // comes again at counter 6, since 6 % 5 = 1.
    tickFrame(rain, 10);
    EXPECT_NEAR(scaleOf(rain.aRipple[3]), cCourseRain::horzTbl[0], 1e-6f);
    // terminate leaves none of the effect's textures and buffers, and hides the ripples.
    std::vector<uint32_t> textures, buffers;
    for (int t = 0; t < rain.pSceneDatabase->texture.getSize(); ++t)
        textures.push_back(rain.pSceneDatabase->texture[t]->glTextureName);
    for (int g = 0; g < rain.pSceneDatabase->geometry.getSize(); ++g)
        buffers.push_back(rain.pSceneDatabase->geometry[g]->vertexBufferObjectID);
    // Without at least one texture the loop after terminate would pass without having checked
    // anything.
    ASSERT_FALSE(textures.empty());
    EXPECT_TRUE(glIsTexture(textures[0]));
    rain.terminate();
    EXPECT_EQ(rain.pSceneDatabase, nullptr);
    EXPECT_FALSE(rain.isVisible());
    for (uint32_t texture : textures)
        EXPECT_FALSE(glIsTexture(texture));
    for (uint32_t buffer : buffers)
        EXPECT_FALSE(glIsBuffer(buffer));
    frame.beginPacketList();
    rain.draw();
    EXPECT_EQ(frame.getPacketNumber(), 0u);
    gltest::drawPhase();
    // The camera has not moved, so standing still cannot be what hides the ripples here; the
    // missing effect is.
    tickFrame(rain, 10);
    EXPECT_FALSE(rain.isVisible()) << "no effect, nothing placed";
}

TEST_F(RainGlTest, AMovingCameraHidesTheRipples)
{
    cCourseRain rain;
    rain.initialize(nullptr);
    rain.pCenterPath = &centre;
    look({0, 3, 0}, {40, 0, 0});
    // The first tick measures the eye against the origin, 3 units away, and hides the ripples.
    // Only the second one sees a camera at rest, so every rain test needs this warm-up.
    tickFrame(rain, 0);
    tickFrame(rain, 0);
    ASSERT_TRUE(rain.isVisible());
    const int age = rain.aRipple[0].iAge;
    const V before = rain.aRipple[0].mWorld.getTranslation();
    // The steps lie just either side of 0.0925 units a frame. The hidden cases come first because
    // they compare with the saved age and place, which hold only while no visible frame has run
    // since.
    struct Case
    {
        float step;
        bool visible;
    } const cases[] = {{0.09251f, false}, {0.2f, false}, {0.09249f, true}, {0.0f, true}};
    float x = 0.0f;
    for (const Case& c : cases) {
        // The steps add up, so each tick sees exactly this case's distance from the previous eye
        // position.
        x += c.step;
        look({x, 3, 0}, {x + 40, 0, 0});
        tickFrame(rain, 0);
        EXPECT_EQ(rain.isVisible(), c.visible) << c.step;
        EXPECT_EQ(packets > 0, c.visible) << c.step;
        if (!c.visible) {
            EXPECT_EQ(rain.aRipple[0].iAge, age) << "hidden ripples do not age";
            EXPECT_EQ(rain.aRipple[0].mWorld.getTranslation(), before);
        }
    }
}

TEST_F(RainGlTest, ThePathIndexIsClampedToThePath)
{
    cCourseRain rain;
    rain.initialize(nullptr);
    rain.pCenterPath = &centre;
    look({0, 3, 0}, {40, 0, 0});
    tickFrame(rain, 0);
    // An index inside the path lands two points further on: 5 gives point 7, x = 28. Past either
    // end the result stays on the last point, x = 400, or the first, x = 0. LONG_MAX and LONG_MIN
    // check that the look-ahead does not wrap round at the limits of the type.
    struct Case
    {
        long index;
        float x;
    } const cases[] = {{kTreeRoad - 1, 400}, {kTreeRoad + 50, 400}, {-40, 0}, {5, 28},
                       {LONG_MAX, 400},      {LONG_MIN, 0}};
    for (const Case& c : cases) {
        tickFrame(rain, c.index);
        // The tick has already advanced the counter, so the group just placed is the one before
        // it. After the first case the counter is 2, which gives group 1 and ripple 3.
        const int group = (rain.iCounter - 1) % 5;
        EXPECT_FLOAT_EQ(rain.aRipple[3 * group].mWorld.getTranslation().x, c.x) << c.index;
    }
}

TEST_F(RainGlTest, RipplesAreReadBackOnlyWhileStill)
{
    cCourseRain rain;
    rain.initialize(nullptr);
    rain.pCenterPath = &centre;
    // Point 10 + 2 at x = 48; the camera just behind and above it.
    const V eye{40, 1.5f, 0};
    const V ripple{48, 0.35f, 0};
    look(eye, ripple);
    // This tick sees the eye jump about 40 units from the origin and stays hidden; the three that
    // follow are at rest.
    tickFrame(rain, 10);
    for (int f = 0; f < 3; ++f)
        tickFrame(rain, 10);
    ASSERT_TRUE(rain.isVisible());
    // Samples the group placed last, which still lies at point 12 with its newest look.
    const uint32_t shown = gltest::pixelThrough(camera, rain.aRipple[3 * ((rain.iCounter - 1) % 5)].mWorld.getTranslation());
    // The lowest byte is the blue channel. A value above 16 stands clear of the black background
    // without fixing an exact blended colour.
    EXPECT_GT(shown & 0xFFu, 0x10u) << std::hex << shown;
    // Moves the eye by 1 unit, far over the limit, but keeps the same target, so the sampled point
    // stays in the middle of the picture and black there means that the ripples are gone.
    look({eye.x + 1, eye.y, eye.z}, ripple);
    tickFrame(rain, 10);
    EXPECT_TRUE(gltest::colourNear(gltest::pixelThrough(camera, ripple), 0xFF000000u, 3));
}

} // namespace
