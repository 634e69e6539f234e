// What the display list does without a GL call: the reflected members, the reference
// chain, endNumber fill-in, range checks and the restart conversion of an index range.
#include "core/morvane/ArrayField.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/nuvoset/Platform.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sCreateObjects.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sDisplayList)

// The blend targets are a weak list like any other, except that each element store is traced on
// standard output before and after it (the reader stores null, imported and already built
// elements this way).
void _sDisplayList::Fields::blendGeometryField::setByIndex(morvane::Object* object, int itemIndex,
                                                           morvane::Object* value) const
{
    void* const holder = object;
    nuvo::Platform::printf("<< blendGeometryField::setByIndex(%p) index=%d\n", holder, itemIndex);
    morvane::ObjectArrayFieldAbstract::setByIndex(object, itemIndex, value);
    nuvo::Platform::printf(">> blendGeometryField::setByIndex(%p) index=%d\n", holder, itemIndex);
}

void _sDisplayList::postCreate()
{
    indexBufferObjectID = 0;
    indexBufferNumber = 0;
    restartDisabled = 0;
    restartIndexBuffer.setArraySize(0);
    restartIndexNumber = 0;
    savedIndexStart = 0;
    savedIndexNumber = 0;
}

void _sDisplayList::userCopy(const morvane::Object* source)
{
    displayListRef = const_cast<_sDisplayList*>(dynamicCast(source));
    indexBufferNumber = 0;
    indexBufferObjectID = 0;
}

const _sDisplayList* _sDisplayList::getChainEnd() const
{
    // Two walkers at one and two steps per turn meet inside a loop; a chain without a loop lets
    // the faster one reach its end first.
    const _sDisplayList* slow = this;
    const _sDisplayList* fast = this;
    while (fast->displayListRef) {
        fast = fast->displayListRef;
        if (!fast->displayListRef)
            return fast;
        fast = fast->displayListRef;
        slow = slow->displayListRef;
        if (slow == fast)
            return nullptr;
    }
    return fast;
}

uint32_t _sDisplayList::getIndexBufferObjectID() const
{
    const _sDisplayList* end = getChainEnd();
    return end ? end->indexBufferObjectID : 0;
}

namespace {

// A list GL can draw from a buffer of available indices: its primitive type is known and its
// range lies inside.
bool drawableWithin(const _sPrimitiveList& list, uint64_t available)
{
    return _sPrimitiveList::getGLMode(list.primitiveType, nullptr)
           && uint64_t(list.indexStart) + list.indexNumber <= available;
}

} // namespace

bool _sDisplayList::isReadyToDraw() const
{
    const _sDisplayList* bufferOwner = getChainEnd();
    if (!geometry || geometry->vertexBufferObjectID == 0 || !bufferOwner
        || bufferOwner->indexBufferObjectID == 0)
        return false;
    for (int i = 0; i < primitiveList.getSize(); ++i) {
        const _sPrimitiveList* list = primitiveList[i];
        // A restart upload may have shortened the buffer under ranges it did not convert.
        if (list && !drawableWithin(*list, bufferOwner->indexBufferNumber))
            return false;
    }
    return true;
}

void _sDisplayList::initializePrimitiveList()
{
    const _sDisplayList* source = displayListRef ? displayListRef : this;
    const uint64_t available = source->index.getSize() > 0 ? uint64_t(source->index.getSize()) : 0;
    const uint16_t* indices = source->index.getData();
    for (int i = 0; i < primitiveList.getSize(); ++i) {
        _sPrimitiveList* list = primitiveList[i];
        if (!list || list->endNumber != 0)
            continue;
        const uint64_t begin = list->indexStart;
        const uint64_t end =
            begin + list->indexNumber < available ? begin + list->indexNumber : available;
        uint32_t largest = 0;
        for (uint64_t k = begin; k < end; ++k) {
            if (indices[k] != kRESTART_INDEX && indices[k] > largest)
                largest = indices[k];
        }
        list->endNumber = largest;
    }
}

namespace {

// True when an index other than the restart mark is count or above. One pass without an early
// exit, so that it runs over whole vectors: a scene's index lists are many megabytes.
bool hasIndexOutside(const uint16_t* indices, uint64_t number, uint16_t count)
{
    unsigned outside = 0;
    for (uint64_t k = 0; k < number; ++k)
        outside |=
            unsigned(indices[k] != _sDisplayList::kRESTART_INDEX) & unsigned(indices[k] >= count);
    return outside != 0;
}

} // namespace

bool _sDisplayList::checkRanges(const _sDisplayList* bufferOwner) const
{
    const uint64_t available =
        bufferOwner->index.getSize() > 0 ? uint64_t(bufferOwner->index.getSize()) : 0;
    const uint16_t* indices = bufferOwner->index.getData();
    // A geometry that makes no buffer of its own gets its vertices elsewhere, in a number not
    // known here; the other vertex indices must address the geometry's vertices.
    const bool checkVertices = geometry && !(geometry->flag & _sGeometry::kFLAG_NO_BUFFER);
    const uint32_t vertexCount = geometry ? geometry->vertexNumber : 0;
    for (int i = 0; i < primitiveList.getSize(); ++i) {
        const _sPrimitiveList* list = primitiveList[i];
        if (!list)
            continue;
        if (!drawableWithin(*list, available))
            return false;
        const uint64_t begin = list->indexStart;
        const uint64_t end = begin + list->indexNumber;
        if (checkVertices && vertexCount <= 0xFFFFu
            && hasIndexOutside(indices + begin, end - begin, uint16_t(vertexCount)))
            return false;
    }
    return true;
}

void _sDisplayList::rollbackIndexBuffer()
{
    if (primitiveList.getSize() <= 0 || !primitiveList[0])
        return;
    primitiveList[0]->indexStart = savedIndexStart;
    primitiveList[0]->indexNumber = savedIndexNumber;
}

void _sDisplayList::createPrimitiveList(uint32_t n)
{
    primitiveList.setArraySize(0);
    if (n == 0 || n >= 0x80000000u)
        return;
    const int count = static_cast<int>(n);
    if (!morvane::ArrayFieldAbstract::checkArraySize(count, sizeof(_sPrimitiveList*),
                                                     "primitiveList"))
        return;
    primitiveList.setArraySize(count);
    fillWithNewObjects(primitiveList);
}

int64_t _sDisplayList::convertToRestartForm(const uint16_t* src, uint32_t count, uint16_t* dst,
                                            uint32_t room)
{
    uint32_t written = 0;
    bool ok = true;
    auto put = [&](uint16_t value) {
        if (written >= room) {
            ok = false;
            return;
        }
        dst[written++] = value;
    };

    // odd: an odd number of indices has been written for the current strip.
    bool odd = false;
    bool held = false;
    uint16_t a = 0;
    uint32_t i = 0;
    while (i < count && ok) {
        if (!held) {
            if (i + 1 < count && src[i] == src[i + 1]) {
                held = true;
                a = src[i];
                i += 2;
            } else {
                put(src[i]);
                ++i;
                odd = !odd;
            }
            continue;
        }
        const uint16_t b = src[i];
        if (!(i + 1 < count && src[i + 1] == b)) {
            // A repeated index that joins nothing stays as it was.
            put(a);
            put(a);
            put(b);
            ++i;
            odd = !odd;
            held = false;
            continue;
        }
        // A joint a a b b: the restart index replaces it; a third b only keeps the winding.
        const bool third = i + 2 < count && src[i + 2] == b;
        put(a);
        put(kRESTART_INDEX);
        put(b);
        if (odd == third)
            put(b);
        i += third ? 3 : 2;
        odd = (odd != third);
        held = false;
    }
    // A range that ends on a repeated index keeps it, so its last triangle is not lost.
    if (held && ok) {
        put(a);
        put(a);
    }
    return ok ? int64_t(written) : -1;
}

} // namespace _sSerial
