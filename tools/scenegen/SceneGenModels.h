#pragma once
// scenegen: small models for the layout runtime's drawing tests.
//
//     scenegen::Bytes efo = scenegen::writeScene(scenegen::boneQuadModel("mover", 1.0f, 0xFFFFFFFFu));
#include <cstdint>
#include <string>

#include "tools/scenegen/SceneGen.h"

namespace scenegen {

// One bone ("bone0", at the origin) carrying a flat untextured quad of that colour (0xAARRGGBB)
// from (-half, -half) to (half, half) at height 0, drawn from both sides with the lit shader
// "s_L", so that without lights it shows its colour. A motion that moves bone 0 moves the quad.
// The model keeps one 2 x 2 texture, which the writer needs.
SceneSpec boneQuadModel(const std::string& name, float half, uint32_t colour);

} // namespace scenegen
