// The race pack's and the intro's tables: auras, the text cut, the world intro's placement,
// trunks, course, route, time, weather and sticker patterns, the cue marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloStart.h"
#include "ui/screens/SjisTexts.h"

namespace {

// Returns the float's bit pattern, so a comparison is exact to the last bit and, unlike == on
// floats, also tells 0.0 from -0.0. The bytes are copied because reading a float through a
// uint32_t pointer breaks the aliasing rule.
uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(PackAura, DriverClassesTenToSixteenHaveAnAura)
{
    for (int32_t driverClass = 0; driverClass <= 20; ++driverClass) {
        SCOPED_TRACE(driverClass);
        // The starting value shows whether the output was touched. Class 13 also yields 3 (16 -
        // 13), so the returned flag has to be checked beside it.
        cVeloGamePack::AURA_CLASS_ID aura = cVeloGamePack::AURA_3;
        const bool has = cVeloGamePack::getAuraID(driverClass, aura);
        EXPECT_EQ(has, driverClass >= 10 && driverClass <= 16);
        // Auras count down as the class rises: class 16 gives 0 and class 10 gives 6.
        EXPECT_EQ(int32_t(aura), has ? 16 - driverClass : 3) << "unchanged without an aura";
    }
}

TEST(PackAura, LooksByClass)
{
    // Look 0 is compared by bits because its first colour, about 0.209 and 0.485, has no short
    // decimal form to write here.
    const cVeloGamePack::sAuraLook top = cVeloGamePack::auraLook(0);
    EXPECT_EQ(bits(top.first[0]), 0x3e55f84du);
    EXPECT_EQ(bits(top.first[1]), 0x3ef85bc0u);
    EXPECT_EQ(bits(top.first[2]), 0x3ef85bc0u);
    EXPECT_EQ(top.first[3], 0.0f);
    EXPECT_EQ(top.second[0], 1.0f);
    EXPECT_EQ(top.sizeFactor, 1.0f);
    // Indexed directly by the aura number. Row 0 only fills the place, since the loop starts at 1
    // and look 0 is checked above.
    const float firsts[7][3] = {{0, 0, 0},         {0.0f, 0.4f, 1.0f}, {0.1f, 0.69f, 0.81f},
                                {0.34f, 0.73f, 0.7f}, {0.57f, 0.85f, 0.66f}, {0.6f, 0.85f, 0.33f},
                                {0.98f, 0.93f, 0.33f}};
    const float seconds[7][3] = {{1, 1, 1},          {0.1f, 0.5f, 1.0f},  {0.13f, 0.81f, 0.82f},
                                 {0.57f, 0.89f, 0.71f}, {0.66f, 1.0f, 0.63f}, {0.69f, 1.0f, 0.36f},
                                 {0.98f, 0.95f, 0.36f}};
    for (int c = 1; c <= 6; ++c) {
        SCOPED_TRACE(c);
        const cVeloGamePack::sAuraLook look = cVeloGamePack::auraLook(c);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(look.first[k], firsts[c][k]);
            EXPECT_EQ(look.second[k], seconds[c][k]);
        }
        EXPECT_EQ(look.first[3], 0.0f);
        EXPECT_EQ(look.second[3], 1.0f);
        EXPECT_EQ(look.sizeFactor, 0.75f);
    }
    // Numbers on both sides of 0 to 6 share one fallback look, so a negative index must not reach
    // a table.
    for (long c : {7L, 100L, -1L}) {
        const cVeloGamePack::sAuraLook above = cVeloGamePack::auraLook(c);
        EXPECT_EQ(above.first[0], 0.0f);
        EXPECT_EQ(above.first[3], 1.0f) << "black, opaque";
        EXPECT_EQ(above.second[1], 1.0f);
        EXPECT_EQ(above.sizeFactor, 1.0f);
    }
}

TEST(PackText, LockStrLenCutsWithTheEllipsis)
{
    const cVeloGamePack pack;
    char text[64];
    // The limit is counted in two-byte letters but the cut in bytes. Above 10 bytes, n - 2 = 3
    // bytes stay and the two-byte ellipsis 81 63 follows, which makes 5 bytes in all.
    std::strcpy(text, "ABCDEFGHIJK"); // 11 bytes > 2 x 5
    pack.lockStrLen(text, 5);
    EXPECT_STREQ(text, "ABC\x81\x63");
    std::strcpy(text, "ABCDEFGHIJ"); // 10 bytes, not above 2 x 5
    pack.lockStrLen(text, 5);
    EXPECT_STREQ(text, "ABCDEFGHIJ");
    // A pair across byte n - 2 is not split.
    std::strcpy(text, "AB\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0");
    // Here the pair at bytes 2 and 3 straddles the cut at byte 3, so it is dropped whole and only
    // "AB" remains before the ellipsis. Half a pair would join with the next byte into another
    // letter.
    pack.lockStrLen(text, 5);
    EXPECT_STREQ(text, "AB\x81\x63");
    std::strcpy(text, "A\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0");
    // With one leading byte the pair lies at bytes 1 and 2 and ends just at the cut, so it is
    // kept.
    pack.lockStrLen(text, 5);
    EXPECT_STREQ(text, "A\x82\xa0\x81\x63");
}

TEST(PackPlacement, TheWorldIntroFacesAgainstTheCar)
{
    float m[3][4];
    cVeloGamePack::startMatrix(0.0f, 0.0f, 0.0f, m);
    // Zero angles still leave the built-in half turn about Y, which negates the X and Z axes. The
    // comparison needs a tolerance because the sine of a float pi is not exactly zero.
    const float turned[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}; // Ry(pi)
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[r][c], turned[r][c], 1e-6f);
        EXPECT_EQ(m[r][3], 0.0f);
    }
    // Rz(rz) Rx(rx) Ry(ry + pi) against the product written out.
    const float rx = 0.2f, ry = 0.7f, rz = -0.3f;
    cVeloGamePack::startMatrix(rx, ry, rz, m);
    // The half turn is added to the Y angle only, and Y is the rightmost factor, so it acts on the
    // model before the tilt and the roll.
    const float a = ry + 3.14159265f;
    const float z[3][3] = {{std::cos(rz), -std::sin(rz), 0}, {std::sin(rz), std::cos(rz), 0}, {0, 0, 1}};
    const float x[3][3] = {{1, 0, 0}, {0, std::cos(rx), -std::sin(rx)}, {0, std::sin(rx), std::cos(rx)}};
    const float y[3][3] = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // One element of the triple product, summed over both inner indices. For [2][2] the
            // last row of z is (0, 0, 1), which leaves cos(rx) * cos(ry + pi) = -cos(rx) *
            // cos(ry), the value checked at the end.
            float expected = 0;
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    expected += z[r][i] * x[i][k] * y[k][c];
            EXPECT_NEAR(m[r][c], expected, 1e-5f) << r << "," << c;
        }
    // The car's forward axis (+Z) maps to minus the car's heading.
    EXPECT_NEAR(m[2][2], -std::cos(rx) * std::cos(ry), 1e-5f);
}

TEST(IntroTables, TrunksByModeAndVariant)
{
    // Each row holds the mode, the trunk without the variant and the trunk with it. Modes 6 and 0
    // give the same pair as mode 2.
    const long cases[][3] = {{2, 0, 1}, {3, 2, 3}, {4, 6, 7}, {5, 4, 5}, {6, 0, 1}, {0, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(cVeloStart::trunkOf(c[0], false), c[1]) << c[0];
        EXPECT_EQ(cVeloStart::trunkOf(c[0], true), c[2]) << c[0];
    }
}

TEST(IntroTables, CourseRouteTimeAndWeatherPatterns)
{
    // The position in this list is the expected pattern. An unknown name and null also give 0, so
    // a result of 0 does not prove that the course is "BorunLake".
    const char* names[] = {"BorunLake", "Tervo", "Ondra", "Borun", "Wenrozaka", "Karvelo"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cVeloStart::coursePatternOf(names[i]), i);
    EXPECT_EQ(cVeloStart::coursePatternOf("Selector"), 0);
    EXPECT_EQ(cVeloStart::coursePatternOf(nullptr), 0);

    // Rows go by index % 6, columns by direction. For example index 10 falls on row 4, so it gives
    // 1 forward and 6 with a direction set in bits 28 and up.
    const int32_t routes[6][2] = {{3, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 6}, {4, 5}};
    for (uint32_t index = 0; index < 12; ++index) {
        EXPECT_EQ(cVeloStart::routePatternOf(index), routes[index % 6][0]) << index;
        EXPECT_EQ(cVeloStart::routePatternOf(index | 1u << 28), routes[index % 6][1]) << index;
        EXPECT_EQ(cVeloStart::routePatternOf(index | 2u << 28), routes[index % 6][1])
            << "any non-zero direction nibble reverses";
    }
    // The time field starts at bit 20 and the weather field at bit 24. Values 0 and 1 have fixed
    // patterns, while the higher values tried here return the second argument, 5.
    EXPECT_EQ(cVeloStart::timePatternOf(0, 5), 8);
    EXPECT_EQ(cVeloStart::timePatternOf(1u << 20, 5), 9);
    EXPECT_EQ(cVeloStart::timePatternOf(2u << 20, 5), 5);
    EXPECT_EQ(cVeloStart::weatherPatternOf(0, 5), 12);
    EXPECT_EQ(cVeloStart::weatherPatternOf(1u << 24, 5), 13);
    EXPECT_EQ(cVeloStart::weatherPatternOf(3u << 24, 5), 5);
}

TEST(IntroTables, StickersPortraitsAndCueMarks)
{
    static const char* const kJAPANESE[] = {"空潟連合"};
    static const SjisTexts<1> sjis(kJAPANESE);
    EXPECT_EQ(cVeloStart::stickerOf("Kirimi Runners"), 1);
    EXPECT_EQ(cVeloStart::stickerOf(sjis[0]), 2);
    EXPECT_EQ(cVeloStart::stickerOf("Pass White Wolves"), 4);
    EXPECT_EQ(cVeloStart::stickerOf("Anyone"), 0);
    EXPECT_EQ(cVeloStart::stickerOf(nullptr), 0);
    EXPECT_STREQ(cVeloStart::portraitFile(0), "RAC010_rival_portrait_borun_lake_m_l.efo");
    EXPECT_STREQ(cVeloStart::portraitFile(5), "RAC010_rival_portrait_karvelo_m_l.efo");
    // Both ends of the range are checked: an index outside 0 to 5 gives null, so a caller has to
    // test the result before using it as a path.
    EXPECT_EQ(cVeloStart::portraitFile(6), nullptr);
    EXPECT_EQ(cVeloStart::portraitFile(-1), nullptr);

    // The result is a bit mask, one bit for each cue, so several marks of the same cue within one
    // step still set a single bit.
    EXPECT_EQ(cVeloStart::cuesCrossed(20.0f, 60.0f), 1u) << "two marks, one cue";
    // A mark counts when it lies above the start and at or below the end. The mark at 23 is
    // therefore hit by the step that ends on it and not again by the step that starts there, so
    // consecutive frames report it once.
    EXPECT_EQ(cVeloStart::cuesCrossed(22.9f, 23.0f), 1u);
    EXPECT_EQ(cVeloStart::cuesCrossed(23.0f, 24.0f), 0u);
    EXPECT_EQ(cVeloStart::cuesCrossed(184.0f, 185.0f), 2u);
    // A long step can cross marks of both cues, and the bits combine: 1 | 2 = 3.
    EXPECT_EQ(cVeloStart::cuesCrossed(100.0f, 200.0f), 3u);
    EXPECT_EQ(cVeloStart::cuesCrossed(0.0f, 22.99f), 0u);
}

} // namespace
