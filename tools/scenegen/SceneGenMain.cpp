// scenegen: writes sample scene files.
//
//     scenegen <directory>            basic.efo, basic.efz, separate_image.efo, the well-formed
//                                     and the damaged variants
//     scenegen --corpus <directory>   the fuzz seeds alone (well-formed and damaged variants)
//     scenegen --car <directory>      the generated car folder (data/CAR/... under the directory)
//     scenegen --renderer <directory> the renderer's fixed files below <directory>/data/
//                                     and the race particles' files

#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/ParticleSceneGen.h"
#include "tools/scenegen/RendererSceneGen.h"
#include "tools/scenegen/SceneGen.h"

#include "core/morvane/System.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool corpus = argc == 3 && std::strcmp(argv[1], "--corpus") == 0;
    const bool car = argc == 3 && std::strcmp(argv[1], "--car") == 0;
    const bool renderer = argc == 3 && std::strcmp(argv[1], "--renderer") == 0;
    if (argc != 2 && !corpus && !car && !renderer) {
        std::fprintf(stderr, "usage: scenegen [--corpus | --car | --renderer] <directory>\n");
        return 2;
    }
    if (car) {
        morvane::System::initializeSystem(0, nullptr);
        const bool written = scenegen::writeCarFolder(argv[2], scenegen::CarFolder());
        morvane::System::terminateSystem();
        return written ? 0 : 1;
    }
    const std::string dir = std::string(argv[argc - 1]) + "/";
    morvane::System::initializeSystem(0, nullptr);
    if (renderer) {
        const bool written = scenegen::writeRendererFiles(argv[2]) && scenegen::writeParticleFiles(argv[2]);
        if (!written)
            std::fprintf(stderr, "scenegen: cannot write the renderer's files below %s/data\n",
                         argv[2]);
        morvane::System::terminateSystem();
        return written ? 0 : 1;
    }
    int failures = 0;
    auto put = [&failures, &dir](const std::string& name, const scenegen::Bytes& bytes) {
        if (bytes.empty() || !scenegen::writeFile(dir + name, bytes)) {
            std::fprintf(stderr, "scenegen: cannot write %s\n", (dir + name).c_str());
            ++failures;
        }
    };
    for (const scenegen::Variant& v : scenegen::wellFormedVariants())
        put(v.name, v.bytes);
    for (const scenegen::Variant& v : scenegen::damagedVariants())
        put(v.name, v.bytes);
    if (!corpus)
        put("basic.efz", scenegen::writeScene(scenegen::SceneSpec(), "efz"));
    morvane::System::terminateSystem();
    return failures ? 1 : 0;
}
