#pragma once
// One read handed from a handle to the file worker.
//
// The worker reads the medium into a buffer of its own and copies each chunk into the caller's
// buffer while holding the file server's lock, after checking the cancelled flag. So once a
// stop or close has set that flag (under the same lock) the caller's buffer is never written
// again, and neither has to wait for a read of the medium to come back.

#include <cstdint>
#include <memory>

namespace soundkit {

class HostFile;

struct Transfer {
    // Set when the transfer is made, then read-only.
    std::shared_ptr<HostFile const> file;
    int64_t offset = 0;                    // byte offset of the first sector in the host file
    int64_t bytes = 0;                     // bytes the medium holds for these sectors
    int32_t sectors = 0;                   // sectors to deliver
    unsigned char* destination = nullptr;  // the caller's buffer, sectors * sector bytes
    bool failInjected = false;             // end in error without transferring (test hook)

    // Guarded by the file server's lock.
    int32_t sectorsDone = 0;  // sectors copied into the destination
    bool cancelled = false;   // the handle let go: never write the destination again
    bool ended = false;       // the worker is done with it
    bool failed = false;      // the medium failed or ended early
};

}  // namespace soundkit
