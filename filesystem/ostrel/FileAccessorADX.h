#pragma once
// A file accessor over one file handle of the sound kit's sector file system. The range is a
// window of the kit's file; positions are reported relative to its first sector and reads never
// run past its end.
#include <cstdint>

#include "filesystem/ostrel/FileAccessor.h"

namespace soundkit {
class AdxfFile;
}

namespace ostrel {

// The kit's file status 0 to 4 as accessor status: invalid and error are errors, stopped is
// idle, reading is busy, read end is finished.
extern const uint32_t sg_status_tbl[5];

class FileAccessorADX : public FileAccessor
{
public:
    FileAccessorADX();
    ~FileAccessorADX() override;

    bool open(const char* path, OpenInfo* range, bool owns) override;
    void close() override;
    long getSize() override;
    long getRealSize() override;
    long seek(long offset, SeekMethod method) override;
    long readRequest(void* buffer, long sectors) override;
    long getReadSectorCount() override;
    long read(void* buffer, long sectors) override;
    long stopRequest() override;
    long stop() override;
    long execute() override;
    long getStatus() override;
    long setRange(long firstSector, long sectorCount) override;
    bool isOpened() const override;
    void* getRawHandle() const override;
    virtual long tell();

    long getRangeStart() const { return _rangeStart; }
    long getRangeCount() const { return _rangeCount; }

private:
    void refreshStatus();

    uint32_t _status;
    bool _bOwnsHandle;
    uint32_t _rangeStart;
    uint32_t _rangeCount;
    soundkit::AdxfFile* _handle;
    // The kit refused the last read start, or the last range could not be reached: reported as
    // an error until the next range or stop, so that a poll never mistakes an older read's end
    // for this one's.
    bool _bRefused;
};

} // namespace ostrel
