/*
 * Loads the tables of archive partitions in the background and answers which sectors of an archive
 * hold a given file. A load opens the archive and asks for its first sector; later pumps follow
 * that read, take the file count from the head, fetch the rest of a longer table and parse its
 * entries. One lock guards all slots, and a slot that is loading moves on only while pump is
 * called.
 */
#include "platform/soundkit/Partition.h"

namespace soundkit {

PartitionTable& PartitionTable::instance()
{
    // Allocated on first use and never deleted, so code that still runs during process exit finds
    // a live table.
    static PartitionTable* table = new PartitionTable;
    return *table;
}

// Ends a load either way; load and pump call it with the lock held. The handle and the buffer go,
// while path stays for find, and entries stay only on success.
void PartitionTable::finish(Slot& slot, bool ok)
{
    if (slot.handle != nullptr)
        ADXF_Close(slot.handle);
    slot.handle = nullptr;
    slot.buffer.clear();
    slot.buffer.shrink_to_fit();
    slot.status = ok ? ADXF_PT_STAT_LOADED : ADXF_PT_STAT_FAILED;
    if (!ok)
        slot.entries.clear();
}

int32_t PartitionTable::load(int32_t partition, const char* path)
{
    if (partition < 0 || partition >= ADXF_PARTITIONS || path == nullptr)
        return ADXF_ERR_PARAM;
    std::lock_guard<std::mutex> lock(_mutex);
    Slot& slot = _slots[partition];
    // A partition may be loaded again in any state. An open handle must be closed first, because
    // the new Slot would only forget the pointer; it also sets tableSectors back to 0, which pump
    // takes to mean that the head is still to come.
    if (slot.handle != nullptr)
        ADXF_Close(slot.handle);
    slot = Slot{};
    slot.path = path;
    slot.status = ADXF_PT_STAT_LOADING;
    if (_failLoads > 0) {
        --_failLoads;
        finish(slot, false);
        return ADXF_ERR_OK;
    }
    slot.handle = ADXF_Open(path, nullptr);
    // An archive that cannot be opened or is empty still returns ADXF_ERR_OK; the failure shows
    // only in the status.
    if (slot.handle == nullptr || ADXF_GetFsizeSct(slot.handle) < 1) {
        finish(slot, false);
        return ADXF_ERR_OK;
    }
    slot.buffer.resize(size_t(kARCHIVE_SECTOR));
    if (ADXF_ReadNw(slot.handle, 1, slot.buffer.data()) != 1)
        finish(slot, false);
    return ADXF_ERR_OK;
}

int32_t PartitionTable::status(int32_t partition)
{
    if (partition < 0 || partition >= ADXF_PARTITIONS)
        return ADXF_PT_STAT_NONE;
    std::lock_guard<std::mutex> lock(_mutex);
    return _slots[partition].status;
}

int32_t PartitionTable::files(int32_t partition)
{
    if (partition < 0 || partition >= ADXF_PARTITIONS)
        return -1;
    std::lock_guard<std::mutex> lock(_mutex);
    const Slot& slot = _slots[partition];
    return slot.status == ADXF_PT_STAT_LOADED ? int32_t(slot.entries.size()) : -1;
}

bool PartitionTable::find(int32_t partition, uint32_t file, std::string* path,
                          ArchiveEntry* entry)
{
    if (partition < 0 || partition >= ADXF_PARTITIONS)
        return false;
    std::lock_guard<std::mutex> lock(_mutex);
    const Slot& slot = _slots[partition];
    if (slot.status != ADXF_PT_STAT_LOADED || file >= slot.entries.size())
        return false;
    *path = slot.path;
    *entry = slot.entries[file];
    return true;
}

void PartitionTable::pump()
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (Slot& slot : _slots) {
        if (slot.status != ADXF_PT_STAT_LOADING || slot.handle == nullptr)
            continue;
        const int32_t st = ADXF_GetStat(slot.handle);
        if (st == ADXF_STAT_READING)
            continue;
        if (st != ADXF_STAT_READEND) {
            finish(slot, false);
            continue;
        }
        const uint64_t total = uint64_t(ADXF_GetFsizeSct(slot.handle));
        // The first finished read brings the head. With a table of 3 sectors, the buffer grows to
        // 3, the 2 missing ones are read in behind the first, and the next finished read skips
        // this block and parses. A table of 1 sector is parsed in this same pump.
        if (slot.tableSectors == 0) {
            uint32_t count = 0;
            if (!parseArchiveHead(slot.buffer.data(), slot.buffer.size(), &count)) {
                finish(slot, false);
                continue;
            }
            slot.tableSectors = archiveTableSectors(count);
            if (slot.tableSectors > total) {
                finish(slot, false);
                continue;
            }
            if (slot.tableSectors > 1) {
                const int32_t more = int32_t(slot.tableSectors - 1);
                // Growing may move the buffer, which is allowed only here, where no read is
                // writing into it.
                slot.buffer.resize(size_t(slot.tableSectors) * size_t(kARCHIVE_SECTOR));
                if (ADXF_ReadNw(slot.handle, more, slot.buffer.data() + size_t(kARCHIVE_SECTOR))
                    != more)
                    finish(slot, false);
                continue;
            }
        }
        const bool ok
            = parseArchiveTable(slot.buffer.data(), slot.buffer.size(), total, &slot.entries);
        finish(slot, ok);
    }
}

void PartitionTable::failNextLoads(uint32_t n)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _failLoads = n;
}

void PartitionTable::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _failLoads = 0;
}

} // namespace soundkit

int32_t ADXF_LoadPartitionNw(int32_t partition, const char* path, void*, void*)
{
    return soundkit::PartitionTable::instance().load(partition, path);
}

int32_t ADXF_GetPtStat(int32_t partition)
{
    return soundkit::PartitionTable::instance().status(partition);
}

int32_t ADXF_GetPtNumFiles(int32_t partition)
{
    return soundkit::PartitionTable::instance().files(partition);
}
