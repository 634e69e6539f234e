// Fuzz target: any bytes as a visibility file, read through the manager's loader for 64
// candidates (from a temporary file, as the game reads it) and through the parse itself; what is
// taken must be within its bounds and read back the same after it is written again.
#include "course/model/cVisibleManager.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr size_t kCandidates = 64;

std::string temporaryPath()
{
    static const std::string path = "/tmp/visibility_fuzz_" + std::to_string(getpid()) + ".tbl";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<_sSerial::_sVector3d> points;
    cVisibleManager::Lists lists;
    const bool parsed = cVisibleManager::parse(data, size, 242, kCandidates, &points, &lists);
    if (parsed) {
        for (const auto& [index, ids] : lists) {
            if (index >= points.size())
                __builtin_trap();
            for (uint16_t id : ids)
                if (id >= kCandidates)
                    __builtin_trap();
        }
        const std::string again = cVisibleManager::build(242, points, lists);
        std::vector<_sSerial::_sVector3d> points2;
        cVisibleManager::Lists lists2;
        if (!cVisibleManager::parse(reinterpret_cast<const uint8_t*>(again.data()), again.size(),
                                    242, kCandidates, &points2, &lists2) ||
            lists2 != lists || points2.size() != points.size())
            __builtin_trap();
    }
    const std::string path = temporaryPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (written) {
        cVisibleManager manager;
        manager.abFlag.assign(kCandidates, 0);
        if (manager.loadFile(path.c_str(), 242) != parsed)
            __builtin_trap();
        if (parsed && manager.mapList != lists)
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
