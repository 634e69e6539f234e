#pragma once
// State of one open handle of the sector file system. Every member function is called with the
// file server's lock held; the server owns the handles and the worker that runs their reads.

#include <cstdint>
#include <memory>

namespace soundkit {

class HostFile;
struct Transfer;

class AdxfFile
{
public:
    // firstSector and sectorCount are the file's range within the host file; byteSize the bytes
    // it covers (less than sectorCount whole sectors when its last sector is partial).
    AdxfFile(std::shared_ptr<HostFile> host, int32_t firstSector, int32_t sectorCount,
             int64_t byteSize);
    ~AdxfFile();
    AdxfFile(const AdxfFile&) = delete;
    AdxfFile& operator=(const AdxfFile&) = delete;

    int32_t status() const { return _status; }
    int32_t sectorsRead() const { return _sectorsRead; }
    int32_t position() const { return _position; }
    int32_t sizeInSectors() const { return _sectorCount; }
    int64_t sizeInBytes() const { return _byteSize; }
    bool reading() const;
    // The running read's transfer, null when none.
    const std::shared_ptr<Transfer>& transfer() const { return _transfer; }

    int32_t seek(int32_t offset, int32_t origin);

    // Prepares a read of sectorCount sectors at the position into buffer; on success the handle
    // is reading and `transfer` is the work for the file worker. Returns the sectors that will
    // be read, or an error with nothing changed.
    int32_t startRead(int32_t sectorCount, void* buffer, uint32_t pumpsToHold, bool failInjected,
                      std::shared_ptr<Transfer>& transfer);

    // ADXF_Stop and ADXF_StopNw.
    void stop();
    void stopRequest();

    // Lets go of a running read for good (the handle is being closed).
    void abandon();

    // One step of the main server: publish progress, end a complete or stopped read.
    void pump();

private:
    void endStopped();

    std::shared_ptr<HostFile> _host;
    int32_t _firstSector;
    int32_t _sectorCount;
    int64_t _byteSize;
    int32_t _position = 0;
    int32_t _status;
    int32_t _sectorsRead = 0;
    std::shared_ptr<Transfer> _transfer; // the running read, null when none
    uint32_t _pumpsToHold = 0;           // pumps to let pass after the transfer is complete
    bool _stopPending = false;           // ADXF_StopNw asked; the next pump ends the read
};

} // namespace soundkit
