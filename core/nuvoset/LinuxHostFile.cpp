// Host files over the POSIX descriptors of Linux.
#include "core/nuvoset/HostFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace nuvo {

namespace {

// What each errno of the calls used here means to a caller; any other is RESULT_IO_ERROR.
const struct
{
    int error;
    HostFile::Result result;
} kErrorResults[] = {
    {ENOENT, HostFile::RESULT_NOT_FOUND}, {ENOTDIR, HostFile::RESULT_NOT_FOUND},
    {EACCES, HostFile::RESULT_DENIED},    {EPERM, HostFile::RESULT_DENIED},
    {EROFS, HostFile::RESULT_DENIED},     {EISDIR, HostFile::RESULT_IS_DIRECTORY},
    {ENOSPC, HostFile::RESULT_NO_SPACE},  {EDQUOT, HostFile::RESULT_NO_SPACE},
    {EFBIG, HostFile::RESULT_NO_SPACE},   {EINVAL, HostFile::RESULT_INVALID},
    {EBADF, HostFile::RESULT_INVALID},    {ENAMETOOLONG, HostFile::RESULT_INVALID},
};

HostFile::Result resultOf(int error)
{
    for (const auto& entry : kErrorResults) {
        if (entry.error == error)
            return entry.result;
    }
    return HostFile::RESULT_IO_ERROR;
}

// The open flags of each mode, in the order of HostFile::Mode.
const int kModeFlags[] = {
    O_RDONLY,                     // MODE_READ
    O_WRONLY | O_CREAT | O_TRUNC, // MODE_WRITE
    O_RDWR,                       // MODE_READ_WRITE
    O_RDWR | O_CREAT,             // MODE_CREATE
};

// One system call moves at most this much; larger requests are split so that the count always
// fits ssize_t.
constexpr size_t kMaxTransfer = size_t(1) << 30;

// Moves count bytes with step(done so far, piece) -> bytes moved, 0 at the end, or -1 with errno:
// repeats interrupted and partial steps, and stops early only at the end or at an error.
template <class Step>
HostFile::Result repeat(size_t count, size_t* done, Step step)
{
    while (*done < count) {
        const size_t remaining = count - *done;
        const ssize_t moved = step(*done, remaining < kMaxTransfer ? remaining : kMaxTransfer);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            return resultOf(errno);
        }
        if (moved == 0)
            break;
        *done += static_cast<size_t>(moved);
    }
    return HostFile::RESULT_OK;
}

} // namespace

HostFile::~HostFile()
{
    close();
}

HostFile::Result HostFile::open(const char* path, Mode mode)
{
    close();
    if (!path || path[0] == '\0' || mode < 0
        || mode >= int(sizeof kModeFlags / sizeof kModeFlags[0]))
        return RESULT_INVALID;
    // A read-only open of a pipe would wait for a writer; without waiting it opens, and the
    // reads are made blocking again below.
    const int flags = kModeFlags[mode] | (mode == MODE_READ ? O_NONBLOCK : 0);
    int descriptor;
    do {
        descriptor = ::open(path, flags | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return resultOf(errno);
    if (mode == MODE_READ) {
        const int status = ::fcntl(descriptor, F_GETFL);
        if (status < 0 || ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(descriptor);
            return resultOf(error);
        }
    }
    _descriptor = descriptor;
    return RESULT_OK;
}

void HostFile::close()
{
    if (_descriptor < 0)
        return;
    // Linux frees the descriptor even when close reports EINTR: a retry could close another
    // thread's new file.
    ::close(_descriptor);
    _descriptor = -1;
}

bool HostFile::isRegular() const
{
    struct stat info
    {};
    return _descriptor >= 0 && ::fstat(_descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

HostFile::Result HostFile::readAt(void* destination, size_t count, uint64_t offset,
                                  size_t* done) const
{
    *done = 0;
    if (_descriptor < 0 || (!destination && count) || offset > uint64_t(LLONG_MAX))
        return RESULT_INVALID;
    unsigned char* out = static_cast<unsigned char*>(destination);
    return repeat(count, done, [&](size_t at, size_t n) -> ssize_t {
        // Past the largest offset the host can name there is nothing to read.
        if (offset + at > uint64_t(LLONG_MAX))
            return 0;
        return ::pread(_descriptor, out + at, n, static_cast<off_t>(offset + at));
    });
}

HostFile::Result HostFile::read(void* destination, size_t count, size_t* done)
{
    *done = 0;
    if (_descriptor < 0 || (!destination && count))
        return RESULT_INVALID;
    unsigned char* out = static_cast<unsigned char*>(destination);
    return repeat(count, done,
                  [&](size_t at, size_t n) { return ::read(_descriptor, out + at, n); });
}

HostFile::Result HostFile::write(const void* data, size_t count, size_t* done)
{
    *done = 0;
    if (_descriptor < 0 || (!data && count))
        return RESULT_INVALID;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    const Result result =
        repeat(count, done, [&](size_t at, size_t n) { return ::write(_descriptor, in + at, n); });
    // A write that takes nothing without an error would be asked again for ever.
    return result == RESULT_OK && *done < count ? RESULT_IO_ERROR : result;
}

HostFile::Result HostFile::size(uint64_t* bytes) const
{
    *bytes = 0;
    if (_descriptor < 0)
        return RESULT_INVALID;
    struct stat info
    {};
    if (::fstat(_descriptor, &info) != 0)
        return resultOf(errno);
    *bytes = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return RESULT_OK;
}

HostFile::Result HostFile::sync()
{
    if (_descriptor < 0)
        return RESULT_INVALID;
    int status;
    do {
        status = ::fsync(_descriptor);
    } while (status != 0 && errno == EINTR);
    return status == 0 ? RESULT_OK : resultOf(errno);
}

bool HostFile::exists(const char* path)
{
    HostFile probe;
    return probe.open(path, MODE_READ) == RESULT_OK;
}

bool HostFile::sameFile(const char* a, const char* b)
{
    if (!a || a[0] == '\0' || !b || b[0] == '\0')
        return false;
    struct stat first, second;
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

HostFile::Result HostFile::rename(const char* from, const char* to)
{
    if (!from || from[0] == '\0' || !to || to[0] == '\0')
        return RESULT_INVALID;
    return ::rename(from, to) == 0 ? RESULT_OK : resultOf(errno);
}

HostFile::Result HostFile::replace(const char* path, const void* data, size_t size, bool flush)
{
    if (!path || path[0] == '\0')
        return RESULT_INVALID;
    const std::string target = path;
    const std::string temporary = target + ".tmp";
    {
        HostFile file;
        Result result = file.open(temporary.c_str(), MODE_WRITE);
        size_t done = 0;
        if (result == RESULT_OK)
            result = file.write(data, size, &done);
        if (result == RESULT_OK && flush)
            result = file.sync();
        if (result != RESULT_OK) {
            // A half-written temporary file would only be found and taken for data later.
            if (file.isOpen())
                ::unlink(temporary.c_str());
            return result;
        }
    }
    const Result renamed = rename(temporary.c_str(), path);
    if (renamed != RESULT_OK)
        ::unlink(temporary.c_str());
    if (renamed != RESULT_OK || !flush)
        return renamed;
    const size_t slash = target.find_last_of('/');
    HostFile folder;
    if (folder.open(slash == std::string::npos ? "." : target.substr(0, slash + 1).c_str(),
                    MODE_READ)
        == RESULT_OK)
        folder.sync();
    return RESULT_OK;
}

} // namespace nuvo
