#pragma once
// Sector file system of the sound kit: host files (or sector ranges of them) read in whole
// 2048-byte sectors. Reads are started with ADXF_ReadNw and run on the kit's file worker; a
// handle's status only moves on when the kit's main server is pumped (ADXM_ExecMain), so a
// caller polling once per frame sees each change at a well-defined point.
//
// Every function accepts any handle value: a null, closed or foreign handle gives an error
// result (or ADXF_STAT_INVALID), never a crash.

#include <cstdint>

namespace soundkit {
class AdxfFile;
}

using AdxfHandle = soundkit::AdxfFile*;

// Bytes per sector of the kit's file system.
constexpr int32_t ADXF_SECTOR_BYTES = 2048;

// Handle status (ADXF_GetStat).
constexpr int32_t ADXF_STAT_INVALID = 0; // no such handle
constexpr int32_t ADXF_STAT_STOP = 1;    // open, no read running (never read, or stopped)
constexpr int32_t ADXF_STAT_READING = 2; // a read is running
constexpr int32_t ADXF_STAT_READEND = 3; // the last read has ended
constexpr int32_t ADXF_STAT_ERROR = 4;   // the last read failed

// Seek origins (ADXF_Seek).
constexpr int32_t ADXF_SEEK_SET = 0; // from the first sector of the file or range
constexpr int32_t ADXF_SEEK_CUR = 1; // from the current position
constexpr int32_t ADXF_SEEK_END = 2; // from the end

// Error results; every one is negative, so a result >= 0 is a count or a position.
constexpr int32_t ADXF_ERR_OK = 0;
constexpr int32_t ADXF_ERR_PARAM =
    -1; // null or unknown handle, null buffer, negative count, bad origin
constexpr int32_t ADXF_ERR_BUSY = -2;   // a read is running on the handle
constexpr int32_t ADXF_ERR_RANGE = -3;  // sector outside the file, or a read starting at its end
constexpr int32_t ADXF_ERR_SYSTEM = -4; // out of memory, or the file worker could not be started

// Opens a host file (path relative to the working directory) for sector reads. The second
// argument is reserved and ignored; pass null. Null when the file is missing, not a regular
// file, or too large to count in sectors.
AdxfHandle ADXF_Open(const char* path, void* reserved);

// Opens sectors [firstSector, firstSector + sectorCount) of a host file as a file of its own:
// positions, sizes and reads are then relative to the range. The range must lie within the
// file (its last sector may be partial); an empty range at or before the end is allowed.
AdxfHandle ADXF_OpenRange(const char* path, void* reserved, int32_t firstSector,
                          int32_t sectorCount);

// Closes the handle; a running read is abandoned and never touches its buffer again.
void ADXF_Close(AdxfHandle handle);

// Starts reading sectorCount sectors from the current position into buffer, which must hold
// sectorCount * ADXF_SECTOR_BYTES bytes, and returns at once. The read is clipped to the sectors
// left before the end; the part of a partial last sector behind the file's end reads as zeros.
// Returns the number of sectors that will be read, or an error (nothing started). A read of 0
// sectors is allowed and ends at the next pump with nothing transferred.
int32_t ADXF_ReadNw(AdxfHandle handle, int32_t sectorCount, void* buffer);

// Stops a running read. On return the buffer is no longer written and the status is
// ADXF_STAT_STOP; the sectors transferred so far are counted and the position moves past them.
// On a handle without a running read (ended, failed) it only sets the status to ADXF_STAT_STOP.
int32_t ADXF_Stop(AdxfHandle handle);

// Asks a running read to stop and returns at once. The buffer is no longer written from here
// on; the status becomes ADXF_STAT_STOP at the next pump. Without a running read, as ADXF_Stop.
int32_t ADXF_StopNw(AdxfHandle handle);

// The handle's status (ADXF_STAT_...); ADXF_STAT_INVALID for an unknown handle.
int32_t ADXF_GetStat(AdxfHandle handle);

// Sectors transferred by the last read, as of the last pump (its final count once it has ended).
int32_t ADXF_GetNumReadSct(AdxfHandle handle);

// Moves the position; the target must lie within [0, size in sectors]. Returns the new position,
// or an error (position unchanged). Not allowed while a read runs.
int32_t ADXF_Seek(AdxfHandle handle, int32_t offset, int32_t origin);

// The current position in sectors. It moves when a read ends or is stopped, by the sectors
// transferred.
int32_t ADXF_Tell(AdxfHandle handle);

// Length of the file (or range) in sectors, the last partial sector counted as a whole one.
int32_t ADXF_GetFsizeSct(AdxfHandle handle);

// Length of the file (or range) in bytes.
int64_t ADXF_GetFsizeByte(AdxfHandle handle);

// ---- archive partitions ----
// An archive (Formats.h) is bound to one of 256 partitions; its files are then named by number.
constexpr int32_t ADXF_PARTITIONS = 256;
// Partition status (ADXF_GetPtStat).
constexpr int32_t ADXF_PT_STAT_NONE = 0;    // nothing loaded
constexpr int32_t ADXF_PT_STAT_LOADING = 1; // the table is being read
constexpr int32_t ADXF_PT_STAT_LOADED = 3;  // the table is read; its files can be played
constexpr int32_t ADXF_PT_STAT_FAILED = 4;  // missing, unreadable or foreign archive

// Starts reading the table of the archive at path into the partition, through sector reads
// pumped by ADXM_ExecMain; the work memory is the caller's and not used. ADXF_ERR_OK, or
// ADXF_ERR_PARAM for a partition outside 0-255 or a null path (nothing changes). A missing file
// fails at once (status 4).
int32_t ADXF_LoadPartitionNw(int32_t partition, const char* path, void* reserved, void* work);
int32_t ADXF_GetPtStat(int32_t partition);
// The number of files of a loaded partition, -1 otherwise.
int32_t ADXF_GetPtNumFiles(int32_t partition);
