#pragma once
// Roots of the runtime's adaptor and utility objects, and the deferred deletion of the adaptor's
// objects: an object given up may still be drawn from in the current frame, so Destroy only
// lists it, and the once-per-frame deletion check deletes it when its delay has run out.
// Main thread only; the deletion list is unsynchronised.
//
// A layout may give up a hundred thousand objects in one frame, so listing and removal cost a
// few words each: every listed object keeps its entry's index, and a summary of the free entries
// finds the first free one. The entries keep the order the list always had (first free entry
// from 0, checked from 0).
#include <cstdint>

// One 32-bit status word; bit 30 marks a failed object.
class ZrBase
{
public:
    static constexpr uint32_t kSTATUS_FAILED = 0x40000000;

    ZrBase() = default;
    virtual ~ZrBase();

    uint32_t GetStatus() const { return _status; }
    void SetStatus(uint32_t status) { _status = status; }
    bool IsFailed() const { return (_status & kSTATUS_FAILED) != 0; }

protected:
    uint32_t _status = 0;
};

// Handle of the heap given to the runtime's initialisation; the runtime keeps the pointer and
// never allocates through it.
class ZrHeap : public ZrBase
{
public:
    explicit ZrHeap(uint32_t id = 0) : _id(id) {}
    ~ZrHeap() override;

    uint32_t GetId() const { return _id; }

private:
    uint32_t _id;
};

// An adaptor object with the deferred deletion protocol. A derived class's Destroy sets the
// delay (1: the object survives the frame it was given up in) and calls OvContainer::Destroy;
// the owner must not use the object afterwards, but it stays valid until its deletion check.
class OvContainer : public ZrBase
{
public:
    // The argument is not used.
    explicit OvContainer(void* unused = nullptr);
    // Takes the object off the deletion list if it is still listed, so that an object deleted
    // directly never leaves a dangling entry for the check.
    ~OvContainer() override;

    static constexpr uint32_t kNOT_LISTED = UINT32_MAX;

    OvContainer(const OvContainer&) = delete;
    OvContainer& operator=(const OvContainer&) = delete;

    // Lists the object in the first free entry; a full list grows. An object already listed is
    // not listed twice. Returns 1.
    int32_t Destroy();

    int32_t GetDeleteDelay() const { return _deleteDelay; }
    void SetDeleteDelay(int32_t delay) { _deleteDelay = delay; }
    bool IsListed() const;

    // Makes the list `length` entries long, all free. Objects already listed stay listed (the
    // list is never made shorter than they need).
    static void Init(uint32_t length);
    // One check: listed objects with a delay of 0 or less are deleted and their entries freed;
    // the others' delays go down by one. An object listed with delay 1 is deleted by the second
    // check after its Destroy.
    static void DeleteCheck();
    // Deletes every listed object now, whatever its delay, and frees the entries.
    static void DeleteAll();
    // DeleteAll, then frees the list itself (length 0).
    static void Terminate();

    // Number of objects now listed.
    static uint32_t GetListedCount();
    // Words of the free-entry summary that listing and removal have read since the process
    // started: their work, a few words each whatever the list's length.
    static uint64_t GetListWork();

    // The list: _deleteListSize entries, null when free.
    static OvContainer** _ppDestroyList;
    static uint32_t _deleteListSize;

protected:
    // Deletion checks still to wait once listed.
    int32_t _deleteDelay = 0;

private:
    friend struct OvDeleteList; // the list's bookkeeping, in ZrBase.cpp

    // The object's entry in the list, or kNOT_LISTED.
    uint32_t _deleteEntry = kNOT_LISTED;
};
