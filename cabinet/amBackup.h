#pragma once
// Duplicated backup records of the cabinet's battery-backed memory, kept as files of a state
// folder: each record has two copies, "<id>.A" and "<id>.B", and each copy is
//
//     u32 CRC-32 (little endian) over the next two fields | 8-byte id, zero-padded | data
//
// A write replaces copy A completely (temporary file, flushed, renamed into place), then copy B
// the same way, so a process killed at any point leaves at least one good copy of what was
// there before or of what was being written. A read takes copy A when it passes its check, else
// copy B, and rewrites a copy that is bad or stale from the one it took (copy A is the newer
// whenever the two differ, since it is always written first).
//
// The data are the caller's bytes as they stand; the records of this library store 32-bit words
// in the host's order (little endian on the target).
#include <cstddef>
#include <cstdint>

// Results: 0 or positive on success, negative on failure.
enum : int {
    AM_BACKUP_OK = 0,
    AM_BACKUP_RECOVERED = 1,      // read: one copy was bad or stale; it is rewritten from the other
    AM_BACKUP_ERR_NO_DATA = -1,   // read: neither copy passes its check (or none was ever written)
    AM_BACKUP_ERR_PARAM = -2,     // a null pointer, a bad id, a size of 0 or above the limit
    AM_BACKUP_ERR_NOT_READY = -3, // no state folder (amBackupInit not called or failed)
    AM_BACKUP_ERR_IO = -4,        // the host refused a create, write, flush or rename
};

// What a record is: its id (up to 8 characters of A-Z, 0-9 and '_', NUL-padded) and the size of
// its data in bytes.
struct amBackupRecord
{
    char id[8];
    uint32_t size;
};

// The largest record, so that a damaged size never sizes a buffer.
constexpr uint32_t AM_BACKUP_RECORD_MAX = 256 * 1024;
constexpr uint32_t AM_BACKUP_HEADER_SIZE = 12; // CRC and id in front of the data

// The eth0 system record: flags (bit 0: the address comes from DHCP), IPv4 address, net mask,
// gateway and two name servers, all numbers in host order (0x0A000001 is 10.0.0.1).
struct amSysDataNetwork
{
    uint32_t flags;
    uint32_t address;
    uint32_t mask;
    uint32_t gateway;
    uint32_t dns[2];
};
constexpr uint32_t AM_SYSDATA_NETWORK_DHCP = 0x1;
extern const amBackupRecord amSysDataRecord_Eth0; // id "SYS_ETH0", the size of amSysDataNetwork

// Fills the eth0 record's defaults: DHCP on, no fixed address. 0, or AM_BACKUP_ERR_PARAM.
int amSysData_InitNetwork0(amSysDataNetwork* data);

// Sets the state folder, creating it and its parents when missing. AM_BACKUP_ERR_IO leaves the
// library without a folder.
int amBackupInit(const char* folder);
// Flushes deferred copies (amBackupSync), then leaves the folder.
void amBackupExit();

// When the copies reach the medium. By default every write flushes each copy before renaming it
// into place, so that a power loss also leaves a good copy; on a slow medium that costs tens of
// milliseconds per write. Deferred, a write only renames (still safe against a killed process)
// and amBackupSync flushes what was written since, on a worker or at exit.
void amBackupSetDeferredSync(bool deferred);
// Flushes every copy written since the last call, and the folder. AM_BACKUP_ERR_IO when one
// could not be flushed (it is tried again at the next call).
int amBackupSync();

// Reads the record's data (record->size bytes) into data. On failure data is unchanged.
int amBackupRecordReadDup(const amBackupRecord* record, void* data);
// Writes both copies. Copy B is not touched when copy A could not be written.
int amBackupRecordWriteDup(const amBackupRecord* record, const void* data);

// Checks one copy's image against the record: exact size, id and CRC. True copies the data out.
// This is the whole parser of a copy file.
bool amBackupRecordDecode(const amBackupRecord* record, const void* image, size_t imageSize,
                          void* data);
// Builds one copy's image (AM_BACKUP_HEADER_SIZE + record->size bytes) into image.
bool amBackupRecordEncode(const amBackupRecord* record, const void* data, void* image,
                          size_t imageSize);

// Test hooks. The path of one copy (0 = A, 1 = B) in the state folder; false when it does not
// fit or there is no folder.
bool amBackupTestCopyPath(const amBackupRecord* record, int copy, char* path, size_t size);
// Flips the bits of `mask` in byte `offset` of the copies named by copyMask (bit 0 A, bit 1 B);
// false when a named copy is missing or shorter.
bool amBackupTestCorrupt(const amBackupRecord* record, unsigned copyMask, uint32_t offset,
                         uint8_t mask);
