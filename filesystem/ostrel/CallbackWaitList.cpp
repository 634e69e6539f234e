/*
 * Keeps decoding files in a doubly linked list built from the files' own links, with a private
 * File as the sentinel at the oldest end. Adding and removing touch only the neighbours and the
 * head, and a walk from the oldest entry follows the previous links until null.
 */
#include "filesystem/ostrel/CallbackWaitList.h"

#include "filesystem/ostrel/File.h"

namespace ostrel {

CallbackWaitList::CallbackWaitList() : _pSentinel(File::create()), _pHead(nullptr), _nCount(0)
{
    _pHead = _pSentinel;
}

CallbackWaitList::~CallbackWaitList()
{
    while (_nCount > 0 && _pHead != _pSentinel)
        remove(_pHead);
    File::destroy(_pSentinel);
}

bool CallbackWaitList::contains(const File* file) const
{
    return file != nullptr && file->_bWaiting;
}

void CallbackWaitList::add(File* file)
{
    if (file == nullptr || _pSentinel == nullptr || file->_bWaiting)
        return;
    file->_pNext = _pHead;
    file->_pPrev = nullptr;
    _pHead->_pPrev = file;
    _pHead = file;
    file->_bWaiting = true;
    ++_nCount;
}

void CallbackWaitList::remove(File* file)
{
    if (file == nullptr || !file->_bWaiting)
        return;
    File* older = file->_pNext;
    File* newer = file->_pPrev;
    // The older neighbour is never null, since the sentinel closes the list; a null newer one
    // means the file was the head.
    older->_pPrev = newer;
    if (newer != nullptr)
        newer->_pNext = older;
    else
        _pHead = older;
    file->_pNext = nullptr;
    file->_pPrev = nullptr;
    file->_bWaiting = false;
    --_nCount;
}

File* CallbackWaitList::getOldest() const
{
    if (_pSentinel == nullptr || _nCount == 0)
        return nullptr;
    return _pSentinel->_pPrev;
}

File* CallbackWaitList::getNewer(const File* file)
{
    return file != nullptr ? file->_pPrev : nullptr;
}

} // namespace ostrel
