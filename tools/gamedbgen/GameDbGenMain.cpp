// gamedbgen: writes the game databases' data folder (the full set, or the small set with
// --small) with the course files of its courses (tools/coursegen), or with --seeds the fuzz seeds of car_tables, course_db, rival_db and game_db below
// a corpus folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: gamedbgen [--small] <data folder>\n"
                         "       gamedbgen --seeds <corpus folder>\n");
    return 2;
}

bool writeSeeds(const std::string& root, const char* target,
                const std::vector<gamedbgen::Seed>& seeds)
{
    const std::filesystem::path folder = std::filesystem::path(root) / target;
    std::error_code ec;
    // A failure recorded in ec is not acted on here. If the folder could not be made, opening the
    // first seed's file below fails and is reported there.
    std::filesystem::create_directories(folder, ec);
    for (const gamedbgen::Seed& seed : seeds) {
        std::ofstream out(folder / seed.name, std::ios::binary);
        out.write(seed.bytes.data(), std::streamsize(seed.bytes.size()));
        // The stream state covers a failed open as well as a failed write, so one check after the
        // write is enough.
        if (!out) {
            std::fprintf(stderr, "gamedbgen: cannot write %s/%s\n", folder.c_str(),
                         seed.name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) {
        const std::string root = argv[2];
        // The && chain stops at the first folder that fails; seed files written before that stay
        // on disk.
        const bool ok = writeSeeds(root, "car_tables", gamedbgen::carTableSeeds())
                        && writeSeeds(root, "course_db", gamedbgen::courseSeeds())
                        && writeSeeds(root, "rival_db", gamedbgen::rivalSeeds())
                        && writeSeeds(root, "game_db", gamedbgen::gameSeeds());
        return ok ? 0 : 1;
    }
    gamedbgen::SetSize size = gamedbgen::SetSize::Full;
    int at = 1;
    if (argc == 3 && std::strcmp(argv[1], "--small") == 0) {
        size = gamedbgen::SetSize::Small;
        at = 2;
    }
    // The folder has to be the last argument. With no arguments at is 1 and argc - 1 is 0, so the
    // test ends before argv[at] is touched; a lone --small reaches the second half and is refused
    // for its dash.
    if (at != argc - 1 || argv[at][0] == '-')
        return usage();
    std::string error;
    const gamedbgen::Model model = gamedbgen::makeModel(size);
    // Both writers get the same model and folder, and the course files are tried only after the
    // data folder succeeded, so error holds the message of the one that failed.
    if (!gamedbgen::writeDataFolder(model, argv[at], &error)
        || !coursegen::writeCourseFiles(model, argv[at], &error)) {
        std::fprintf(stderr, "gamedbgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
