#include "filesystem/ostrel/Volume.h"

#include <cstring>

namespace ostrel {

Volume::Volume() : _path{}, _nSectorSize(kSECTOR_SIZE) {}

Volume::~Volume() = default;

void Volume::setPath(const char* path)
{
    std::memset(_path, 0, sizeof(_path));
    if (path == nullptr)
        return;
    // The buffer stays zero-terminated: at most its size - 1 bytes of the path are kept.
    std::memcpy(_path, path, strnlen(path, sizeof(_path) - 1));
}

} // namespace ostrel
