#include "platform/soundkit/HostFile.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace soundkit {

std::shared_ptr<HostFile> HostFile::open(char const* path)
{
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    int const descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info {};
    // A directory opens read-only too; only regular files have sectors to read.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    HostFile* file = new (std::nothrow) HostFile(descriptor, static_cast<int64_t>(info.st_size));
    if (file == nullptr) {
        ::close(descriptor);
        return nullptr;
    }
    // Our operator new ends the process instead of throwing, so the control block cannot fail.
    return std::shared_ptr<HostFile>(file);
}

HostFile::~HostFile()
{
    ::close(_descriptor);
}

int64_t HostFile::readAt(void* destination, int64_t byteCount, int64_t offset) const
{
    auto* out = static_cast<unsigned char*>(destination);
    int64_t done = 0;
    while (done < byteCount) {
        ssize_t const got = ::pread(_descriptor, out + done, static_cast<size_t>(byteCount - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

}  // namespace soundkit
