#pragma once
// The scene the loading benchmarks time: many shapes of their own state, geometry and display
// list, large DXT5 textures with full chains, a skeleton; about 25 to 50 MiB depending on the
// number of shapes, so that a load is long enough to time against read().
#include <cstdint>

#include "tools/scenegen/SceneGen.h"

namespace benchscene {

inline scenegen::SceneSpec spec(const char* name, uint32_t shapesPerHeader, bool separateImage)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapeHeaders = 8;
    spec.shapesPerHeader = shapesPerHeader;
    spec.verticesPerShape = 7600; // 243200 bytes of vertices, 45588 bytes of indices each
    spec.textures = 16;
    spec.textureSize = 512;
    spec.mipLevels = 0; // full chains
    spec.textureFormat = scenegen::TEXTURE_DXT5;
    spec.bones = 32;
    spec.separateImage = separateImage;
    return spec;
}

} // namespace benchscene
