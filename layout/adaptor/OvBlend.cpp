/*
 * Translates a layout blend code into the engine's blend mode and factor pair by indexing a
 * constant table with the code less one, and leaves the caller's values alone for a code without a
 * row.
 */
#include "layout/adaptor/OvBlend.h"

namespace {

// The outputs for one code; a row's place in the table gives its code, so rows can't be reordered.
struct OvBlendRow
{
    _sSceneState::BLEND_MODE mode;
    _sSceneState::BLEND_FACTOR source;
    _sSceneState::BLEND_FACTOR destination;
};

// Layout codes 1 to 9, in order; every one adds.
constexpr OvBlendRow kOvBlendRows[9] = {
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCCOLOR,
     _sSceneState::kBLENDFACTOR_ZERO}, // 1
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_ZERO,
     _sSceneState::kBLENDFACTOR_DSTCOLOR}, // 2 multiply
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
     _sSceneState::kBLENDFACTOR_INVSRCALPHA}, // 3 alpha
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
     _sSceneState::kBLENDFACTOR_ONE}, // 4 additive
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_ZERO,
     _sSceneState::kBLENDFACTOR_SRCCOLOR}, // 5
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_ZERO,
     _sSceneState::kBLENDFACTOR_SRCCOLOR}, // 6, as 5
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_INVDSTCOLOR,
     _sSceneState::kBLENDFACTOR_ZERO}, // 7 invert
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_DSTALPHA,
     _sSceneState::kBLENDFACTOR_INVDSTALPHA}, // 8
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_DSTALPHA,
     _sSceneState::kBLENDFACTOR_ONE}, // 9
};

} // namespace

void toKOBlendModeAndFactor(unsigned char code, _sSceneState::BLEND_MODE& mode,
                            _sSceneState::BLEND_FACTOR& source,
                            _sSceneState::BLEND_FACTOR& destination)
{
    // Code 0 would index row -1, and code 10 a tenth row that isn't there.
    if (code < 1 || code > 9)
        return;
    // Code 3 reads row 2, for instance: source alpha and inverse source alpha.
    const OvBlendRow& row = kOvBlendRows[code - 1];
    mode = row.mode;
    source = row.source;
    destination = row.destination;
}
