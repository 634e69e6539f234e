/*
 * Builds the parameter blocks, the resource set and the fuzz seeds for modules 2015 and 2000. The
 * block functions only lay out four words each; appendModelModuleSeeds feeds them to
 * moduleFuzzInput and adds the named results to the caller's list. The seeds pair ordinary values
 * with wrong leaf kinds, a short block and extreme floats.
 */
#include "tools/layoutgen/LayoutGenModelModules.h"

#include <limits>
#include <string>

#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"
#include "tools/scenegen/SceneGenModels.h"

namespace layoutgen {

std::vector<ResourceDesc> modelModuleResources()
{
    std::vector<ResourceDesc> out = motionSetResources();
    // The id follows the slot constant (600 + 5 = 605), but the place in the list depends on how
    // many resources motionSetResources returns, so the two must be kept in step.
    out.push_back({"car3",
                   scenegen::writeScene(scenegen::threeHeaderCarModel("car3", "carSF",
                                                                      kCAR_MODEL_COLOUR,
                                                                      0xFFFFFFFFu)),
                   600 + kMODEL_SLOT_CAR});
    return out;
}

ParamBlock torvDrawBlock(int32_t drawSwitch, int32_t colourSource, int32_t target, int32_t kind)
{
    return ParamBlock().s(drawSwitch).s(colourSource).s(target).s(kind);
}

ParamBlock torVtestBlock(float x, float y, float z, int32_t counter)
{
    return ParamBlock().f(x).f(y).f(z).s(counter);
}

void appendModelModuleSeeds(std::vector<Variant>& out)
{
    constexpr uint32_t kMODEL = 0, kQUAD = 8;
    auto add = [&](const std::string& name, uint32_t id, uint32_t kind, const ParamBlock& block) {
        out.push_back({name, moduleFuzzInput(id, kind, 0, block)});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    add("game_model_draw", 2015, kMODEL, torvDrawBlock(1, 0, 0, 0));
    add("game_model_draw_leaf_colour", 2015, kMODEL, torvDrawBlock(1, 1, 3, 0));
    add("game_model_draw_slots", 2015, kMODEL, torvDrawBlock(1, 2, 2, 1));
    add("game_model_draw_on_quad_leaf", 2015, kQUAD, torvDrawBlock(1, 0, -7, 0));
    // Dropping the last of the four words leaves a block that ends before the model kind.
    ParamBlock shortDraw = torvDrawBlock(1, 0, 0, 0);
    shortDraw.words.resize(3);
    add("game_model_draw_short", 2015, kMODEL, shortDraw);
    add("game_turn_test", 2000, kMODEL, torVtestBlock(0, 90, 0, 0));
    add("game_turn_test_wild", 2000, kMODEL, torVtestBlock(nan, 1e30f, -1e30f, 99));
    add("game_turn_test_counter", 2000, kQUAD, torVtestBlock(10, 20, 30, -5));
}

} // namespace layoutgen
