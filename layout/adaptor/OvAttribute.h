#pragma once
// The render attribute: how the primitives, polygons and models drawn next are to look. The
// environment keeps a working copy and a 256-entry stack of them; the leaf and the drawing
// modules push, change the current entry and pop around their own drawing.
#include <cstdint>

// Four float channels, 1.0 full.
struct OvColorReal
{
    float r, g, b, a;
};
static_assert(sizeof(OvColorReal) == 16);

// The layout tool's 8-bit blend-mode code (see OvBlend.h for the engine's modes).
typedef uint8_t OvBlendMode;

struct OvAttribute
{
    // Bits of flags, read by model drawing and carried by the leaf.
    enum : uint32_t {
        kFLAG_FILTER_COLOR = 0x00000001,     // tint models with the colour (either bit)
        kFLAG_FORCE_BLEND = 0x00000004,      // models take blendMode; asks for forced alpha
        kFLAG_FORCE_ALPHA = 0x00000008,      // models take the colour's alpha
        kFLAG_BRANCH = 0x00000040,           // set or cleared by the branch before its leaves
        kFLAG_SCREEN_A = 0x00000800,         // written by the textured screen, not read
        kFLAG_LEAF = 0x00800000,             // set by the leaf from its state, not read
        kFLAG_SCREEN_B = 0x02000000,         // written by the textured screen, not read
        kFLAG_NO_FORCE_ALPHA = 0x08000000,   // cancels kFLAG_FORCE_BLEND's and FORCE_ALPHA's alpha
        kFLAG_FILTER_COLOR_ALT = 0x10000000, // as kFLAG_FILTER_COLOR
    };

    OvColorReal color;
    uint32_t flags;
    // Set by the constructor and copied with the record; nothing reads them.
    uint32_t value0;
    float value1;
    int32_t value2;
    int32_t value3;
    float spare; // the textured screen stores 0.5; nothing reads it
    OvBlendMode blendMode;
    uint8_t stateBits; // two groups, bits 0-1 and 2-4, written by drawing modules
    uint8_t value4;
    // The record is 64 bytes wide as the engine's draw attribute.
    uint8_t reserved[21];

    // The defaults: colour (1, 1, 1, 1), flags 0, blend mode 0, the 8-bit value 127. The state
    // bits are cleared as well, so that every push copies a defined value.
    OvAttribute();

    // Tint of models: either filter bit.
    bool isColorFilter() const
    {
        return (flags & (kFLAG_FILTER_COLOR | kFLAG_FILTER_COLOR_ALT)) != 0;
    }
};
static_assert(sizeof(OvAttribute) == 64);
