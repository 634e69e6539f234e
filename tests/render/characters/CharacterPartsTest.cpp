// The character model's parts that need no scene: pose names, head parts, the outline fade, the
// head shadow frame and the expression texture table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "render/characters/cCharacterModel.h"

TEST(CharacterParts, HandNames)
{
    // The rows fix the rules of the name: digits must follow _te_, there may be several of them,
    // and text may come after. Without R or L the hand is the left one, and a side letter without
    // digits is not enough. Side and shape mean nothing in rows that are not found.
    struct Case
    {
        const char* name;
        bool found;
        uint32_t side, shape;
    } cases[] = {
        {"body_te_3R_mesh", true, cCharacterModel::kHAND_SIDE_RIGHT, 3},
        {"body_te_2", true, cCharacterModel::kHAND_SIDE_LEFT, 2},
        {"x_te_0L", true, cCharacterModel::kHAND_SIDE_LEFT, 0},
        {"x_te_12R", true, cCharacterModel::kHAND_SIDE_RIGHT, 12},
        {"x_te_R", false, 0, 0},
        {"hand", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The start values are set anew for each name. No row expects shape 99, so a call that
        // reports success without writing the shape fails.
        cCharacterModel::HandModelInfo info{cCharacterModel::kHAND_SIDE_RIGHT, 99};
        EXPECT_EQ(cCharacterModel::getHandModelInfo(c.name, info), c.found) << c.name;
        if (!c.found)
            continue;
        EXPECT_EQ(uint32_t(info.side), c.side) << c.name;
        EXPECT_EQ(info.shape, c.shape) << c.name;
    }
}

TEST(CharacterParts, EyeNamesAndHeadParts)
{
    uint32_t id = 77;
    EXPECT_TRUE(cCharacterModel::getEyeModelId("eye_EX2", &id));
    EXPECT_EQ(id, 2u);
    // With two markers in one name the first decides: EX0 gives 0, not 5.
    EXPECT_TRUE(cCharacterModel::getEyeModelId("a_EX0_b_EX5", &id));
    EXPECT_EQ(id, 0u);
    EXPECT_FALSE(cCharacterModel::getEyeModelId("eye_open", &id));
    for (const char* head : {"c_face", "c_fronthair_1", "c_hair", "c_neck"})
        EXPECT_TRUE(cCharacterModel::isHeadPartName(head)) << head;
    // The match is case-sensitive, so FACE is not a head part although c_face is.
    for (const char* other : {"c_body", "c_te_0R", "FACE"})
        EXPECT_FALSE(cCharacterModel::isHeadPartName(other)) << other;
}

TEST(CharacterParts, OutlineFade)
{
    _sSerial::_sMatrix34 base = _sSerial::_sMatrix34::unit;
    base.m[1][3] = 1.0f;
    // A perspective with w = -z: the span shrinks as the face goes away.
    _sSerial::_sMatrix44 projection = _sSerial::_sMatrix44::zero;
    // The last row makes w equal to -z, so a base at z = -2 is divided by 2 and one at -20 by 20.
    projection.m[0][0] = projection.m[1][1] = 1.0f;
    projection.m[2][2] = -1.0f;
    projection.m[3][2] = -1.0f;
    // The last four arguments are the minimum, the maximum, the factor on the projected height and
    // the bias. With the factor 0 the distance drops out and the bias remains.
    for (float z : {-2.0f, -20.0f}) {
        base.m[2][3] = z;
        // The default modifiers: 0.6 wherever the character stands.
        EXPECT_FLOAT_EQ(cCharacterModel::computeEdgeTransparency(base, projection, 0, 1, 0, 0.6f),
                        0.6f);
    }
    base.m[2][3] = -2.0f;
    const float nearAlpha = cCharacterModel::computeEdgeTransparency(base, projection, 0, 1, 1, 0);
    base.m[2][3] = -20.0f;
    const float farAlpha = cCharacterModel::computeEdgeTransparency(base, projection, 0, 1, 1, 0);
    // A height of 1.7 divided by w = 2 and halved gives 0.425; at w = 20 it is 0.0425. Both lie
    // between 0 and 1, so the clamp does not touch them.
    EXPECT_NEAR(nearAlpha, 1.7f / 2 * 0.5f, 1e-6);
    EXPECT_NEAR(farAlpha, 1.7f / 20 * 0.5f, 1e-6);
    // Clamped to the maximum, then to the minimum.
    EXPECT_FLOAT_EQ(cCharacterModel::computeEdgeTransparency(base, projection, 0.2f, 0.5f, 0, 0.9f),
                    0.5f);
    EXPECT_FLOAT_EQ(cCharacterModel::computeEdgeTransparency(base, projection, 0.2f, 0.5f, 0, 0.0f),
                    0.2f);
    // At the camera plane (w = 0) the height is no number: the bias alone.
    base.m[2][3] = 0.0f;
    // Dividing by w = 0 gives no finite height, and carrying it on would spoil the result even
    // after the clamp. The height term is left out and 0.3 remains.
    EXPECT_FLOAT_EQ(cCharacterModel::computeEdgeTransparency(base, projection, 0, 1, 1, 0.3f), 0.3f);
}

TEST(CharacterParts, HeadShadowFrame)
{
    _sSerial::_sMatrix34 base = _sSerial::_sMatrix34::unit;
    // The shift along x shows that the turns apply to the axes only: the 4 stays in the first row
    // and is not turned along with them.
    base.m[0][3] = 4.0f;
    const _sSerial::_sMatrix34 m = cCharacterModel::computeClipperMatrix(base);
    // Columns after both turns: c0 = old c2, c1 = -old c1, c2 = old c0; translation kept.
    const float expected[3][4] = {{0, 0, 1, 4}, {0, -1, 0, 0}, {1, 0, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6) << r << "," << c;
}

namespace {

// Each name is its length as a little-endian word and then its characters, with no closing zero:
// "f0" takes 4 + 2 = 6 bytes.
std::vector<uint8_t> table(const std::vector<std::string>& names)
{
    std::vector<uint8_t> out;
    for (const std::string& n : names) {
        const size_t at = out.size();
        out.resize(at + 4 + n.size());
        nuvo::storeLE<uint32_t>(out.data() + at, uint32_t(n.size()));
        std::memcpy(out.data() + at + 4, n.data(), n.size());
    }
    return out;
}

} // namespace

TEST(CharacterParts, ExpressionTextureTable)
{
    // A set is two names, so three sets ask for six, returned in file order.
    const std::vector<uint8_t> good = table({"f0", "h0", "f1", "h1", "f2", "h2"});
    EXPECT_EQ(cCharacterModel::readTextureTable(good.data(), good.size(), 3),
              (std::vector<std::string>{"f0", "h0", "f1", "h1", "f2", "h2"}));
    // Only as many sets as the face has.
    EXPECT_EQ(cCharacterModel::readTextureTable(good.data(), good.size(), 1).size(), 2u);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t names;
    } cases[] = {
        {"a 259-byte name is read", table({std::string(259, 'a'), "h"}), 2},
        {"a 260-byte name ends the table", table({"f0", "h0", std::string(260, 'a'), "h1"}), 2},
        {"a name past the end ends it", {}, 2},
        {"half a pair is dropped", table({"f0", "h0", "f1"}), 2},
        {"an empty file", {}, 0},
    };
    // The cut needs the built bytes, so this row is filled here, and its index must follow if rows
    // are moved. The last name announces two characters and only one is left. The row after it
    // holds the same names uncut and also ends with two, there because f1 has no partner.
    cases[2].bytes = table({"f0", "h0", "f1"});
    cases[2].bytes.resize(cases[2].bytes.size() - 1);
    // Three sets are asked for, more than any row holds, so it is the bytes that end the reading
    // and not the count.
    for (const Case& c : cases)
        EXPECT_EQ(cCharacterModel::readTextureTable(c.bytes.data(), c.bytes.size(), 3).size(),
                  c.names)
            << c.name;
}
