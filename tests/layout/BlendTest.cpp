// Layout blend codes to the engine's blend equation and factors.
#include <gtest/gtest.h>

#include "layout/adaptor/OvBlend.h"

namespace {

using BlendState = _sSceneState;

// One row of the expected table: the three outputs the conversion has to write for one code.
struct Expected
{
    BlendState::BLEND_MODE mode;
    BlendState::BLEND_FACTOR source, destination;
};

// Codes 1 to 9.
const Expected kExpected[9] = {
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_SRCCOLOR, BlendState::kBLENDFACTOR_ZERO},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_ZERO, BlendState::kBLENDFACTOR_DSTCOLOR},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_SRCALPHA,
     BlendState::kBLENDFACTOR_INVSRCALPHA},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_SRCALPHA, BlendState::kBLENDFACTOR_ONE},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_ZERO, BlendState::kBLENDFACTOR_SRCCOLOR},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_ZERO, BlendState::kBLENDFACTOR_SRCCOLOR},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_INVDSTCOLOR,
     BlendState::kBLENDFACTOR_ZERO},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_DSTALPHA,
     BlendState::kBLENDFACTOR_INVDSTALPHA},
    {BlendState::kBLENDMODE_ADD, BlendState::kBLENDFACTOR_DSTALPHA, BlendState::kBLENDFACTOR_ONE},
};

} // namespace

TEST(BlendConversionTest, EveryCode)
{
    // The loop covers the whole range of unsigned char, so the cast below loses nothing and both
    // defined and undefined codes are tried.
    for (int code = 0; code < 256; ++code) {
        // Values that no defined code produces, so an untouched output shows.
        BlendState::BLEND_MODE mode = BlendState::kBLENDMODE_OPMAX;
        BlendState::BLEND_FACTOR source = BlendState::kBLENDFACTOR_INVBLENDFACTOR;
        BlendState::BLEND_FACTOR destination = BlendState::kBLENDFACTOR_SRCALPHASAT;
        toKOBlendModeAndFactor(static_cast<unsigned char>(code), mode, source, destination);
        // Codes count from 1 and the table from 0, so code 4 reads kExpected[3], source SRCALPHA
        // and destination ONE. Code 0 and codes 10 to 255 take the other branch.
        if (code >= 1 && code <= 9) {
            const Expected& e = kExpected[code - 1];
            EXPECT_EQ(mode, e.mode) << "code " << code;
            EXPECT_EQ(source, e.source) << "code " << code;
            EXPECT_EQ(destination, e.destination) << "code " << code;
        } else {
            // An undefined code must leave all three outputs as the caller set them, so a caller
            // has to put usable values there before the call.
            EXPECT_EQ(mode, BlendState::kBLENDMODE_OPMAX) << "code " << code << " writes nothing";
            EXPECT_EQ(source, BlendState::kBLENDFACTOR_INVBLENDFACTOR) << "code " << code;
            EXPECT_EQ(destination, BlendState::kBLENDFACTOR_SRCALPHASAT) << "code " << code;
        }
    }
}

TEST(BlendConversionTest, OnlyTheLowEightBitsCount)
{
    // A caller holding the code in a wider integer hands its low byte: 0x104 is code 4.
    const int wide = 0x104;
    // The start values differ from the expected ones in all three outputs (SUB against ADD, ZERO
    // against SRCALPHA and ONE), so a conversion that wrote nothing would fail each check.
    BlendState::BLEND_MODE mode = BlendState::kBLENDMODE_SUB;
    BlendState::BLEND_FACTOR source = BlendState::kBLENDFACTOR_ZERO,
                             destination = BlendState::kBLENDFACTOR_ZERO;
    // 0x104 is 260, and the cast keeps 260 - 256 = 4. Without the cut to eight bits the code would
    // lie outside 1 to 9.
    toKOBlendModeAndFactor(static_cast<unsigned char>(wide), mode, source, destination);
    EXPECT_EQ(mode, BlendState::kBLENDMODE_ADD);
    EXPECT_EQ(source, BlendState::kBLENDFACTOR_SRCALPHA);
    EXPECT_EQ(destination, BlendState::kBLENDFACTOR_ONE);
}
