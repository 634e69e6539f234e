#pragma once
// layoutgen: records and resources of the game's model-drawing modules (ui/modules/): the model
// draw 2015 and the turning test module 2000, and a resource set with a car-like model of three
// shape headers (scenegen::threeHeaderCarModel) beside motionSetResources.
//
//     layoutgen::MomDesc m = layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 0, 0, 0));
#include <cstdint>
#include <vector>

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenParams.h"

namespace layoutgen {

// motionSetResources(), then slot 5 (virtual id 605) the model "car3": three headers of white
// quads, header 0's car colour parameter (0.25, 0.5, 0.75, 1.0) under the shader "carSF".
constexpr uint32_t kMODEL_SLOT_CAR = 5;
constexpr float kCAR_MODEL_COLOUR[4] = {0.25f, 0.5f, 0.75f, 1.0f};
std::vector<ResourceDesc> modelModuleResources();

// 2015: draw switch, colour source (0 layout, 2 none, else leaf), target word, model kind.
ParamBlock torvDrawBlock(int32_t drawSwitch, int32_t colourSource, int32_t target, int32_t kind);
// 2000: turning rates in degrees per time unit about x, y, z and the time counter.
ParamBlock torVtestBlock(float x, float y, float z, int32_t counter);

// Seeds of layout_modules for both modules, plain and damaged.
void appendModelModuleSeeds(std::vector<Variant>& out);

} // namespace layoutgen
