// Replays a fuzz target's corpus in the normal build: every file named on the command line after
// the target's name, or found in a folder named there, is fed once to the target. A crash or a
// sanitizer report fails the run, so every input that once broke a parser stays fixed.
//
//     fuzz_driver TARGET FILE_OR_FOLDER...
#include "fuzz/driver/FuzzTargets.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool replayFile(const rcfuzz::Target& target, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A copy of exactly the file's size, so that reads past the end are caught by the sanitizer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    target.testOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TARGET FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    const rcfuzz::Target* target = rcfuzz::findTarget(argv[1]);
    if (target == nullptr)
        return 2;
    if (target->initialize)
        target->initialize(&argc, &argv);
    int count = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    ok = replayFile(*target, entry.path()) && ok;
                    ++count;
                }
            }
        } else {
            ok = replayFile(*target, arg) && ok;
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    if (count == 0) {
        std::fprintf(stderr, "no corpus inputs found\n");
        return 1;
    }
    return ok ? 0 : 1;
}
