#include "layout/adaptor/ZrBase.h"

#include <bit>

#include "core/nuvoset/Platform.h"

OvContainer** OvContainer::_ppDestroyList = nullptr;
uint32_t OvContainer::_deleteListSize = 0;

// The free entries of the list as bits: level 0 holds one bit per entry (set: free), each level
// above one bit per word of the level below (set: that word has a free entry), up to a level of
// one word; bits past the list's length stay clear. Finding the first free entry reads one word
// per level, taking or freeing one stops at the first level whose word keeps other bits.
struct OvDeleteList
{
    // 64^6 entries cover every 32-bit length.
    static constexpr uint32_t kMaxLevels = 6;
    // A list that has to grow starts at this length, then doubles.
    static constexpr uint32_t kFirstLength = 16;

    static inline uint64_t* words = nullptr;         // every level, level 0 first
    static inline uint32_t levelAt[kMaxLevels] = {}; // first word of each level
    static inline uint32_t levels = 0;
    static inline uint32_t listed = 0;
    static inline uint64_t work = 0; // words read by listing and removal

    // Words of each level for a list of `length` entries; the number of levels.
    static uint32_t layout(uint32_t length, uint32_t* at, uint32_t* total)
    {
        uint32_t count = 0;
        *total = 0;
        for (uint64_t n = length; n > 0 && count < kMaxLevels; ++count) {
            const auto levelWords = uint32_t((n + 63) / 64);
            at[count] = *total;
            *total += levelWords;
            if (levelWords == 1) {
                ++count;
                break;
            }
            n = levelWords;
        }
        return count;
    }

    // Bits first to last - 1 of a word.
    static uint64_t bitsBetween(uint64_t first, uint64_t last)
    {
        if (first >= last)
            return 0;
        const uint64_t below = last >= 64 ? ~uint64_t(0) : (uint64_t(1) << last) - 1;
        return below & ~((uint64_t(1) << first) - 1);
    }

    // Entries [taken, length) free, the levels above made from them.
    static void fill(uint32_t length, uint32_t taken)
    {
        if (levels == 0)
            return;
        uint64_t* row = words + levelAt[0];
        uint64_t rowWords = (uint64_t(length) + 63) / 64;
        for (uint64_t w = 0; w < rowWords; ++w) {
            const uint64_t first = w * 64;
            const uint64_t from = taken > first ? taken - first : 0;
            const uint64_t to = length - first < 64 ? length - first : 64;
            row[w] = bitsBetween(from, to);
        }
        for (uint32_t level = 1; level < levels; ++level) {
            const uint64_t* below = row;
            const uint64_t belowWords = rowWords;
            row = words + levelAt[level];
            rowWords = (belowWords + 63) / 64;
            for (uint64_t w = 0; w < rowWords; ++w)
                row[w] = 0;
            for (uint64_t b = 0; b < belowWords; ++b)
                if (below[b] != 0)
                    row[b / 64] |= uint64_t(1) << (b % 64);
        }
    }

    static uint32_t firstFree()
    {
        uint64_t index = 0;
        for (uint32_t level = levels; level-- > 0;) {
            const uint64_t word = words[levelAt[level] + index];
            ++work;
            if (word == 0)
                return OvContainer::kNOT_LISTED; // only the top word can be empty: the list is full
            index = index * 64 + uint64_t(std::countr_zero(word));
        }
        return levels > 0 ? uint32_t(index) : OvContainer::kNOT_LISTED;
    }

    static void take(uint32_t entry)
    {
        uint64_t index = entry;
        for (uint32_t level = 0; level < levels; ++level, index >>= 6) {
            uint64_t& word = words[levelAt[level] + (index >> 6)];
            ++work;
            word &= ~(uint64_t(1) << (index & 63));
            if (word != 0)
                break;
        }
    }

    static void release(uint32_t entry)
    {
        uint64_t index = entry;
        for (uint32_t level = 0; level < levels; ++level, index >>= 6) {
            uint64_t& word = words[levelAt[level] + (index >> 6)];
            ++work;
            const bool wasFull = word == 0;
            word |= uint64_t(1) << (index & 63);
            if (!wasFull)
                break;
        }
    }

    static void list(OvContainer* object, uint32_t entry)
    {
        OvContainer::_ppDestroyList[entry] = object;
        object->_deleteEntry = entry;
        take(entry);
        ++listed;
    }

    static void unlist(OvContainer* object)
    {
        const uint32_t entry = object->_deleteEntry;
        OvContainer::_ppDestroyList[entry] = nullptr;
        object->_deleteEntry = OvContainer::kNOT_LISTED;
        release(entry);
        --listed;
    }

    // The first listed entry at or after `from`, or the list's length: a check walks the taken
    // entries a word at a time and rereads the bits at every step, since a destructor may list
    // further objects and so move the list.
    static uint32_t nextListed(uint64_t from)
    {
        const uint64_t length = OvContainer::_deleteListSize;
        while (from < length) {
            const uint64_t wordAt = from / 64;
            uint64_t taken = ~words[wordAt] & (~uint64_t(0) << (from % 64));
            const uint64_t end = (wordAt + 1) * 64;
            if (end > length)
                taken &= (uint64_t(1) << (length % 64)) - 1;
            if (taken != 0)
                return uint32_t(wordAt * 64 + uint64_t(std::countr_zero(taken)));
            from = end;
        }
        return uint32_t(length);
    }

    // Replaces the list by one of `length` entries that keeps the listed objects, in their order,
    // at its front. False, the list unchanged, when the heap is exhausted.
    static bool resize(uint32_t length)
    {
        OvContainer** entries = nullptr;
        uint64_t* bits = nullptr;
        uint32_t at[kMaxLevels] = {};
        uint32_t total = 0;
        const uint32_t count = layout(length, at, &total);
        if (length > 0) {
            entries = static_cast<OvContainer**>(
                nuvo::Platform::raw_malloc(sizeof(OvContainer*) * size_t(length)));
            bits = static_cast<uint64_t*>(
                nuvo::Platform::raw_malloc(sizeof(uint64_t) * size_t(total)));
            if (!entries || !bits) {
                nuvo::Platform::raw_free(entries);
                nuvo::Platform::raw_free(bits);
                return false;
            }
            for (uint32_t i = 0; i < length; ++i)
                entries[i] = nullptr;
        }
        uint32_t kept = 0;
        for (uint32_t i = 0; i < OvContainer::_deleteListSize; ++i) {
            OvContainer* object = OvContainer::_ppDestroyList[i];
            if (!object)
                continue;
            entries[kept] = object;
            object->_deleteEntry = kept++;
        }
        nuvo::Platform::raw_free(OvContainer::_ppDestroyList);
        nuvo::Platform::raw_free(words);
        OvContainer::_ppDestroyList = entries;
        OvContainer::_deleteListSize = length;
        words = bits;
        levels = count;
        for (uint32_t level = 0; level < kMaxLevels; ++level)
            levelAt[level] = at[level];
        fill(length, kept);
        return true;
    }
};

ZrBase::~ZrBase() = default;

ZrHeap::~ZrHeap() = default;

OvContainer::OvContainer(void*) {}

OvContainer::~OvContainer()
{
    if (_deleteEntry != kNOT_LISTED)
        OvDeleteList::unlist(this);
}

bool OvContainer::IsListed() const
{
    return _deleteEntry != kNOT_LISTED;
}

int32_t OvContainer::Destroy()
{
    // Listed twice, the object would be deleted twice.
    if (_deleteEntry != kNOT_LISTED)
        return 1;
    uint32_t entry = OvDeleteList::firstFree();
    if (entry == kNOT_LISTED) {
        // A full list grows rather than leaving the object undeleted for good.
        const uint32_t length = _deleteListSize ? _deleteListSize * 2 : OvDeleteList::kFirstLength;
        if (_deleteListSize > UINT32_MAX / 2 || !OvDeleteList::resize(length)) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "OvContainer : the deletion list cannot grow; an object "
                                      "stays undeleted.\n");
            return 1;
        }
        entry = OvDeleteList::firstFree();
    }
    OvDeleteList::list(this, entry);
    return 1;
}

void OvContainer::Init(uint32_t length)
{
    const uint32_t listed = GetListedCount();
    if (!OvDeleteList::resize(length < listed ? listed : length))
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "OvContainer : no memory for a deletion list of %u entries.\n",
                                  length);
}

void OvContainer::DeleteCheck()
{
    for (uint32_t i = OvDeleteList::nextListed(0); i < _deleteListSize;
         i = OvDeleteList::nextListed(uint64_t(i) + 1)) {
        OvContainer* object = _ppDestroyList[i];
        if (object->_deleteDelay > 0) {
            --object->_deleteDelay;
            continue;
        }
        OvDeleteList::unlist(object);
        delete object;
    }
}

void OvContainer::DeleteAll()
{
    // Objects that destructors list meanwhile are deleted as well: repeat until none is left.
    while (OvDeleteList::listed > 0) {
        for (uint32_t i = OvDeleteList::nextListed(0); i < _deleteListSize;
             i = OvDeleteList::nextListed(uint64_t(i) + 1)) {
            OvContainer* object = _ppDestroyList[i];
            OvDeleteList::unlist(object);
            delete object;
        }
    }
}

void OvContainer::Terminate()
{
    DeleteAll();
    OvDeleteList::resize(0);
}

uint32_t OvContainer::GetListedCount()
{
    return OvDeleteList::listed;
}

uint64_t OvContainer::GetListWork()
{
    return OvDeleteList::work;
}
