#pragma once
// Decoding files that have a completion callback, from their decode request until the callback
// is made on the main thread. Doubly linked through the files' two links: each file points to
// its older neighbour (next) and its newer neighbour (previous); the sentinel is always the
// oldest end, the head the newest entry.
#include <cstdint>

namespace ostrel {

class File;

class CallbackWaitList
{
public:
    CallbackWaitList();
    virtual ~CallbackWaitList();

    // Adds at the head (newest).
    void add(File* file);
    // Takes a file out; nothing when it is not in the list.
    void remove(File* file);
    // The oldest entry, and the next newer one; null at the end.
    File* getOldest() const;
    static File* getNewer(const File* file);

    File* getHead() const { return _pHead; }
    uint32_t getCount() const { return _nCount; }
    bool contains(const File* file) const;

private:
    CallbackWaitList(const CallbackWaitList&) = delete;
    CallbackWaitList& operator=(const CallbackWaitList&) = delete;

    File* _pSentinel;
    File* _pHead;
    uint32_t _nCount;
};

} // namespace ostrel
