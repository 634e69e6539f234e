#pragma once
// Internal: the table of archive partitions, loaded through the sector file system and pumped
// from ADXM_ExecMain. One lock; it is taken before the file server's, never the other way.
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Formats.h"

#include <mutex>
#include <string>
#include <vector>

namespace soundkit {

class PartitionTable
{
public:
    static PartitionTable& instance();

    int32_t load(int32_t partition, const char* path);
    int32_t status(int32_t partition);
    int32_t files(int32_t partition);
    // The archive's path and the file's sectors; false unless the partition is loaded and holds
    // the file.
    bool find(int32_t partition, uint32_t file, std::string* path, ArchiveEntry* entry);
    void pump();

    // Test hook: the next n loads fail as a foreign archive would.
    void failNextLoads(uint32_t n);
    void reset();

private:
    struct Slot
    {
        int32_t status = ADXF_PT_STAT_NONE;
        std::string path;
        AdxfHandle handle = nullptr;
        std::vector<unsigned char> buffer;
        uint32_t tableSectors = 0; // 0 until the head has been read
        std::vector<ArchiveEntry> entries;
    };
    void finish(Slot& slot, bool ok);

    std::mutex _mutex;
    Slot _slots[ADXF_PARTITIONS];
    uint32_t _failLoads = 0;
};

} // namespace soundkit
