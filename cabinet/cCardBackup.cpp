// The card save-failure store.
#include "cabinet/cCardBackup.h"

#include <cstring>

namespace {

using CardBackupLock = std::lock_guard<std::mutex>;

// An all-zero slot is the empty state: used is 0, and the old card id, order and image bytes are
// wiped with it.
void emptyCardSlot(sCardBackupSlot& slot)
{
    std::memset(&slot, 0, sizeof slot);
}

// The caller must have checked the length, since nothing here bounds the copy. The whole buffer is
// zeroed first so that a shorter image leaves no tail of the previous one: after 1808 bytes, a
// 1000-byte image leaves bytes 1000 to 1807 zero.
void fillCardImage(sCardBackupSlot& slot, const void* image, uint32_t length)
{
    std::memset(slot.image, 0, sizeof slot.image);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (length > 0)
        std::memcpy(slot.image, image, length);
    slot.length = length;
}

// The length is unsigned, so a negative value converted by a caller turns into a huge one and
// fails the limit.
bool acceptableCardImage(const void* image, uint32_t length)
{
    return length <= cCardBackup::kIMAGE_SIZE && (image || length == 0);
}

} // namespace

cCardBackup::cCardBackup(std::mutex* lock) : _pLock(lock ? lock : &_ownLock)
{
    clearLocked();
}

// The caller holds the mutex, except the constructor, whose object no other thread can know yet.
// The version has to be put back after the wipe, or loadStore would reject a copy of this store.
// The order sequence restarts at 0.
void cCardBackup::clearLocked()
{
    std::memset(&_store, 0, sizeof _store);
    _store.version = sCardBackupStore::kVERSION;
}

void cCardBackup::clear()
{
    // std::mutex is not recursive, so public methods lock once and then call only the Locked
    // helpers.
    CardBackupLock hold(*_pLock);
    clearLocked();
}

int32_t cCardBackup::checkInAsSaveFailure(uint32_t cardId, uint32_t userId, bool renewal,
                                          uint32_t flagWord, uint32_t updateStamp,
                                          uint32_t generation, const void* image, uint32_t length)
{
    if (!image || !acceptableCardImage(image, length))
        return -1;
    CardBackupLock hold(*_pLock);
    int32_t chosen = -1;
    // A card already present is looked for before any free slot, so checking it in again replaces
    // its image instead of taking a second slot.
    for (int32_t i = 0; i < kSLOTS && chosen < 0; ++i) {
        if (_store.slot[i].used && _store.slot[i].cardId == cardId)
            chosen = i;
    }
    for (int32_t i = 0; i < kSLOTS && chosen < 0; ++i) {
        if (!_store.slot[i].used)
            chosen = i;
    }
    if (chosen < 0) {
        // Oldest = taken the most check-ins ago; measured from the next order value, so the
        // choice holds across the sequence number's wrap.
        uint32_t oldestAge = 0;
        for (int32_t i = 0; i < kSLOTS; ++i) {
            // Unsigned subtraction gives the right age across the wrap: with nextOrder 3, order
            // 0xFFFFFFFE has age 5 and order 1 has age 2, so the first is replaced.
            const uint32_t age = _store.nextOrder - _store.slot[i].order;
            if (chosen < 0 || age > oldestAge) {
                chosen = i;
                oldestAge = age;
            }
        }
    }
    sCardBackupSlot& slot = _store.slot[chosen];
    slot.used = 1;
    slot.renew = renewal ? 1 : 0;
    slot.cardId = cardId;
    slot.value = userId;
    slot.flagWord = flagWord;
    slot.updateStamp = updateStamp;
    slot.generation = generation;
    // A repeated check-in takes a new order too, which makes the slot the youngest again.
    slot.order = _store.nextOrder++;
    fillCardImage(slot, image, length);
    return chosen;
}

// Only the card id, the mark and the image change. The user id, the three card-unit values and the
// order stay from the check-in, so the slot does not become younger. A second call on the same
// slot fails because the mark is gone.
bool cCardBackup::changeRenewToSaveFailure(int32_t slotNumber, uint32_t newCardId,
                                           const void* image, uint32_t length)
{
    if (!validSlot(slotNumber) || !image || !acceptableCardImage(image, length))
        return false;
    CardBackupLock hold(*_pLock);
    sCardBackupSlot& slot = _store.slot[slotNumber];
    // Tested under the lock, since another thread may have refilled or emptied the slot since the
    // caller learned its number.
    if (!slot.used || !slot.renew)
        return false;
    slot.cardId = newCardId;
    slot.renew = 0;
    fillCardImage(slot, image, length);
    return true;
}

// Erasing an already empty slot also succeeds. The order sequence is left alone, so the ages of
// the other slots keep their ranking.
bool cCardBackup::eraseAsSaveFailure(int32_t slotNumber)
{
    if (!validSlot(slotNumber))
        return false;
    CardBackupLock hold(*_pLock);
    emptyCardSlot(_store.slot[slotNumber]);
    return true;
}

int32_t cCardBackup::getQueryResidentsAsSaveFailure(sCardResidentsArray& residents) const
{
    std::memset(&residents, 0, sizeof residents);
    CardBackupLock hold(*_pLock);
    int32_t count = 0;
    for (int32_t i = 0; i < kSLOTS; ++i) {
        const sCardBackupSlot& slot = _store.slot[i];
        if (!slot.used)
            continue;
        // Entries are packed while slots may have gaps: with slots 2 and 7 occupied, entries 0 and
        // 1 carry slot numbers 2 and 7. Callers must pass that stored number on, not the entry
        // index.
        residents.cardId[count] = slot.cardId;
        residents.value[count] = slot.value;
        residents.slot[count] = uint8_t(i);
        residents.renew[count] = slot.renew;
        ++count;
    }
    return count;
}

// On false the three outputs are left untouched. The size tells how large a buffer
// checkOutAsSaveFailure needs.
bool cCardBackup::isResidentAsSaveFailure(int32_t slotNumber, uint32_t& cardId, uint32_t& value,
                                          uint32_t& size) const
{
    if (!validSlot(slotNumber))
        return false;
    CardBackupLock hold(*_pLock);
    const sCardBackupSlot& slot = _store.slot[slotNumber];
    if (!slot.used)
        return false;
    cardId = slot.cardId;
    value = slot.value;
    size = slot.length;
    return true;
}

// The lock is released between listing and check-out, so the card id is compared again to catch a
// slot that was reused meanwhile. The slot stays occupied afterwards; eraseAsSaveFailure frees it.
bool cCardBackup::checkOutAsSaveFailure(int32_t slotNumber, uint32_t cardId, void* data,
                                        size_t dataSize, uint32_t& flagWord, uint32_t& updateStamp,
                                        uint32_t& generation) const
{
    if (!validSlot(slotNumber))
        return false;
    CardBackupLock hold(*_pLock);
    const sCardBackupSlot& slot = _store.slot[slotNumber];
    if (!slot.used || slot.cardId != cardId)
        return false;
    // An image of length 0 needs no buffer, so null data is accepted for it.
    if (slot.length > 0 && (!data || dataSize < slot.length))
        return false;
    if (slot.length > 0)
        std::memcpy(data, slot.image, slot.length);
    flagWord = slot.flagWord;
    updateStamp = slot.updateStamp;
    generation = slot.generation;
    return true;
}

void cCardBackup::copyStore(sCardBackupStore& out) const
{
    CardBackupLock hold(*_pLock);
    std::memcpy(&out, &_store, sizeof out);
}

bool cCardBackup::sanitizeLocked()
{
    bool intact = true;
    for (sCardBackupSlot& slot : _store.slot) {
        // The length limit matters most: checkOutAsSaveFailure copies that many bytes out of a
        // 1808-byte array. A free slot with a renew mark also counts as damaged.
        const bool consistent = slot.used <= 1 && slot.renew <= 1 && slot.length <= kIMAGE_SIZE
                                && (slot.used || slot.renew == 0);
        if (!consistent) {
            emptyCardSlot(slot);
            intact = false;
        }
    }
    return intact;
}

bool cCardBackup::loadStore(const sCardBackupStore& stored)
{
    CardBackupLock hold(*_pLock);
    if (stored.version != sCardBackupStore::kVERSION) {
        clearLocked();
        return false;
    }
    // nextOrder is taken over together with the slots, so their ages carry on from where the
    // stored copy left them.
    std::memcpy(&_store, &stored, sizeof _store);
    return sanitizeLocked();
}
