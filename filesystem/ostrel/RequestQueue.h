#pragma once
// The file manager's queue of load requests: a ring of files through their two links, closed by
// a sentinel file. Only the head request reads; the queue is ordered by priority (smaller first,
// stable) before each frame's service.
#include <cstdint>

namespace ostrel {

class File;

class RequestQueue
{
public:
    RequestQueue();
    virtual ~RequestQueue();

    // Appends at the tail; marks the queue unsorted when the file's priority value is smaller
    // than that of the previous tail.
    void addRequest(File* file);
    // Takes the head out and returns it; null when empty.
    File* removeRequest();
    // Takes a waiting file (one behind the head) out; the head is never removed by it.
    void remove(File* file);
    void removeAllExceptHead();
    void stopAll();
    void stopAllExceptHead();
    void sort();
    // Stable insertion sort of the ring from `first` up to (not including) `end`.
    void sortByPriority(File* first, File* end);

    File* getHead() const;
    uint32_t getCount() const { return _nCount; }
    bool isEmpty() const { return _nCount == 0; }
    bool isUnsorted() const { return _bUnsorted != 0; }
    bool contains(const File* file) const;

private:
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    void unlink(File* file);
    static void insertBefore(File* file, File* position);

    File* _pSentinel;
    uint32_t _nCount;
    uint8_t _bUnsorted;
};

} // namespace ostrel
