// cuegen DATA_FOLDER: writes the cars' cue sheets under DATA_FOLDER/SOUND/vmr and the named cues'
// archive sheet DATA_FOLDER/SOUND/torv4.qko with its archive torv4.afs.
#include "core/morvane/System.h"
#include "tools/cuegen/CueGen.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cuegen DATA_FOLDER\n");
        return 2;
    }
    morvane::System::initializeSystem(0, nullptr);
    std::string error;
    const bool ok = cuegen::writeSoundFolder(argv[1], &error);
    morvane::System::terminateSystem();
    if (!ok) {
        std::fprintf(stderr, "cuegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
