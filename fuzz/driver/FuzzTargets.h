// The fuzz targets linked into the one fuzz program, found by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rcfuzz {

struct Target {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    // Null where the target has no initialisation of its own.
    int (*initialize)(int* argc, char*** argv);
};

// Generated at configure time (rc_fuzz_program in cmake/Project.cmake).
extern const Target kTargets[];
extern const size_t kTargetCount;

// The target of that name, or null; an unknown name lists the known ones on standard error.
const Target* findTarget(const char* name);

} // namespace rcfuzz
