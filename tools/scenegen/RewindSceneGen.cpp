/*
 * Writes two small scene files, a solid picture and one split into a left and a right colour, into
 * a folder below the data directory. Each picture becomes the explicit texels of a SceneSpec with
 * no shapes and no bones, which writeScene turns into bytes.
 */
#include "tools/scenegen/RewindSceneGen.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "tools/scenegen/SceneGen.h"

namespace scenegen {

bool writeRewindLoadingPictures(const std::string& dataDir)
{
    const std::string folder = dataDir + "/ADVERTISE";
    // The result goes untested because the folder may exist already; one that cannot be made shows
    // when writeFile fails.
    mkdir(folder.c_str(), 0755);
    const uint32_t n = kRewindPictureSize;
    std::vector<uint32_t> split(n * n);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x)
            split[y * n + x] = x < n / 2 ? kRewindPicture2Left : kRewindPicture2Right;
    const std::vector<uint32_t> pictures[2] = {std::vector<uint32_t>(n * n, kRewindPicture1Colour),
                                               split};
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        SceneSpec spec;
        spec.name = "RewindLoading" + std::to_string(i + 1);
        spec.shapeHeaders = 0;
        spec.bones = 0;
        spec.textures = 1;
        spec.textureSize = n;
        spec.textureTexels = {pictures[i]};
        const std::string path = folder + "/" + spec.name + ".efo";
        const Bytes bytes = writeScene(spec);
        if (bytes.empty() || !writeFile(path, bytes)) {
            std::fprintf(stderr, "scenegen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace scenegen
