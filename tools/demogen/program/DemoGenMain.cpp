// demogen DATA_FOLDER: writes the attract mix and its clips, the time attack result's rival
// comments and the story talks below the data folder.
// demogen --names FILE: writes the table of names the cut-scene player is built with
// (media/cutscene/DemoNames.def).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/coursegen/CourseGen.h"
#include "tools/demogen/DemoGen.h"
#include "tools/demogen/DemoTalks.h"

int main(int argc, char** argv)
{
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "--names") == 0) {
        const std::string text = demogen::namesDef(gamedbgen::makeModel(gamedbgen::SetSize::Full));
        if (!coursegen::writeWhole(argv[2], text, &error)) {
            std::fprintf(stderr, "demogen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: demogen DATA_FOLDER | demogen --names FILE\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!demogen::writeMix(folder, &error) || !demogen::writeComments(folder, &error)
        || !demogen::writeTalks(folder, &error)) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
