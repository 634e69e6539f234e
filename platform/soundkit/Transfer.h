#pragma once
// One read handed from a handle to the file worker.
//
// The worker reads the medium straight into the caller's buffer, one step at a time: it checks
// the cancelled flag and marks the step landing under the file server's lock before it lets go
// of the lock for the read. A stop or close sets the flag under the same lock and then waits
// until no step is landing, so from its return on the caller's buffer is never written again;
// it waits for at most the one step already on its way, never for the rest of the read.

#include <cstdint>
#include <memory>

namespace soundkit {

class HostFile;

struct Transfer
{
    // Set when the transfer is made, then read-only.
    std::shared_ptr<const HostFile> file;
    int64_t offset = 0;                   // byte offset of the first sector in the host file
    int64_t bytes = 0;                    // bytes the medium holds for these sectors
    int32_t sectors = 0;                  // sectors to deliver
    unsigned char* destination = nullptr; // the caller's buffer, sectors * sector bytes
    bool failInjected = false;            // end in error without transferring (test hook)

    // Guarded by the file server's lock.
    int32_t sectorsDone = 0; // sectors copied into the destination
    bool cancelled = false;  // the handle let go: never write the destination again
    bool landing = false;    // a step is being read into the destination, outside the lock
    bool ended = false;      // the worker is done with it
    bool failed = false;     // the medium failed or ended early
};

} // namespace soundkit
