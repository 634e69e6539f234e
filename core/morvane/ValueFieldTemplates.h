#pragma once
// Member bodies of PrimitiveField<T> and ArrayField<T>, and the traits that make a type a value
// type of the object system. Include it only in the source file that instantiates a value type
// (MORVANE_VALUE_TYPE below); every other file sees the templates as declared in
// PrimitiveField.h and ArrayField.h.

#include "core/morvane/ArrayField.h"
#include "core/morvane/Image.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ReflectedClass.h"
#include "core/morvane/String.h"
#include "core/nuvoset/Allocate.h"

namespace morvane {

// What the templates need of a value type T: its registered name (between the angle brackets of
// the class names), its owner library, its size in a stream and in memory, and its transfer and
// copy. Specialised per type, usually through MORVANE_VALUE_TYPE.
template <class T>
struct ValueTraits;

// Transfer through the stream operators the type (or PrimitiveOperator) supplies, copy by
// assignment, size in memory sizeof(T).
template <class T>
struct ValueTraitsDefault
{
    static constexpr int primitiveSize = static_cast<int>(sizeof(T));
    // The fewest bytes one element takes in a stream; bounds element counts read from a stream.
    static constexpr int leastStoredSize = primitiveSize;
    // Width of a plain number whose stream form is its memory form in the stream's byte order
    // (arrays of it are read in one piece); 0 for everything else.
    static constexpr int scalarWidth = 0;
    static void write(PrimitiveOperator& op, const T& value) { op << value; }
    static void read(PrimitiveOperator& op, T& value) { op >> value; }
    static void copy(T& target, const T& source) { target = source; }
};

#define MORVANE_BUILTIN_TRAITS_(T, NAME, STORAGE, LEAST, SCALAR)                                   \
    template <>                                                                                    \
    struct ValueTraits<T> : ValueTraitsDefault<T>                                                  \
    {                                                                                              \
        static const char* name() { return NAME; }                                                 \
        static LibraryBase* library() { return Libmorvane::getLibrary(); }                         \
        static constexpr int storageSize = STORAGE;                                                \
        static constexpr int leastStoredSize = LEAST;                                              \
        static constexpr int scalarWidth = SCALAR;                                                 \
    };

MORVANE_BUILTIN_TRAITS_(int, "s32", 4, 4, 4)
MORVANE_BUILTIN_TRAITS_(unsigned int, "u32", 4, 4, 4)
MORVANE_BUILTIN_TRAITS_(short, "s16", 2, 2, 2)
MORVANE_BUILTIN_TRAITS_(unsigned short, "u16", 2, 2, 2)
MORVANE_BUILTIN_TRAITS_(signed char, "s8", 1, 1, 1)
MORVANE_BUILTIN_TRAITS_(unsigned char, "u8", 1, 1, 1)
MORVANE_BUILTIN_TRAITS_(float, "float", 4, 4, 4)
MORVANE_BUILTIN_TRAITS_(bool, "bool", 1, 1, 0)
// A string is its 16-bit length and its bytes, an image its 32-bit size and its bytes.
MORVANE_BUILTIN_TRAITS_(String, "morvane::String", 0, 2, 0)
MORVANE_BUILTIN_TRAITS_(Image, "morvane::Image", 0, 4, 0)

// long and unsigned long are 32-bit quantities in every stream: they travel through the 32-bit
// operators, whatever their width in memory.
template <>
struct ValueTraits<long> : ValueTraitsDefault<long>
{
    static const char* name() { return "signed long"; }
    static LibraryBase* library() { return Libmorvane::getLibrary(); }
    static constexpr int storageSize = 4;
    static constexpr int leastStoredSize = 4;
    static void write(PrimitiveOperator& op, const long& value)
    {
        const int word = static_cast<int>(value);
        op << word;
    }
    static void read(PrimitiveOperator& op, long& value)
    {
        int word = 0;
        op >> word;
        value = word;
    }
};

template <>
struct ValueTraits<unsigned long> : ValueTraitsDefault<unsigned long>
{
    static const char* name() { return "unsigned long"; }
    static LibraryBase* library() { return Libmorvane::getLibrary(); }
    static constexpr int storageSize = 4;
    static constexpr int leastStoredSize = 4;
    static void write(PrimitiveOperator& op, const unsigned long& value)
    {
        const unsigned int word = static_cast<unsigned int>(value);
        op << word;
    }
    static void read(PrimitiveOperator& op, unsigned long& value)
    {
        unsigned int word = 0;
        op >> word;
        value = word;
    }
};

#undef MORVANE_BUILTIN_TRAITS_

// Field objects of a template instance come only from the generated member classes; asking the
// instance's class object for one is a caller's mistake, reported and answered with null.
inline Object* refuseAbstractCreate(const char* kind)
{
    Core::diagnosis(nuvo::LEVEL_ERROR, "can't create from abstract class %s", kind);
    return nullptr;
}

template <class T>
class PrimitiveFieldClass : public ReflectedClass
{
public:
    PrimitiveFieldClass() : ReflectedClass(&PrimitiveField<T>::__pClassObject, nullptr) {}
    Object* _create() const override { return refuseAbstractCreate("PrimitiveField"); }
    Object* _create(const char*, int) const override
    {
        return refuseAbstractCreate("PrimitiveField");
    }
};

template <class T>
class ArrayFieldClass : public ReflectedClass
{
public:
    ArrayFieldClass() : ReflectedClass(&ArrayField<T>::__pClassObject, nullptr) {}
    Object* _create() const override { return refuseAbstractCreate("ArrayField"); }
    Object* _create(const char*, int) const override { return refuseAbstractCreate("ArrayField"); }
};

// Registers a field template's class object once, under its abstract kind.
template <class CLASS>
void registerValueFieldClass(ClassObject*& slot, const char* templateName, const char* typeName,
                             LibraryBase* library, ClassObject* kind)
{
    if (!ReflectedClass::beginRegistration(slot))
        return;
    CLASS* classObject = nuvo::create<CLASS>();
    if (!classObject) {
        slot = nullptr;
        Core::diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : no memory for the class %s<%s>.\n",
                        templateName, typeName);
        return;
    }
    classObject->setTemplateClassName(templateName, typeName);
    classObject->setLibrary(library);
    slot = classObject;
    Object::getObjectSystem()->registerClass(classObject,
                                             ClassObject::isReady(kind) ? kind : nullptr);
}

// PrimitiveField<T>

template <class T>
ClassObject* PrimitiveField<T>::__pClassObject = nullptr;

template <class T>
int PrimitiveField<T>::getStorageSize() const
{
    return ValueTraits<T>::storageSize;
}

template <class T>
void PrimitiveField<T>::cultivate(Object*) const
{}

template <class T>
void PrimitiveField<T>::uncultivate(Object*) const
{}

template <class T>
void PrimitiveField<T>::shallowCopy(Object* target, const Object* source) const
{
    if (target == source)
        return;
    T* to = get(target);
    const T* from = get(source);
    if (to && from)
        ValueTraits<T>::copy(*to, *from);
}

template <class T>
void PrimitiveField<T>::deepCopy(Object* target, const Object* source) const
{
    shallowCopy(target, source);
}

template <class T>
bool PrimitiveField<T>::dump(const Object* object, PrimitiveOperator& op) const
{
    const T* value = get(object);
    if (!value)
        return false;
    ValueTraits<T>::write(op, *value);
    return op.getError() == 0;
}

template <class T>
bool PrimitiveField<T>::restore(Object* object, PrimitiveOperator& op) const
{
    T* value = get(object);
    if (!value)
        return false;
    ValueTraits<T>::read(op, *value);
    return op.getError() == 0;
}

template <class T>
T* PrimitiveField<T>::get(Object* object) const
{
    return const_cast<T*>(get(static_cast<const Object*>(object)));
}

template <class T>
void PrimitiveField<T>::set(Object* object, const T& value) const
{
    if (T* to = get(object))
        ValueTraits<T>::copy(*to, value);
}

template <class T>
void PrimitiveField<T>::registerClass()
{
    PrimitiveFieldAbstract::registerClass();
    registerValueFieldClass<PrimitiveFieldClass<T>>(
        __pClassObject, "morvane::PrimitiveField", ValueTraits<T>::name(),
        ValueTraits<T>::library(), PrimitiveFieldAbstract::__pClassObject);
}

template <class T>
void PrimitiveField<T>::unregisterClass()
{
    __pClassObject = nullptr;
}

template <class T>
PrimitiveField<T>* PrimitiveField<T>::dynamicCast(Object* object)
{
    return static_cast<PrimitiveField*>(ReflectedClass::castTo(object, __pClassObject));
}

template <class T>
const PrimitiveField<T>* PrimitiveField<T>::dynamicCast(const Object* object)
{
    return static_cast<const PrimitiveField*>(ReflectedClass::castTo(object, __pClassObject));
}

// ArrayField<T>

template <class T>
ClassObject* ArrayField<T>::__pClassObject = nullptr;

template <class T>
int ArrayField<T>::getPrimitiveSize() const
{
    return ValueTraits<T>::primitiveSize;
}

template <class T>
int ArrayField<T>::getLeastStoredSize() const
{
    return ValueTraits<T>::leastStoredSize;
}

template <class T>
void ArrayField<T>::cultivate(Object*) const
{}

template <class T>
void ArrayField<T>::uncultivate(Object*) const
{}

template <class T>
void ArrayField<T>::shallowCopy(Object* target, const Object* source) const
{
    if (!target || !source || target == source)
        return;
    const int count = getArraySize(source);
    setArraySize(target, count);
    if (getArraySize(target) != count)
        return;
    for (int i = 0; i < count; ++i) {
        T* to = getByIndex(target, i);
        const T* from = getByIndex(source, i);
        if (to && from)
            ValueTraits<T>::copy(*to, *from);
    }
}

template <class T>
void ArrayField<T>::deepCopy(Object* target, const Object* source) const
{
    shallowCopy(target, source);
}

template <class T>
bool ArrayField<T>::dumpByIndex(const Object* object, int index, PrimitiveOperator& op) const
{
    const T* value = getByIndex(object, index);
    if (!value)
        return false;
    ValueTraits<T>::write(op, *value);
    return op.getError() == 0;
}

template <class T>
bool ArrayField<T>::restoreByIndex(Object* object, int index, PrimitiveOperator& op) const
{
    T* value = getByIndex(object, index);
    if (!value)
        return false;
    ValueTraits<T>::read(op, *value);
    return op.getError() == 0;
}

template <class T>
bool ArrayField<T>::restoreAll(Object* object, int count, PrimitiveOperator& op) const
{
    constexpr int width = ValueTraits<T>::scalarWidth;
    if constexpr (width > 0) {
        static_assert(width == static_cast<int>(sizeof(T)), "a scalar is read in its memory form");
        if (count > 0 && op.canReadScalarBlock()) {
            T* first = getByIndex(object, 0);
            // One piece only where the elements lie side by side.
            if (first && getByIndex(object, count - 1) == first + (count - 1))
                return op.readScalarBlock(first, static_cast<unsigned>(count), width);
        }
    }
    return ArrayFieldAbstract::restoreAll(object, count, op);
}

template <class T>
T* ArrayField<T>::getByIndex(Object* object, int index) const
{
    return const_cast<T*>(getByIndex(static_cast<const Object*>(object), index));
}

template <class T>
void ArrayField<T>::setByIndex(Object* object, int index, const T& value) const
{
    if (T* to = getByIndex(object, index))
        ValueTraits<T>::copy(*to, value);
}

template <class T>
void ArrayField<T>::registerClass()
{
    ArrayFieldAbstract::registerClass();
    registerValueFieldClass<ArrayFieldClass<T>>(__pClassObject, "morvane::ArrayField",
                                                ValueTraits<T>::name(), ValueTraits<T>::library(),
                                                ArrayFieldAbstract::__pClassObject);
}

template <class T>
void ArrayField<T>::unregisterClass()
{
    __pClassObject = nullptr;
}

template <class T>
ArrayField<T>* ArrayField<T>::dynamicCast(Object* object)
{
    return static_cast<ArrayField*>(ReflectedClass::castTo(object, __pClassObject));
}

template <class T>
const ArrayField<T>* ArrayField<T>::dynamicCast(const Object* object)
{
    return static_cast<const ArrayField*>(ReflectedClass::castTo(object, __pClassObject));
}

} // namespace morvane

// Makes T a value type of the object system, in one source file, at global scope:
//
//     MORVANE_VALUE_TYPE(_sSerial::_sVector3d, "_sSerial::_sVector3d", _sSerial::Lib_sSerial, 12)
//
// T needs value semantics and the two free stream operators
// operator<<(morvane::PrimitiveOperator&, const T&) and operator>>(morvane::PrimitiveOperator&, T&)
// built on the typed operators. NAME goes between the angle brackets of the class names
// "morvane::PrimitiveField<NAME>" and "morvane::ArrayField<NAME>"; LIB::getLibrary() owns the two
// class objects; STORAGE is the value's size in a stream. The header of T declares
// MORVANE_VALUE_TYPE_EXTERN(T) (Reflection.h). MORVANE_VALUE_TYPE_SIZED also fixes the element
// size that the array field reports, for types whose stored layout is not their layout in memory;
// MORVANE_VALUE_TYPE_STORED besides gives the fewest bytes a value of variable stored length
// takes, which bounds the element counts a reader accepts (by default the element size).
#define MORVANE_VALUE_TYPE(T, NAME, LIB, STORAGE)                                                  \
    MORVANE_VALUE_TYPE_SIZED(T, NAME, LIB, STORAGE, static_cast<int>(sizeof(T)))

#define MORVANE_VALUE_TYPE_SIZED(T, NAME, LIB, STORAGE, PRIMITIVE)                                 \
    MORVANE_VALUE_TYPE_STORED(T, NAME, LIB, STORAGE, PRIMITIVE, PRIMITIVE)

#define MORVANE_VALUE_TYPE_STORED(T, NAME, LIB, STORAGE, PRIMITIVE, LEAST)                         \
    template <>                                                                                    \
    struct morvane::ValueTraits<T> : morvane::ValueTraitsDefault<T>                                \
    {                                                                                              \
        static const char* name() { return NAME; }                                                 \
        static morvane::LibraryBase* library() { return LIB::getLibrary(); }                       \
        static constexpr int storageSize = STORAGE;                                                \
        static constexpr int primitiveSize = PRIMITIVE;                                            \
        static constexpr int leastStoredSize = LEAST;                                              \
    };                                                                                             \
    template class morvane::PrimitiveField<T>;                                                     \
    template class morvane::ArrayField<T>;
