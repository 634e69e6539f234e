#pragma once
// The store of card images whose save to the card failed or was under way (record "CARDSTOR" of
// the backup): 10 slots, each with the card id, the user id (its "value"), the three card-unit
// values kept with the image, a renew mark and an order value (a sequence number taken at each
// check-in) that tells the oldest slot.
//
// Every slot number, length and destination size is checked: slot 0..9, at most 1808 bytes in,
// and a check-out copies only into a buffer that holds the stored image. Every operation takes
// the backup mutex, since card jobs check in from their threads while the main thread saves.
#include <cstddef>
#include <cstdint>
#include <mutex>

class cBackup;

// The occupied slots, as listed by getQueryResidentsAsSaveFailure (100 bytes).
struct sCardResidentsArray
{
    enum : int32_t { kENTRIES = 10 };
    uint32_t cardId[kENTRIES];
    uint32_t value[kENTRIES];
    uint8_t slot[kENTRIES];
    uint8_t renew[kENTRIES]; // non-zero: kept while the card was being renewed
};
static_assert(sizeof(sCardResidentsArray) == 100);

// One stored slot (1840 bytes).
struct sCardBackupSlot
{
    uint8_t used;
    uint8_t renew;
    uint16_t reserved;
    uint32_t cardId;
    uint32_t value; // the user id
    uint32_t flagWord;
    uint32_t updateStamp;
    uint32_t generation;
    uint32_t order;
    uint32_t length; // bytes of image in use
    uint8_t image[1808];
};
static_assert(sizeof(sCardBackupSlot) == 1840);

// The whole store as it is kept in the backup.
struct sCardBackupStore
{
    enum : uint32_t { kVERSION = 1 };
    enum : int32_t { kSLOTS = 10 };
    enum : uint32_t { kIMAGE_SIZE = 1808 };
    uint32_t version;
    uint32_t nextOrder;
    sCardBackupSlot slot[kSLOTS];
};
static_assert(sizeof(sCardBackupStore) == 8 + 10 * 1840);

class cCardBackup
{
public:
    enum : int32_t { kSLOTS = sCardBackupStore::kSLOTS };
    enum : uint32_t { kIMAGE_SIZE = sCardBackupStore::kIMAGE_SIZE };

    // lock: the backup mutex (null: a mutex of the object's own).
    explicit cCardBackup(std::mutex* lock = nullptr);
    cCardBackup(const cCardBackup&) = delete;
    cCardBackup& operator=(const cCardBackup&) = delete;

    // Stores the image in the slot holding cardId, else the first free slot, else the slot with
    // the oldest order value. The slot, or -1 for a null image or a length above 1808.
    int32_t checkInAsSaveFailure(uint32_t cardId, uint32_t userId, bool renewal, uint32_t flagWord,
                                 uint32_t updateStamp, uint32_t generation, const void* image,
                                 uint32_t length);
    // A renewal-marked slot takes the new card id and image and loses the mark. False for a slot
    // outside 0..9, an empty or unmarked slot, a null image or a length above 1808.
    bool changeRenewToSaveFailure(int32_t slot, uint32_t newCardId, const void* image,
                                  uint32_t length);
    // Empties the slot; false for a slot outside 0..9.
    bool eraseAsSaveFailure(int32_t slot);
    // Lists the occupied slots, slot 0 first; the count (0..10). Unused entries are zero.
    int32_t getQueryResidentsAsSaveFailure(sCardResidentsArray& residents) const;
    bool isResidentAsSaveFailure(int32_t slot, uint32_t& cardId, uint32_t& value,
                                 uint32_t& size) const;
    // Copies the stored image (its stored length) into data and gives the three values. False,
    // nothing copied, when the slot does not hold that card id or the image does not fit in
    // dataSize bytes.
    bool checkOutAsSaveFailure(int32_t slot, uint32_t cardId, void* data, size_t dataSize,
                               uint32_t& flagWord, uint32_t& updateStamp,
                               uint32_t& generation) const;

    // Empties every slot (in memory).
    void clear();
    // A copy of the whole store.
    void copyStore(sCardBackupStore& out) const;
    // Takes a stored image after checking it: a wrong version empties the store; a slot with a
    // mark or length out of range is emptied. False when anything was dropped.
    bool loadStore(const sCardBackupStore& stored);

private:
    friend class cBackup;
    static bool validSlot(int32_t slot) { return slot >= 0 && slot < kSLOTS; }
    void clearLocked();
    // Empties every slot whose mark or length is out of range; false when one was.
    bool sanitizeLocked();

    sCardBackupStore _store;
    mutable std::mutex _ownLock;
    std::mutex* _pLock;
};
