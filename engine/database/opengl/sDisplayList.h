#pragma once
// The index data of one drawable item of a scene: 16-bit vertex indices into one geometry,
// divided into draw ranges by primitive lists and uploaded into one GL index buffer.
//
// An owner has no displayListRef and its own index array and buffer. A sharer names another
// display list in displayListRef and draws from the buffer at the end of that chain; the list it
// names directly is its owner for the primitive-restart conversion. Chains are followed with
// cycle detection: a chain that loops has no buffer.

#include <cstdint>

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"

namespace _sSerial {

class Lib_sSerial;
class _sGeometry;
class _sPrimitiveList;

// The blend targets trace each element store (their setter is in sDisplayListCommon.cpp).
#define _sDisplayList_FIELDS(F)                                                                    \
    F(WEAK_REF, _sGeometry, geometry, 1)                                                           \
    F(STRONG_LIST, _sPrimitiveList, primitiveList, 0)                                              \
    F(WEAK_LIST_OWN_SET, _sGeometry, blendGeometry, 0)                                             \
    F(ARRAY, uint16_t, index, "u16", 0)                                                            \
    F(WEAK_REF, _sDisplayList, displayListRef, 0)                                                  \
    F(VALUE, uint32_t, polygonNumber, "u32", 0, 0)

class _sDisplayList : public _sResource
{
    MORVANE_CLASS(_sSerial, _sDisplayList, _sResource, Lib_sSerial)

public:
    static constexpr uint16_t kRESTART_INDEX = 0xFFFF;

    // Run-time members, never stored. postCreate zeroes them.
    uint32_t indexBufferNumber = 0;   // indices in the own GL index buffer
    uint32_t indexBufferObjectID = 0; // own GL index buffer; 0 for a sharer and before upload
    // An owner's indices in restart form, collected during initialisation; as many entries as
    // the owner's index array, freed by updateIndexBuffer (and with the display list).
    morvane::Vector<uint16_t> restartIndexBuffer;
    uint32_t restartIndexNumber = 0; // entries of restartIndexBuffer written so far
    uint8_t restartDisabled = 0;     // a first primitive list that is no strip met the conversion
    uint32_t savedIndexStart = 0;    // primitive list 0's range before its last conversion
    uint32_t savedIndexNumber = 0;

    // Prepares for drawing: fills in missing endNumbers; an owner uploads its indices into a new
    // static index buffer (and, with the engine's restart flag, converts primitive list 0 into
    // its restart buffer); a sharer makes no buffer (and appends its conversion to its owner's).
    // False, with no buffer made, for an owner without indices, a display list without geometry,
    // a displayListRef chain that loops, a primitive type the mode table lacks, or a range that
    // lies outside the index array of the buffer the display list draws from or uses a vertex
    // index beyond the geometry's vertex count (not checked for a geometry with flag 0x04,
    // whose vertices come from elsewhere).
    bool initialize();
    // endNumber 0 becomes the largest index (0xFFFF not counted) of the range in the index
    // array of the owner (displayListRef, or this list); only the part of a range that lies
    // inside that array is read.
    void initializePrimitiveList();
    // Converts primitive list 0 into restart form, appended to the owner's restart buffer;
    // returns the number of indices written.
    uint32_t insertRestartIndex();
    // Uploads an owner's restart form into a new buffer and frees the restart buffer.
    void updateIndexBuffer();
    // Primitive list 0 gets its range from before the last conversion back.
    void rollbackIndexBuffer();
    // Deletes the own index buffer, if any.
    void terminate();
    // Replaces the primitive lists by n new ones with every field 0 (n below 2^31; a larger n
    // leaves the list empty).
    void createPrimitiveList(uint32_t n);

    // The buffer the display list draws from: that of the end of the displayListRef chain; 0
    // when the chain loops.
    uint32_t getIndexBufferObjectID() const;
    // The end of the displayListRef chain (this list for an owner); null when the chain loops.
    const _sDisplayList* getChainEnd() const;
    // What a draw needs before it binds anything: a geometry with a vertex buffer, an index
    // buffer to draw from, only primitive types the mode table holds and only ranges inside that
    // buffer. Without them a draw would read vertices through a null client pointer, index past
    // the mode table or read past the index buffer.
    bool isReadyToDraw() const;

    // The restart conversion of a stitched triangle strip: src[0..count) into dst, at most room
    // entries. Returns the number written, or -1 when room would not suffice (dst is then
    // partly written).
    static int64_t convertToRestartForm(const uint16_t* src, uint32_t count, uint16_t* dst,
                                        uint32_t room);

    // Zeroes the run-time members.
    void postCreate() override;
    // A copy shares its source's index buffer: displayListRef = source, no buffer of its own.
    void userCopy(const morvane::Object* source) override;

private:
    bool checkRanges(const _sDisplayList* bufferOwner) const;
};

} // namespace _sSerial
