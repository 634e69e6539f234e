// layoutgen: writes sample layout native data and the layout_load fuzz seeds.
//
//     layoutgen <directory>            basic.vld, small.vld, the well-formed and the damaged
//                                      variants (<name>.vld)
//     layoutgen --corpus <directory>   the fuzz seeds alone (native data and resources in one)
//     layoutgen --game <data folder>   the game's own layouts (GameLayouts.def) under
//                                      VELOTRA/INI/, VELOTRA/JP/ and VELOTRA/EN/
//     layoutgen --marker STEM TRUNK BRANCH LEAF MOMLIST WIDTH HEIGHT
//                                      where that module list's screen quad lies in a window
//                                      of that size and its colour: "x y half 0xAARRGGBB"

#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenGame.h"

#include "core/morvane/System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 9 && std::strcmp(argv[1], "--marker") == 0) {
        uint32_t v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = uint32_t(std::strtoul(argv[3 + i], nullptr, 10));
        const layoutgen::GameMarker m = layoutgen::gameListMarker(argv[2], v[0], v[1], v[2],
                                                                  int32_t(v[4]), int32_t(v[5]));
        std::printf("%d %d %d 0x%08X\n", int(m.x), int(m.y), int(m.half),
                    unsigned(layoutgen::gameListColour(argv[2], v[0], v[1], v[2], v[3])));
        return 0;
    }
    const bool corpus = argc == 3 && std::strcmp(argv[1], "--corpus") == 0;
    const bool game = argc == 3 && std::strcmp(argv[1], "--game") == 0;
    if (argc != 2 && !corpus && !game) {
        std::fprintf(stderr, "usage: layoutgen [--corpus | --game] <directory>\n");
        return 2;
    }
    const std::string dir = std::string(argv[argc - 1]) + "/";
    morvane::System::initializeSystem(0, nullptr);
    int failures = 0;
    auto put = [&failures, &dir](const std::string& name, const layoutgen::Bytes& bytes) {
        if (!layoutgen::writeFile(dir + name, bytes)) {
            std::fprintf(stderr, "layoutgen: cannot write %s\n", (dir + name).c_str());
            ++failures;
        }
    };
    if (game) {
        failures += layoutgen::writeGameLayouts(argv[2]);
    } else if (corpus) {
        for (const layoutgen::Variant& v : layoutgen::fuzzSeeds())
            put(v.name, v.bytes);
    } else {
        for (const layoutgen::Variant& v : layoutgen::wellFormedVldVariants())
            put(v.name + ".vld", v.bytes);
        for (const layoutgen::Variant& v : layoutgen::damagedVldVariants())
            put(v.name + ".vld", v.bytes);
    }
    morvane::System::terminateSystem();
    return failures ? 1 : 0;
}
