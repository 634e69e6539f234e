/*
 * Checks the shop's rules by calling free functions and small state objects directly, without a
 * renderer or a player session. Two builders supply the input: a car record with parts, tuning
 * steps and colours at round prices, and an untuned car. The tests read menus and rows from the
 * record, ask whether a number of points allows a purchase, and apply a tuning step before asking
 * again. Scrolling, the points display, the heading and the rebuild delay are driven one key, time
 * or frame at a time. Matrices are compared with poses built independently here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carmodel/spec/cCarSpec.h"
#include "player/database/cCarData.h"
#include "seq/shop/ShopRules.h"

using namespace shop;

namespace {

// Builds the record that the menu and purchase tests share. Their expected row counts, prices and
// category lists follow from these values, so a part added on a new tab can change the menus and
// one added on tab 2 or 17 changes the row counts.
cCarData shopCar()
{
    cCarData record;
    const struct
    {
        int32_t id, tab, price;
        const char* name;
    } parts[] = {{0x0201, 2, 3000, "Muffler A"}, {0x0202, 2, 900000, "Muffler B"},
                 {0x0401, 4, 5000, "Wheel A"},   {0x8801, 17, 100, "Decal A"},
                 {0x0501, 5, 7000, "Aero A"},    {0x0601, 6, 2000, "Front A"}};
    // A part and its offer are separate lists joined by the id: the part carries name and price,
    // the offer carries the tab. Both must be pushed for the part to have a place in the shop.
    for (const auto& p : parts) {
        cCarParts part;
        part.id = p.id;
        part.value = p.price;
        std::snprintf(part.name, sizeof part.name, "%s", p.name);
        record.parts.push_back(part);
        cCarPartsShop offer;
        offer.partId = p.id;
        offer.shopTab = p.tab;
        record.shopOffers.push_back(offer);
    }
    // Three steps in tuning slot 0 at 10000, 20000 and 30000. Only level 2 carries a value, 0x05,
    // so the purchase test can see that value arrive in the car's flags.
    for (int level = 1; level <= 3; ++level) {
        cCarTuning tuning;
        tuning.level = level;
        tuning.step = 0;
        tuning.texts[0] = "Engine STEP";
        tuning.texts[3] = "XX was fitted";
        tuning.price = 10000 * level;
        tuning.value = level == 2 ? 0x05 : 0;
        record.tunings[0].push_back(tuning);
    }
    for (int i = 0; i < 3; ++i) {
        cCarColor colour;
        colour.name = "colour";
        colour.value = 20000;
        record.colors.push_back(colour);
    }
    return record;
}

cCarSpec plainCar()
{
    cCarSpec car;
    car.init();
    car.carId = 0x100;
    return car;
}

} // namespace

TEST(ShopEntry, CounterWindowsAndTheFullyTunedCar)
{
    // The first argument has to reach 3, and a true second argument closes the shop even then.
    EXPECT_FALSE(shopRuns(2, false));
    EXPECT_TRUE(shopRuns(3, false));
    EXPECT_TRUE(shopRuns(7, false));
    EXPECT_FALSE(shopRuns(3, true));
    // Kinds rotate 1, 2, 3, 0 from a stored 0: windows 2, 1, 3, 1.
    int32_t kind = 0;
    // The fifth step repeats the first, which proves that the rotation closes: 0 leads back to 1.
    const int32_t kinds[] = {1, 2, 3, 0, 1};
    const int32_t windows[] = {2, 1, 3, 1, 2};
    for (int i = 0; i < 5; ++i) {
        kind = nextExecMode(kind, false);
        EXPECT_EQ(kind, kinds[i]);
        EXPECT_EQ(windowOf(kind), windows[i]);
    }
    // A fully tuned car never gets the tuning window: 0 becomes 1, 2 becomes 3.
    const int32_t tunedFrom[][2] = {{0, 1}, {1, 3}, {2, 3}, {3, 1}, {9, 1}, {-5, 1}};
    // Kinds 2 and 0 both map to the tuning window, so the rotation for such a car alternates
    // between 1 and 3. Stored values outside the rotation, such as 9 and -5, fall back to 1.
    for (const auto& k : tunedFrom) {
        EXPECT_EQ(nextExecMode(k[0], true), k[1]) << k[0];
        EXPECT_NE(windowOf(nextExecMode(k[0], true)), SUBMENU_TUNING);
    }
    cCarSpec car = plainCar();
    EXPECT_FALSE(fullyTuned(car));
    // All fifteen low bits have to be set. Dropping bit 0 alone, 0x7FFE, already makes the car
    // count as not fully tuned.
    car.tuning = 0x7FFF;
    EXPECT_TRUE(fullyTuned(car));
    car.tuning = 0x7FFE;
    EXPECT_FALSE(fullyTuned(car));
}

TEST(ShopMenu, EntriesByWindowAndTheCarsParts)
{
    const cCarData record = shopCar();
    cCarSpec car = plainCar();
    // Reduces a menu to its category numbers in order, so one vector comparison covers which
    // entries appear, how many, and their sequence.
    const auto categories = [](const std::vector<sMenuComposite>& menu) {
        std::vector<int32_t> out;
        for (const sMenuComposite& e : menu)
            out.push_back(e.category);
        return out;
    };
    // The record has steps in slot 0 only, yet all five tuning categories are listed. Unlike the
    // part categories, they do not depend on what the record offers.
    EXPECT_EQ(categories(createMenu(1, &record, car, false, false)),
              (std::vector<int32_t>{0, 1, 3, 13, 14, 18}));
    EXPECT_EQ(categories(createMenu(2, &record, car, false, false)),
              (std::vector<int32_t>{2, 4, 15, 17, 18}));
    // The fourth argument adds category 16, placed just before the closing 18 and not in numeric
    // order.
    EXPECT_EQ(categories(createMenu(2, &record, car, true, false)),
              (std::vector<int32_t>{2, 4, 15, 17, 16, 18}));
    // Only tabs 5 and 6 have offers here, so only those two stand in front of the exit entry.
    EXPECT_EQ(categories(createMenu(3, &record, car, false, false)),
              (std::vector<int32_t>{5, 6, 18}));
    // The car shows the player's team sticker: decals do not count, no decal entry.
    car.optionFlag = 0x8;
    EXPECT_EQ(categories(createMenu(2, &record, car, false, false)),
              (std::vector<int32_t>{2, 4, 15, 18}));
    const std::vector<sMenuComposite> menu = createMenu(3, &record, car, false, false);
    EXPECT_STREQ(menu[0].name, "Ground Effects");
    EXPECT_STREQ(menu[0].second, "Kits");
    EXPECT_EQ(menu.back().mode, MODE_EXIT);
    // The slot numbers do not follow the category numbers: categories 0, 13, 3, 1 and 14 give
    // slots 0 to 4. A category that is no tuning gives -1, which must not be used as an index.
    EXPECT_EQ(tuningIndexOf(0), 0);
    EXPECT_EQ(tuningIndexOf(13), 1);
    EXPECT_EQ(tuningIndexOf(3), 2);
    EXPECT_EQ(tuningIndexOf(1), 3);
    EXPECT_EQ(tuningIndexOf(14), 4);
    EXPECT_EQ(tuningIndexOf(2), -1);
    // One heading for each category, in category order. 343 and 167 are 176 degrees apart, so they
    // show nearly opposite sides of the car, and -1 is not an angle to stop at: stepHeading keeps
    // turning for it.
    const float headings[CAR_SHOP_CATEGORY_COUNT] = {
        343, 343, 167, 343, -1, -1, 343, 343, 167, 167, 343, 343, -1, 343, 343, 343, -1, -1, -1};
    for (int c = 0; c < CAR_SHOP_CATEGORY_COUNT; ++c)
        EXPECT_EQ(categoryInfo(c).heading, headings[c]) << c;
}

TEST(ShopList, ScrollingWrapsAndKeepsTheCursorOnScreen)
{
    struct Trace
    {
        int32_t count;
        const char* keys; // d down, u up
        int32_t selected, top, bottom, cursorRow;
    };
    // The window scrolls one row before the cursor reaches its edge, so a neighbour stays visible.
    // With 20 entries, 14 downs select 14 with rows 1 to 15 shown and the cursor in row 13; only
    // the last entry uses row 14. Going up mirrors this with row 1. An empty list has bottom -1,
    // one less than top.
    const Trace traces[] = {
        {5, "dddd", 4, 0, 4, 4},
        {5, "ddddd", 0, 0, 4, 0},
        {5, "u", 4, 0, 4, 4},
        {20, "dddddddddddddd", 14, 1, 15, 13},
        {20, "ddddddddddddddddddd", 19, 5, 19, 14},
        {20, "dddddddddddddddddddd", 0, 0, 14, 0},
        {20, "u", 19, 5, 19, 14},
        {20, "uuuuuuuuuuuuuu", 6, 5, 19, 1},
        {20, "uuuuuuuuuuuuuuu", 5, 4, 18, 1},
        // Sixteen rows: the cursor row stays within the 15 rows shown.
        {16, "u", 15, 1, 15, 14},
        {16, "ud", 0, 0, 14, 0},
        {16, "udu", 15, 1, 15, 14},
        {1, "dud", 0, 0, 0, 0},
        {0, "du", 0, 0, -1, 0},
    };
    for (const Trace& t : traces) {
        ListWindow w;
        w.reset(t.count);
        for (const char* k = t.keys; *k; ++k) {
            *k == 'd' ? w.down() : w.up();
            // Checked after every key, because a cursor that leaves the window and comes back
            // would not show in the final values.
            EXPECT_GE(w.cursorRow, 0);
            EXPECT_LE(w.cursorRow, 14);
            if (t.count > 0) {
                EXPECT_EQ(w.top + w.cursorRow, w.selected) << t.count << t.keys;
            }
        }
        EXPECT_EQ(w.selected, t.selected) << t.count << " " << t.keys;
        EXPECT_EQ(w.top, t.top) << t.count << " " << t.keys;
        EXPECT_EQ(w.bottom, t.bottom) << t.count << " " << t.keys;
        EXPECT_EQ(w.cursorRow, t.cursorRow) << t.count << " " << t.keys;
    }
}

TEST(ShopPurchase, RulesPerModeAndOnePrice)
{
    const cCarData record = shopCar();
    cCarSpec car = plainCar();
    car.parts[0] = 0x0201;
    // The fitted parts form a list that ends at kLIST_END, so the marker has to follow the last
    // part set.
    car.parts[1] = cCarSpec::kLIST_END;
    const std::vector<sPartsDetail> mufflers = partsRows(&record, car, 2);
    ASSERT_EQ(mufflers.size(), 2u);
    EXPECT_EQ(mufflers[0].state, 0) << "fitted";
    EXPECT_EQ(mufflers[1].state, 3);
    EXPECT_EQ(mufflers[1].price, 900000);
    // A price equal to the points is allowed and one point less is refused. The same boundary is
    // tested below for tuning, colour and gearbox.
    EXPECT_TRUE(partAllowed(900000, mufflers[1], false));
    EXPECT_FALSE(partAllowed(899999, mufflers[1], false));
    const std::vector<sPartsDetail> decals = partsRows(&record, car, 17);
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_FALSE(partAllowed(1000, decals[0], true)) << "the player's sticker takes the place";
    EXPECT_TRUE(partAllowed(1000, decals[0], false));

    // Tuning: only the next step, and only when the points cover it.
    const std::vector<sTuningDetail> steps = tuningRows(&record, 0);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].key, 0x020);
    EXPECT_TRUE(tuningAllowed(car, steps[0], 10000));
    EXPECT_FALSE(tuningAllowed(car, steps[0], 9999));
    // Level 2 is refused on an untuned car however many points there are, since level 1 has to
    // come first.
    EXPECT_FALSE(tuningAllowed(car, steps[1], 999999));
    // applyTuning changes the car, and the checks after it depend on that: the same row that was
    // allowed becomes refused, and the next one opens. It is given no points, so paying is a
    // separate matter for takePoints.
    applyTuning(car, steps[0]);
    EXPECT_EQ(tuningLevel(car, 0), 1);
    EXPECT_FALSE(tuningAllowed(car, steps[0], 999999)) << "owned";
    EXPECT_TRUE(tuningAllowed(car, steps[1], 20000));
    applyTuning(car, steps[1]);
    EXPECT_EQ(tuningLevel(car, 0), 2);
    // The step's value 0x05 appears 16 bits higher in carFlag, as 0x050000. Level 1 had value 0
    // and added nothing.
    EXPECT_EQ(car.carFlag & 0x7F0000u, 0x050000u) << "the record's flag bits 0 and 2";

    // Colour and gearbox: never the current one.
    const std::vector<sBodyColorDetail> colours = colorRows(&record);
    // Row 0 is the colour the car already has, so even 999999 points do not allow it. Rows 1 and 0
    // cost the same, which leaves the current colour as the only reason.
    EXPECT_FALSE(colorAllowed(0, colours[0], 999999));
    EXPECT_TRUE(colorAllowed(0, colours[1], 20000));
    EXPECT_FALSE(colorAllowed(0, colours[1], 19999));
    EXPECT_FALSE(transmissionAllowed(car, 0, 999999)) << "already automatic";
    EXPECT_TRUE(transmissionAllowed(car, 1, 50000));
    EXPECT_FALSE(transmissionAllowed(car, 1, 49999));

    // The result stays between 0 and 999999999: a price above the points leaves 0 and not a
    // negative number, and a price of -5 cannot lift the total past the top.
    EXPECT_EQ(takePoints(60000, 50000), 10000);
    EXPECT_EQ(takePoints(100, 50000), 0);
    EXPECT_EQ(takePoints(999999999, -5), 999999999);
    // The middle argument takes effect from 45 on, and only when the first argument is true.
    EXPECT_EQ(questionKind(true, 44, 1), 0);
    EXPECT_EQ(questionKind(true, 45, 1), 1);
    EXPECT_EQ(questionKind(false, 45, 3), 0);
}

TEST(ShopPoints, CountDownOverOneSecond)
{
    PointCountDown c;
    EXPECT_EQ(c.shown(5000, 0), 5000) << "nothing counting at the start";
    // The remaining part of the 3000 is added to the current points. At time 1250 a quarter of the
    // second has passed, so 2250 remain and 5000 + 2250 = 7250 is shown; at 1999 there are still 3
    // left.
    c.start(3000, 1000);
    // Points already taken (8000 -> 5000): shown from 8000 down to 5000 in 1000 ms.
    const int32_t expected[][2] = {{1000, 8000}, {1250, 7250}, {1500, 6500},
                                   {1999, 5003}, {2000, 5000}, {2500, 5000}};
    for (const auto& e : expected)
        EXPECT_EQ(c.shown(5000, e[0]), e[1]) << e[0];
}

TEST(ShopTexts, TuningMessageNeverAFormat)
{
    // Only the first XX is replaced. A text without one gets the name appended, and a null text
    // gives the name alone.
    EXPECT_EQ(replaceName("XX was fitted", "Turbo"), "Turbo was fitted");
    EXPECT_EQ(replaceName("New XX and XX", "cam"), "New cam and XX");
    // Percent signs come through unchanged in both the text and the name, which holds only as long
    // as neither is handed to a printf-style function as its format.
    EXPECT_EQ(replaceName("%s%n%x fitted: ", "Turbo"), "%s%n%x fitted: Turbo");
    EXPECT_EQ(replaceName(nullptr, "A"), "A");
    EXPECT_EQ(partsResult("Muffler A", false), "Muffler A purchased.");
    EXPECT_EQ(partsResult("%s", false), "%s purchased.");
    EXPECT_EQ(colorResult("Red", false), "Changed to Red.");
    EXPECT_EQ(transmissionResult(1, false), "Converted to Manual Mission.");
    EXPECT_EQ(transmissionResult(0, false), "Converted to Automatic Mission.");
}

TEST(ShopPreview, HeadingTurnsTheShortWayAndRebuildWaitsForRest)
{
    // From 343 to 167: 3 degrees a frame downwards; at 172 (57 frames) it is within 6 degrees
    // and stops exactly on 167.
    float h = 343.0f;
    int frames = 0;
    // The exact comparison can end the loop because the last step assigns the target itself. The
    // limit of 200 makes a heading that never arrives fail on the frame count instead of hanging.
    while (h != 167.0f && frames < 200) {
        const float before = h;
        h = stepHeading(h, 167.0f);
        ++frames;
        // The final step is left out of the 3 degree check: it starts at 175 and lands on 167, a
        // change of 8.
        if (h != 167.0f) {
            EXPECT_FLOAT_EQ(before - h, 3.0f);
        }
    }
    EXPECT_EQ(frames, 57);
    EXPECT_EQ(stepHeading(167.0f, 167.0f), 167.0f);
    // Back up: 167 to 343 turns upwards.
    EXPECT_FLOAT_EQ(stepHeading(167.0f, 343.0f), 170.0f);
    // Across 0: from 10 to 343 goes down through 360.
    EXPECT_FLOAT_EQ(stepHeading(10.0f, 343.0f), 7.0f);
    // 1 - 3 = -2 is brought back into the circle as 358.
    EXPECT_FLOAT_EQ(stepHeading(1.0f, 343.0f), 358.0f);
    // A target of -1 means turning without an end, 0.4 degrees a frame: 359.8 + 0.4 = 360.2, which
    // wraps to 0.2.
    EXPECT_NEAR(stepHeading(359.8f, -1.0f), 0.2f, 1e-4f);

    RebuildDelay d;
    // Without a preceding change there is nothing to count, so a frame never asks for a rebuild.
    EXPECT_FALSE(d.frame());
    d.change();
    int rest = 0;
    // Five frames are fewer than the twelve needed. If the next change did not restart the count,
    // the loop below would end after 7 frames and not 12.
    for (int i = 0; i < 5; ++i, ++rest)
        EXPECT_FALSE(d.frame());
    d.change(); // a further change restarts the count
    rest = 0;
    bool started = false;
    while (!started && rest < 50) {
        started = d.frame();
        ++rest;
    }
    EXPECT_EQ(rest, 12) << "the twelfth frame of rest";
    EXPECT_EQ(d.state, RebuildDelay::CREATE);
}

namespace {

// The matrix rotation * scale with the translation R t, built from explicit angles.
_sSerial::_sMatrix34 expectedPose(float yDeg, float xDeg, float scale, float tx, float ty)
{
    const float k = 3.14159265358979f / 180.0f;
    const float cy = std::cos(yDeg * k), sy = std::sin(yDeg * k);
    const float cx = std::cos(xDeg * k), sx = std::sin(xDeg * k);
    // Ry(y) * Rx(x)
    const float r[3][3] = {{cy, sy * sx, sy * cx}, {0.0f, cx, -sx}, {-sy, cy * sx, cy * cx}};
    _sSerial::_sMatrix34 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = r[i][j] * scale;
        // The offset is turned but not scaled. Its third component is 0 for each pose, so the
        // third column of the rotation drops out.
        m.m[i][3] = r[i][0] * tx + r[i][1] * ty;
    }
    return m;
}

void expectMatrixNear(const _sSerial::_sMatrix34& a, const _sSerial::_sMatrix34& b,
                      const char* what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << what << " [" << i << "][" << j << "]";
}

} // namespace

TEST(ShopTuningModel, KindsByStemPosesAndTheLens)
{
    // Only the exact stem selects a kind. A trailing space, lower case, an empty text and null
    // each give kind 0.
    const struct
    {
        const char* stem;
        int32_t kind;
    } stems[] = {{"LIGHTWEIGHT_LV2", 1},
                 {"SPOT", 1},
                 {"PORT_POLISH", 2},
                 {"PORT_POLISH_ROTARY", 3},
                 {"BOA_UP", 4},
                 {"LIGHTWEIGHT_LV1", 5},
                 {"SIDE_PORT_TUNING", 6},
                 {"RACE_ENGINE", 7},
                 {"SUPER_CHARGER", 8},
                 {"TUNE_0_1", 0},
                 {"SPOT ", 0},
                 {"spot", 0},
                 {"", 0},
                 {nullptr, 0}};
    for (const auto& s : stems)
        EXPECT_EQ(tuningModelKind(s.stem), s.kind) << (s.stem ? s.stem : "(null)");

    // Only kind 0 uses the spin count: 100 counts give 25 degrees. Kind 1 and the unknown kind 9
    // get nonzero counts to show that these are ignored.
    const struct
    {
        const char* name;
        int32_t kind;
        uint32_t spin;
        _sSerial::_sMatrix34 pose;
    } poses[] = {
        {"kind 0 turns a quarter degree a count", 0, 100, expectedPose(25.0f, 0, 1, 0, 0)},
        {"kind 1 in front", 1, 7,
         [] {
             _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
             m.m[2][3] = 2.0f;
             return m;
         }()},
        {"kind 2", 2, 0, expectedPose(64.0f, 0, 2, 0, 0)},
        {"kind 3 moved in its turned frame", 3, 0, expectedPose(56.0f, 0, 2, 2.6f, -1.65f)},
        {"kind 4 turned and tipped", 4, 0, expectedPose(331.2f, 5.4f, 1.3f, 0, 0)},
        {"kind 5 turned and tipped", 5, 0, expectedPose(333.0f, 14.4f, 1, 0, 0)},
        {"kind 6", 6, 0, expectedPose(46.7f, 0, 1.89f, 1.95f, -1.45f)},
        {"kind 7", 7, 0, expectedPose(241.2f, 0, 1, 0, 0)},
        {"kind 8", 8, 0, expectedPose(50.4f, 0, 1, 0, 0)},
        {"any other kind", 9, 50, _sSerial::_sMatrix34::unit},
    };
    for (const auto& p : poses)
        expectMatrixNear(tuningPose(p.kind, p.spin), p.pose, p.name);
    // Kind 3's translation is R_y(56) (2.6, -1.65, 0): x = 2.6 cos 56 degrees, z = -2.6 sin.
    EXPECT_NEAR(tuningPose(3, 0).m[0][3], 2.6f * 0.5591929f, 1e-5f);
    // A turn about y leaves the height alone, so -1.65 arrives unchanged.
    EXPECT_NEAR(tuningPose(3, 0).m[1][3], -1.65f, 1e-5f);
    EXPECT_NEAR(tuningPose(3, 0).m[2][3], -2.6f * 0.8290376f, 1e-5f);

    // The camera stands at (0, 5, 10), kind 1 level with the model at (0, 0, 10).
    EXPECT_EQ(partsCameraPosition(0).y, 5.0f);
    EXPECT_EQ(partsCameraPosition(0).z, 10.0f);
    EXPECT_EQ(partsCameraPosition(1).y, 0.0f);
    EXPECT_EQ(partsCameraPosition(1).z, 10.0f);
    EXPECT_EQ(partsCameraPosition(4).y, 5.0f);

    // The lens frames the bounding sphere from sqrt(125) away: r = sqrt(125) gives 90 degrees.
    EXPECT_NEAR(partsWindowFov(std::sqrt(125.0f)), 3.14159265f / 2.0f, 1e-6f);
    // The half angle is the arc tangent of radius over distance: 1.5 / 11.18 gives about 0.133
    // radians, so the full angle is about 0.267.
    EXPECT_NEAR(partsWindowFov(1.5f), 2.0f * std::atan(1.5f / std::sqrt(125.0f)), 1e-7f);

    // The backdrop: 4r, tipped by -atan2(5, 10) about x so that it faces the camera, behind the
    // origin at (0, -5, -10).
    const _sSerial::_sMatrix34 b = backdropMatrix(1.5f);
    // About -26.6 degrees, with cosine 0.894 and sine -0.447. For radius 1.5 the scale is 6, so
    // the tilted entries are about 5.37 on the diagonal and 2.68 off it, with opposite signs.
    const float a = -std::atan2(5.0f, 10.0f);
    EXPECT_NEAR(b.m[0][0], 6.0f, 1e-5f);
    EXPECT_NEAR(b.m[1][1], 6.0f * std::cos(a), 1e-5f);
    EXPECT_NEAR(b.m[1][2], -6.0f * std::sin(a), 1e-5f);
    EXPECT_NEAR(b.m[2][1], 6.0f * std::sin(a), 1e-5f);
    EXPECT_NEAR(b.m[2][2], 6.0f * std::cos(a), 1e-5f);
    EXPECT_EQ(b.m[0][3], 0.0f);
    EXPECT_EQ(b.m[1][3], -5.0f);
    EXPECT_EQ(b.m[2][3], -10.0f);
    // Its face (+z) turned towards the camera: along (0, 5, 10).
    const float len =
        std::sqrt(b.m[0][2] * b.m[0][2] + b.m[1][2] * b.m[1][2] + b.m[2][2] * b.m[2][2]);
    // Dividing by the column's length removes the scale, leaving a direction to compare with the
    // camera's.
    EXPECT_NEAR(b.m[1][2] / len, 5.0f / std::sqrt(125.0f), 1e-5f);
    EXPECT_NEAR(b.m[2][2] / len, 10.0f / std::sqrt(125.0f), 1e-5f);
}
