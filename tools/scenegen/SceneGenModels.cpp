/*
 * Fills in SceneSpec values for two small test models and returns them; turning one into bytes is
 * writeScene's work, so nothing here touches a file. The lists in a spec are matched by position,
 * so their order carries meaning.
 */
#include "tools/scenegen/SceneGenModels.h"

namespace scenegen {

SceneSpec boneQuadModel(const std::string& name, float half, uint32_t colour)
{
    SceneSpec spec;
    spec.name = name;
    spec.textures = 1;
    spec.textureSize = 2;
    spec.bones = 1;
    BoneLook root;
    root.shapeHeader = 0;
    spec.boneLooks = {root};
    spec.shapeLooks = {flatQuad(-half, -half, half, half, false, colour)};
    spec.stateShaderNames = {"s_L"};
    return spec;
}

SceneSpec threeHeaderCarModel(const std::string& name, const std::string& carShader,
                              const float carColour[4], uint32_t colour)
{
    SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = 3;
    spec.textures = 1;
    spec.textureSize = 2;
    spec.bones = 1;
    BoneLook root;
    root.shapeHeader = 0;
    spec.boneLooks = {root};
    // Neighbouring quads share an edge, at x -1 and x 1, so the three form one strip 6 wide
    // without gaps.
    spec.shapeLooks = {flatQuad(-3, -1, -1, 1, false, colour), flatQuad(-1, -1, 1, 1, false, colour),
                       flatQuad(1, -1, 3, 1, false, colour)};
    spec.stateShaderNames = {carShader, "", "s_L"};
    SceneSpec::UserParameter car{"nuvoSA_color", carColour[0], carColour[1], carColour[2],
                                 carColour[3]};
    SceneSpec::UserParameter other{"nuvoSA_colorB", 0.5f, 0.5f, 0.5f, 0.5f};
    // The outer list goes by state: its single element gives header 0's state both parameters.
    spec.stateUserParameters = {{car, other}};
    return spec;
}

} // namespace scenegen
