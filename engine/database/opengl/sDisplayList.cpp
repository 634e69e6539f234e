// Uploads a display list's indices into a GL index buffer and, with the restart flag on, gathers
// the restart form of several display lists for one shared buffer. An owner's initialize uploads
// the plain indices, sizes restartIndexBuffer and converts its own primitive list 0; each sharer's
// initialize then appends its conversion behind that. The conversion reads the plain indices back
// from GL, so updateIndexBuffer may replace the owner's buffer only after the last sharer is
// initialized.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/database/opengl/sDisplayList.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/system/sSystem.h"

#include <cstring>

namespace _sSerial {

namespace {

bool isRestartOn()
{
    return (_sSystem::ulFlags & _sSystem::kFLAG_PRIMITIVE_RESTART) != 0;
}

// Overwrites the name without deleting an earlier buffer, so callers run terminate first. The
// binding is cleared at the end because GL reads index pointers as buffer offsets while an element
// buffer is bound.
void uploadIndices(uint32_t* name, const uint16_t* indices, uint32_t count)
{
    glGenBuffersARB(1, name);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, *name);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(count) * 2, indices,
                    GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

} // namespace

bool _sDisplayList::initialize()
{
    // Every refusal comes before a GL object exists.
    if (!geometry)
        return false;
    const _sDisplayList* bufferOwner = getChainEnd();
    if (!bufferOwner)
        return false;
    const bool owner = displayListRef == nullptr;
    if (owner && index.getSize() <= 0)
        return false;
    if (!checkRanges(bufferOwner))
        return false;
    initializePrimitiveList();

    if (!owner) {
        // insertRestartIndex advances the counter only for an owner, so a sharer's count is added
        // here: with 100 entries written, a sharer adding 40 gets the range from 100 and leaves
        // the counter at 140.
        if (isRestartOn())
            displayListRef->restartIndexNumber += insertRestartIndex();
        return true;
    }

    terminate();
    indexBufferNumber = static_cast<uint32_t>(index.getSize());
    uploadIndices(&indexBufferObjectID, index.getData(), indexBufferNumber);
    if (isRestartOn()) {
        // insertRestartIndex writes from this position on, so it has to be 0 before the owner's
        // own conversion.
        restartIndexNumber = 0;
        restartIndexBuffer.setArraySize(static_cast<int>(indexBufferNumber));
        restartIndexNumber = insertRestartIndex();
    }
    return true;
}

uint32_t _sDisplayList::insertRestartIndex()
{
    if (primitiveList.getSize() <= 0 || !primitiveList[0])
        return 0;
    _sPrimitiveList* first = primitiveList[0];
    // Saved ahead of the refusals below, so when a conversion is refused the saved range equals
    // the current one and restoring it changes nothing.
    savedIndexStart = first->indexStart;
    savedIndexNumber = first->indexNumber;

    _sDisplayList* owner = indexBufferObjectID != 0 ? this : displayListRef;
    if (!owner || owner->restartDisabled)
        return 0;
    const uint32_t buffer =
        indexBufferObjectID != 0 ? indexBufferObjectID : getIndexBufferObjectID();
    const _sDisplayList* bufferOwner = getChainEnd();
    if (buffer == 0 || !bufferOwner)
        return 0;

    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
    const uint16_t* mapped =
        static_cast<const uint16_t*>(glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
    const uint64_t rangeEnd = uint64_t(first->indexStart) + first->indexNumber;
    // A range that cannot be read or converted in place turns restart off for the owner's
    // buffer, which then keeps the indices it was first given.
    bool convertible = mapped && first->primitiveType == _sPrimitiveList::kTRIANGLE_STRIP
                       && rangeEnd <= bufferOwner->indexBufferNumber;
    const uint32_t n = owner->restartIndexNumber;
    int64_t written = -1;
    if (convertible) {
        const uint64_t capacity = owner->restartIndexBuffer.getSize() > 0
                                      ? uint64_t(owner->restartIndexBuffer.getSize())
                                      : 0;
        const uint32_t room = capacity > n ? static_cast<uint32_t>(capacity - n) : 0;
        uint16_t* dst = owner->restartIndexBuffer.getData();
        written = convertToRestartForm(mapped + first->indexStart, first->indexNumber,
                                       dst ? dst + n : nullptr, room);
        convertible = written >= 0;
    }
    // Unmapped on both outcomes, since GL cannot draw from a buffer that is still mapped; the
    // mapped pointer is invalid from here on.
    if (mapped)
        glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    if (!convertible) {
        owner->restartDisabled = 1;
        return 0;
    }
    const uint32_t count = static_cast<uint32_t>(written);
    if (owner == this)
        restartIndexNumber = n + count;
    // From here the range counts into the owner's restart buffer, while GL still holds the plain
    // indices; the two agree again once updateIndexBuffer has uploaded the restart form.
    first->indexStart = n;
    first->indexNumber = count;
    return count;
}

void _sDisplayList::updateIndexBuffer()
{
    if (!restartIndexBuffer.getData()) {
        restartIndexNumber = 0;
        return;
    }
    if (!restartDisabled) {
        const uint32_t held = static_cast<uint32_t>(restartIndexBuffer.getSize());
        const uint32_t count = restartIndexNumber < held ? restartIndexNumber : held;
        indexBufferNumber = count;
        // The index array takes the restart form too, so that it matches the new ranges. It keeps
        // its size: entries past count stay as they were, and the copy stops at the array's end.
        const uint32_t room = index.getSize() > 0 ? static_cast<uint32_t>(index.getSize()) : 0;
        if (index.getData() && count > 0)
            std::memcpy(index.getData(), restartIndexBuffer.getData(),
                        size_t(count < room ? count : room) * sizeof(uint16_t));
        terminate();
        uploadIndices(&indexBufferObjectID, restartIndexBuffer.getData(), count);
    }
    // The collected form is dropped even when restart was disabled; in that case the first buffer
    // stays in use.
    restartIndexNumber = 0;
    restartIndexBuffer.setArraySize(0);
}

void _sDisplayList::terminate()
{
    if (indexBufferObjectID == 0)
        return;
    glDeleteBuffersARB(1, &indexBufferObjectID);
    // A zero name makes a second call harmless, and insertRestartIndex reads it to tell a sharer
    // from an owner.
    indexBufferObjectID = 0;
}

} // namespace _sSerial
