// The italic and bold modifiers: the shift for each slant type and the bold strength.
#include "fontraster/CgBlues.h"

#include <gtest/gtest.h>

TEST(ItalicBlues, ShiftByTypeAndHeight)
{
    struct Row
    {
        int32_t type, y, shift;
    } cases[] = {
        {0, 640, 113}, {0, -640, -112}, // the rounding term is added before truncation
        {1, 640, 136}, {2, 640, 172},   {7, 640, 172}, // any other type slants by 15 degrees
        {0, 0, 0},     {1, 1, 0},       {2, 1, 0},     {2, -1, 0},
        {2, 2, 1},     {2, -5, 0},      {2, -6, -1},
    };
    for (const Row& row : cases) {
        tagCgItalicBlues italic;
        fgiBlue_ct(&italic, row.type);
        EXPECT_EQ(italic.vt, &sgItalicBlues);
        EXPECT_EQ(italic.vt->GetShiftValue(&italic, row.y), row.shift)
            << "type " << row.type << " y " << row.y;
        italic.vt->dt(&italic);
    }
    tagCgItalicBlues factor;
    for (auto [type, f] : {std::pair{0, 44}, {1, 53}, {2, 67}, {-1, 67}}) {
        fgiBlue_ct(&factor, type);
        EXPECT_EQ(factor.factor, f) << "type " << type;
    }
    // Far coordinates do not wrap in the product.
    fgiBlue_ct(&factor, 2);
    EXPECT_EQ(fgiBlueGetShiftValue(&factor, 0x7FFFFFFF),
              static_cast<int32_t>((0x7FFFFFFFLL * 67 + 125) / 250));
}

TEST(BoldBlues, StrengthAndExtensions)
{
    struct Row
    {
        int32_t weight, strength;
    } cases[] = {{24, 23}, {10, 9}, {0, 0}, {-10, -9}, {1000, 960}};
    for (const Row& row : cases) {
        tagCgBoldBlues bold;
        fgBBlue_ct(&bold, row.weight);
        EXPECT_EQ(bold.vt, &sgBoldBlues);
        EXPECT_EQ(bold.strength, row.strength) << "weight " << row.weight;
        EXPECT_EQ(bold.leftExtension, 0);
        EXPECT_EQ(bold.rightExtension, 1);
        EXPECT_EQ(bold.upExtension, 0);
        EXPECT_EQ(bold.downExtension, 0);
        bold.vt->dt(&bold);
    }
}
