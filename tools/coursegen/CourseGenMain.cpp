// coursegen: writes the course files of gamedbgen's courses (the full set, or the small set with
// --small) below a data folder, as data/COURSE/<section>/..., or with --seeds the fuzz seeds of
// road_file, light_file and model_index below a corpus folder, or with --camera the replay
// cameras' two courses (paths and corners) below a data folder, or with --objects the full set's
// scenery (every course's road, hills, skies, blender files, trees, spectators and visibility
// tables in every time of day and weather) and the rain ripple, the talks' versus strips naming
// the story's rivals, every course's map (COURSE/<section>/navimap.nav), the car selection's stand with
// its four settings, the developer course viewer's default test course
// (TEST/VIEWER/COURSE/<time>_<weather>/) and the occlusion queries' unit cube below a data
// folder, and "COURSE.xaf" with that scenery and the maps added to gamedbgen's entries.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/morvane/System.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/scenegen/DemoSceneGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/coursegen/CourseScenery.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: coursegen [--small] <data folder>\n"
                         "       coursegen --seeds <corpus folder>\n"
                         "       coursegen --camera <data folder>\n"
                         "       coursegen --objects <data folder>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) {
        if (!coursegen::writeSeeds(argv[2], &error)) {
            std::fprintf(stderr, "coursegen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--camera") == 0) {
        if (!coursegen::writeCameraCourses(argv[2], &error)) {
            std::fprintf(stderr, "coursegen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--objects") == 0) {
        // The scene classes write the scenery: the object system runs for the call.
        morvane::System::initializeSystem(0, nullptr);
        // The game's data: the full set, every course with its scenery in every set.
        const gamedbgen::Model full = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        const bool written = coursegen::writeCourseScenery(full, argv[2], &error) &&
                             coursegen::writeCourseMaps(full, argv[2], &error) &&
                             coursegen::writeSelectorObjects(argv[2], &error) &&
                             coursegen::writeViewerCourses(argv[2], &error) &&
                             coursegen::writeSceneryArchive(full, argv[2], &error);
        // The talks' versus strips name the story's rivals.
        if (written && !scenegen::writeVersusFiles(argv[2], gamedbgen::versusTitles(full))) {
            morvane::System::terminateSystem();
            std::fprintf(stderr, "coursegen: cannot write the versus strips below %s\n", argv[2]);
            return 1;
        }
        morvane::System::terminateSystem();
        if (!written) {
            std::fprintf(stderr, "coursegen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    gamedbgen::SetSize size = gamedbgen::SetSize::Full;
    int at = 1;
    if (argc == 3 && std::strcmp(argv[1], "--small") == 0) {
        size = gamedbgen::SetSize::Small;
        at = 2;
    }
    if (at != argc - 1 || argv[at][0] == '-')
        return usage();
    if (!coursegen::writeCourseFiles(gamedbgen::makeModel(size), argv[at], &error)) {
        std::fprintf(stderr, "coursegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
