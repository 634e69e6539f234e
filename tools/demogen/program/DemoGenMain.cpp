// demogen DATA_FOLDER: writes the attract mix and its clips, and the time attack result's rival
// comments, below the data folder.
#include <cstdio>
#include <string>

#include "tools/demogen/DemoGen.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: demogen DATA_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string error;
    if (!demogen::writeMix(folder, &error) || !demogen::writeComments(folder, &error)) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
