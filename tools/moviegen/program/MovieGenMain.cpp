// moviegen DATA_FOLDER: writes the attract movie DATA_FOLDER/ADVERTISE/movie45_j.sfd.
#include "tools/moviegen/MovieGen.h"

#include <cstdio>
#include <string>

// Exit code 2 means a wrong argument count, 1 that writeAdvertise failed with its reason on
// stderr, 0 that the movie was written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: moviegen DATA_FOLDER\n");
        return 2;
    }
    std::string error;
    if (!moviegen::writeAdvertise(argv[1], &error)) {
        std::fprintf(stderr, "moviegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
