#pragma once
// The reader behind a file: a range of whole sectors of one file of the medium, read
// synchronously or by a request that is polled once per frame. Positions and lengths are in
// sectors.

namespace ostrel {

class FileAccessor
{
public:
    // The range of a file to open.
    struct OpenInfo
    {
        long firstSector;
        long sectorCount;
    };

    enum SeekMethod {
        SEEK_FROM_START = 0,   // from the start of the range
        SEEK_FROM_CURRENT = 1, // from the current position
        SEEK_FROM_END = 2,     // from the end of the range
    };

    // What getStatus and the read operations report.
    enum Status : unsigned {
        STATUS_IDLE = 0,     // no read running, or the read was stopped
        STATUS_BUSY = 1,     // a read is running
        STATUS_FINISHED = 2, // the last read has ended
        STATUS_ERROR = 3,
    };

    virtual ~FileAccessor() = default;

    // path, range (null: the whole file), whether the accessor owns the handle it opens.
    virtual bool open(const char* path, OpenInfo* range, bool owns) = 0;
    virtual void close() = 0;
    virtual long getSize() = 0;     // sectors
    virtual long getRealSize() = 0; // bytes
    virtual long seek(long offset, SeekMethod method) = 0;
    // Starts reading `sectors` sectors at the current position into buffer; returns the status.
    virtual long readRequest(void* buffer, long sectors) = 0;
    virtual long getReadSectorCount() = 0;
    // Reads and waits; the sectors read, or -1.
    virtual long read(void* buffer, long sectors) = 0;
    virtual long stopRequest() = 0;
    virtual long stop() = 0;
    virtual long execute() = 0;
    virtual long getStatus() = 0;
    virtual long setRange(long firstSector, long sectorCount) = 0;
    virtual bool isOpened() const = 0;
    virtual void* getRawHandle() const = 0;

protected:
    FileAccessor() = default;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
};

} // namespace ostrel
