// Whole-file reads and one-step replacements over nuvo::HostFile.
#include "cabinet/amFile.h"

#include "core/nuvoset/HostFile.h"

#include <cstdint>

using nuvo::HostFile;

bool amFileReadExact(const std::string& path, size_t size, std::vector<unsigned char>& bytes)
{
    HostFile file;
    if (file.open(path.c_str(), HostFile::MODE_READ) != HostFile::RESULT_OK || !file.isRegular())
        return false;
    uint64_t length = 0;
    if (file.size(&length) != HostFile::RESULT_OK || length != size)
        return false;
    bytes.resize(size);
    size_t done = 0;
    return file.readAt(bytes.data(), size, 0, &done) == HostFile::RESULT_OK && done == size;
}

bool amFileReplace(const std::string& path, const void* data, size_t size, bool flush)
{
    const std::string temporary = path + ".tmp";
    {
        HostFile file;
        if (file.open(temporary.c_str(), HostFile::MODE_WRITE) != HostFile::RESULT_OK)
            return false;
        size_t done = 0;
        if (file.write(data, size, &done) != HostFile::RESULT_OK
            || (flush && file.sync() != HostFile::RESULT_OK))
            return false;
    }
    if (HostFile::rename(temporary.c_str(), path.c_str()) != HostFile::RESULT_OK)
        return false;
    // The new name reaches the medium with the folder's entries. The rename is already visible,
    // so a folder that cannot be flushed does not make the write a failure.
    if (flush) {
        const size_t slash = path.find_last_of('/');
        amFileFlush(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    }
    return true;
}

bool amFileFlush(const std::string& path)
{
    HostFile file;
    return file.open(path.c_str(), HostFile::MODE_READ) == HostFile::RESULT_OK
           && file.sync() == HostFile::RESULT_OK;
}
