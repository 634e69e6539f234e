#include "filesystem/ostrel/RequestQueue.h"

#include "filesystem/ostrel/File.h"

namespace ostrel {

RequestQueue::RequestQueue() : _pSentinel(File::create()), _nCount(0), _bUnsorted(0)
{
    if (_pSentinel == nullptr)
        return;
    _pSentinel->_nPriority = 0;
    _pSentinel->_pNext = _pSentinel;
    _pSentinel->_pPrev = _pSentinel;
}

RequestQueue::~RequestQueue()
{
    // Files still queued are not the queue's; they only lose their place.
    while (removeRequest() != nullptr) {
    }
    File::destroy(_pSentinel);
}

File* RequestQueue::getHead() const
{
    if (_nCount == 0 || _pSentinel == nullptr)
        return nullptr;
    return _pSentinel->_pNext;
}

bool RequestQueue::contains(const File* file) const
{
    return file != nullptr && file->_bQueued;
}

void RequestQueue::insertBefore(File* file, File* position)
{
    File* before = position->_pPrev;
    file->_pPrev = before;
    file->_pNext = position;
    before->_pNext = file;
    position->_pPrev = file;
}

void RequestQueue::unlink(File* file)
{
    file->_pPrev->_pNext = file->_pNext;
    file->_pNext->_pPrev = file->_pPrev;
    file->_bQueued = false;
    --_nCount;
}

void RequestQueue::addRequest(File* file)
{
    // A file is in the ring at most once: a second append would tear its links.
    if (file == nullptr || _pSentinel == nullptr || file->_bQueued)
        return;
    File* tail = _pSentinel->_pPrev;
    if (_nCount > 0 && file->_nPriority < tail->_nPriority)
        _bUnsorted = 1;
    insertBefore(file, _pSentinel);
    file->_bQueued = true;
    ++_nCount;
}

File* RequestQueue::removeRequest()
{
    File* head = getHead();
    if (head == nullptr)
        return nullptr;
    unlink(head);
    return head;
}

void RequestQueue::remove(File* file)
{
    if (_nCount < 2 || file == nullptr || !file->_bQueued || file == getHead())
        return;
    for (File* at = getHead()->_pNext; at != _pSentinel; at = at->_pNext) {
        if (at == file) {
            unlink(file);
            file->_pNext = nullptr;
            file->_pPrev = nullptr;
            return;
        }
    }
}

void RequestQueue::removeAllExceptHead()
{
    if (_nCount < 2)
        return;
    File* head = getHead();
    File* at = head->_pNext;
    while (at != _pSentinel) {
        File* next = at->_pNext;
        at->_bQueued = false;
        at->_pNext = nullptr;
        at->_pPrev = nullptr;
        at = next;
    }
    head->_pNext = _pSentinel;
    _pSentinel->_pPrev = head;
    _nCount = 1;
}

void RequestQueue::stopAll()
{
    // Stopping may close a file, which takes it out of the ring itself; each pass removes the
    // head either way, so the loop ends after at most the initial count.
    for (uint32_t guard = _nCount; _nCount > 0 && guard > 0; --guard) {
        File* head = getHead();
        head->stop();
        if (getHead() == head)
            removeRequest();
    }
    while (removeRequest() != nullptr) {
    }
}

void RequestQueue::stopAllExceptHead()
{
    for (uint32_t guard = _nCount; _nCount > 1 && guard > 0; --guard) {
        File* file = getHead()->_pNext;
        file->stop();
        remove(file);
    }
    removeAllExceptHead();
}

void RequestQueue::sort()
{
    if (_bUnsorted == 0 || _nCount < 2 || _pSentinel == nullptr) {
        _bUnsorted = 0;
        return;
    }
    File* head = _pSentinel->_pNext;
    const uint32_t state = head->getState();
    const bool headBusy = state == File::STATE_READING || state == File::STATE_DECODING
                          || state == File::STATE_CALLBACK_PENDING;
    sortByPriority(headBusy ? head->_pNext : head, _pSentinel);
    _bUnsorted = 0;
}

void RequestQueue::sortByPriority(File* first, File* end)
{
    if (first == nullptr || end == nullptr || first == end)
        return;
    // `boundary` is the first file of the sorted part; files are taken one by one from behind
    // it and moved in front of the first earlier file whose priority value is larger.
    File* boundary = first->_pPrev;
    File* at = first;
    while (at != end) {
        File* next = at->_pNext;
        File* position = boundary->_pNext;
        while (position != at && position->_nPriority <= at->_nPriority)
            position = position->_pNext;
        if (position != at) {
            at->_pPrev->_pNext = at->_pNext;
            at->_pNext->_pPrev = at->_pPrev;
            insertBefore(at, position);
        }
        at = next;
    }
}

} // namespace ostrel
