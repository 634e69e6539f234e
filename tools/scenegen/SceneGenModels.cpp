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

} // namespace scenegen
