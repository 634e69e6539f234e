// scenegen: writes sample scene files.
//
//     scenegen <directory>            basic.efo, basic.efz, separate_image.efo, the well-formed
//                                     and the damaged variants
//     scenegen --corpus <directory>   the fuzz seeds alone (well-formed and damaged variants)
//     scenegen --car <directory>      the generated car folder (data/CAR/... under the directory)
//     scenegen --renderer <directory> the renderer's fixed files below <directory>/data/
//                                     and the race particles' files, the talks' pictures,
//                                     the ranking board's and the time-attack result's
//                                     pictures below data/VELOTRA/Resource/ and the game's
//                                     cast below <directory>/data/CHARACTER/
//     scenegen --loading <data folder> the loading screen's pictures 0 to 13 (Japanese and
//                                     English) below VELOTRA/Resource/RAC000/, the story
//                                     ending's staff roll (VELOTRA/Resource/K_ENDING/
//                                     staffroll.efo) and the ghost rewind test's two below
//                                     ADVERTISE/
//     scenegen --primitives <data folder> the developer's model test models below primitive/:
//                                     teapot.efo (a closed box) and torus.efo (a flat square
//                                     seen from both sides), stand-ins of one colour each,
//                                     and the shader model test's probes (primitive/sphere.efo,
//                                     primitive/cube.efo, TEST/monoSphere.efo,
//                                     TEST/SaturationObject.efo)
//     scenegen --cars <directory>     after gamedbgen: the shaped car folders of the last maker
//                                     of the car tables below <directory>/data/CAR and every
//                                     other maker's first car, links to it for that maker's
//                                     other enabled cars, colour files, tuning shop models with
//                                     the shop's backdrop, the garage scene, the selection
//                                     scenes' dialog template and <directory>/sticker.txt

#include "tools/scenegen/BoardSceneGen.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/DemoSceneGen.h"
#include "tools/scenegen/ParticleSceneGen.h"
#include "tools/scenegen/RendererSceneGen.h"
#include "tools/scenegen/RewindSceneGen.h"
#include "tools/scenegen/SceneGen.h"
#include "tools/scenegen/SceneGenCharacter.h"
#include "tools/scenegen/StaffRollSceneGen.h"

#include "core/morvane/System.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace {

// Picture n: one 16 x 16 texture of its own solid colour, the English one a shade darker, so
// that a read-back tells which picture shows.
uint32_t loadingColour(int picture, bool english)
{
    const uint32_t r = 40 + 15 * uint32_t(picture), g = 240 - 15 * uint32_t(picture);
    const uint32_t b = english ? 96 : 160;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool writeLoadingPictures(const std::string& dataDir)
{
    std::string folder;
    for (const char* part : {"/VELOTRA", "/Resource", "/RAC000"}) {
        folder += part;
        mkdir((dataDir + folder).c_str(), 0755);
    }
    bool ok = true;
    for (int picture = 0; picture <= 13; ++picture) {
        for (const bool english : {false, true}) {
            scenegen::SceneSpec spec;
            spec.name =
                std::string(english ? "E_" : "") + "loadingscreen_" + std::to_string(picture);
            spec.shapeHeaders = 0;
            spec.bones = 0;
            spec.textures = 1;
            spec.textureSize = 16;
            spec.textureTexels = {std::vector<uint32_t>(256, loadingColour(picture, english))};
            const std::string path = dataDir + folder + "/" + spec.name + ".efo";
            const scenegen::Bytes bytes = scenegen::writeScene(spec);
            if (bytes.empty() || !scenegen::writeFile(path, bytes)) {
                std::fprintf(stderr, "scenegen: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

bool writePrimitives(const std::string& dataDir)
{
    const std::string folder = dataDir + "/primitive";
    mkdir(folder.c_str(), 0755);
    struct Primitive
    {
        const char* name;
        scenegen::ShapeLook look;
    };
    scenegen::ShapeLook box;
    box.solidBox = true;
    box.boxHalf = 2.0f;
    box.textured = false;
    box.color = 0xFFD08040u;
    const Primitive primitives[] = {
        {"teapot", box},
        {"torus", scenegen::flatQuad(-3.0f, -3.0f, 3.0f, 3.0f, false, 0xFF4080D0u)},
    };
    bool ok = true;
    for (const Primitive& primitive : primitives) {
        scenegen::SceneSpec spec;
        spec.name = primitive.name;
        spec.bones = 0;
        spec.shapeLooks = {primitive.look};
        const std::string path = folder + "/" + primitive.name + ".efo";
        const scenegen::Bytes bytes = scenegen::writeScene(spec);
        if (bytes.empty() || !scenegen::writeFile(path, bytes)) {
            std::fprintf(stderr, "scenegen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const bool corpus = argc == 3 && std::strcmp(argv[1], "--corpus") == 0;
    const bool car = argc == 3 && std::strcmp(argv[1], "--car") == 0;
    const bool renderer = argc == 3 && std::strcmp(argv[1], "--renderer") == 0;
    const bool loading = argc == 3 && std::strcmp(argv[1], "--loading") == 0;
    const bool primitives = argc == 3 && std::strcmp(argv[1], "--primitives") == 0;
    const bool cars = argc == 3 && std::strcmp(argv[1], "--cars") == 0;
    if (argc != 2 && !corpus && !car && !renderer && !loading && !primitives && !cars) {
        std::fprintf(stderr, "usage: scenegen [--corpus | --car | --renderer | --loading | "
                             "--primitives | --cars] <directory>\n");
        return 2;
    }
    if (cars) {
        morvane::System::initializeSystem(0, nullptr);
        const bool written = scenegen::writeGameCars(argv[2]);
        morvane::System::terminateSystem();
        if (!written)
            std::fprintf(stderr, "scenegen: cannot write the fixture cars below %s\n", argv[2]);
        return written ? 0 : 1;
    }
    if (primitives) {
        morvane::System::initializeSystem(0, nullptr);
        const bool written =
            writePrimitives(argv[2]) && scenegen::writeFiles(argv[2], scenegen::probeFiles());
        morvane::System::terminateSystem();
        return written ? 0 : 1;
    }
    if (loading) {
        morvane::System::initializeSystem(0, nullptr);
        const bool written = writeLoadingPictures(argv[2]) && scenegen::writeStaffRoll(argv[2])
                             && scenegen::writeRewindLoadingPictures(argv[2]);
        morvane::System::terminateSystem();
        return written ? 0 : 1;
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
        const bool written =
            scenegen::writeRendererFiles(argv[2]) && scenegen::writeParticleFiles(argv[2])
            && scenegen::writeDemoFiles(argv[2]) && scenegen::writeBoardFiles(argv[2])
            && scenegen::writeGameCast(std::string(argv[2]) + "/data").ok;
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
