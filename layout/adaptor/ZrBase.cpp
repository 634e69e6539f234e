#include "layout/adaptor/ZrBase.h"

#include "core/nuvoset/Platform.h"

OvContainer** OvContainer::_ppDestroyList = nullptr;
uint32_t OvContainer::_deleteListSize = 0;

namespace {

// A list that has to grow starts at this length, then doubles.
constexpr uint32_t kOvContainerFirstLength = 16;

// Replaces the list by one of `length` entries that keeps the listed objects, in their order,
// at its front. False, the list unchanged, when the heap is exhausted.
bool ovContainerResize(uint32_t length)
{
    OvContainer** list = nullptr;
    if (length > 0) {
        list = static_cast<OvContainer**>(
            nuvo::Platform::raw_malloc(sizeof(OvContainer*) * size_t(length)));
        if (!list)
            return false;
        for (uint32_t i = 0; i < length; ++i)
            list[i] = nullptr;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < OvContainer::_deleteListSize; ++i)
            if (OvContainer::_ppDestroyList[i])
                list[kept++] = OvContainer::_ppDestroyList[i];
    }
    nuvo::Platform::raw_free(OvContainer::_ppDestroyList);
    OvContainer::_ppDestroyList = list;
    OvContainer::_deleteListSize = length;
    return true;
}

} // namespace

ZrBase::~ZrBase() = default;

ZrHeap::~ZrHeap() = default;

OvContainer::OvContainer(void*) {}

OvContainer::~OvContainer()
{
    for (uint32_t i = 0; i < _deleteListSize; ++i)
        if (_ppDestroyList[i] == this)
            _ppDestroyList[i] = nullptr;
}

bool OvContainer::IsListed() const
{
    for (uint32_t i = 0; i < _deleteListSize; ++i)
        if (_ppDestroyList[i] == this)
            return true;
    return false;
}

int32_t OvContainer::Destroy()
{
    uint32_t freeEntry = _deleteListSize;
    for (uint32_t i = 0; i < _deleteListSize; ++i) {
        // Listed twice, the object would be deleted twice.
        if (_ppDestroyList[i] == this)
            return 1;
        if (!_ppDestroyList[i] && freeEntry == _deleteListSize)
            freeEntry = i;
    }
    if (freeEntry == _deleteListSize) {
        // A full list grows rather than leaving the object undeleted for good.
        const uint32_t length = _deleteListSize ? _deleteListSize * 2 : kOvContainerFirstLength;
        if (_deleteListSize > UINT32_MAX / 2 || !ovContainerResize(length)) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "OvContainer : the deletion list cannot grow; an object "
                                      "stays undeleted.\n");
            return 1;
        }
        freeEntry = GetListedCount();
    }
    _ppDestroyList[freeEntry] = this;
    return 1;
}

void OvContainer::Init(uint32_t length)
{
    const uint32_t listed = GetListedCount();
    if (!ovContainerResize(length < listed ? listed : length))
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "OvContainer : no memory for a deletion list of %u entries.\n",
                                  length);
}

void OvContainer::DeleteCheck()
{
    // Indexed afresh on every step: a destructor may list further objects and so move the list.
    for (uint32_t i = 0; i < _deleteListSize; ++i) {
        OvContainer* object = _ppDestroyList[i];
        if (!object)
            continue;
        if (object->_deleteDelay > 0) {
            --object->_deleteDelay;
            continue;
        }
        _ppDestroyList[i] = nullptr;
        delete object;
    }
}

void OvContainer::DeleteAll()
{
    // Objects that destructors list meanwhile are deleted as well: repeat until none is left.
    for (bool found = true; found;) {
        found = false;
        for (uint32_t i = 0; i < _deleteListSize; ++i) {
            OvContainer* object = _ppDestroyList[i];
            if (!object)
                continue;
            found = true;
            _ppDestroyList[i] = nullptr;
            delete object;
        }
    }
}

void OvContainer::Terminate()
{
    DeleteAll();
    ovContainerResize(0);
}

uint32_t OvContainer::GetListedCount()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < _deleteListSize; ++i)
        if (_ppDestroyList[i])
            ++count;
    return count;
}
