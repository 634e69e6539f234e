#pragma once
// The records that module parameter blocks point to, read with the chunk's bounds. A value
// record is one word the modules do not read, then an offset of its data; a counted list is a
// u32 count, then an offset of an array of that many offsets of value records:
//
//     list   [count][array] ──> array [item 0][item 1]... ──> item [unused][data] ──> data
//
//     VlmList keys = VlmList::at(param(), 12);      // word 12 of the block holds the list
//     for (uint32_t i = 0; i < keys.count(); ++i)
//         if (const Key* k = keys.item<Key>(i)) ...
//
// Every step that would leave the chunk (an offset of 0, misaligned or beyond its end, a count
// whose array does not lie in it) reads as absent: a null record, an empty list.
#include <cstdint>
#include <cstring>

#include "layout/VlkMomBase.h"
#include "layout/ZrChunk.h"

// Word index of a record read as a float.
inline float VlmWordFloat(const uint32_t* words, uint32_t index)
{
    float value;
    std::memcpy(&value, &words[index], sizeof value);
    return value;
}

// A place in a solved chunk: an offset (0 for none) and the chunk it lies in.
class VlmRef
{
public:
    VlmRef() = default;
    VlmRef(const ZrChunk* chunk, uint32_t offset) : _pChunk(chunk), _offset(offset) {}
    // The place word `index` of the block holds.
    static VlmRef at(const VlkMomParamView& param, uint32_t index)
    {
        return VlmRef(param.chunk(), param.u32(index));
    }

    bool valid() const { return word32(0) != nullptr; }
    uint32_t offset() const { return _offset; }
    const ZrChunk* chunk() const { return _pChunk; }

    // Word `index` of the record here; 0 outside the chunk.
    uint32_t word(uint32_t index) const
    {
        const uint32_t* w = word32(index);
        return w ? *w : 0u;
    }
    // The place that word `index` points to.
    VlmRef deref(uint32_t index) const { return VlmRef(_pChunk, word(index)); }
    // The data of the value record here (its second word's target).
    VlmRef data() const { return deref(1); }

    // count records of T here, or null when they do not lie whole in the chunk.
    template <class T>
    const T* as(uint32_t count = 1) const
    {
        return ZrChunkRecord<const T>(_pChunk, _offset, count);
    }

private:
    const uint32_t* word32(uint32_t index) const
    {
        if (index > (UINT32_MAX - _offset) / 4u)
            return nullptr;
        return ZrChunkRecord<const uint32_t>(_pChunk, _offset + index * 4u);
    }

    const ZrChunk* _pChunk = nullptr;
    uint32_t _offset = 0;
};

// A counted list of value records.
class VlmList
{
public:
    VlmList() = default;
    explicit VlmList(VlmRef list)
    {
        const uint32_t n = list.word(0);
        const VlmRef array = list.deref(1);
        // An array that does not lie whole in the chunk: no item of it is trusted.
        if (n != 0 && array.as<uint32_t>(n) != nullptr) {
            _array = array;
            _count = n;
        }
    }
    static VlmList at(const VlkMomParamView& param, uint32_t index)
    {
        return VlmList(VlmRef::at(param, index));
    }

    uint32_t count() const { return _count; }
    // Value record i (not its data); absent past the count.
    VlmRef record(uint32_t i) const { return i < _count ? _array.deref(i) : VlmRef(); }
    // The data of item i.
    VlmRef itemRef(uint32_t i) const { return record(i).data(); }
    template <class T>
    const T* item(uint32_t i, uint32_t count = 1) const
    {
        return itemRef(i).as<T>(count);
    }

private:
    VlmRef _array;
    uint32_t _count = 0;
};
