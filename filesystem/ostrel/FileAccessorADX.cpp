/*
 * Reads whole sectors through one handle of the sound kit, kept inside a window that open lays
 * over the whole handle and setRange can move or narrow. readRequest starts a read and returns at
 * once; execute pumps the kit, and refreshStatus translates the kit's state into the accessor's.
 * read drives the same steps in a loop until the transfer ends or stalls. A refused read or range
 * sets _bRefused, which hides the kit's state behind STATUS_ERROR until a successful setRange or a
 * stop clears it.
 */
#include "filesystem/ostrel/FileAccessorADX.h"

#include <algorithm>
#include <chrono>

#include "core/dravik/Thread.h"
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Adxm.h"

namespace ostrel {

// refreshStatus uses the kit's status value directly as the index, so the entries must stay in the
// kit's order.
const uint32_t sg_status_tbl[5] = {
    FileAccessor::STATUS_ERROR,    // ADXF_STAT_INVALID
    FileAccessor::STATUS_IDLE,     // ADXF_STAT_STOP
    FileAccessor::STATUS_BUSY,     // ADXF_STAT_READING
    FileAccessor::STATUS_FINISHED, // ADXF_STAT_READEND
    FileAccessor::STATUS_ERROR,    // ADXF_STAT_ERROR
};

namespace {

// A synchronous read whose transfer shows no progress for this long is given up: a stalled
// medium must not hang the caller.
constexpr long kSyncReadStallMs = 10000;
// Pumps made back to back before a synchronous read starts pausing between pumps; short reads
// end within them.
constexpr int kSyncReadSpins = 64;
constexpr long kSyncReadPauseUs = 50;

} // namespace

FileAccessorADX::FileAccessorADX()
    : _status(STATUS_IDLE), _bOwnsHandle(true), _rangeStart(0), _rangeCount(0), _handle(nullptr),
      _bRefused(false)
{}

FileAccessorADX::~FileAccessorADX()
{
    close();
}

bool FileAccessorADX::open(const char* path, OpenInfo* range, bool owns)
{
    close();
    if (path == nullptr)
        return false;
    AdxfHandle handle = nullptr;
    if (range == nullptr) {
        handle = ADXF_Open(path, nullptr);
    } else {
        if (range->firstSector < 0 || range->sectorCount < 0 || range->firstSector > INT32_MAX
            || range->sectorCount > INT32_MAX)
            return false;
        handle = ADXF_OpenRange(path, nullptr, static_cast<int32_t>(range->firstSector),
                                static_cast<int32_t>(range->sectorCount));
    }
    if (handle == nullptr)
        return false;
    _handle = handle;
    _bOwnsHandle = owns;
    _status = STATUS_IDLE;
    // The handle was opened on the requested sectors alone, so the window starts at sector 0 of
    // the handle, not at range->firstSector.
    setRange(0, ADXF_GetFsizeSct(_handle));
    return true;
}

void FileAccessorADX::close()
{
    if (_handle == nullptr || !_bOwnsHandle)
        return;
    ADXF_Close(_handle);
    _handle = nullptr;
    _status = STATUS_IDLE;
    _bRefused = false;
}

long FileAccessorADX::setRange(long firstSector, long sectorCount)
{
    // Counts as refused until the seek below succeeds. A range rejected by the checks leaves the
    // old window in place, but readRequest will not start in it.
    _bRefused = true;
    if (firstSector < 0 || sectorCount < 0 || firstSector > INT32_MAX || sectorCount > INT32_MAX
        || firstSector + sectorCount > INT32_MAX)
        return ADXF_ERR_RANGE;
    _rangeStart = static_cast<uint32_t>(firstSector);
    _rangeCount = static_cast<uint32_t>(sectorCount);
    const int32_t result = ADXF_Seek(_handle, static_cast<int32_t>(firstSector), ADXF_SEEK_SET);
    // A range the kit cannot seek to would let the next read start at the old position.
    _bRefused = result < 0;
    return result;
}

long FileAccessorADX::seek(long offset, SeekMethod method)
{
    const long start = static_cast<long>(_rangeStart);
    const long end = start + static_cast<long>(_rangeCount);
    long target = 0;
    switch (method) {
    case SEEK_FROM_START:
        target = start + offset;
        break;
    case SEEK_FROM_CURRENT:
        target = static_cast<long>(ADXF_Tell(_handle)) + offset;
        break;
    case SEEK_FROM_END:
        target = end + offset;
        break;
    default:
        target = 0;
        break;
    }
    // The end itself is a legal position. With a window of 20 sectors from 100, SEEK_FROM_END with
    // -5 gives 115 and returns 15; with +5 it gives 125, is pulled back to 120 and returns 20.
    target = std::clamp(target, start, end);
    const int32_t result = ADXF_Seek(_handle, static_cast<int32_t>(target), ADXF_SEEK_SET);
    if (result < 0)
        return -1;
    return static_cast<long>(result) - start;
}

long FileAccessorADX::tell()
{
    const int32_t position = ADXF_Tell(_handle);
    if (position < 0)
        return -1;
    return static_cast<long>(position) - static_cast<long>(_rangeStart);
}

// Size of the handle, which a narrower setRange does not change. A kit error is reported as 0,
// like an empty file.
long FileAccessorADX::getSize()
{
    const int32_t sectors = ADXF_GetFsizeSct(_handle);
    return sectors < 0 ? 0 : sectors;
}

long FileAccessorADX::getRealSize()
{
    const int64_t bytes = ADXF_GetFsizeByte(_handle);
    return bytes < 0 ? 0 : static_cast<long>(bytes);
}

long FileAccessorADX::readRequest(void* buffer, long sectors)
{
    // _bRefused also blocks later requests: after one refusal each new read fails until setRange,
    // stop or stopRequest clears the flag. A seek does not clear it.
    if (_handle == nullptr || buffer == nullptr || sectors < 0 || _bRefused) {
        _bRefused = true;
        _status = STATUS_ERROR;
        return _status;
    }
    // Reads stop at the end of the range: an archive entry's read never runs on into the next
    // entry's sectors, whatever the caller asked for.
    const long position = ADXF_Tell(_handle);
    // With a window of 20 sectors from 100 and the position at 110, a request for 50 sectors is
    // cut to 10.
    const long end = static_cast<long>(_rangeStart) + static_cast<long>(_rangeCount);
    if (position >= 0 && position <= end)
        sectors = std::min(sectors, end - position);
    if (ADXF_ReadNw(_handle, static_cast<int32_t>(std::min<long>(sectors, INT32_MAX)), buffer)
        < 0) {
        _bRefused = true;
        _status = STATUS_ERROR;
        return _status;
    }
    refreshStatus();
    return _status;
}

long FileAccessorADX::getReadSectorCount()
{
    const int32_t sectors = ADXF_GetNumReadSct(_handle);
    return sectors < 0 ? 0 : sectors;
}

long FileAccessorADX::read(void* buffer, long sectors)
{
    readRequest(buffer, sectors);
    auto lastProgress = std::chrono::steady_clock::now();
    long lastCount = 0;
    for (int spins = 0; _status == STATUS_BUSY; ++spins) {
        execute();
        if (_status != STATUS_BUSY)
            break;
        // The stall time runs from the last change of the sector count, not from the start, so a
        // long read that keeps moving is never given up.
        const long count = getReadSectorCount();
        const auto now = std::chrono::steady_clock::now();
        if (count != lastCount) {
            lastCount = count;
            lastProgress = now;
        } else if (now - lastProgress > std::chrono::milliseconds(kSyncReadStallMs)) {
            stop();
            return -1;
        }
        // The first 64 passes, spins 0 to 63, go on without a pause.
        if (spins >= kSyncReadSpins)
            dravik::sleep(kSyncReadPauseUs);
    }
    return _status == STATUS_FINISHED ? getReadSectorCount() : -1;
}

long FileAccessorADX::stopRequest()
{
    ADXF_StopNw(_handle);
    // Must come before refreshStatus, which would otherwise report the old refusal again instead
    // of the kit's state.
    _bRefused = false;
    refreshStatus();
    return _status;
}

long FileAccessorADX::stop()
{
    ADXF_Stop(_handle);
    _bRefused = false;
    refreshStatus();
    return _status;
}

long FileAccessorADX::execute()
{
    // The pump takes no handle: it serves the kit as a whole, not just this accessor's read. The
    // return value says nothing about the read; getStatus does.
    ADXM_ExecMain();
    refreshStatus();
    return 1;
}

long FileAccessorADX::getStatus()
{
    refreshStatus();
    return _status;
}

void FileAccessorADX::refreshStatus()
{
    if (_bRefused) {
        _status = STATUS_ERROR;
        return;
    }
    // A value outside 0 to 4 would index past the table, so it is reported as an error.
    const int32_t kit = ADXF_GetStat(_handle);
    _status = (kit >= 0 && kit < 5) ? sg_status_tbl[kit] : static_cast<uint32_t>(STATUS_ERROR);
}

bool FileAccessorADX::isOpened() const
{
    return _handle != nullptr;
}

void* FileAccessorADX::getRawHandle() const
{
    return _handle;
}

} // namespace ostrel
