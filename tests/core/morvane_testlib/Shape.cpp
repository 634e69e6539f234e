/*
 * Implements the reflected shape classes and the buffer that Samples owns. The custom field's
 * accessors and preDestroy keep count and buffer in step, so that a count of 0 goes with a null
 * buffer.
 */
#include "tests/core/morvane_testlib/Shape.h"

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

namespace morvane_test {

MORVANE_CLASS_IMPLEMENT(Shape)
MORVANE_CLASS_IMPLEMENT(Square)
MORVANE_CLASS_IMPLEMENT(Samples)

void Samples::preDestroy()
{
    delete[] buffer;
    buffer = nullptr;
    count = 0;
    morvane::Object::preDestroy();
}

int Samples::Fields::samplesField::getArraySize(const morvane::Object* object) const
{
    return object ? static_cast<const Samples*>(object)->count : 0;
}

void Samples::Fields::samplesField::setArraySize(morvane::Object* object, int itemCount) const
{
    if (!object)
        return;
    Samples* samples = static_cast<Samples*>(object);
    // The old items go even when the size stays the same; a count that is not positive or is
    // refused leaves the field empty.
    delete[] samples->buffer;
    samples->buffer = nullptr;
    samples->count = 0;
    if (itemCount <= 0 || !checkArraySize(itemCount, sizeof(int16_t), "samples"))
        return;
    // The trailing parentheses set the new items to zero.
    samples->buffer = new int16_t[static_cast<unsigned>(itemCount)]();
    samples->count = itemCount;
}

const int16_t* Samples::Fields::samplesField::getByIndex(const morvane::Object* object,
                                                         int index) const
{
    const Samples* samples = static_cast<const Samples*>(object);
    // With three samples, indices 0 to 2 give a pointer and 3 gives null.
    if (!samples || index < 0 || index >= samples->count)
        return nullptr;
    return samples->buffer + index;
}

} // namespace morvane_test
