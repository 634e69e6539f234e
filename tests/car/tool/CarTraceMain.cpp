// cartrace: the driving core's golden traces (tests/car/GoldenTrace.h) run by the program they
// are built into, for the optimised build that runs no tests. From the repository top:
//     cartrace [--check] [FILE...]   compares each trace with its file; status 0 when all agree
//                                    bit for bit, 1 with the first difference of each that does
//                                    not, 2 on a usage or file error
//     cartrace --write [FILE...]     writes the runs to their files (regenerates them)
// A FILE names its trace by its last component (golden_lap.txt, ...); without one, every trace
// and its file under tests/car/data/.
#include "tests/car/CarHarness.h"
#include "tests/car/GoldenTrace.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace car_harness;

int main(int argc, char** argv)
{
    bool writing = false;
    std::vector<std::pair<const golden::Trace*, std::string>> jobs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write") == 0) {
            writing = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            writing = false;
        } else if (argv[i][0] != '-') {
            const golden::Trace* trace = golden::traceOfFile(argv[i]);
            if (trace == nullptr) {
                std::fprintf(stderr, "cartrace: %s names no trace\n", argv[i]);
                return 2;
            }
            jobs.emplace_back(trace, argv[i]);
        } else {
            std::fprintf(stderr, "usage: cartrace [--check | --write] [FILE...]\n");
            return 2;
        }
    }
    if (jobs.empty())
        for (const golden::Trace& t : golden::traces())
            jobs.emplace_back(&t, golden::fileOf(".", t));
    // The runs work in a data folder of their own, which becomes the working folder.
    for (auto& job : jobs)
        job.second = std::filesystem::absolute(job.second).lexically_normal().string();

    std::string error;
    if (!Data::setUp(&error)) {
        std::fprintf(stderr, "cartrace: no data folder: %s\n", error.c_str());
        return 2;
    }
    int status = 0;
    for (const auto& [trace, file] : jobs) {
        const std::vector<std::string> actual = trace->run();
        if (writing) {
            if (!golden::write(file, actual, &error)) {
                std::fprintf(stderr, "cartrace: %s\n", error.c_str());
                status = 2;
                break;
            }
            std::printf("cartrace: wrote %zu lines of the %s to %s\n", actual.size(), trace->name, file.c_str());
            continue;
        }
        std::vector<std::string> expected;
        if (!golden::read(file, &expected, &error)) {
            std::fprintf(stderr, "cartrace: %s\n", error.c_str());
            status = 2;
            break;
        }
        const std::string difference = golden::compare(expected, actual);
        if (!difference.empty()) {
            std::printf("cartrace: the %s differs from %s\n%s\n", trace->name, file.c_str(), difference.c_str());
            status = 1;
            continue;
        }
        std::printf("cartrace: %zu lines of the %s agree with %s\n", actual.size(), trace->name, file.c_str());
    }
    Data::leave();
    return status;
}
