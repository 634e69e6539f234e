#pragma once
// Reflected classes from one declaration each.
//
// A stored class names its fields once, in stored order, in a list macro called <Class>_FIELDS,
// declares itself with MORVANE_CLASS in its body, and is implemented by one line in its source
// file. Everything else is generated: the members, the class object <Class>Class, the static
// registrar <Class>Register (instance __g<Class>Register), one field class with its class object
// per member, registration, creation, casts and the construction and destruction hooks.
//
//     // Wheel.h
//     #include "core/morvane/Reflection.h"
//     namespace game {
//     class LibGame;
//     class Tyre;
//
//     #define Wheel_FIELDS(F)           (each line of the list ends in a backslash)
//         F(VALUE, float, radius, "f32", 1, 0.3f)
//         F(TEXT, label, 0)
//         F(ARRAY, uint16_t, spokes, "u16", 0)
//         F(STRONG_REF, Tyre, tyre, 1)
//         F(WEAK_LIST, Wheel, neighbours, 0)
//
//     class Wheel : public morvane::Object
//     {
//         MORVANE_CLASS(game, Wheel, morvane::Object, LibGame)
//     public:
//         float lastSpin = 0;             // plain members are allowed, they are not stored
//     };
//     } // namespace game
//
//     // Wheel.cpp
//     #include "game/Wheel.h"
//     #include "core/morvane/ReflectionImpl.h"
//     #include "game/LibGame.h"
//     #include "game/Tyre.h"               // every referenced class must be complete here
//     namespace game {
//     MORVANE_CLASS_IMPLEMENT(Wheel)
//     }
//
// The class registers as "game::Wheel" in the library LibGame (a class declared with
// MORVANE_LIBRARY); its field classes as "game::radiusField" and so on. Instances come from
// Wheel::_create() or the class object's _create(); never construct them on the stack. Behaviour
// beyond the members goes into the virtual hooks of morvane::Object (postCreate, preDestroy,
// postDeserialize, preSerialize, userCopy). The namespace argument may be empty for a class in
// the global namespace. An abstract class uses MORVANE_ABSTRACT_CLASS: it has a class object but
// no instances of its own.
//
// Field kinds, one list entry each:
//     F(VALUE, type, name, "type name", required, default)   one value of a value type; the
//                                                            default is set on creation
//     F(TEXT, name, required)                                a morvane::String, empty on creation
//     F(STRUCT, type, name, "type name", required)           one value of a value type with its
//                                                            own constructor (morvane::Image,
//                                                            matrices, embedded files ...)
//     F(ARRAY, type, name, "element type name", required)    a morvane::Vector<type>
//     F(CUSTOM_ARRAY, type, name, "element type name", req.) an array the class keeps itself; the
//                                                            source file defines the field class's
//                                                            getArraySize, setArraySize and const
//                                                            getByIndex (X::Fields::nameField)
//     F(STRONG_REF, Class, name, required)                   a Class* holding one count
//     F(WEAK_REF, Class, name, required)                     a plain Class*
//     F(STRONG_LIST, Class, name, required)                  a morvane::ObjectVector<Class, true>
//     F(WEAK_LIST, Class, name, required)                    a morvane::ObjectVector<Class, false>
//     F(WEAK_LIST_OWN_SET, Class, name, required)            the same; the source file defines the
//                                                            field class's setByIndex
//                                                            (X::Fields::nameField), which stores
//                                                            through the base's setByIndex
// "type name" is the text the class dump shows (the part after the last ':' is kept); value
// types are the twelve built-in ones (int, unsigned, short ... float, bool, morvane::String,
// morvane::Image, and the fixed-width aliases of the integers) and those made known with
// MORVANE_VALUE_TYPE. A default containing a comma goes in parentheses. Lists take the element
// class's name as written as their element type name.

#include "core/morvane/ArrayField.h"
#include "core/morvane/Image.h"
#include "core/morvane/LibraryBase.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectVector.h"
#include "core/morvane/String.h"
#include "core/morvane/Vector.h"

namespace morvane {
class ClassObject;
} // namespace morvane

#define MORVANE_CLASS(NS, X, BASE, LIB) MORVANE_CLASS_(NS, X, BASE, LIB, true, X##_FIELDS)
#define MORVANE_ABSTRACT_CLASS(NS, X, BASE, LIB) MORVANE_CLASS_(NS, X, BASE, LIB, false, X##_FIELDS)
// For classes made in numbers by one macro (one per line of a list): the field list macro is
// named directly instead of being found under <Class>_FIELDS. The source file then uses
// MORVANE_CLASS_IMPLEMENT_FIELDS(X, FIELDS) with the same list.
#define MORVANE_CLASS_FIELDS(NS, X, BASE, LIB, FIELDS)                                             \
    MORVANE_CLASS_(NS, X, BASE, LIB, true, FIELDS)

#define MORVANE_CLASS_(NS, X, BASE, LIB, CONCRETE, FIELDS)                                         \
public:                                                                                            \
    using ReflectedBase = BASE;                                                                    \
    using ReflectedLibrary = LIB;                                                                  \
    static constexpr bool kReflectedConcrete = CONCRETE;                                           \
    static const char* getReflectedNamespace()                                                     \
    {                                                                                              \
        return #NS;                                                                                \
    }                                                                                              \
    static const char* getReflectedName()                                                          \
    {                                                                                              \
        return #X;                                                                                 \
    }                                                                                              \
    static morvane::ClassObject* __pClassObject;                                                   \
    /* Registers the super class first, then this class once. */                                   \
    static void registerClass();                                                                   \
    static void unregisterClass();                                                                 \
    /* Fails the assertion "class not registrated ?" before registration. */                       \
    static morvane::ClassObject* getClassObject();                                                 \
    static X* dynamicCast(morvane::Object* object);                                                \
    static const X* dynamicCast(const morvane::Object* object);                                    \
    /* A new instance with count 1; null when abstract or not registered. */                       \
    static X* _create();                                                                           \
    X();                                                                                           \
    ~X() override;                                                                                 \
    struct Fields;                                                                                 \
    FIELDS(MORVANE_MEMBER_)

#define MORVANE_MEMBER_(KIND, ...) MORVANE_MEMBER_##KIND##_(__VA_ARGS__)
#define MORVANE_MEMBER_VALUE_(T, NAME, TYPENAME, REQ, DEF) T NAME = DEF;
#define MORVANE_MEMBER_TEXT_(NAME, REQ) morvane::String NAME;
#define MORVANE_MEMBER_STRUCT_(T, NAME, TYPENAME, REQ) T NAME{};
#define MORVANE_MEMBER_ARRAY_(T, NAME, TYPENAME, REQ) morvane::Vector<T> NAME;
#define MORVANE_MEMBER_CUSTOM_ARRAY_(T, NAME, TYPENAME, REQ)
#define MORVANE_MEMBER_STRONG_REF_(C, NAME, REQ) C* NAME = nullptr;
#define MORVANE_MEMBER_WEAK_REF_(C, NAME, REQ) C* NAME = nullptr;
#define MORVANE_MEMBER_STRONG_LIST_(C, NAME, REQ) morvane::ObjectVector<C, true> NAME;
#define MORVANE_MEMBER_WEAK_LIST_(C, NAME, REQ) morvane::ObjectVector<C, false> NAME;
#define MORVANE_MEMBER_WEAK_LIST_OWN_SET_(C, NAME, REQ) morvane::ObjectVector<C, false> NAME;

// In the header of a value type T, at global scope: the field templates of T are instantiated
// once, in the source file that holds MORVANE_VALUE_TYPE (ValueFieldTemplates.h).
#define MORVANE_VALUE_TYPE_EXTERN(T)                                                               \
    extern template class morvane::PrimitiveField<T>;                                              \
    extern template class morvane::ArrayField<T>;
