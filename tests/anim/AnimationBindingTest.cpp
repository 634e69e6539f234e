// Animation set-up: every binding of the choice table (positional, by name with occurrence index,
// left-right swapped, matching table; from properties and from baked records), the animator
// classes, tables sized by the full entry counts, the default pose, and copies.
#include "anim/Animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/CameraAnimator.h"
#include "anim/CustomParameterSet.h"
#include "anim/TransformAnimator.h"
#include "anim/TransformAnimatorPrimitive.h"
#include "engine/scene/node/sModelNode.h"
#include "engine/scene/scene/sModel.h"
#include "tests/anim/AnimSceneSupport.h"

using animscene::Registered;
using animscene::Scene;
using animscene::sceneNode;
using animscene::translationOf;
using pelo::Animation;
using pelo::SceneObject;

namespace {

class AnimationBinding : public animscene::SceneFixture
{};

animtest::DatabaseSpec nodeSpec(std::vector<std::string> names)
{
    animtest::DatabaseSpec spec;
    spec.nodeNames = std::move(names);
    return spec;
}

// Records of the given names and same-name indices (AnimTestSupport names them node0, ... and
// numbers none alike), on a database of spec otherwise.
pelo::AnimDatabase* recordDatabase(const std::vector<std::pair<std::string, uint8_t>>& records,
                                   const animtest::DatabaseSpec& spec = {})
{
    pelo::AnimDatabase* db = animtest::buildDatabase(spec);
    db->_sceneNodePrimitiveVector.setArraySize(int(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        db->_sceneNodePrimitiveVector[int(i)] =
            animtest::nodePrimitive(records[i].first.c_str(), records[i].second, true);
    return db;
}

const char* nameOf(const _sNode* node)
{
    return node ? node->name.getText() : "(none)";
}

// The names of the nodes the table in use drives, in slot order.
std::vector<std::string> drivenNames(const Animation& a)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < a._animatorNumber; ++i) {
        const _sNode* node = a._ppAnimator ? static_cast<const _sNode*>(a._ppAnimator[i]->getNode())
                                           : a._ppPrimitiveAnimator[i]->getNode();
        names.push_back(nameOf(node));
    }
    return names;
}

// The names of the entries behind the animators, in slot order.
std::vector<std::string> entryNames(const Animation& a)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < a._animatorNumber; ++i)
        names.push_back(a._ppAnimator ? a._ppAnimator[i]->getProperty()->_name.getText()
                                      : a._ppPrimitiveAnimator[i]->getPrimitive()->_name.getText());
    return names;
}

using Names = std::vector<std::string>;

TEST_F(AnimationBinding, PropertiesBindByPositionPerTree)
{
    Scene first({"root", "a", "b"});
    Scene second({"top", "x"});
    first.addSkeletonOf(second);
    auto object = sceneObject(first);
    ASSERT_EQ(object->getTreeNumber(), 2u);
    Registered db(nodeSpec({"p0", "p1", "p2"}));
    ASSERT_NE(db.get(), nullptr);

    Animation* a = object->addResource(db.get(), 0, false, false);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->_ppAnimator, nullptr);
    EXPECT_EQ(a->_ppPrimitiveAnimator, nullptr);
    EXPECT_EQ(a->_entryNumber, 3u);
    // Each tree starts again at property 0: 3 + 2 animators, one property driving a node in
    // each tree (the table has room for both).
    EXPECT_EQ(drivenNames(*a), (Names{"root", "a", "b", "top", "x"}));
    EXPECT_EQ(entryNames(*a), (Names{"p0", "p1", "p2", "p0", "p1"}));
    EXPECT_GE(a->_animatorCapacity, a->_animatorNumber);
    _sNode* b = object->getTree(0)->getNodeByName("b");
    ASSERT_NE(a->getAnimator(b), nullptr);
    EXPECT_EQ(a->getAnimator(b)->getProperty(), db->_sceneNodePropertyVector[2]);
}

TEST_F(AnimationBinding, PropertiesBindByNameAndOccurrence)
{
    // Three properties A, B, A on one tree with two nodes named A.
    Scene scene({"A", "B", "A"});
    auto object = sceneObject(scene);
    Registered db(nodeSpec({"A", "B", "A"}));
    ASSERT_NE(db.get(), nullptr);
    EXPECT_EQ(db->_sceneNodePropertyVector[2]->_sameNameIndex, 1u) << "numbered by the registry";
    Animation* a = object->addResource(db.get(), 0, true, false);
    ASSERT_EQ(a->_animatorNumber, 3u);
    _sTree* tree = object->getTree(0);
    EXPECT_EQ(a->_ppAnimator[0]->getNode(), tree->getNodeByName("A", 0));
    EXPECT_EQ(a->_ppAnimator[1]->getNode(), tree->getNodeByName("B"));
    EXPECT_EQ(a->_ppAnimator[2]->getNode(), tree->getNodeByName("A", 1));

    // Over two trees with one A each: occurrence 0 finds the first tree's, 1 the second's.
    Scene one({"A"});
    Scene two({"A"});
    one.addSkeletonOf(two);
    auto pair = sceneObject(one);
    Registered twice(nodeSpec({"A", "A", "A"}));
    Animation* b = pair->addResource(twice.get(), 0, true, false);
    ASSERT_EQ(b->_animatorNumber, 2u) << "the third A finds no third node";
    EXPECT_EQ(b->_ppAnimator[0]->getNode(), pair->getTree(0)->getRoot());
    EXPECT_EQ(b->_ppAnimator[1]->getNode(), pair->getTree(1)->getRoot());
    unsigned long tree2 = 99;
    EXPECT_EQ(Animation::searchNodeByName(pair.get(), "A", 1, &tree2), pair->getTree(1)->getRoot());
    EXPECT_EQ(tree2, 1u);
    EXPECT_EQ(Animation::searchNodeByName(pair.get(), "A", 2, &tree2), nullptr);
    EXPECT_EQ(tree2, 2u) << "nothing found writes the tree count";
}

TEST(AnimationSwapName, SwapsOnlyAnUnderscoreAndAnUpperCaseSide)
{
    struct Row
    {
        const char* name;
        const char* swapped;
    } const rows[] = {
        {"arm_R", "arm_L"}, {"arm_L", "arm_R"}, {"_R", "_L"}, {"arm_R2", "arm_R2"},
        {"armR", "armR"},   {"Leg_l", "Leg_l"}, {"L", "L"},   {"", ""},
        {"a_B", "a_B"},     {"x__L", "x__R"},
    };
    for (const Row& row : rows) {
        char out[Animation::kSWAP_NAME_SIZE];
        Animation::swapName(row.name, out);
        EXPECT_STREQ(out, row.swapped) << row.name;
    }
    // A name longer than the scratch is cut, and a cut name keeps its (cut) text unswapped.
    const std::string longName = std::string(200, 'x') + "_R";
    char out[Animation::kSWAP_NAME_SIZE];
    Animation::swapName(longName.c_str(), out);
    EXPECT_EQ(std::strlen(out), Animation::kSWAP_NAME_SIZE - 1);
    EXPECT_EQ(out[0], 'x');
}

TEST_F(AnimationBinding, SwappedPropertiesDriveTheOtherSideAndTurnTheRoot)
{
    Scene scene({"root", "leg_R", "leg_L", "Leg_l", "L"});
    auto object = sceneObject(scene);
    Registered db(nodeSpec({"leg_L", "leg_R", "Leg_l", "L"}));
    Animation* a = object->addResource(db.get(), 0, false, true);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->_bSwapLR);
    EXPECT_EQ(drivenNames(*a), (Names{"leg_R", "leg_L", "Leg_l", "L"}));
    for (uint32_t i = 0; i < a->_animatorNumber; ++i)
        EXPECT_EQ(dynamic_cast<pelo::ModelAnimator*>(a->_ppAnimator[i]), nullptr)
            << "the swapped binding makes transform animators only";

    // The root has no entry: its default pose is its bone's default matrix turned about Y.
    _sSerial::_sMatrix34 turn, expected;
    turn.setRotationY(3.14159265f);
    expected.setMul(scene.db->skeleton[0]->bone[0]->mtxDefault, turn);
    EXPECT_TRUE(
        animscene::near(sceneNode(object->getTree(0)->getRoot())->getLocalMatrix(), expected));
    // Mirrored: the animated x translation of leg_L's property is negated on leg_R at frame 0
    // (0 stays 0) and the stored y and z are kept.
    const _sSerial::_sVector3d t = translationOf(object->getTree(0)->getNodeByName("leg_R"));
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
    a->start(Animation::kPLAY_MODE_LOOP, 30.0f);
    a->update();
    EXPECT_FLOAT_EQ(translationOf(object->getTree(0)->getNodeByName("leg_R")).x, -30.0f);
}

TEST_F(AnimationBinding, RecordsBindByPositionByNameSwappedAndByNodeKind)
{
    Scene scene({"root", "arm_L", "arm_R", "arm_L"});
    auto object = sceneObject(scene);
    struct Row
    {
        const char* what;
        bool byName;
        bool swapLR;
        std::vector<std::pair<std::string, uint8_t>> records;
        Names driven;
    } const rows[] = {
        {"positional: record j on the j-th scene node",
         false,
         false,
         {{"q", 0}, {"r", 0}, {"s", 0}},
         {"root", "arm_L", "arm_R"}},
        {"by name with occurrence",
         true,
         false,
         {{"arm_L", 1}, {"arm_R", 0}, {"arm_L", 0}, {"none", 0}},
         {"arm_L", "arm_R", "arm_L"}},
        {"swapped",
         false,
         true,
         {{"arm_R", 0}, {"arm_L", 0}, {"root", 0}},
         {"arm_L", "arm_R", "root"}},
    };
    for (const Row& row : rows) {
        Registered db(recordDatabase(row.records));
        ASSERT_NE(db.get(), nullptr) << row.what;
        Animation* a = object->addResource(db.get(), 1, row.byName, row.swapLR);
        ASSERT_NE(a, nullptr) << row.what;
        EXPECT_EQ(a->_ppAnimator, nullptr) << row.what;
        ASSERT_NE(a->_ppPrimitiveAnimator, nullptr) << row.what;
        EXPECT_EQ(drivenNames(*a), row.driven) << row.what;
        // The root carries a model: its animator is the model form.
        for (uint32_t i = 0; i < a->_animatorNumber; ++i) {
            const bool model =
                a->_ppPrimitiveAnimator[i]->getNode()->isType(_sNode::kTYPE_MODEL_NODE);
            EXPECT_EQ(dynamic_cast<pelo::ModelAnimatorPrimitive*>(a->_ppPrimitiveAnimator[i])
                          != nullptr,
                      model)
                << row.what << " slot " << i;
        }
        object->destroyAllAnimation();
    }
    // The second arm_L by occurrence lies in the same tree.
    Registered db(recordDatabase({{"arm_L", 1}}));
    unsigned long tree = 9;
    EXPECT_EQ(
        Animation::searchSceneNodeByName(object.get(), &db->_sceneNodePrimitiveVector[0], &tree),
        object->getTree(0)->getNodeByName("arm_L", 1));
    EXPECT_EQ(tree, 0u);
    EXPECT_EQ(Animation::searchSceneNode(object.get(), 3, nullptr, &tree),
              object->getTree(0)->getNodeByName("arm_L", 1));
    EXPECT_EQ(Animation::searchSceneNode(object.get(), 4, nullptr, &tree), nullptr);
    EXPECT_EQ(tree, 1u);
}

TEST_F(AnimationBinding, NodesWithoutTheSceneNodeBitAreCountedOrSkippedByEntryKind)
{
    Scene scene({"root", "a", "b"});
    auto object = sceneObject(scene);
    _sTree* tree = object->getTree(0);
    // A plain node (game code's, no transform) below "a": the list runs root, a, plain, b. The
    // tree owns it from now on.
    _sNode* plain = new _sNode(99, _sNode::kFLAG_DEFAULT);
    tree->getNodeByName("a")->addChild(plain);
    ASSERT_EQ(tree->getNodeByName("a")->getNext(), plain);

    // Properties count every node in the position and bind scene nodes only: p2 falls on the
    // plain node and binds nothing, p3 drives b.
    Registered properties(nodeSpec({"p0", "p1", "p2", "p3"}));
    Animation* a = object->addResource(properties.get(), 0, false, false);
    EXPECT_EQ(drivenNames(*a), (Names{"root", "a", "b"}));
    EXPECT_EQ(entryNames(*a), (Names{"p0", "p1", "p3"}));
    // Records are dealt to scene nodes only: the third goes to b.
    Registered records(recordDatabase({{"r0", 0}, {"r1", 0}, {"r2", 0}}));
    Animation* r = object->addResource(records.get(), 1, false, false);
    EXPECT_EQ(drivenNames(*r), (Names{"root", "a", "b"}));
    EXPECT_EQ(entryNames(*r), (Names{"r0", "r1", "r2"}));
    unsigned long treeIndex = 7;
    EXPECT_EQ(Animation::searchSceneNode(object.get(), 2, nullptr, &treeIndex),
              tree->getNodeByName("b"));
    // The default pose leaves the plain node alone.
    r->setDefaultData(plain);
    a->setDefaultData(plain);
}

TEST_F(AnimationBinding, MatchingTablesBindPlainRecordAnimators)
{
    Scene scene({"root", "arm_L", "arm_R"});
    auto object = sceneObject(scene);
    Registered db(recordDatabase({{"arm_R", 0}, {"root", 0}, {"gone", 0}}));

    const auto byName = object->createMatchingTableByName(db.get());
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_STREQ(byName[0].name, "arm_R");
    EXPECT_STREQ(byName[1].name, "root");
    EXPECT_EQ(byName[2].name, nullptr) << "a record without node is left unbound";
    const auto swapped = object->createMatchingTableSwapLR(db.get());
    EXPECT_STREQ(swapped[0].name, "arm_L");
    const auto positional = object->createMatchingTable(db.get());
    EXPECT_STREQ(positional[2].name, "arm_R");

    Animation* a = object->addResourceWithTable(db.get(), byName.data(), 2, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(drivenNames(*a), (Names{"arm_R", "root"}));
    for (uint32_t i = 0; i < a->_animatorNumber; ++i)
        EXPECT_EQ(dynamic_cast<pelo::ModelAnimatorPrimitive*>(a->_ppPrimitiveAnimator[i]), nullptr)
            << "the table binding makes plain record animators, also on the model root";

    // A null name and a tree index past the trees bind nothing.
    const Animation::MatchingTableElement table[3] = {{nullptr, 0}, {"root", 5}, {"arm_L", 0}};
    a = object->addResourceWithTable(db.get(), table, 2, false);
    EXPECT_EQ(drivenNames(*a), (Names{"arm_L"}));
}

TEST_F(AnimationBinding, PropertiesWinOverRecordsAndNeitherGivesNoTable)
{
    Scene scene({"root", "a"});
    auto object = sceneObject(scene);
    pelo::AnimDatabase* both = animtest::buildDatabase(nodeSpec({"a"}));
    both->_sceneNodePrimitiveVector.setArraySize(1);
    both->_sceneNodePrimitiveVector[0] = animtest::nodePrimitive("root", 0, true);
    Registered db(both);
    const Animation::MatchingTableElement table[1] = {{"root", 0}};
    Animation* a = object->addResourceWithTable(db.get(), table, 0, false);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->_ppAnimator, nullptr);
    EXPECT_EQ(a->_ppPrimitiveAnimator, nullptr);
    EXPECT_EQ(entryNames(*a), (Names{"a"})) << "positional on the properties; the table unused";

    animtest::DatabaseSpec spec;
    spec.cameras = 1;
    spec.customParameters = true;
    Registered bare(spec);
    Animation* b = object->addResource(bare.get(), 1, false, false);
    EXPECT_EQ(b->_ppAnimator, nullptr);
    EXPECT_EQ(b->_ppPrimitiveAnimator, nullptr);
    EXPECT_EQ(b->_animatorNumber, 0u);
    EXPECT_EQ(b->_cameraAnimatorNumber, 1u);
    EXPECT_TRUE(b->isCameraAnimation());
    ASSERT_NE(b->getCustomParameterSet("params"), nullptr);
}

TEST_F(AnimationBinding, ModelPropertiesGetModelAnimatorsOnModelNodesOnly)
{
    Scene scene({"root", "arm"});
    auto object = sceneObject(scene);
    animtest::DatabaseSpec spec = nodeSpec({"root", "arm"});
    spec.modelNodes = true;
    Registered db(spec);
    Animation* a = object->addResource(db.get(), 0, true, false);
    ASSERT_EQ(a->_animatorNumber, 2u);
    EXPECT_NE(dynamic_cast<pelo::ModelAnimator*>(a->_ppAnimator[0]), nullptr) << "root has a model";
    EXPECT_EQ(dynamic_cast<pelo::ModelAnimator*>(a->_ppAnimator[1]), nullptr)
        << "a model property on a node without a model drives the transform alone";
}

TEST_F(AnimationBinding, TwoEntriesOnOneNodeBothCountTheFirstIsFound)
{
    Scene scene({"root", "a"});
    auto object = sceneObject(scene);
    Registered db(nodeSpec({"a", "a"}));
    // Occurrences 0 and 1 of "a": only one node, so only the first binds by name...
    Animation* byName = object->addResource(db.get(), 0, true, false);
    EXPECT_EQ(byName->_animatorNumber, 1u);
    // ...while the records, all occurrence 0, both bind to it.
    Registered records(recordDatabase({{"a", 0}, {"a", 0}}));
    Animation* a = object->addResource(records.get(), 1, true, false);
    ASSERT_EQ(a->_animatorNumber, 2u);
    _sNode* node = object->getTree(0)->getNodeByName("a");
    EXPECT_EQ(a->getPrimitiveAnimator(node), a->_ppPrimitiveAnimator[0]);
    EXPECT_EQ(a->getAnimator(node), nullptr);
}

TEST_F(AnimationBinding, TablesTakeTheFullEntryCounts)
{
    // More properties than 8 and 16 bits can count: the last one names a node, and with the
    // count cut to 16 bits it would never be looked at.
    Scene scene({"root", "tail"});
    auto object = sceneObject(scene);
    pelo::AnimDatabase* big = animtest::buildDatabase(animtest::DatabaseSpec());
    const int properties = 65536 + 3;
    big->_sceneNodePropertyVector.setArraySize(properties);
    for (int i = 0; i < properties; ++i) {
        auto* p = animtest::nodeProperty(i == properties - 1 ? "tail" : "nobody", false);
        big->_sceneNodePropertyVector.setItem(i, p);
        p->unlink();
    }
    const int cameras = 300;
    big->_cameraPropertyVector.setArraySize(cameras);
    for (int i = 0; i < cameras; ++i) {
        auto* c = animtest::cameraProperty(false);
        big->_cameraPropertyVector.setItem(i, c);
        c->unlink();
    }
    {
        Animation a(object.get(), big, 0, true, false);
        EXPECT_EQ(a._entryNumber, uint32_t(properties));
        ASSERT_EQ(a._animatorNumber, 1u);
        EXPECT_EQ(a._ppAnimator[0]->getNode(), object->getTree(0)->getNodeByName("tail"));
        EXPECT_EQ(a._cameraNumber, uint32_t(cameras));
        EXPECT_EQ(a._cameraAnimatorNumber, uint32_t(cameras));
        // Positional over all the properties and a tree of 2 nodes: 2 animators, in bounds.
        Animation b(object.get(), big, 1, false, false);
        EXPECT_EQ(b._animatorNumber, 2u);
    }
    big->unlink();
}

TEST_F(AnimationBinding, DefaultPoseIsFrameZeroForRootsAndDrivenNodes)
{
    Scene scene({"root", "a", "b"});
    auto object = sceneObject(scene);
    Registered db(nodeSpec({"a"}));
    _sTree* tree = object->getTree(0);
    _sSerial::_sMatrix34 moved = _sSerial::_sMatrix34::unit;
    moved.setTranslation({50.0f, 50.0f, 50.0f});
    for (_sNode* n = tree->getRoot(); n; n = n->getNext())
        sceneNode(n)->setLocalMatrix(&moved);

    Animation* a = object->addResource(db.get(), 0, true, false);
    // Set-up ran the default pose: the root from its bone, "a" at its frame-0 pose (x 0 of the
    // ramp, stored y and z), "b" untouched.
    EXPECT_TRUE(animscene::near(sceneNode(tree->getRoot())->getLocalMatrix(),
                                scene.db->skeleton[0]->bone[0]->mtxDefault));
    _sSerial::_sVector3d t = translationOf(tree->getNodeByName("a"));
    EXPECT_FLOAT_EQ(t.x, 0.0f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
    EXPECT_TRUE(animscene::near(sceneNode(tree->getNodeByName("b"))->getLocalMatrix(), moved));

    // One node at a time: by node, by name, by id; unknown names and trees do nothing.
    sceneNode(tree->getNodeByName("a"))->setLocalMatrix(&moved);
    a->setDefaultData("a", 5);
    a->setDefaultData("zzz", 0);
    EXPECT_TRUE(animscene::near(sceneNode(tree->getNodeByName("a"))->getLocalMatrix(), moved));
    a->setDefaultData(tree->getNodeByName("a")->getID(), 0);
    EXPECT_FLOAT_EQ(translationOf(tree->getNodeByName("a")).x, 0.0f);
    sceneNode(tree->getRoot())->setLocalMatrix(&moved);
    a->setDefaultData("root", 0);
    EXPECT_TRUE(animscene::near(sceneNode(tree->getRoot())->getLocalMatrix(),
                                scene.db->skeleton[0]->bone[0]->mtxDefault));
    a->setDefaultData(static_cast<_sNode*>(nullptr));

    // An animation from records resets its records' nodes one at a time too.
    Registered records(recordDatabase({{"b", 0}}));
    Animation* r = object->addResource(records.get(), 1, true, false);
    ASSERT_EQ(r->_animatorNumber, 1u);
    sceneNode(tree->getNodeByName("b"))->setLocalMatrix(&moved);
    r->setDefaultData(tree->getNodeByName("b"));
    EXPECT_FLOAT_EQ(translationOf(tree->getNodeByName("b")).x, 0.0f);
}

TEST_F(AnimationBinding, CopiesBindTheCopiedTreesAndKeepThePlaybackState)
{
    Scene scene({"root", "a", "b"});
    auto object = sceneObject(scene);
    animtest::DatabaseSpec spec;
    spec.cameras = 1;
    spec.customParameters = true;
    Registered records(recordDatabase({{"a", 0}, {"b", 0}}, spec));
    animtest::DatabaseSpec propertySpec = nodeSpec({"a"});
    propertySpec.cameras = 1;
    Registered properties(propertySpec);
    Animation* r = object->addResource(records.get(), 0, true, false);
    Animation* p = object->addResource(properties.get(), 1, true, false);
    ASSERT_EQ(r->_animatorNumber, 2u);
    setClock(5000);
    r->start(Animation::kPLAY_MODE_ONCE, 12.0f);
    r->_speed = 0.25f;
    p->start(Animation::kPLAY_MODE_LOOP, 7.0f);
    p->suspend();

    // Copying changes nothing the source shows, not even the camera both drive.
    camera.vEye.x = 123.0f;
    std::unique_ptr<SceneObject> copy(object->clone());
    EXPECT_EQ(camera.vEye.x, 123.0f);
    ASSERT_EQ(copy->getTreeNumber(), 1u);
    Animation* rc = copy->getAnimation(0);
    Animation* pc = copy->getAnimation(1);
    ASSERT_NE(rc, nullptr);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(rc->_state, Animation::kSTATE_PLAY);
    EXPECT_EQ(rc->_playMode, Animation::kPLAY_MODE_ONCE);
    EXPECT_FLOAT_EQ(rc->_currentFrame, 12.0f);
    EXPECT_FLOAT_EQ(rc->_speed, 0.25f);
    EXPECT_EQ(rc->_lastTime, 5000u);
    EXPECT_EQ(rc->_pDatabase, records.get());
    EXPECT_EQ(rc->_pSceneObject, copy.get());
    EXPECT_EQ(pc->_state, Animation::kSTATE_SUSPEND);
    EXPECT_FLOAT_EQ(pc->_currentFrame, 7.0f);
    // Playing copies are in the copy's playing map; the suspended one is not.
    EXPECT_EQ(copy->getPlayingMap().size(), 1u);
    EXPECT_EQ(copy->getPlayingMap().count(0), 1u);

    // The animators drive the copy's own nodes, the same ids.
    ASSERT_EQ(rc->_animatorNumber, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const _sSceneNode* node = rc->_ppPrimitiveAnimator[i]->getNode();
        EXPECT_EQ(node, copy->getTree(0)->getNode(r->_ppPrimitiveAnimator[i]->getNode()->getID()));
        EXPECT_NE(node, r->_ppPrimitiveAnimator[i]->getNode());
        EXPECT_EQ(rc->_ppPrimitiveAnimator[i]->getPrimitive(),
                  r->_ppPrimitiveAnimator[i]->getPrimitive());
        EXPECT_EQ(rc->getPrimitiveAnimator(const_cast<_sSceneNode*>(node)),
                  rc->_ppPrimitiveAnimator[i]);
    }
    ASSERT_EQ(pc->_animatorNumber, 1u);
    EXPECT_EQ(pc->_ppAnimator[0]->getNode(), copy->getTree(0)->getNodeByName("a"));
    ASSERT_EQ(pc->_cameraAnimatorNumber, 1u);
    EXPECT_EQ(pc->_ppCameraAnimator[0]->getCamera(), &camera);
    // Cameras drive the same camera from the same property; custom sets are copies.
    ASSERT_EQ(rc->_cameraAnimatorNumber, 1u);
    EXPECT_EQ(rc->_ppCameraAnimator[0]->getCamera(), &camera);
    EXPECT_EQ(rc->_ppCameraAnimator[0]->getProperty(), r->_ppCameraAnimator[0]->getProperty());
    ASSERT_NE(rc->getCustomParameterSet("params"), nullptr);
    EXPECT_NE(rc->getCustomParameterSet("params"), r->getCustomParameterSet("params"));

    // Playing the copy moves the copy's nodes only.
    copy->update();
    EXPECT_FLOAT_EQ(translationOf(copy->getTree(0)->getNodeByName("a")).x, animscene::ramp(12.0f));
    EXPECT_FLOAT_EQ(translationOf(object->getTree(0)->getNodeByName("a")).x, 0.0f);
    copy.reset();
    // The source still plays after its copy is gone.
    object->update();
    EXPECT_FLOAT_EQ(translationOf(object->getTree(0)->getNodeByName("a")).x,
                    animscene::ramp(12.0f));
}

TEST_F(AnimationBinding, ACopyOntoAnObjectWithoutTreesKeepsCamerasAndParameterSets)
{
    Scene scene({"root", "a"});
    auto object = sceneObject(scene);
    animtest::DatabaseSpec spec;
    spec.cameras = 2;
    spec.customParameters = true;
    Registered db(recordDatabase({{"a", 0}}, spec));
    Animation* a = object->addResource(db.get(), 0, true, false);
    ASSERT_EQ(a->_animatorNumber, 1u);
    SceneObject empty(&manager, nullptr, false, SceneObject::kALL_SKELETONS, 4, 1, 1);
    auto* storage = static_cast<Animation*>(::operator new(sizeof(Animation)));
    a->clone(storage, &empty);
    EXPECT_EQ(storage->_animatorNumber, 0u);
    EXPECT_EQ(storage->_cameraAnimatorNumber, 2u);
    ASSERT_NE(storage->getCustomParameterSet("params"), nullptr);
    EXPECT_EQ(storage->getCustomParameterSet("params")->getValue("still"), 5.0f);
    EXPECT_TRUE(empty.getPlayingMap().empty());
    delete storage;
}

TEST_F(AnimationBinding, ResourcesOutsideTheTableAreRefused)
{
    Scene scene({"root"});
    pelo::SceneObject object(&manager, scene.db, false, SceneObject::kALL_SKELETONS, 2, 1, 1);
    Registered db(nodeSpec({"root"}));
    EXPECT_EQ(object.addResource(db.get(), 2, false, false), nullptr);
    EXPECT_EQ(object.addResource(nullptr, 0, false, false), nullptr);
    Animation* a = object.addResource(db.get(), 1, false, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(object.getAnimation(1), a);
    EXPECT_EQ(object.getResource(1), db.get());
    EXPECT_EQ(object.getAnimationByName("anim"), a) << "by the database's name";
    // Replacing a playing resource takes the old animation out of the playing map first.
    a->start(Animation::kPLAY_MODE_LOOP, 0.0f);
    Animation* b = object.addResource(db.get(), 1, true, false);
    ASSERT_EQ(object.getPlayingMap().size(), 0u);
    b->start(Animation::kPLAY_MODE_LOOP, 0.0f);
    EXPECT_EQ(object.getPlayingMap().at(1), b);
    object.destroyAllAnimation();
    EXPECT_EQ(object.getAnimation(1), nullptr);
    EXPECT_TRUE(object.getPlayingMap().empty());
    EXPECT_EQ(object.getResource(1), db.get()) << "the resources stay";
}

TEST_F(AnimationBinding, SkeletonIndexChoosesOneTree)
{
    Scene first({"root", "a"});
    Scene second({"top"});
    first.addSkeletonOf(second);
    SceneObject one(&manager, first.db, true, 1, 4, 1, 1);
    ASSERT_EQ(one.getTreeNumber(), 1u);
    EXPECT_STREQ(nameOf(one.getTree(0)->getRoot()), "top");
    EXPECT_TRUE(one.getTree(0)->isEnableCulling());
    SceneObject none(&manager, first.db, false, 7, 4, 1, 1);
    EXPECT_EQ(none.getTreeNumber(), 0u);
    EXPECT_EQ(none.getTree(0), nullptr);
}

} // namespace
