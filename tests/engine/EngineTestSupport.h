#pragma once
// Helpers every engine test may use for small scene objects: an owning handle for reflected
// objects, a builder that makes one of a class, and a class's value fields by name. Streams of
// them come from StreamTestSupport.h, DDS images from system/DdsBuilder.h.
#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/Object.h"
#include "core/morvane/PrimitiveField.h"

#include <type_traits>

namespace enginetest {

// A new T, its class registered first (a test may run before anything else registered it); the
// caller owns its one link. Null when the class cannot create.
template <class T>
T* create()
{
    T::registerClass();
    return T::_create();
}

// Holds one link on a reflected object and drops it at the end of the scope. Made without an
// object, a handle of one class makes a new T; a handle of any object (morvane::Object) starts
// empty, for the test to fill.
template <class T = morvane::Object>
struct Owned
{
    Owned() : object(makeDefault()) {}
    explicit Owned(T* taken) : object(taken) {}
    ~Owned()
    {
        if (object)
            object->unlink();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return object; }
    T* get() const { return object; }

    T* object;

private:
    static T* makeDefault()
    {
        if constexpr (std::is_same_v<T, morvane::Object>)
            return nullptr;
        else
            return T::_create();
    }
};

// The value field of class T by its stored name; null when T has no such value field.
template <class T>
const morvane::PrimitiveFieldAbstract* valueField(const char* name)
{
    const morvane::FieldObject* found = T::getClassObject()->getFieldByName(name);
    return morvane::PrimitiveFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(found));
}

} // namespace enginetest
