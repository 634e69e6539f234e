/*
 * Exercises the text side of the attract mix step by step: a line is cut into tokens, tokens build
 * operators that yield a number, vector or colour per update, and property lines put operators and
 * plain values into entities. The create functions report in taken how many tokens they used,
 * keyword included, and return null with 0 taken for a keyword they do not know. Car-bound
 * operators find their car through cAdvEntity::s_pCarStates, which outlives a test, so the tests
 * that fill a slot clear it at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/cActionParam.h"
#include "carmodel/state/cActFloatZoomCarFov.h"
#include "carmodel/state/cActVectorCar.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/attract/cAdvEntity.h"
#include "media/attract/cAdvMixer.h"
#include "race/view/cMultiViewCamera.h"

namespace {

// The tokens of a property line after its keyword, as the reader splits them.
struct Tokens
{
    // The line end is added because tokenize drops a last token that no delimiter follows. The
    // tokens point into line, which is cut in place, so they are valid only while this object
    // lives and it must not be copied or moved.
    explicit Tokens(const char* text)
    {
        line = std::string(text) + "\n";
        count = cAdvMixer::tokenize(line.data(), tokens);
    }
    std::string line;
    char* tokens[cAdvMixer::kMAX_TOKENS] = {};
    int count = 0;
};

// Tokens past the eight a mix line holds, for the builders on their own.
struct LongTokens
{
    // strtok writes its terminators into line and keeps its position in hidden state, so the whole
    // split is finished here before anything else can call it.
    explicit LongTokens(const char* text) : line(text)
    {
        for (char* t = std::strtok(line.data(), " "); t != nullptr; t = std::strtok(nullptr, " "))
            tokens.push_back(t);
    }
    std::string line;
    std::vector<char*> tokens;
    long count() const { return long(tokens.size()); }
};

// The value is read after each update, so the first entry is what the first update produces, not
// what the operator held when it was made.
std::vector<float> run(cActFloat* op, int updates)
{
    std::vector<float> out;
    for (int i = 0; i < updates; ++i) {
        op->update();
        out.push_back(op->value);
    }
    return out;
}

} // namespace

// A comment mark ends the token it touches, so 5000#x yields 5000. The ninth and tenth words are
// dropped without an error, and cue is lost because the text stops right behind it.
TEST(AdvTokens, SplitByBlanksAtMostEightCommentEndsTheLine)
{
    struct Case
    {
        const char* name;
        const char* line; // as read, its line end included
        std::vector<std::string> tokens;
    } cases[] = {
        {"blanks and tabs", "  TIME\t 5000 \n", {"TIME", "5000"}},
        {"comment", "TIME 5000 # starts at five seconds\n", {"TIME", "5000"}},
        {"comment glued to a token", "TIME 5000#x\n", {"TIME", "5000"}},
        {"only a comment", "# nothing\n", {}},
        {"eight kept of ten", "a b c d e f g h i j\n", {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"no delimiter after the last token", "PLAYBGM cue", {"PLAYBGM"}},
    };
    for (const Case& c : cases) {
        // tokenize writes into its text, so it gets a private copy instead of the literal.
        std::string line = c.line;
        char* tokens[cAdvMixer::kMAX_TOKENS];
        const int n = cAdvMixer::tokenize(line.data(), tokens);
        // Stops the test on a wrong count, since the loop below indexes both lists up to n and the
        // slots after n were never set.
        ASSERT_EQ(n, int(c.tokens.size())) << c.name;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(tokens[i], c.tokens[size_t(i)]) << c.name;
    }
}

// A ramp gives its start value on the first update: LINEAR 0 10 5 steps by (10 - 0) / 5 = 2 and
// passes 10 on the seventh update unless STOP holds it. With a length of 0 there is no step to
// compute and the end value, or the second operand, applies at once.
TEST(AdvOperators, FloatKeywordsYieldTheirValues)
{
    constexpr float d = cAdvEntity::kDEGREE;
    struct Case
    {
        const char* name;
        const char* tokens;
        cAdvEntity::FLOATCONVMODE mode;
        // The operators that wrap others add up what they consume: DAMPINGOP 0.5 FIX 4 is 2 + 2 =
        // 4, and INTERPOLATEOP 2 FIX 0 FIX 10 is 2 + 2 + 2 = 6. A fifth LINEAR token is counted
        // even if it is not STOP.
        long taken;
        // RATIONAL 2 10 0.25 is 2 + 8 * 0.25 = 4. DAMPINGOP 0.5 goes half of the way to its
        // operand each update: over the operand values 0, 4, 8, 8 it gives 0, 2, 5, 6.5. Over a
        // constant 4 it starts at 4 and does not climb from 0.
        std::vector<float> values;
    } cases[] = {
        {"FOV FIX 45", "FIX 45", cAdvEntity::FLOATCONV_ANGLE, 2, {0.78539814f, 0.78539814f}},
        {"plain FIX", "FIX 45", cAdvEntity::FLOATCONV_PLAIN, 2, {45.0f}},
        {"LINEAR runs on", "LINEAR 0 10 5", cAdvEntity::FLOATCONV_PLAIN, 4,
         {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f}},
        {"LINEAR STOP", "LINEAR 0 10 5 STOP", cAdvEntity::FLOATCONV_PLAIN, 5,
         {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 10.0f, 10.0f}},
        {"LINEAR n 0 holds the end", "LINEAR 3 7 0 x", cAdvEntity::FLOATCONV_PLAIN, 5, {7.0f, 7.0f}},
        {"RATIONAL", "RATIONAL 2 10 0.25", cAdvEntity::FLOATCONV_PLAIN, 4, {4.0f, 4.0f}},
        {"DAMPINGOP over FIX 4", "DAMPINGOP 0.5 FIX 4", cAdvEntity::FLOATCONV_PLAIN, 4, {4.0f, 4.0f, 4.0f}},
        {"DAMPINGOP over LINEAR", "DAMPINGOP 0.5 LINEAR 0 8 2 STOP", cAdvEntity::FLOATCONV_PLAIN, 7,
         {0.0f, 2.0f, 5.0f, 6.5f}},
        {"INTERPOLATEOP", "INTERPOLATEOP 2 FIX 0 FIX 10", cAdvEntity::FLOATCONV_PLAIN, 6,
         {0.0f, 5.0f, 10.0f, 10.0f}},
        {"INTERPOLATEOP n 0 takes the second", "INTERPOLATEOP 0 FIX 1 FIX 3",
         cAdvEntity::FLOATCONV_PLAIN, 6, {3.0f}},
        {"FIX angle 90", "FIX 90", cAdvEntity::FLOATCONV_ANGLE, 2, {90.0f * d}},
    };
    for (const Case& c : cases) {
        Tokens t(c.tokens);
        // Starts at a value no row expects, so a count that was never written shows up.
        long taken = -1;
        // The caller owns the operator that is returned.
        std::unique_ptr<cActFloat> op(cAdvEntity::createFloatOperator(t.tokens, t.count, c.mode, &taken));
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        const std::vector<float> got = run(op.get(), int(c.values.size()));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.values[i]) << c.name << " update " << i;
    }
}

// STRIP turns its key values into radians even in plain mode. Its key count comes from the text
// and is held to the tokens that are left, so a large number cannot make it read beyond them.
TEST(AdvOperators, StripIsInDegreesAndTakesAtMostTheTokensLeft)
{
    constexpr float d = cAdvEntity::kDEGREE;
    {
        Tokens t("STRIP 2 0:0 10:90");
        long taken = 0;
        std::unique_ptr<cActFloat> op(cAdvEntity::createFloatOperator(t.tokens, t.count, cAdvEntity::FLOATCONV_PLAIN, &taken));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(taken, 4);
        const std::vector<float> v = run(op.get(), 13);
        EXPECT_FLOAT_EQ(v[0], 0.0f);
        // The sixth update stands at frame 5, halfway between the keys 0:0 and 10:90, hence 45
        // degrees. After frame 10 the last key is held.
        EXPECT_FLOAT_EQ(v[5], 45.0f * d);
        EXPECT_FLOAT_EQ(v[10], 90.0f * d);
        EXPECT_FLOAT_EQ(v[12], 90.0f * d);
    }
    struct Case
    {
        const char* name;
        const char* tokens;
        // With no usable count the key tokens are not consumed: STRIP -3 0:0 takes the keyword and
        // the count, 2, and leaves 0:0 to the caller.
        long taken;
        int32_t keys;
    } cases[] = {
        {"count above the tokens left", "STRIP 1000000 0:0 5:10", 4, 2},
        {"negative count", "STRIP -3 0:0", 2, 0},
        {"count missing", "STRIP", 1, 0},
        {"count huge", "STRIP 99999999999999", 2, 0},
    };
    for (const Case& c : cases) {
        Tokens t(c.tokens);
        long taken = 0;
        std::unique_ptr<cActFloat> op(cAdvEntity::createFloatOperator(t.tokens, t.count, cAdvEntity::FLOATCONV_PLAIN, &taken));
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(static_cast<cActFloatStrip*>(op.get())->nodeCount, c.keys) << c.name;
        // No values are compared here; the updates show that a strip with zero keys can be run.
        run(op.get(), 3);
    }
    // Keys without a colon stay at frame 0 value 0; a leading colon is frame 0.
    Tokens t("STRIP 3 :30 junk 4:70");
    std::unique_ptr<cActFloat> op(cAdvEntity::createFloatOperator(t.tokens, t.count, cAdvEntity::FLOATCONV_PLAIN, nullptr));
    auto* strip = static_cast<cActFloatStrip*>(op.get());
    ASSERT_EQ(strip->nodeCount, 3);
    EXPECT_EQ(strip->nodes[0].frame, 0);
    EXPECT_FLOAT_EQ(strip->nodes[0].value, 30.0f * d);
    EXPECT_EQ(strip->nodes[1].frame, 0);
    EXPECT_EQ(strip->nodes[1].value, 0.0f);
    EXPECT_EQ(strip->nodes[2].frame, 4);
    EXPECT_FLOAT_EQ(strip->nodes[2].value, 70.0f * d);
}

// Builders are tried both with the eight tokens a mix line can hold and, through LongTokens, with
// longer lists that show what they do when nothing is cut off.
TEST(AdvOperators, VectorColourAndUnknownKeywords)
{
    {
        Tokens t("FIX 45 0 0");
        long taken = 0;
        std::unique_ptr<cActVector> op(cAdvEntity::createVectorOperator(t.tokens, t.count, &taken));
        ASSERT_NE(op, nullptr);
        op->update();
        EXPECT_EQ(op->value.x, 45.0f); // vectors are never angles
        EXPECT_EQ(taken, 4);
    }
    {
        // Eight tokens a line: the stop word of a vector ramp never fits, so it runs on.
        Tokens t("LINEAR 0 0 0 10 20 30 2 STOP");
        EXPECT_EQ(t.count, 8);
        std::unique_ptr<cActVector> op(cAdvEntity::createVectorOperator(t.tokens, t.count, nullptr));
        ASSERT_NE(op, nullptr);
        op->update();
        op->update();
        // The step is (5, 10, 15) from zero, so the second update has y = 10 and the fourth has z
        // = 45, past the end value of 30 that the stopped ramp below keeps.
        EXPECT_FLOAT_EQ(op->value.y, 10.0f);
        op->update();
        op->update();
        EXPECT_FLOAT_EQ(op->value.z, 45.0f);
        LongTokens all("LINEAR 0 0 0 10 20 30 2 STOP");
        std::unique_ptr<cActVector> stopped(cAdvEntity::createVectorOperator(all.tokens.data(), all.count(), nullptr));
        for (int i = 0; i < 4; ++i)
            stopped->update();
        EXPECT_FLOAT_EQ(stopped->value.z, 30.0f);
    }
    {
        LongTokens t("LINEAR2 0 0 0 0 255 255 255 255 10");
        long taken = 0;
        std::unique_ptr<cActColor8> op(cAdvEntity::createColorOperator(t.tokens.data(), t.count(), &taken));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(taken, 10);
        std::vector<int> alpha;
        for (int i = 0; i < 11; ++i) {
            op->update();
            alpha.push_back(op->value.getA());
        }
        // LINEAR2 goes to the second colour and back within its length of 10: five updates up at
        // 255 / 5 = 51 each, then five down to 0.
        EXPECT_EQ(alpha, (std::vector<int>{0, 51, 102, 153, 204, 255, 204, 153, 102, 51, 0}));
    }
    {
        Tokens t("FIX 300 -4 12 128");
        std::unique_ptr<cActColor8> op(cAdvEntity::createColorOperator(t.tokens, t.count, nullptr));
        ASSERT_NE(op, nullptr);
        // Read without an update: a fixed colour holds its value from the start, with 300 and -4
        // brought into the range 0 to 255.
        EXPECT_EQ(op->value.getR(), 255);
        EXPECT_EQ(op->value.getG(), 0);
        EXPECT_EQ(op->value.getB(), 12);
        EXPECT_EQ(op->value.getA(), 128);
    }
    // The empty string gives a count of 0, so the builders must look at the count before the first
    // token. The -1 in taken has to be replaced by 0.
    for (const char* unknown : {"SPIRAL 1 2", "", "PATH NOWHERE 1 2 3 4 5"}) {
        Tokens t(unknown);
        long taken = -1;
        EXPECT_EQ(cAdvEntity::createVectorOperator(t.tokens, t.count, &taken), nullptr) << unknown;
        EXPECT_EQ(taken, 0) << unknown;
        EXPECT_EQ(cAdvEntity::createFloatOperator(t.tokens, t.count, cAdvEntity::FLOATCONV_PLAIN, nullptr), nullptr);
        EXPECT_EQ(cAdvEntity::createColorOperator(t.tokens, t.count, nullptr), nullptr);
        EXPECT_EQ(cAdvEntity::createVector2dOperator(t.tokens, t.count, nullptr), nullptr);
    }
}

TEST(AdvEntities, PropertyLinesSetTheEntity)
{
    cAdvPoly2d poly;
    struct Case
    {
        const char* line;
        // The number is 3 * column + row, counted from the upper left: LOWER_RIGHT is 3 * 2 + 2 =
        // 8 and UPPER_CENTER is 3 * 1 + 0 = 3. An unknown word resets it to 0 and does not keep
        // the 4 of the row before.
        int32_t origin;
    } origins[] = {{"ORIGIN LOWER_RIGHT", 8}, {"ORIGIN center_center", 4}, {"ORIGIN SIDEWAYS", 0},
                   {"ORIGIN UPPER_CENTER", 3}};
    for (const Case& c : origins) {
        Tokens t(c.line);
        // The result says whether the keyword belongs to the entity, not whether its value was
        // usable, so ORIGIN SIDEWAYS returns true as well.
        EXPECT_TRUE(poly.setProperty(t.tokens[0], t.tokens + 1, t.count - 1)) << c.line;
        EXPECT_EQ(poly.origin, c.origin) << c.line;
    }
    for (const char* line : {"DURATION x", "ALPHABLEND ADD", "WIDTH FIX 64", "HEIGHT LINEAR 1 2 3",
                             "COLOR FIX 1 2 3 4", "TEXCOORD_LR FIX 8 9"}) {
        Tokens t(line);
        EXPECT_TRUE(poly.setProperty(t.tokens[0], t.tokens + 1, t.count - 1)) << line;
    }
    // DURATION x has no number to read and leaves 500.
    EXPECT_EQ(poly.duration, 500);
    EXPECT_EQ(poly.blendMode, 1);
    ASSERT_NE(poly.width, nullptr);
    EXPECT_EQ(poly.width->value, 64.0f);
    EXPECT_EQ(poly.height, nullptr); // sizes take FIX only
    ASSERT_NE(poly.texCoord[3], nullptr);
    EXPECT_EQ(poly.texCoord[3]->value.y, 9.0f);

    // The constructor takes an index from 0, so 3 is CAR4.
    cAdvCar car(3);
    EXPECT_EQ(car.identify(), cAdvEntity::ENTITY_CAR4);
    for (const char* line : {"STARTFRAME 12", "FRAMESTEP 0.5", "HEADLIGHT on", "RESOURCE clip.bin"}) {
        Tokens t(line);
        EXPECT_TRUE(car.setProperty(t.tokens[0], t.tokens + 1, t.count - 1)) << line;
    }
    EXPECT_EQ(car.startFrame, 12);
    EXPECT_EQ(car.frameStep, 0.5f);
    EXPECT_TRUE(car.headLight);
    // The tokens ended with their loop pass, so the entity must hold its own copy of the name.
    EXPECT_STREQ(car.resource, "clip.bin");
    for (const char* line : {"STARTFRAME -1", "FRAMESTEP .5", "HEADLIGHT NONE"}) {
        Tokens t(line);
        car.setProperty(t.tokens[0], t.tokens + 1, t.count - 1);
    }
    // The three lines above replace the good values set before: an unreadable start frame becomes
    // kNEVER and an unreadable step becomes 1, not the earlier 12 and 0.5.
    EXPECT_EQ(car.startFrame, cAdvEntity::kNEVER); // not digit-led: never starts
    EXPECT_EQ(car.frameStep, 1.0f);
    EXPECT_FALSE(car.headLight);
    Tokens unknown("COLOR FIX 1 1 1 1");
    EXPECT_FALSE(car.setProperty(unknown.tokens[0], unknown.tokens + 1, unknown.count - 1));

    // Names are cut at 127 characters.
    const std::string longName(300, 'n');
    cAdvSound sound;
    sound.setBgm(longName.c_str());
    EXPECT_EQ(std::strlen(sound.bgm), 127u);

    cAdvCamera camera;
    for (const char* line : {"MODE BACKVIEW_CAR4", "FOV FIX 45", "POSITION FIX 45 0 0", "MODE BOGUS"}) {
        Tokens t(line);
        EXPECT_TRUE(camera.setProperty(t.tokens[0], t.tokens + 1, t.count - 1)) << line;
    }
    // Still the mode of BACKVIEW_CAR4: an unknown mode name is accepted as a line but changes
    // nothing, unlike an unknown origin.
    EXPECT_EQ(camera.mode, 2);
    ASSERT_NE(camera.fov, nullptr);
    // The same number 45 becomes radians for the field of view and stays 45 in a position.
    EXPECT_FLOAT_EQ(camera.fov->value, 0.78539814f);
    ASSERT_NE(camera.position, nullptr);
    EXPECT_EQ(camera.position->value.x, 45.0f);
}

// addChild links at the head, so children are met in the reverse of the order they were added.
// With two arguments hasChild tests a range that includes its lower bound: index 1 is CAR2 and is
// found from CAR2 to CAR6.
TEST(AdvEntities, ChildrenGoInFrontAndAreFoundByIdentity)
{
    cAdvTime node;
    auto* car = new cAdvCar(1);
    auto* fade = new cAdvFade(false);
    node.addChild(car);
    node.addChild(fade);
    EXPECT_EQ(node.child, fade);
    EXPECT_EQ(fade->next, car);
    EXPECT_TRUE(node.hasChild(cAdvEntity::ENTITY_FADE));
    EXPECT_TRUE(node.hasChild(cAdvEntity::ENTITY_CAR2, cAdvEntity::ENTITY_CAR6));
    EXPECT_FALSE(node.hasChild(cAdvEntity::ENTITY_CAR1));
    EXPECT_FALSE(node.hasChild(cAdvEntity::ENTITY_CAR4, cAdvEntity::ENTITY_CAR6));
    struct Case
    {
        const char* text;
        // INITIAL gives -1, ahead of any readable time. Text that is not a plain number, a
        // negative one or one too large for 32 bits gives INT32_MAX, a time that never comes.
        int32_t time;
    } times[] = {{"5000", 5000}, {"INITIAL", -1}, {"initial", -1}, {"SOON", INT32_MAX},
                 {"-5", INT32_MAX}, {"99999999999", INT32_MAX}};
    for (const Case& c : times) {
        node.setTime(c.text);
        EXPECT_EQ(node.time, c.time) << c.text;
    }
}

// The car-framing zoom reads the camera of the frame's scene manager (12) and the window: a
// 640 by 480 window and a 90 degree lens (tan of the half is 1) at the origin looking down -z.
TEST(AdvOperators, ZoomCarFramesTheCarAndClosesAFifthOfTheGapAnUpdate)
{
    const uint32_t savedW = _sSystem::ulWindowSizeX;
    const uint32_t savedH = _sSystem::ulWindowSizeY;
    _sSystem::ulWindowSizeX = 640;
    _sSystem::ulWindowSizeY = 480;
    _sCamera lens;
    lens.vEye = {0.0f, 0.0f, 0.0f};
    lens.vTarget = {0.0f, 0.0f, -1.0f};
    lens.setLookAt();
    lens.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100000.0f);
    _sSceneManager frame;
    frame.attachCamera(&lens);
    // The operator looks its camera up by this number, so the local frame has to be registered
    // before the first update and removed again before it goes out of scope.
    _sSceneManager::entrySceneManager(cActFloatZoomCarFov::kSCENE_MANAGER, &frame);
    cCarState car;
    car.init();
    cAdvEntity::s_pCarStates[3] = &car;
    struct Case
    {
        const char* name;
        _sSerial::_sVector3d at;
        const char* tokens;
        float cameraFov;
        // Each update adds a fifth of the remaining gap. For a target of 0.4899573: 0 + 0.2 *
        // 0.4899573 = 0.0979915, then 0.0979915 + 0.2 * 0.3919658 = 0.1763847. The first step to
        // 170 degrees (2.9670597) is 0.5934119.
        std::vector<float> values; // from 0, the value the mix starts it at
    } cases[] = {
        // Radius 2.5 at 10 m: the up points reach a quarter of the half height (the side points
        // less, by the aspect), so the target is 2 atan(0.25) = 0.4899573.
        {"framed", {0.0f, 0.0f, -10.0f}, "ZOOMCAR CAR4 2.5", 1.5707964f,
         {0.09799147f, 0.17638464f, 0.23909918f}},
        // A speck far away: held at 3 degrees.
        {"held at 3 degrees", {0.0f, 0.0f, -10000.0f}, "ZOOMCAR CAR4 0.01", 1.5707964f,
         {0.010471976f}},
        // In the camera's plane the points project to infinity: wide open, held at 170 degrees.
        {"in the eye's plane", {0.0f, 0.0f, 0.0f}, "ZOOMCAR CAR4 2.5", 1.5707964f,
         {0.59341192f}},
        {"a lens that is not a number", {0.0f, 0.0f, -10.0f}, "ZOOMCAR CAR4 2.5", NAN,
         {0.59341192f, 1.0681415f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car.position = c.at;
        car.updateMatrix();
        // Not-a-number is put into the lens here; the expected values show the target becoming 170
        // degrees, so the result stays a finite number.
        lens.fFovY = c.cameraFov;
        Tokens t(c.tokens);
        long taken = 0;
        std::unique_ptr<cActFloat> op(cAdvEntity::createFloatOperator(t.tokens, t.count, cAdvEntity::FLOATCONV_ANGLE, &taken));
        ASSERT_NE(op, nullptr);
        ASSERT_NE(dynamic_cast<cActFloatZoomCarFov*>(op.get()), nullptr);
        EXPECT_EQ(taken, 3);
        const std::vector<float> got = run(op.get(), int(c.values.size()));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], 2e-6f) << "update " << i;
    }
    // Without the frame's camera nothing moves.
    cActFloatZoomCarFov alone;
    alone.car = &car;
    alone.value = 0.5f;
    // Serves two ends: it leaves the operator below without a camera, and it unregisters a frame
    // that lives on this stack.
    _sSceneManager::eraseSceneManager(cActFloatZoomCarFov::kSCENE_MANAGER);
    alone.update();
    EXPECT_EQ(alone.value, 0.5f);
    // The mix knows CAR1, CAR2, CAR4 and CAR6, so CAR3 fails even though the keyword itself is
    // valid.
    Tokens unknownCar("ZOOMCAR CAR3 2");
    EXPECT_EQ(cAdvEntity::createFloatOperator(unknownCar.tokens, unknownCar.count, cAdvEntity::FLOATCONV_ANGLE, nullptr), nullptr);
    cAdvEntity::s_pCarStates[3] = nullptr;
    _sSystem::ulWindowSizeX = savedW;
    _sSystem::ulWindowSizeY = savedH;
}

// A car point of the mix is the point in the car's own frame, following the car.
TEST(AdvOperators, CarPointFollowsTheCarsBody)
{
    cCarState car;
    car.init();
    car.position = {3.0f, 0.0f, 5.0f};
    car.updateMatrix();
    cAdvEntity::s_pCarStates[0] = &car;
    Tokens t("CAR1 1 2 3");
    long taken = 0;
    std::unique_ptr<cActVector> op(cAdvEntity::createVectorOperator(t.tokens, t.count, &taken));
    ASSERT_NE(op, nullptr);
    ASSERT_NE(dynamic_cast<cActVectorCar*>(op.get()), nullptr);
    EXPECT_EQ(taken, 4);
    const _sSerial::_sVector3d expected = car.bodyMatrix.transformPoint({1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(op->value.x, expected.x) << "placed when made";
    // The operator keeps following the car state it was made with. The expected point is computed
    // from bodyMatrix, so updateMatrix must run after the position changes and before both sides
    // are compared.
    car.position = {-7.0f, 1.0f, 0.0f};
    car.updateMatrix();
    op->update();
    const _sSerial::_sVector3d moved = car.bodyMatrix.transformPoint({1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(op->value.x, moved.x);
    EXPECT_FLOAT_EQ(op->value.y, moved.y);
    EXPECT_FLOAT_EQ(op->value.z, moved.z);
    cAdvEntity::s_pCarStates[0] = nullptr;
}
