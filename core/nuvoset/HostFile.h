#pragma once
// A file of the host's own file system, opened by path: positioned and sequential reads,
// sequential writes, size and an existence probe. Errors come back as results, never through
// errno, so callers branch on what went wrong rather than on a platform's numbers.
#include <cstddef>
#include <cstdint>

namespace nuvo {

class HostFile
{
public:
    enum Mode : int {
        MODE_READ = 0,       // an existing file, read only
        MODE_WRITE = 1,      // created, or emptied when it exists; write only
        MODE_READ_WRITE = 2, // an existing file, kept as it is
        MODE_CREATE = 3,     // created, or kept as it is when it exists; read and write
    };
    enum Result {
        RESULT_OK = 0,
        RESULT_NOT_FOUND,    // no such file, or a folder on its path is missing
        RESULT_DENIED,       // the host refuses the access
        RESULT_IS_DIRECTORY, // the path names a folder, which this class cannot write
        RESULT_NO_SPACE,     // the medium or a quota is full
        RESULT_INVALID,      // a null or empty path, an unknown mode, or a file not open
        RESULT_IO_ERROR,     // any other failure of the host or the medium
    };

    HostFile() : _descriptor(-1) {}
    // Closes the file.
    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Closes an open file first. A folder, and a pipe without a writer, open in MODE_READ at once
    // (the open never waits), so that callers that want a regular file check isRegular.
    Result open(const char* path, Mode mode);
    void close();
    bool isOpen() const { return _descriptor >= 0; }
    // False for a folder, a device or a pipe, and when no file is open.
    bool isRegular() const;

    // Reads up to count bytes at offset, retrying interrupted and partial reads; *done is short of
    // count only at the end of the file. Does not move the sequential position.
    Result readAt(void* destination, size_t count, uint64_t offset, size_t* done) const;
    // Reads up to count bytes at the sequential position and moves it on; short only at the end.
    Result read(void* destination, size_t count, size_t* done);
    // Writes all count bytes at the sequential position, retrying partial writes; *done tells how
    // many reached the file when it fails.
    Result write(const void* data, size_t count, size_t* done);
    // The current length in bytes.
    Result size(uint64_t* bytes) const;
    // Takes what was written through to the medium; on a folder opened for reading, its entries.
    // A file renamed into place after this never shows contents that were only in memory.
    Result sync();

    // True when the path names something the process can open for reading.
    static bool exists(const char* path);
    // True when both paths name one file or folder of the host (a link and what it points to,
    // two spellings of one path); false when either cannot be looked up.
    static bool sameFile(const char* a, const char* b);
    // Gives a file a new name in one step, replacing a file of that name: a reader finds the old
    // file or the new one, never neither and never a mixture.
    static Result rename(const char* from, const char* to);
    // Replaces the file at path by `size` bytes in one step: written to "<path>.tmp", taken to the
    // medium (when `flush`), renamed over path, then the folder's entries taken to the medium
    // (when `flush`). A process killed at any point leaves path either as it was or with all of
    // the new bytes; the flushes extend that to a power loss. On a failure of the write, the flush
    // or the rename, path is unchanged. A folder whose entries cannot be flushed is no failure:
    // the rename is already visible.
    static Result replace(const char* path, const void* data, size_t size, bool flush);

private:
    int _descriptor;
};

} // namespace nuvo
