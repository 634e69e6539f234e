#pragma once
// Layout blend codes (one byte of the layout tool) to the engine's blend equation and factors.
// Codes 1 to 9 are defined; 0 and 10 to 255 mean "no blend of the layout's own".
#include "engine/render/gl/sSceneState.h"

// For codes 1 to 9 writes the three outputs; any other code writes nothing, so the caller's
// values stand. The layout system binding's static member of the same name forwards here.
void toKOBlendModeAndFactor(unsigned char code, _sSceneState::BLEND_MODE& mode,
                            _sSceneState::BLEND_FACTOR& source,
                            _sSceneState::BLEND_FACTOR& destination);
