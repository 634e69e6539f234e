/*
 * Finds a fuzz target by exact name in the generated table; a null or unknown name lists the known
 * ones on standard error and gives null.
 */
#include "fuzz/driver/FuzzTargets.h"

#include <cstdio>
#include <cstring>

namespace rcfuzz {

const Target* findTarget(const char* name)
{
    if (name != nullptr) {
        for (size_t i = 0; i < kTargetCount; ++i) {
            if (std::strcmp(kTargets[i].name, name) == 0)
                return &kTargets[i];
        }
    }
    std::fprintf(stderr, "unknown fuzz target \"%s\"; the targets are:\n", name ? name : "");
    for (size_t i = 0; i < kTargetCount; ++i)
        std::fprintf(stderr, "  %s\n", kTargets[i].name);
    return nullptr;
}

} // namespace rcfuzz
