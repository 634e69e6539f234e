// cartrace: the driving core's golden trace (tests/car/GoldenTrace.h) run by the program it is
// built into, for the optimised build that runs no tests. From the repository top:
//     cartrace [--check] [FILE]   compares the run with FILE; status 0 when they agree bit for
//                                 bit, 1 with the first difference when not, 2 on a usage or
//                                 file error
//     cartrace --write [FILE]     writes the run to FILE (regenerates the golden file)
// FILE defaults to tests/car/data/golden_lap.txt.
#include "tests/car/CarHarness.h"
#include "tests/car/GoldenTrace.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    bool writing = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write") == 0)
            writing = true;
        else if (std::strcmp(argv[i], "--check") == 0)
            writing = false;
        else if (argv[i][0] != '-' && file.empty())
            file = argv[i];
        else {
            std::fprintf(stderr, "usage: cartrace [--check | --write] [FILE]\n");
            return 2;
        }
    }
    if (file.empty())
        file = car_harness::golden::defaultFile(".");
    // The run works in a data folder of its own, which becomes the working folder.
    file = std::filesystem::absolute(file).string();

    std::string error;
    if (!car_harness::Data::setUp(&error)) {
        std::fprintf(stderr, "cartrace: no data folder: %s\n", error.c_str());
        return 2;
    }
    const std::vector<std::string> actual = car_harness::golden::run();
    car_harness::Data::leave();
    if (writing) {
        if (!car_harness::golden::write(file, actual, &error)) {
            std::fprintf(stderr, "cartrace: %s\n", error.c_str());
            return 2;
        }
        std::printf("cartrace: wrote %zu lines to %s\n", actual.size(), file.c_str());
        return 0;
    }
    std::vector<std::string> expected;
    if (!car_harness::golden::read(file, &expected, &error)) {
        std::fprintf(stderr, "cartrace: %s\n", error.c_str());
        return 2;
    }
    const std::string difference = car_harness::golden::compare(expected, actual);
    if (!difference.empty()) {
        std::printf("cartrace: the run differs from %s\n%s\n", file.c_str(), difference.c_str());
        return 1;
    }
    std::printf("cartrace: %zu lines agree with %s\n", actual.size(), file.c_str());
    return 0;
}
