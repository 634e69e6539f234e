// Animation playback: start, stop, suspend, restart, the range rule in every mode with and
// without the inclusive end, frame and time steps through the engine's frame clock, the end
// check, the blend state and the scene object's blending, the playing map, cameras and custom
// parameters during playback.
#include "anim/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "anim/CameraAnimator.h"
#include "anim/CustomParameterSet.h"
#include "anim/Environment.h"
#include "tests/anim/AnimSceneSupport.h"

using animscene::ramp;
using animscene::Registered;
using animscene::Scene;
using animscene::translationOf;
using pelo::Animation;

namespace {

// One animated property "a" over 60 frames on a tree root, a; frame steps unless a test says
// otherwise.
class AnimationPlayback : public animscene::SceneFixture
{
protected:
    // Base fixture first, since it supplies the clock and the camera that the later steps rely on.
    // The update mode and frame rate are process-wide statics, so they are saved before an ASSERT
    // can end the set-up early; TearDown still runs then and writes them back.
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedMode = pelo::Environment::_updateMode;
        savedFps = pelo::Environment::_framePerSecond;
        // Mode 0 makes a step add the speed and ignore the clock, which is why most tests can call
        // update without moving the time.
        pelo::Environment::_updateMode = 0;
        scene = std::make_unique<Scene>(std::vector<std::string>{"root", "a"});
        object = sceneObject(*scene);
        animtest::DatabaseSpec spec;
        spec.nodeNames = {"a"};
        spec.cameras = 1;
        spec.customParameters = true;
        db = std::make_unique<Registered>(spec);
        ASSERT_NE(db->get(), nullptr);
        animation = object->addResource(db->get(), 3, true, false);
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->_animatorNumber, 1u);
    }
    // The scene object goes first because it was built on the scene and holds an animation made
    // from the database. The animation pointer must not be used after that. The statics are put
    // back so that a test calling dependOnTime does not change the mode for the next one.
    void TearDown() override
    {
        object.reset();
        db.reset();
        scene.reset();
        pelo::Environment::_updateMode = savedMode;
        pelo::Environment::_framePerSecond = savedFps;
        SceneFixture::TearDown();
    }

    // Reads back what evaluation last wrote into the node, so a test can tell the frame that was
    // shown from _currentFrame, which has usually stepped on by then.
    float nodeX() const { return translationOf(object->getTree(0)->getNodeByName("a")).x; }
    // The map is keyed by id, and two animations can share one. Comparing the pointer as well
    // makes this answer whether this very animation holds the entry, not just whether its id is
    // present.
    bool playing(const Animation* a) const
    {
        const auto found = object->getPlayingMap().find(a->_id);
        return found != object->getPlayingMap().end() && found->second == a;
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<pelo::SceneObject> object;
    std::unique_ptr<Registered> db;
    Animation* animation = nullptr;
    uint32_t savedMode = 0;
    uint16_t savedFps = 0;
};

TEST_F(AnimationPlayback, SetUpLeavesItStoppedLoopingAtFrameZero)
{
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP);
    EXPECT_EQ(animation->_playMode, Animation::kPLAY_MODE_LOOP);
    EXPECT_EQ(animation->_currentFrame, 0.0f);
    EXPECT_EQ(animation->_speed, 1.0f);
    EXPECT_EQ(animation->_frameNumber, 60u);
    EXPECT_EQ(animation->_endFrame, 60.0f);
    EXPECT_EQ(animation->_startFrame, 0.0f);
    EXPECT_TRUE(animation->_bCameraEnable);
    EXPECT_FALSE(animation->_bOutOfRange);
    EXPECT_FALSE(playing(animation));

    // KEEP is a request, not a mode that gets stored: _playMode stays LOOP from set-up. The start
    // also stamps _lastTime with the current clock, so the first time-based step measures from
    // here.
    animation->start(Animation::kPLAY_MODE_KEEP, 0.0f);
    EXPECT_EQ(animation->_state, Animation::kSTATE_PLAY);
    EXPECT_EQ(animation->_playMode, Animation::kPLAY_MODE_LOOP);
    EXPECT_EQ(animation->_currentFrame, 0.0f);
    EXPECT_EQ(animation->_lastTime, 1000u);
    EXPECT_TRUE(playing(animation));
}

TEST_F(AnimationPlayback, AnUpdateEvaluatesThenSteps)
{
    animation->start(Animation::kPLAY_MODE_ONCE, 10.0f);
    EXPECT_EQ(animation->_playMode, Animation::kPLAY_MODE_ONCE);
    EXPECT_EQ(nodeX(), 0.0f) << "start shows the frame-0 pose whatever the start frame";
    // Evaluation comes before the step: this update shows frame 10 and leaves 11 for the next one.
    // Swapping the two would mean the start frame is never shown.
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), ramp(10.0f));
    EXPECT_EQ(animation->_currentFrame, 11.0f);
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), ramp(11.0f));

    // Frame steps add the speed whatever the time.
    animation->_speed = 0.5f;
    setClock(999999);
    // The frame stood at 12 after two updates, so half a frame makes 12.5. The large clock jump
    // would show up here if the time were used.
    object->update();
    EXPECT_EQ(animation->_currentFrame, 12.5f);
}

TEST_F(AnimationPlayback, TimeStepsFollowTheFrameClock)
{
    // Switches the shared statics to time steps. A step is then elapsed milliseconds * 60 / 1000
    // frames at speed 1, so the 50 ms below give 5 + 3 = 8.
    pelo::Environment::dependOnTime(60);
    EXPECT_EQ(pelo::Environment::_updateMode, 1u);
    setClock(2000);
    animation->start(Animation::kPLAY_MODE_LOOP, 5.0f);
    setClock(2050);
    object->update();
    EXPECT_FLOAT_EQ(animation->_currentFrame, 8.0f) << "50 ms at 60 frames per second";
    EXPECT_EQ(animation->_lastTime, 2050u);

    // Across a wrap of the millisecond counter the unsigned difference still counts.
    animation->_lastTime = 0xFFFFFFF6u;
    setClock(40);
    // 0xFFFFFFF6 lies 10 below the wrap, so the clock at 40 is 10 + 40 = 50 ms later: three more
    // frames, 8 to 11.
    animation->updateFrame();
    EXPECT_FLOAT_EQ(animation->_currentFrame, 11.0f);
    // A clock that went backwards counts as no time.
    setClock(30);
    // From 40 back to 30 the plain unsigned difference would be almost 2^32 ms, a jump of millions
    // of frames, so a backward clock has to be told apart from a genuine wrap.
    animation->updateFrame();
    EXPECT_FLOAT_EQ(animation->_currentFrame, 11.0f);

    // Suspended for seconds, restarted: the frame goes on from where it was.
    animation->suspend();
    EXPECT_FALSE(playing(animation));
    setClock(9000);
    animation->updateFrame();
    EXPECT_FLOAT_EQ(animation->_currentFrame, 11.0f) << "a suspended animation does not step";
    // Restart stamps _lastTime anew. Without that, the next step would count the whole suspended
    // gap; with it, only the 100 ms from 9000 to 9100 count, six frames from 11 to 17.
    animation->restart();
    EXPECT_TRUE(playing(animation));
    EXPECT_EQ(animation->_lastTime, 9000u);
    setClock(9100);
    object->update();
    EXPECT_FLOAT_EQ(animation->_currentFrame, 17.0f);
}

// The animation has 60 frames, so the last one is 59, or 60 with the inclusive end. In the
// exclusive loop rows 59.5 loses 59 and 60.25 loses 60, while -0.5 gains 59; with the inclusive
// end -0.5 gains 60. ONCE clamps at the top only, and an unknown mode is held at the top in the
// same way.
TEST(AnimationRangeRule, HoldsOrWrapsByModeAndInclusiveEnd)
{
    struct Row
    {
        const char* what;
        uint8_t mode;
        bool include;
        float frame;
        float expected;
        // Expected out-of-range flag. It does not simply mean that the frame was changed: the
        // inclusive loop at 59.5 and ONCE at -2 keep their frame and are still flagged.
        bool out;
    } const rows[] = {
        {"loop 59.5", Animation::kPLAY_MODE_LOOP, false, 59.5f, 0.5f, true},
        {"loop 60.25", Animation::kPLAY_MODE_LOOP, false, 60.25f, 0.25f, true},
        {"loop -0.5", Animation::kPLAY_MODE_LOOP, false, -0.5f, 58.5f, true},
        {"loop inside", Animation::kPLAY_MODE_LOOP, false, 30.0f, 30.0f, false},
        {"loop last", Animation::kPLAY_MODE_LOOP, false, 59.0f, 59.0f, false},
        {"loop inclusive 59.5", Animation::kPLAY_MODE_LOOP, true, 59.5f, 59.5f, true},
        {"loop inclusive 60.25", Animation::kPLAY_MODE_LOOP, true, 60.25f, 0.25f, true},
        {"loop inclusive -0.5", Animation::kPLAY_MODE_LOOP, true, -0.5f, 59.5f, true},
        {"once 61", Animation::kPLAY_MODE_ONCE, false, 61.0f, 59.0f, true},
        {"once 59.5", Animation::kPLAY_MODE_ONCE, false, 59.5f, 59.0f, true},
        {"once inclusive 61", Animation::kPLAY_MODE_ONCE, true, 61.0f, 60.0f, true},
        {"once below the start is kept", Animation::kPLAY_MODE_ONCE, false, -2.0f, -2.0f, true},
        {"other mode holds", 7, false, 75.0f, 59.0f, true},
    };
    Scene scene({"root"});
    pelo::SceneObject object(nullptr, scene.db, false, pelo::SceneObject::kALL_SKELETONS, 4, 1, 1);
    animtest::DatabaseSpec spec;
    spec.nodeNames = {"root"};
    Registered db(spec);
    Animation* a = object.addResource(db.get(), 0, false, false);
    ASSERT_NE(a, nullptr);
    for (const Row& row : rows) {
        // The inclusive end is a setting of the scene object, not of the animation, and
        // setCurrentFrame takes it into account at the time of the call.
        object._bIncludeEndFrame = row.include;
        a->_playMode = row.mode;
        // Seeded with the opposite of the expected value, so the check fails if setCurrentFrame
        // leaves the flag alone. That covers clearing it inside the range as well as raising it
        // outside.
        a->_bOutOfRange = !row.out;
        a->setCurrentFrame(row.frame);
        EXPECT_FLOAT_EQ(a->_currentFrame, row.expected) << row.what;
        EXPECT_EQ(a->_bOutOfRange, row.out) << row.what;
        EXPECT_EQ(a->_state, Animation::kSTATE_STOP) << row.what << ": the state is not touched";
    }
}

// Ending takes two updates. The step that passes the end holds the frame and raises the flag but
// keeps the animation playing; the next update shows the held frame and then stops. Stopping at
// the moment of the overrun would lose the last pose.
TEST_F(AnimationPlayback, OnceModeEndsAfterShowingItsLastFrame)
{
    animation->start(Animation::kPLAY_MODE_ONCE, 58.5f);
    object->update(); // shows 58.5, steps to 59.5, held at 59
    EXPECT_FLOAT_EQ(nodeX(), ramp(58.5f));
    EXPECT_EQ(animation->_currentFrame, 59.0f);
    EXPECT_TRUE(animation->_bOutOfRange);
    EXPECT_TRUE(playing(animation));
    object->update(); // shows 59 and stops
    EXPECT_FLOAT_EQ(nodeX(), ramp(59.0f));
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP);
    EXPECT_FALSE(playing(animation));
    EXPECT_EQ(animation->_currentFrame, 59.0f) << "the frame is left where it is";
    // Updating after the stop evaluates nothing new, so the node keeps the pose of frame 59 and
    // does not fall back to frame 0.
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), ramp(59.0f));

    // With the inclusive end the last frame shown is 60 itself.
    object->_bIncludeEndFrame = true;
    // The same path with the other limit: 59.5 is shown, the step to 60.5 is held at 60, and the
    // next update shows 60 and stops. The flag left raised by the first run does not cut this one
    // short.
    animation->start(Animation::kPLAY_MODE_ONCE, 59.5f);
    object->update();
    EXPECT_EQ(animation->_currentFrame, 60.0f);
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), ramp(60.0f));
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP);
}

// Playing backwards goes through the same range rule. In LOOP, 0.5 - 1 = -0.5 wraps to 58.5; in
// ONCE it stays at -0.5 and only the flag marks the end.
TEST_F(AnimationPlayback, NegativeSpeedWrapsWhenLoopingAndStopsOnce)
{
    animation->start(Animation::kPLAY_MODE_LOOP, 0.5f);
    animation->_speed = -1.0f;
    object->update();
    EXPECT_FLOAT_EQ(animation->_currentFrame, 58.5f);

    // Starting again does not reset the speed, so this run still goes backwards at -1.
    animation->start(Animation::kPLAY_MODE_ONCE, 0.5f);
    object->update();
    EXPECT_FLOAT_EQ(animation->_currentFrame, -0.5f) << "not raised to the start";
    EXPECT_TRUE(playing(animation));
    object->update(); // shows -0.5 once, then stops
    EXPECT_FLOAT_EQ(nodeX(), 0.0f) << "the curve holds its first value before its first key";
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP);
    EXPECT_FALSE(playing(animation));
}

TEST_F(AnimationPlayback, StopSuspendAndRestartKeepToTheirStates)
{
    animation->restart();
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP) << "restart resumes suspended ones only";
    EXPECT_FALSE(playing(animation));
    animation->start(Animation::kPLAY_MODE_LOOP, 20.0f);
    animation->stop(33.0f);
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP);
    EXPECT_EQ(animation->_currentFrame, 33.0f);
    EXPECT_FALSE(playing(animation));
    // Called directly, past the scene object, to show that the state check sits in the animation's
    // own method.
    animation->updateFrame();
    EXPECT_EQ(animation->_currentFrame, 33.0f) << "a stopped animation does not step";
    animation->update(40.0f);
    EXPECT_EQ(animation->_currentFrame, 33.0f) << "update(frame) only plays a playing one";

    animation->start(Animation::kPLAY_MODE_LOOP, 20.0f);
    // Updating at a given frame evaluates there and leaves the animation on it: the frame reads 45
    // afterwards, not 46.
    animation->update(45.0f);
    EXPECT_FLOAT_EQ(nodeX(), ramp(45.0f));
    EXPECT_EQ(animation->_currentFrame, 45.0f);
    // From here the scene object's calls are used; they pass the same state changes on to its
    // animations.
    object->suspendAnimation();
    EXPECT_EQ(animation->_state, Animation::kSTATE_SUSPEND);
    object->restartAnimation();
    EXPECT_EQ(animation->_state, Animation::kSTATE_PLAY);
    EXPECT_TRUE(playing(animation));
    object->setAnimationSpeed(2.0f);
    EXPECT_EQ(animation->_speed, 2.0f);
    // Steps without evaluating at a given frame: 45 plus the speed of 2 gives 47.
    object->updateAnimationState();
    EXPECT_EQ(animation->_currentFrame, 47.0f);
    object->stopAnimation(1.0f);
    EXPECT_EQ(animation->_state, Animation::kSTATE_STOP);
    object->startAnimation(Animation::kPLAY_MODE_ONCE, 2.0f);
    EXPECT_EQ(animation->_playMode, Animation::kPLAY_MODE_ONCE);
    EXPECT_TRUE(playing(animation));
}

TEST_F(AnimationPlayback, TheSameIdPlaysOnceAndAReplacedOneCannotRemoveItsSuccessor)
{
    Animation* second = object->addResource(db->get(), 4, true, false);
    // Both ids are forced equal so that the two animations compete for one map entry. The second
    // start overwrites the first one's entry, and the size stays 1.
    second->_id = animation->_id;
    animation->start(Animation::kPLAY_MODE_LOOP, 0.0f);
    second->start(Animation::kPLAY_MODE_LOOP, 0.0f);
    ASSERT_EQ(object->getPlayingMap().size(), 1u);
    EXPECT_TRUE(playing(second));
    // The replaced one stopping leaves the entry of the one playing now.
    animation->stop(0.0f);
    EXPECT_TRUE(playing(second));
    // With a null animation there is no pointer to compare with the entry, so the id alone
    // decides. The stop above did compare, which is why the successor survived it.
    object->removePlayingAnimation(nullptr, second->_id);
    EXPECT_TRUE(object->getPlayingMap().empty()) << "an explicit id removes its entry";
}

TEST_F(AnimationPlayback, TheBlendStateSuspendsOnTheNextCheckAndStepsBySpeed)
{
    pelo::Environment::dependOnTime(60);
    animation->start(Animation::kPLAY_MODE_LOOP, 10.0f);
    object->addAnimBlend(animation, 1.0f);
    EXPECT_EQ(animation->_state, Animation::kSTATE_BLEND);
    EXPECT_TRUE(playing(animation)) << "entering the blend leaves the map alone";
    // The clock has not moved since the start, so a time-based step would add nothing. Reaching 11
    // shows that the blend state steps by the speed even in time mode.
    animation->updateFrame();
    EXPECT_EQ(animation->_currentFrame, 11.0f) << "blend steps add the speed, time-based or not";
    // The end check, not addAnimBlend, takes the animation out of the blend state and out of the
    // playing map. It does so without stepping, hence still 11.
    animation->update();
    EXPECT_EQ(animation->_state, Animation::kSTATE_SUSPEND);
    EXPECT_FALSE(playing(animation));
    EXPECT_EQ(animation->_currentFrame, 11.0f);
}

TEST_F(AnimationPlayback, BlendingMixesTheEnteredAnimationsByWeight)
{
    Animation* other = object->addResource(db->get(), 5, true, false);
    // Set by hand so that neither animation plays by itself; what reaches the node then comes from
    // the blend alone. Writing _currentFrame directly also skips the range rule, so frame 60 can
    // be shown although the exclusive last frame is 59.
    animation->_state = Animation::kSTATE_SUSPEND;
    other->_state = Animation::kSTATE_SUSPEND;
    animation->_currentFrame = 30.0f;
    other->_currentFrame = 60.0f;
    object->addAnimBlend(animation, 1.0f);
    object->addAnimBlend(other, 3.0f);
    EXPECT_EQ(object->getBlendNumber(), 2u);
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), (ramp(30.0f) * 1.0f + ramp(60.0f) * 3.0f) / 4.0f);
    // The rotation is the normalised weighted sum (45 and 90 degrees about Y here, roughly).
    const _sSerial::_sMatrix34& m =
        animscene::sceneNode(object->getTree(0)->getNodeByName("a"))->getLocalMatrix();
    // For a turn about Y this element is the cosine of the angle. The two bounds place the angle
    // between 0.7 radians (about 40 degrees) and 90 degrees without fixing the exact result of the
    // mix.
    const float cosSum = m.m[0][0];
    EXPECT_GT(cosSum, 0.0f);
    EXPECT_LT(cosSum, std::cos(0.7f));
    EXPECT_EQ(object->getBlendNumber(), 0u) << "the list is consumed by the update";
    EXPECT_EQ(animation->_currentFrame, 31.0f) << "each blended animation steps once";
    EXPECT_EQ(other->_currentFrame, 1.0f) << "60 + 1 wraps past the last frame 59";
}

// Node "a" is bone 1 of the tree (the root is bone 0).
TEST_F(AnimationPlayback, PerBoneBlendMixesAtItsBoneOnceItsSettingIsClosed)
{
    Animation* other = object->addResource(db->get(), 5, true, false);
    animation->_state = Animation::kSTATE_SUSPEND;
    other->_state = Animation::kSTATE_SUSPEND;
    animation->_currentFrame = 30.0f;
    other->_currentFrame = 45.0f;

    object->addAnimBlend(animation, 1.0f);
    // The last argument names the bone. Such an entry first goes to an open list, which updates
    // neither mix nor step until endAnimBlendSettingPerBone moves it to the closed one.
    object->addAnimBlend(other, 3.0f, 0.5f, 1);
    EXPECT_EQ(other->_state, Animation::kSTATE_BLEND);
    EXPECT_EQ(object->getOpenPerBoneBlendNumber(), 1u);
    EXPECT_EQ(object->getPerBoneBlendNumber(), 0u);
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), ramp(30.0f)) << "an open per-bone setting is not mixed";
    EXPECT_EQ(other->_currentFrame, 45.0f) << "nor stepped";
    EXPECT_EQ(object->getOpenPerBoneBlendNumber(), 1u) << "it stays open for its close";

    // Entered again because the update above consumed the whole-body list. That update also
    // stepped this animation from 30 to 31, which is the frame mixed below, while the other still
    // stands at 45.
    object->addAnimBlend(animation, 1.0f);
    object->endAnimBlendSettingPerBone();
    EXPECT_EQ(object->getPerBoneBlendNumber(), 1u);
    EXPECT_EQ(object->getOpenPerBoneBlendNumber(), 0u);
    object->update();
    EXPECT_FLOAT_EQ(nodeX(), (ramp(31.0f) * 1.0f + ramp(45.0f) * 3.0f) / 4.0f);
    EXPECT_EQ(animation->_currentFrame, 32.0f);
    EXPECT_EQ(other->_currentFrame, 46.0f);
    EXPECT_EQ(object->getPerBoneBlendNumber(), 0u) << "the closed setting is consumed";
}

// At a bone, an animation's share is its per-bone weights plus its whole weight, divided by the
// sum for all the animations there. In the third case that is (2 + 1) / (1 + 2 + 1) = 0.75.
TEST_F(AnimationPlayback, PerBoneWeightsAddAtTheirBoneAndLeaveOtherBonesAlone)
{
    Animation* other = object->addResource(db->get(), 5, true, false);
    animation->_state = Animation::kSTATE_SUSPEND;
    other->_state = Animation::kSTATE_SUSPEND;
    struct Case
    {
        const char* name;
        float first;             // whole weight of `animation` (0: not entered whole)
        std::vector<std::pair<unsigned short, float>> bones; // per-bone entries of `other`
        float otherWhole;        // whole weight of `other` (0: not entered whole)
        float expectedOtherShare; // other's share of node a's translation
    };
    // Bone 7 does not exist in this two-bone tree and must be harmless. The last case shows the
    // division by the total: a lone weight of 0.25 still gives the full pose.
    const Case cases[] = {
        {"one bone entry", 1.0f, {{1, 1.0f}}, 0.0f, 0.5f},
        {"two entries at one bone add", 1.0f, {{1, 1.0f}, {1, 2.0f}}, 0.0f, 0.75f},
        {"per-bone beside its own whole entry", 1.0f, {{1, 2.0f}}, 1.0f, 0.75f},
        {"another bone gives node a nothing", 1.0f, {{0, 5.0f}, {7, 5.0f}}, 0.0f, 0.0f},
        {"weights of 0 or less add nothing", 1.0f, {{1, 0.0f}, {1, -2.0f}}, 0.0f, 0.0f},
        {"the per-bone entry alone", 0.0f, {{1, 0.25f}}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Each update steps the blended animations, so the frames are set back for every case. The
        // blend lists need no reset, because the update consumes them.
        animation->_currentFrame = 12.0f;
        other->_currentFrame = 40.0f;
        if (c.first > 0.0f)
            object->addAnimBlend(animation, c.first);
        if (c.otherWhole > 0.0f)
            object->addAnimBlend(other, c.otherWhole);
        // The pair holds the bone first, while the call takes the weight first and the bone last.
        for (const auto& [bone, weight] : c.bones)
            object->addAnimBlend(other, weight, 0.0f, bone);
        object->endAnimBlendSettingPerBone();
        object->update();
        const float expected = ramp(12.0f) * (1.0f - c.expectedOtherShare)
                               + ramp(40.0f) * c.expectedOtherShare;
        EXPECT_FLOAT_EQ(nodeX(), expected) << c.name;
        // Stepping goes by animation, not by entry: two entries must not give 42. It also holds in
        // the cases where the other animation adds nothing to node a.
        EXPECT_EQ(other->_currentFrame, 41.0f) << c.name << ": steps once, however many entries";
    }
}

TEST_F(AnimationPlayback, ReplacingAnAnimationDropsItsPerBoneEntries)
{
    Animation* other = object->addResource(db->get(), 5, true, false);
    // The first pair of entries is closed and the second left open, so both lists hold one entry
    // of each animation when the replacement happens.
    object->addAnimBlend(other, 1.0f, 0.0f, 1);
    object->addAnimBlend(animation, 1.0f, 0.0f, 1);
    object->endAnimBlendSettingPerBone();
    object->addAnimBlend(other, 1.0f, 0.0f, 1);
    object->addAnimBlend(animation, 1.0f, 0.0f, 1);
    ASSERT_EQ(object->getPerBoneBlendNumber(), 2u);
    ASSERT_EQ(object->getOpenPerBoneBlendNumber(), 2u);
    // Adding at number 5 again replaces the animation there. Its entries have to leave both lists,
    // or the next update would reach the replaced one. The local pointer is stale from here on and
    // is not used again.
    object->addResource(db->get(), 5, true, false);
    EXPECT_EQ(object->getPerBoneBlendNumber(), 1u) << "the closed entry of the animation kept";
    EXPECT_EQ(object->getOpenPerBoneBlendNumber(), 1u);
    animation->_currentFrame = 20.0f;
    object->update();
    // The surviving closed entry is the sole contributor at the bone, so its weight of 1 gives the
    // plain pose of frame 20.
    EXPECT_FLOAT_EQ(nodeX(), ramp(20.0f));
}

TEST_F(AnimationPlayback, CamerasFollowWhileEnabledAndAnimated)
{
    ASSERT_EQ(animation->_cameraAnimatorNumber, 1u);
    EXPECT_FLOAT_EQ(camera.vEye.x, 0.0f) << "set-up put the camera at frame 0";
    EXPECT_FLOAT_EQ(camera.vEye.z, 10.0f);
    animation->start(Animation::kPLAY_MODE_LOOP, 30.0f);
    object->update();
    EXPECT_FLOAT_EQ(camera.vEye.x, 5.0f) << "position x ramps 0 -> 10";
    animation->_bCameraEnable = false;
    // The animation moves on while its camera is off: this update evaluates frame 31, which would
    // have put the eye at about 5.17.
    object->update();
    EXPECT_FLOAT_EQ(camera.vEye.x, 5.0f) << "a disabled camera stays";
    animation->_bCameraEnable = true;
    // The flag is cleared in the stored property of the database, not in the animator, and
    // playback honours it on the next update. Frame 32 would otherwise give about 5.33.
    db->get()->_cameraPropertyVector[0]->_bHasAnim = false;
    object->update();
    EXPECT_FLOAT_EQ(camera.vEye.x, 5.0f) << "an unanimated camera is skipped by playback";
    animation->setDefaultData();
    EXPECT_FLOAT_EQ(camera.vEye.x, 0.0f) << "but the default pose applies its stored values";
}

TEST_F(AnimationPlayback, CustomParameterSetsAnswerAtTheCurrentFrame)
{
    pelo::CustomParameterSet* set = animation->getCustomParameterSet("params");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getValue("speed"), 0.0f);
    animation->start(Animation::kPLAY_MODE_LOOP, 30.0f);
    object->update();
    // The set receives the frame that was evaluated, not the one stepped to: the animation is
    // already at 31 here.
    EXPECT_EQ(set->_frame, 30.0f);
    EXPECT_FLOAT_EQ(set->getValue("speed"), 0.5f) << "ramp 0 -> 1 at half way";
    EXPECT_EQ(set->getValue("still"), 5.0f);
    // Writing the animation's frame does not reach the set by itself; updateCustomParameterSet
    // copies it over.
    animation->_currentFrame = 15.0f;
    animation->updateCustomParameterSet();
    EXPECT_EQ(set->_frame, 15.0f);
}

} // namespace

namespace {

TEST_F(AnimationPlayback, TheSceneObjectEvaluatesAtAFrameMovesItsTreesAndQueuesThem)
{
    animation->start(Animation::kPLAY_MODE_LOOP, 0.0f);
    // Given a frame, the update jumps there and does not step, so 25 is both shown and kept.
    object->update(25.0f);
    EXPECT_FLOAT_EQ(nodeX(), ramp(25.0f));
    EXPECT_EQ(animation->_currentFrame, 25.0f);
    EXPECT_FALSE(animation->_bOutOfRange);

    // World matrices follow the local ones once asked, and the models are queued.
    _sTree* tree = object->getTree(0);
    // Moving the root matrix leaves the local matrices alone. Node a has a local height of 2, so
    // its world height becomes 102 once toWorldMatrix has run, and x is still the animated value.
    tree->mRootMatrix.setTranslation({0.0f, 100.0f, 0.0f});
    object->toWorldMatrix();
    const _sSceneNode* a = animscene::sceneNode(tree->getNodeByName("a"));
    EXPECT_FLOAT_EQ(a->getWorldMatrix().getTranslation().y, 100.0f + 2.0f);
    EXPECT_FLOAT_EQ(a->getWorldMatrix().getTranslation().x, ramp(25.0f));
    // Packets may already be queued, so the check is on the increase. It is 1 although the tree
    // has two nodes.
    const uint32_t before = manager.getPacketNumber();
    object->addScene();
    EXPECT_EQ(manager.getPacketNumber(), before + 1) << "the root's model";
}

} // namespace
