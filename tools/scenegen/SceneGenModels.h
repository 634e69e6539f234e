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

// A car-like model of three shape headers side by side, each one flat untextured quad 2 x 2 in
// the vertex colour given, drawn from both sides: header 0 over x -3 to -1, header 1 over -1 to
// 1, header 2 over 1 to 3, y -1 to 1. Header 0's state uses carShader with the car colour
// parameter "nuvoSA_color" (carColour, four units) and a second parameter "nuvoSA_colorB" that
// only shares the prefix; header 1's state has no shader name; header 2's is the lit "s_L". One
// bone carries header 0.
SceneSpec threeHeaderCarModel(const std::string& name, const std::string& carShader,
                              const float carColour[4], uint32_t colour);

} // namespace scenegen
