// A cut's people on the generated cast (tools/scenegen): tracks driving the model tree's nodes,
// seeks and held last poses, hands, eyes and the misted lens of each frame, the face blend, and
// the preloader's eight models, and the nodes' axis icons read back.
#include "tests/render/gl/RenderGlSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cPrimitive.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "media/cutscene/cDemoCharacter.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "tools/demogen/DemoBytes.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

using demogen::DemoBytes;

// The generated cast, and a table of ten more keys "P0".."P9" all on the first character's files.
class CastFolder
{
public:
    CastFolder()
    {
        // mkdtemp writes the chosen name back into its argument, so the pattern has to be a
        // writable array. The slash added to root lets file names be appended directly.
        char pattern[] = "/tmp/demo_cast_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made ? std::string(made) + "/" : "";
        cast = scenegen::writeCast(root);
        std::string ini = "[ SHADOW ]\nModel = " + cast.shadow + "\n[ CharacterOrder ]\n";
        // The order table lists ten keys, two more than the preloader's eight slots, so that the
        // overflow can be tested.
        for (int i = 0; i < 10; ++i)
            ini += "Character0" + std::to_string(i) + " = P" + std::to_string(i) + "\n";
        const std::string at = root + "CAST00";
        for (int i = 0; i < 10; ++i)
            ini += "[ P" + std::to_string(i) + " ]\nBodyModelData = " + at
                   + "_body.efo\nFaceModelData = " + at + "_face.efo\nEdgeFlagData = " + at
                   + "_flag.bin\nTextureData = " + at + "_tex.efo\nTextureTable = " + at
                   + "_tex.tbl\n";
        many = root + "MANY.ini";
        std::ofstream(many) << ini;
    }
    // Tests declare the folder first, so it is destroyed last and its files exist as long as the
    // scene that reads them. The error_code overload keeps file errors from throwing out of the
    // destructor.
    ~CastFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    std::string many;
    scenegen::CastFiles cast;
};

// Frames of the nodes "root", "head", "nothing" (no such node) and "Shadow": node n of frame f
// at (f + 0.5 n, 1 + 0.1 f, -n), turned about y by 0.1 f; right hand 3 and left hand 2 from
// frame 2, eye 2 on odd frames, the misted lens on frames 1 and 2.
DemoBytes castTrack(int32_t frames)
{
    const uint32_t flags = cDemoAnimResource::kRIGHT_HAND | cDemoAnimResource::kLEFT_HAND
                           | cDemoAnimResource::kEYE | cDemoAnimResource::kMIST;
    DemoBytes d;
    d.i32(frames).i32(4).u32(flags);
    // Names are fixed fields of 64 bytes. The unmatched "nothing" still has its own pose in every
    // frame, so Shadow stays at index 3.
    for (const char* n : {"root", "head", "nothing", "Shadow"})
        d.name(n, 64);
    for (int f = 0; f < frames; ++f) {
        for (int n = 0; n < 4; ++n) {
            // A quaternion holds half the turn: 0.05 f in sin and cos gives 0.1 f about y, for
            // instance 0.2 for a turn of 0.4 radians on frame 4.
            const float half = 0.05f * float(f);
            d.floats({float(f) + 0.5f * float(n), 1.0f + 0.1f * float(f), -float(n), 0.0f,
                      std::sin(half), 0.0f, std::cos(half)});
        }
    }
    // After all the poses come the arrays that the flags announce, one value a frame: right hand,
    // left hand, eye, misted lens. The order has to stay, since nothing written here labels them.
    for (int f = 0; f < frames; ++f)
        d.i32(f >= 2 ? 3 : 0);
    for (int f = 0; f < frames; ++f)
        d.i32(f >= 2 ? 2 : 0);
    for (int f = 0; f < frames; ++f)
        d.i32(f % 2 == 1 ? 2 : 0);
    for (int f = 0; f < frames; ++f)
        d.i32(f == 1 || f == 2 ? 1 : 0);
    return d;
}

// Keys (expression, pronunciation) (0, 0), (4, 1), (7, 2); frames 0..1 on key 1, 2..5 on key 2.
DemoBytes castShape(int32_t frames)
{
    DemoBytes d;
    // A key packs the expression in the low 16 bits and the pronunciation in the high ones:
    // 0x00010004 is (4, 1).
    d.i32(frames).i32(3).i32(0x00000000).i32(0x00010004).i32(0x00020007);
    d.i32(2).i32(0);
    // A run is its key, its first and its last frame, then one float for each frame with both ends
    // counted: 2 to 5 takes four.
    d.i32(1).i32(0).i32(1).floats({0.0f, 0.5f});
    d.i32(2).i32(2).i32(5).floats({0.0f, 0.25f, 0.5f, 0.75f});
    return d;
}

// Holds the expected x of castTrack's poses and the read-back of a node's matrix; the frame and
// the camera come from the base fixture.
class DemoCharacterGlTest : public rendergl::RenderGlTest
{
protected:
    // The translation of the track's node n at frame f.
    static float trackX(int f, int n) { return float(f) + 0.5f * float(n); }
    // The name has to exist in the tree, as the node is used at once. The reference is to the live
    // matrix and changes with the next update, so copy it to keep a pose.
    static const _sSerial::_sMatrix34& local(cDemoCharacter& c, const char* node)
    {
        return static_cast<_sSceneNode*>(c.model->getTree()->getNodeByName(node))->getLocalMatrix();
    }
};

// Runs one character through its life: initialize, load, steps and seeks, the end, reset, a second
// load, terminate. The state carries over from each part to the next, so their order matters.
TEST_F(DemoCharacterGlTest, TracksDriveTheTreeSeekAndHoldTheLastPose)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    cRivalScene scene;
    scene.initialize(folder.cast.settings.c_str());
    cDemoCharacter c;
    ASSERT_TRUE(c.initialize(&scene, "CAST00"));
    EXPECT_FALSE(c.model->isEnableVisible()) << "a new model is hidden until the cut shows it";
    EXPECT_EQ(c.flags & cDemoCharacter::kBORROWED, 0u);

    const DemoBytes track = castTrack(6);
    const DemoBytes face = castShape(6);
    ASSERT_TRUE(c.loadAnimation(track.b.data(), track.b.size(), face.b.data(), face.b.size()));
    _sTree* tree = c.model->getTree();
    ASSERT_EQ(c.nodeMap.size(), 4u);
    EXPECT_EQ(c.nodeMap[0], tree->getRoot()->getID()) << "the first node always drives the root";
    EXPECT_EQ(c.nodeMap[1], tree->getNodeByName("head")->getID());
    EXPECT_EQ(c.nodeMap[2], cDemoCharacter::kNO_NODE);
    EXPECT_EQ(c.nodeMap[3], tree->getNodeByName("Shadow")->getID());
    EXPECT_NE(c.faceNode, nullptr);
    EXPECT_EQ(c.rootNode, nullptr) << "the cast has no \"groot\"";

    // Consecutive frames step; a repeated, skipped or earlier frame seeks.
    const struct
    {
        int32_t asked, shown;
    } steps[] = {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {4, 4}, {1, 1}, {0, 0}, {0, 0}, {1, 1}};
    for (const auto& s : steps) {
        EXPECT_EQ(c.update(s.asked, 0.0f), s.shown) << "asked " << s.asked;
        // Local values come straight from the track without the root's pose mixed in: on frame 4
        // the head is at x = 4 + 0.5 = 4.5.
        const _sSerial::_sMatrix34& head = local(c, "head");
        EXPECT_NEAR(head.m[0][3], trackX(s.shown, 1), 1e-5f) << "asked " << s.asked;
        EXPECT_NEAR(head.m[1][3], 1.0f + 0.1f * float(s.shown), 1e-5f);
        EXPECT_NEAR(head.m[2][3], -1.0f, 1e-5f);
        EXPECT_NEAR(head.m[0][0], std::cos(0.1f * float(s.shown)), 1e-5f);
        EXPECT_NEAR(head.m[0][2], std::sin(0.1f * float(s.shown)), 1e-5f);
        EXPECT_EQ(c.model->getHand(cCharacterModel::kHAND_SIDE_RIGHT), s.shown >= 2 ? 3u : 0u);
        EXPECT_EQ(c.model->getHand(cCharacterModel::kHAND_SIDE_LEFT), s.shown >= 2 ? 2u : 0u);
        EXPECT_EQ(c.model->getEye(), s.shown % 2 == 1 ? 2u : 0u);
        EXPECT_EQ(c.model->isEnableMistLens(), s.shown == 1 || s.shown == 2);
    }
    // The world matrices follow the locals: the head hangs under the root.
    const _sSerial::_sMatrix34& rootWorld =
        static_cast<_sSceneNode*>(tree->getRoot())->getWorldMatrix();
    EXPECT_NEAR(rootWorld.m[0][3], trackX(1, 0), 1e-5f);
    EXPECT_EQ(c.flags & cDemoCharacter::kENDED, 0u);

    // Past the end: the last pose, the ended bit, and the frame held there.
    EXPECT_EQ(c.update(40, 0.0f), 5);
    EXPECT_NE(c.flags & cDemoCharacter::kENDED, 0u);
    EXPECT_NEAR(local(c, "head").m[0][3], trackX(5, 1), 1e-5f);
    EXPECT_EQ(c.frame, 5);
    c.resetFrame();
    EXPECT_EQ(c.flags & cDemoCharacter::kENDED, 0u);
    EXPECT_EQ(c.update(0, 0.0f), 0);
    // setFrame clamps in the same way as update: 9 becomes 5, the last of six frames, and the
    // ended bit is set again after resetFrame had cleared it.
    c.setFrame(9);
    EXPECT_EQ(c.frame, 5);
    EXPECT_NE(c.flags & cDemoCharacter::kENDED, 0u);

    // A second load restarts at frame 0 with the new length.
    const DemoBytes longer = castTrack(12);
    // The face data still covers six frames, yet the load succeeds and the length is the track's
    // twelve.
    ASSERT_TRUE(c.loadAnimation(longer.b.data(), longer.b.size(), face.b.data(), face.b.size()));
    EXPECT_EQ(c.frame, 0);
    EXPECT_EQ(c.getFrameCount(), 12);
    EXPECT_EQ(c.flags & cDemoCharacter::kENDED, 0u);

    // The character was initialized by name, so the model is its own and terminate has to give it
    // back. That needs the scene, which is therefore destroyed afterwards.
    const size_t before = scene.getCharacters().size();
    c.terminate();
    EXPECT_EQ(scene.getCharacters().size(), before - 1) << "an own model goes back to the scene";
    EXPECT_EQ(c.model, nullptr);
    EXPECT_EQ(c.flags, 0u);
    scene.destroy();
}

TEST_F(DemoCharacterGlTest, AMissingOrDamagedTrackPlaysNothing)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    cRivalScene scene;
    scene.initialize(folder.cast.settings.c_str());
    cDemoCharacter c;
    ASSERT_TRUE(c.initialize(&scene, "CAST01"));
    const DemoBytes track = castTrack(6);
    DemoBytes cut = track;
    // The last array takes 6 * 4 = 24 bytes, so losing 30 removes it and 6 bytes of the eye array.
    // The poses are whole, but the load must still refuse the track.
    cut.b.resize(cut.b.size() - 30);
    const DemoBytes face = castShape(6);
    // A copy, not a reference: local returns the live matrix, which would compare equal to itself
    // whatever update did.
    const _sSerial::_sMatrix34 before = local(c, "head");
    const struct
    {
        const char* name;
        const DemoBytes* anim;
        const DemoBytes* shape;
    } cases[] = {{"short track", &cut, &face}, {"no shape", &track, nullptr}};
    for (const auto& k : cases) {
        EXPECT_FALSE(c.loadAnimation(k.anim->b.data(), k.anim->b.size(),
                                     k.shape ? k.shape->b.data() : nullptr,
                                     k.shape ? k.shape->b.size() : 0))
            << k.name;
        EXPECT_FALSE(c.isLoaded()) << k.name;
        // With nothing loaded there is no length to clamp to, and update hands back the frame it
        // was asked for.
        EXPECT_EQ(c.update(3, 0.0f), 3) << k.name;
        EXPECT_EQ(local(c, "head").m[0][3], before.m[0][3]) << k.name << ": nothing moved";
    }
    EXPECT_FALSE(c.loadAnimation("/nonexistent/a.dan", "/nonexistent/a.dsh"));
    c.terminate();
    cDemoCharacter none;
    // An unknown name and a null model both fail, and terminate must cope with a character that
    // never got a model.
    EXPECT_FALSE(none.initialize(&scene, "NOBODY"));
    EXPECT_FALSE(none.initialize(&scene, static_cast<cCharacterModel*>(nullptr)));
    none.terminate();
    scene.destroy();
}

// The preloader keeps up to eight models in the scene and lends them out, so the test follows the
// scene's model count through create, borrowing and clear.
TEST_F(DemoCharacterGlTest, PreloaderHoldsEightModelsByNameAndLendsThem)
{
    CastFolder folder;
    cRivalScene scene;
    scene.initialize(folder.many.c_str());
    ASSERT_EQ(scene.getCharacterDataNumber(), 10u);
    cDemoCharacterPreloader preloader;
    preloader.initialize(&scene);
    for (int i = 0; i < 10; ++i)
        preloader.create(("P" + std::to_string(i)).c_str());
    preloader.create("P3");
    preloader.create("NOBODY");
    EXPECT_EQ(preloader.count(), cDemoCharacterPreloader::kSLOTS);
    EXPECT_EQ(scene.getCharacters().size(), 8u) << "names past the eighth make no model";
    for (int i = 0; i < 10; ++i) {
        // Looked up in lower case on purpose: "p3" has to find the model created as "P3".
        cCharacterModel* m = preloader.get(("p" + std::to_string(i)).c_str());
        if (i < 8) {
            ASSERT_NE(m, nullptr) << i;
            EXPECT_STREQ(m->getCharacterName(), ("P" + std::to_string(i)).c_str());
            EXPECT_FALSE(m->isEnableVisible());
        } else {
            EXPECT_EQ(m, nullptr) << i;
        }
    }

    // A borrowed model stays with the preloader when the character ends.
    cDemoCharacter c;
    ASSERT_TRUE(c.initialize(&scene, preloader.get("P2")));
    EXPECT_NE(c.flags & cDemoCharacter::kBORROWED, 0u);
    const DemoBytes track = castTrack(6);
    const DemoBytes face = castShape(6);
    ASSERT_TRUE(c.loadAnimation(track.b.data(), track.b.size(), face.b.data(), face.b.size()));
    c.update(0, 0.0f);
    // terminate must leave a borrowed model alone; releasing it would leave the preloader with a
    // pointer to a dead model.
    c.terminate();
    EXPECT_EQ(scene.getCharacters().size(), 8u);
    EXPECT_NE(preloader.get("P2"), nullptr);

    preloader.clear();
    EXPECT_EQ(preloader.get("P0"), nullptr);
    EXPECT_EQ(preloader.count(), 0);
    EXPECT_EQ(scene.getCharacters().size(), 0u);
    scene.destroy();
}

bool colourAround(const _sCamera& camera, const _sSerial::_sVector3d& p, uint32_t colour)
{
    return gltest::colourAroundThrough(camera, p, colour, 8);
}

// Checks the icons in two ways: one node by its pixels on screen, then the whole tree by the
// vertices of the queued packets, which needs no clear view of each line.
TEST_F(DemoCharacterGlTest, IconsMarkTheNodesAxesInTheMainFrame)
{
    CastFolder folder;
    ASSERT_TRUE(folder.cast.ok);
    cRivalScene scene;
    scene.initialize(folder.cast.settings.c_str());
    cDemoCharacter c;
    ASSERT_TRUE(c.initialize(&scene, "CAST00"));
    const DemoBytes track = castTrack(6);
    const DemoBytes face = castShape(6);
    ASSERT_TRUE(c.loadAnimation(track.b.data(), track.b.size(), face.b.data(), face.b.size()));
    c.update(3, 0.0f);
    cPrimitive::initialize();
    _sTree* tree = c.model->getTree();
    const _sSerial::_sMatrix34& head =
        static_cast<_sSceneNode*>(tree->getNodeByName("head"))->getWorldMatrix();
    const _sSerial::_sVector3d at = head.transformPoint({0.0f, 0.0f, 0.0f});
    // Close and from aside, so that all three axes show as lines (0.1 long: some 30 pixels).
    camera.vEye = {at.x + 0.12f, at.y + 0.15f, at.z + 0.3f};
    camera.vTarget = at;
    camera.vUp = {0.0f, 1.0f, 0.0f};
    camera.setLookAt();
    // 1.0471976 is 60 degrees in radians. The near plane at 0.05 is well inside the eye's distance
    // of about 0.36, so the axes are not clipped.
    camera.setPerspective(1.0471976f, 1.0f, 0.05f, 10.0f);

    frame.beginPacketList();
    c.drawIcon("nothing");
    EXPECT_EQ(frame.getPacketNumber(), 0u) << "no node of that name";
    c.drawIcon("head");
    EXPECT_EQ(frame.getPacketNumber(), 3u) << "one line an axis";
    gltest::drawPhase();
    const struct
    {
        // Each axis is probed at 0.05, on the line, and at 0.14, far enough past the tip at 0.1
        // for the line's end not to be taken for it.
        const char* name;
        _sSerial::_sVector3d middle, beyond;
        uint32_t colour;
    } axes[] = {{"x", {0.05f, 0.0f, 0.0f}, {0.14f, 0.0f, 0.0f}, 0xFFFF0000u},
                {"y", {0.0f, 0.05f, 0.0f}, {0.0f, 0.14f, 0.0f}, 0xFF00FF00u},
                {"z", {0.0f, 0.0f, 0.05f}, {0.0f, 0.0f, 0.14f}, 0xFF0000FFu}};
    for (const auto& axis : axes) {
        EXPECT_TRUE(colourAround(camera, head.transformPoint(axis.middle), axis.colour))
            << axis.name << " axis halfway along";
        EXPECT_FALSE(colourAround(camera, head.transformPoint(axis.beyond), axis.colour))
            << axis.name << " axis ends at 0.1";
    }

    // Every scene node of the tree, in the tree's order, gets its three lines from its place
    // to 0.1 along each of its axes.
    std::vector<const _sSerial::_sMatrix34*> places;
    for (const _sNode* n = tree->getRoot(); n != nullptr; n = n->getNext()) {
        // The type is checked before the cast because only scene nodes are counted on to have a
        // world matrix. The stored pointers match the icons as long as the tree is not updated in
        // between.
        if (n->isType(_sNode::kTYPE_SCENE_NODE))
            places.push_back(&static_cast<const _sSceneNode*>(n)->getWorldMatrix());
    }
    ASSERT_GT(places.size(), 1u);
    frame.beginPacketList();
    c.drawIcons();
    ASSERT_EQ(frame.getPacketNumber(), 3 * places.size());
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (size_t k = 0; k < places.size(); ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            // Packets come in node order with x, y, z for each node: the y axis of node 2 is
            // packet 3 * 2 + 1 = 7.
            const scenePacket* p = frame.getPacketList()[3 * k + size_t(axis)];
            ASSERT_EQ(p->ulVertexCount, 2u);
            EXPECT_EQ(p->pAttribute->Color.color, colours[axis]);
            // Six floats: the start point's x, y, z, then the tip's.
            const float* v = static_cast<const float*>(p->pVertexData);
            _sSerial::_sVector3d tipLocal{0.0f, 0.0f, 0.0f};
            (axis == 0 ? tipLocal.x : axis == 1 ? tipLocal.y : tipLocal.z) = 0.1f;
            const _sSerial::_sVector3d from = places[k]->transformPoint({0.0f, 0.0f, 0.0f});
            const _sSerial::_sVector3d tip = places[k]->transformPoint(tipLocal);
            EXPECT_NEAR(v[0], from.x, 1e-5f) << "node " << k;
            EXPECT_NEAR(v[1], from.y, 1e-5f) << "node " << k;
            EXPECT_NEAR(v[2], from.z, 1e-5f) << "node " << k;
            EXPECT_NEAR(v[3], tip.x, 1e-5f) << "node " << k << " axis " << axis;
            EXPECT_NEAR(v[4], tip.y, 1e-5f) << "node " << k << " axis " << axis;
            EXPECT_NEAR(v[5], tip.z, 1e-5f) << "node " << k << " axis " << axis;
        }
    }
    gltest::drawPhase();

    // Without the shared drawer or a model nothing is queued.
    cPrimitive::terminate();
    frame.beginPacketList();
    c.drawIcons();
    c.drawIcon("head");
    EXPECT_EQ(frame.getPacketNumber(), 0u);
    // This character was never initialized, so it has no model; the calls have to return without
    // touching one.
    cDemoCharacter empty;
    empty.drawIcons();
    empty.drawIcon("head");
    c.terminate();
    scene.destroy();
}

} // namespace
