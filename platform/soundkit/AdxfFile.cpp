/*
 * Keeps the position, status and running read of one open file or sector range. startRead
 * describes the work in a Transfer shared with the file worker, and pump later copies its progress
 * into the handle and ends it. A stop sets the transfer's cancelled flag and either ends the read
 * at once or leaves that to the next pump.
 */
#include "platform/soundkit/AdxfFile.h"

#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/HostFile.h"
#include "platform/soundkit/Transfer.h"

#include <algorithm>
#include <utility>

namespace soundkit {

AdxfFile::AdxfFile(std::shared_ptr<HostFile> host, int32_t firstSector, int32_t sectorCount,
                   int64_t byteSize)
    : _host(std::move(host)), _firstSector(firstSector), _sectorCount(sectorCount),
      _byteSize(byteSize), _status(ADXF_STAT_STOP)
{}

AdxfFile::~AdxfFile()
{
    abandon();
}

bool AdxfFile::reading() const
{
    return _status == ADXF_STAT_READING;
}

// Works in 64 bits, so base plus offset cannot overflow. In a file of 10 sectors, -3 from the end
// gives 7; a target of 10, the end itself, is still valid.
int32_t AdxfFile::seek(int32_t offset, int32_t origin)
{
    if (reading()) {
        return ADXF_ERR_BUSY;
    }
    int64_t base = 0;
    switch (origin) {
    case ADXF_SEEK_SET:
        base = 0;
        break;
    case ADXF_SEEK_CUR:
        base = _position;
        break;
    case ADXF_SEEK_END:
        base = _sectorCount;
        break;
    default:
        return ADXF_ERR_PARAM;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > _sectorCount) {
        return ADXF_ERR_RANGE;
    }
    _position = static_cast<int32_t>(target);
    return _position;
}

int32_t AdxfFile::startRead(int32_t sectorCount, void* buffer, uint32_t pumpsToHold,
                            bool failInjected, std::shared_ptr<Transfer>& transfer)
{
    if (buffer == nullptr || sectorCount < 0) {
        return ADXF_ERR_PARAM;
    }
    if (reading()) {
        return ADXF_ERR_BUSY;
    }
    // The checks up to here change nothing, so an error leaves the handle as it was. A read of 0
    // sectors passes even at the end.
    const int32_t left = _sectorCount - _position;
    if (sectorCount > 0 && left <= 0) {
        return ADXF_ERR_RANGE;
    }
    // Example: a 5000-byte file has 3 sectors. At position 2 a request for 4 is clipped to 1
    // sector, at is 4096 and bytes becomes 904.
    const int32_t sectors = std::min(sectorCount, left);
    const int64_t at = static_cast<int64_t>(_position) * ADXF_SECTOR_BYTES;

    std::shared_ptr<Transfer> work = std::make_shared<Transfer>();
    work->file = _host;
    // The range's start shifts only the place in the host file; at stays relative to the range, as
    // _byteSize is.
    work->offset = static_cast<int64_t>(_firstSector) * ADXF_SECTOR_BYTES + at;
    // Behind a partial last sector the file holds fewer bytes than whole sectors.
    work->bytes =
        std::clamp<int64_t>(_byteSize - at, 0, static_cast<int64_t>(sectors) * ADXF_SECTOR_BYTES);
    work->sectors = sectors;
    work->destination = static_cast<unsigned char*>(buffer);
    work->failInjected = failInjected;

    _transfer = work;
    _status = ADXF_STAT_READING;
    _sectorsRead = 0;
    _pumpsToHold = pumpsToHold;
    _stopPending = false;
    transfer = std::move(work);
    return sectors;
}

void AdxfFile::endStopped()
{
    // The caller must have checked that a read is running, as _transfer is used unchecked.
    _transfer->cancelled = true;
    // Nothing is copied after the cancel, so this count is final.
    _sectorsRead = _transfer->sectorsDone;
    _position += _transfer->sectorsDone;
    _transfer.reset();
    _stopPending = false;
    _status = ADXF_STAT_STOP;
}

void AdxfFile::stop()
{
    if (reading()) {
        endStopped();
        return;
    }
    _status = ADXF_STAT_STOP;
}

void AdxfFile::stopRequest()
{
    if (!reading()) {
        _status = ADXF_STAT_STOP;
        return;
    }
    // Cancel now so that the buffer is safe at once; the status follows at the next pump.
    _transfer->cancelled = true;
    _stopPending = true;
}

void AdxfFile::abandon()
{
    if (_transfer) {
        // Dropping the reference alone would not stop the worker, which can hold its own to the
        // transfer.
        _transfer->cancelled = true;
        _transfer.reset();
    }
}

void AdxfFile::pump()
{
    // After abandon the status can still say READING with no transfer left.
    if (!reading() || !_transfer) {
        return;
    }
    // Tested before ended, so a read that completed after the stop request still finishes as STOP,
    // not READEND.
    if (_stopPending) {
        endStopped();
        return;
    }
    _sectorsRead = _transfer->sectorsDone;
    if (!_transfer->ended) {
        return;
    }
    // With a hold of 2, two pumps see the complete transfer and leave the status at READING; the
    // third ends the read.
    if (_pumpsToHold > 0) {
        --_pumpsToHold;
        return;
    }
    // A failed read also moves the position, by the sectors transferred before the failure.
    _position += _transfer->sectorsDone;
    _status = _transfer->failed ? ADXF_STAT_ERROR : ADXF_STAT_READEND;
    _transfer.reset();
}

} // namespace soundkit
