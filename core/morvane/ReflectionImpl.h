/*
 * Turns a class's field list into a field class per member, a class object, a static registrar and
 * the functions that MORVANE_CLASS declares. Control runs from the registrar to X::registerClass,
 * which registers the base, marks the static slot __pClassObject and completes it; the class
 * object's registerFields then reaches registerMemberField once per list entry. Casts, _create and
 * the constructor hooks read that same slot, so before registration they give null or do nothing.
 * A library works alike around _pLibrary, which getLibrary sets before calling registerExtensions,
 * so a nested getLibrary call finds it filled.
 */
#pragma once
// The source-file half of the reflection macros (see Reflection.h for their use):
//
//     MORVANE_CLASS_IMPLEMENT(X)       once per reflected class, in its namespace
//     MORVANE_CLASS_IMPLEMENT_FIELDS(X, FIELDS)   the same for a class declared with
//                                      MORVANE_CLASS_FIELDS and its field list FIELDS
//     MORVANE_LIBRARY_IMPLEMENT(...)   once per library (LibraryBase.h)
//
// The field classes of X are nested in X::Fields and reach the members through X::Fields::Owner.

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/ReflectedClass.h"
#include "core/morvane/Reflection.h"
#include "core/morvane/SelfRegister.h"
#include "core/nuvoset/Allocate.h"

#include <type_traits>

// The static registrar of a class or library NAME: it registers at start-up when the object
// system already runs, else when the system asks (doRegister); at process end, while the system
// still runs, it undoes what it registered.
#define MORVANE_SELF_REGISTER_(NAME, REGISTER, REGISTERED, FORGET)                                 \
    class NAME##Register final : public morvane::SelfRegister                                      \
    {                                                                                              \
    public:                                                                                        \
        NAME##Register()                                                                           \
        {                                                                                          \
            if (morvane::Object::getObjectSystem())                                                \
                REGISTER;                                                                          \
        }                                                                                          \
        ~NAME##Register() override                                                                 \
        {                                                                                          \
            if (morvane::Object::getObjectSystem() && (REGISTERED))                                \
                FORGET;                                                                            \
        }                                                                                          \
        void doRegister() override { REGISTER; }                                                   \
    };                                                                                             \
    static NAME##Register __g##NAME##Register;

// The field list is found by pasting: Wheel gives Wheel_FIELDS, so the list macro must be spelled
// exactly after the class and be visible at this point. It is passed on as a bare name; a
// function-like macro is not expanded until a parenthesis follows, which happens inside X::Fields,
// where the list is applied to two different macros. The expansion defines a static slot and a
// registrar object, so it belongs in a single source file and never in a header.
#define MORVANE_CLASS_IMPLEMENT(X) MORVANE_CLASS_IMPLEMENT_FIELDS(X, X##_FIELDS)

// The slot starts as a constant null, set before any registrar's constructor runs, so it cannot
// wipe a registration that another source file made at start-up. registerClass registers the base
// first because the base's slot is passed on as the super class; when beginRegistration returns
// false, as on a second call, no class object is created. C++ runs X::X after the base's
// constructor and X's member initialisers, so constructLevel climbs one class at a time; ~X
// descends while X's members still exist. isReady is asked because the slot may also hold the mark
// of a registration under way.
#define MORVANE_CLASS_IMPLEMENT_FIELDS(X, FIELDS)                                                  \
    static_assert(std::is_base_of_v<X::ReflectedBase, X>,                                          \
                  #X " must derive from its reflected base");                                      \
    morvane::ClassObject* X::__pClassObject = nullptr;                                             \
    struct X::Fields                                                                               \
    {                                                                                              \
        using Owner = X;                                                                           \
        FIELDS(MORVANE_FIELD_CLASS_)                                                               \
        static void registerAll(morvane::ClassObject* owner)                                       \
        {                                                                                          \
            (void)owner;                                                                           \
            FIELDS(MORVANE_FIELD_REGISTER_)                                                        \
        }                                                                                          \
    };                                                                                             \
    class X##Class final : public morvane::ReflectedClass                                          \
    {                                                                                              \
    public:                                                                                        \
        X##Class()                                                                                 \
            : morvane::ReflectedClass(&X::__pClassObject,                                          \
                                      morvane::ReflectedFactory<X, X::kReflectedConcrete>::get())  \
        {}                                                                                         \
        void registerFields() override { X::Fields::registerAll(this); }                           \
    };                                                                                             \
    MORVANE_SELF_REGISTER_(X, X::registerClass(),                                                  \
                           morvane::ClassObject::isReady(X::__pClassObject),                       \
                           X::__pClassObject = nullptr)                                            \
    X::X()                                                                                         \
    {                                                                                              \
        morvane::ReflectedClass::constructLevel(this, __pClassObject);                             \
    }                                                                                              \
    X::~X()                                                                                        \
    {                                                                                              \
        morvane::ReflectedClass::destructLevel(this, __pClassObject);                              \
    }                                                                                              \
    void X::registerClass()                                                                        \
    {                                                                                              \
        ReflectedBase::registerClass();                                                            \
        if (!morvane::ReflectedClass::beginRegistration(__pClassObject))                           \
            return;                                                                                \
        morvane::ReflectedClass::completeRegistration(                                             \
            __pClassObject, nuvo::create<X##Class>(), getReflectedNamespace(), getReflectedName(), \
            ReflectedLibrary::getLibrary(), ReflectedBase::__pClassObject);                        \
    }                                                                                              \
    void X::unregisterClass()                                                                      \
    {                                                                                              \
        __pClassObject = nullptr;                                                                  \
    }                                                                                              \
    morvane::ClassObject* X::getClassObject()                                                      \
    {                                                                                              \
        return morvane::ReflectedClass::require(__pClassObject);                                   \
    }                                                                                              \
    X* X::dynamicCast(morvane::Object* object)                                                     \
    {                                                                                              \
        return static_cast<X*>(morvane::ReflectedClass::castTo(object, __pClassObject));           \
    }                                                                                              \
    const X* X::dynamicCast(const morvane::Object* object)                                         \
    {                                                                                              \
        return static_cast<const X*>(morvane::ReflectedClass::castTo(object, __pClassObject));     \
    }                                                                                              \
    X* X::_create()                                                                                \
    {                                                                                              \
        if (!morvane::ClassObject::isReady(__pClassObject))                                        \
            return nullptr;                                                                        \
        return static_cast<X*>(__pClassObject->_create());                                         \
    }

// Registration of one member: the kind and template first, then the field class, then the field.
#define MORVANE_FIELD_REGISTER_(KIND, ...) MORVANE_FIELD_REGISTER_##KIND##_(__VA_ARGS__)
// Expands to one statement inside registerAll, so owner is that function's parameter, and the
// calls follow the order of the list, which is the stored order. registerBase is an argument, so
// the field's base kind is registered before registerMemberField starts. For radius in game::Wheel
// the call gets radiusField's slot, "game", "radius", the class object of PrimitiveField<float>
// and radiusField::create. A second class in game with a member radius has the same field class
// name but a slot of its own, because the field class is nested in its owner.
#define MORVANE_FIELD_REGISTER_ONE_(NAME)                                                          \
    morvane::ReflectedClass::registerMemberField(                                                  \
        owner, NAME##Field::__pClassObject, Owner::getReflectedNamespace(), #NAME,                 \
        NAME##Field::registerBase(), &NAME##Field::create);
// Takes the arguments of the list line and hands on NAME alone, since type, type name, requirement
// and default are built into the field class: F(VALUE, float, radius, "f32", 1, 0.3f) ends as
// MORVANE_FIELD_REGISTER_ONE_(radius). The parameter list must match those of
// MORVANE_MEMBER_VALUE_ and MORVANE_FIELD_CLASS_VALUE_, because one list line feeds all three; a
// new kind therefore needs a macro in each family. A type with a bare comma in its template
// arguments would be split in two and no longer fit, so it needs an alias.
#define MORVANE_FIELD_REGISTER_VALUE_(T, NAME, TYPENAME, REQ, DEF) MORVANE_FIELD_REGISTER_ONE_(NAME)
// TEXT carries no type or type name, so NAME is the first parameter: F(TEXT, label, 0) leaves
// label. With the parameter order of VALUE, label would be taken for the type.
#define MORVANE_FIELD_REGISTER_TEXT_(NAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
#define MORVANE_FIELD_REGISTER_STRUCT_(T, NAME, TYPENAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
// The whole array is one field: F(ARRAY, uint16_t, spokes, "u16", 0) appends a single field
// object, whatever number of elements an instance holds. The elements are reached later through
// that field's index functions.
#define MORVANE_FIELD_REGISTER_ARRAY_(T, NAME, TYPENAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
// This entry registers a field although MORVANE_MEMBER_CUSTOM_ARRAY_ declares no member, so NAME
// need not exist in X; it names the field class and the field. The address of create passed along
// makes the compiler build the field class, so a missing definition of one of its three
// hand-written functions shows up when linking.
#define MORVANE_FIELD_REGISTER_CUSTOM_ARRAY_(T, NAME, TYPENAME, REQ)                               \
    MORVANE_FIELD_REGISTER_ONE_(NAME)
// In the reference and list kinds the class C comes before NAME, and its strength does not show
// here: it is answered by isStrongLink of the field class. Creating the field object runs its
// postCreate, which calls C::registerClass, so registering Wheel also registers Tyre, and Tyre's
// own references in turn. The mark that beginRegistration sets ends such a chain when it comes
// back to a class already under way.
#define MORVANE_FIELD_REGISTER_STRONG_REF_(C, NAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
#define MORVANE_FIELD_REGISTER_WEAK_REF_(C, NAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
// Lists register under ObjectArrayFieldAbstract rather than ObjectFieldAbstract. That choice is
// made by the field class through registerBase, which is why the line can look the same as for a
// single reference.
#define MORVANE_FIELD_REGISTER_STRONG_LIST_(C, NAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
#define MORVANE_FIELD_REGISTER_WEAK_LIST_(C, NAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)
// A hand-written setByIndex changes nothing about registration. The separate macro exists because
// the kind is pasted into the macro name, so each kind in a list must have its own entry here.
#define MORVANE_FIELD_REGISTER_WEAK_LIST_OWN_SET_(C, NAME, REQ) MORVANE_FIELD_REGISTER_ONE_(NAME)

// The field class of one member, by kind.
#define MORVANE_FIELD_CLASS_(KIND, ...) MORVANE_FIELD_CLASS_##KIND##_(__VA_ARGS__)

// The part each field class shares; it leaves the access at public, so what follows it in the
// class is public too. The slot is inline static, which lets the nested class define it in its
// body with no line of its own elsewhere. It hides the slot inherited from BASE, so registerBase
// must write BASE::__pClassObject; unqualified, the name would give the field class's own slot as
// its super class. getClassObject returns the slot as it stands, without the assertion that
// X::getClassObject makes. create is the factory handed to registerMemberField, and REQ is
// returned unchanged, 1 for radius.
#define MORVANE_FIELD_COMMON_(NAME, REQ, BASE)                                                     \
public:                                                                                            \
    inline static morvane::ClassObject* __pClassObject = nullptr;                                  \
    static morvane::ClassObject* getClassObject()                                                  \
    {                                                                                              \
        return __pClassObject;                                                                     \
    }                                                                                              \
    static morvane::Object* create()                                                               \
    {                                                                                              \
        return nuvo::create<NAME##Field>();                                                        \
    }                                                                                              \
    static morvane::ClassObject* registerBase()                                                    \
    {                                                                                              \
        BASE::registerClass();                                                                     \
        return BASE::__pClassObject;                                                               \
    }                                                                                              \
    int getFieldRequirement() const override                                                       \
    {                                                                                              \
        return REQ;                                                                                \
    }

// One field class for a member that holds a single value. postCreate lets the base set itself up
// before the names are given. CULTIVATE is a statement pasted into the null check; it can use the
// parameter object and is run to give the member its start value. The using line keeps the base's
// other get overloads visible, which the override would otherwise hide. get returns the address of
// the member itself, not a copy, and null for a null object. The casts to Owner are unchecked, so
// object must be an X or derived from it.
#define MORVANE_FIELD_CLASS_PRIMITIVE_(T, NAME, TYPENAME, REQ, CULTIVATE)                          \
    class NAME##Field final : public morvane::PrimitiveField<T>                                    \
    {                                                                                              \
        MORVANE_FIELD_COMMON_(NAME, REQ, morvane::PrimitiveField<T>)                               \
        void postCreate() override                                                                 \
        {                                                                                          \
            morvane::PrimitiveField<T>::postCreate();                                              \
            setFieldName(#NAME);                                                                   \
            setTypeName(TYPENAME);                                                                 \
        }                                                                                          \
        void cultivate(morvane::Object* object) const override                                     \
        {                                                                                          \
            if (object) {                                                                          \
                CULTIVATE                                                                          \
            }                                                                                      \
        }                                                                                          \
        using morvane::PrimitiveField<T>::get;                                                     \
        const T* get(const morvane::Object* object) const override                                 \
        {                                                                                          \
            return object ? &static_cast<const Owner*>(object)->NAME : nullptr;                    \
        }                                                                                          \
    };

// The default is used twice: as the member's initialiser in the header and again here, when the
// class's fields are cultivated. For radius the statement becomes
// static_cast<Owner*>(object)->radius = (0.3f). Cultivating an object again therefore puts the
// default back over the current value. The parentheses keep the default one expression whatever
// operators it contains, and it is evaluated anew at each call, so it should not depend on a side
// effect happening once.
#define MORVANE_FIELD_CLASS_VALUE_(T, NAME, TYPENAME, REQ, DEF)                                    \
    MORVANE_FIELD_CLASS_PRIMITIVE_(T, NAME, TYPENAME, REQ,                                         \
                                   static_cast<Owner*>(object)->NAME = (DEF);)
// The type is fixed, so the type name is written here instead of coming from the list, and the
// field shares PrimitiveField<morvane::String> with VALUE members of that type. The start value is
// set through the string's own set with a null text, in place of assigning a default, so the TEXT
// kind needs no default argument.
#define MORVANE_FIELD_CLASS_TEXT_(NAME, REQ)                                                       \
    MORVANE_FIELD_CLASS_PRIMITIVE_(morvane::String, NAME, "morvane::String", REQ,                  \
                                   static_cast<Owner*>(object)->NAME.set(nullptr);)
// The empty last argument makes CULTIVATE vanish, leaving an empty block in cultivate. The value
// comes from the initialiser T NAME{} in the class body alone, so cultivating the object leaves it
// as it is, unlike VALUE and TEXT, which write their start value again. The trailing comma has to
// stay, because the macro expects five arguments.
#define MORVANE_FIELD_CLASS_STRUCT_(T, NAME, TYPENAME, REQ)                                        \
    MORVANE_FIELD_CLASS_PRIMITIVE_(T, NAME, TYPENAME, REQ, )

// Opens the field class of an array and leaves its body open: the macro that uses it must add
// getArraySize, setArraySize and getByIndex and then close the class. Two names are set, one for
// the container and one for the element, so spokes has "morvane::Vector" and "u16". CUSTOM_ARRAY
// uses the same head and so reports "morvane::Vector" too, whatever the class really keeps. The
// using line keeps the base's other getByIndex overloads from being hidden by the override.
#define MORVANE_FIELD_CLASS_ARRAY_HEAD_(T, NAME, TYPENAME, REQ)                                    \
    class NAME##Field final : public morvane::ArrayField<T>                                        \
    {                                                                                              \
        MORVANE_FIELD_COMMON_(NAME, REQ, morvane::ArrayField<T>)                                   \
        void postCreate() override                                                                 \
        {                                                                                          \
            morvane::ArrayField<T>::postCreate();                                                  \
            setFieldName(#NAME);                                                                   \
            setTypeName("morvane::Vector");                                                        \
            setArgTypeName(TYPENAME);                                                              \
        }                                                                                          \
        using morvane::ArrayField<T>::getByIndex;

// Supplies the three functions over a Vector member. A count that checkArraySize refuses becomes
// 0, so the array ends up empty instead of keeping its former elements; for four spokes the check
// is called with 4, sizeof(uint16_t) and "spokes". getByIndex accepts 0 up to the size less one:
// with four elements, index 3 gives getData() + 3, while 4 and -1 give null. The pointer leads to
// the element itself. A null object counts as an empty array, and resizing it does nothing. The
// last two lines close the class that the head opened.
#define MORVANE_FIELD_CLASS_ARRAY_(T, NAME, TYPENAME, REQ)                                         \
    MORVANE_FIELD_CLASS_ARRAY_HEAD_(T, NAME, TYPENAME, REQ)                                        \
    int getArraySize(const morvane::Object* object) const override                                 \
    {                                                                                              \
        return object ? static_cast<const Owner*>(object)->NAME.getSize() : 0;                     \
    }                                                                                              \
    void setArraySize(morvane::Object* object, int itemCount) const override                       \
    {                                                                                              \
        if (!object)                                                                               \
            return;                                                                                \
        if (!checkArraySize(itemCount, sizeof(T), #NAME))                                          \
            itemCount = 0;                                                                         \
        static_cast<Owner*>(object)->NAME.setArraySize(itemCount);                                 \
    }                                                                                              \
    const T* getByIndex(const morvane::Object* object, int itemIndex) const override               \
    {                                                                                              \
        if (!object)                                                                               \
            return nullptr;                                                                        \
        const morvane::Vector<T>& items = static_cast<const Owner*>(object)->NAME;                 \
        return itemIndex >= 0 && itemIndex < items.getSize() ? items.getData() + itemIndex         \
                                                             : nullptr;                            \
    }                                                                                              \
    }                                                                                              \
    ;

// Declares the three functions without bodies; the source file defines them after the implement
// line, for example X::Fields::nameField::getArraySize. The null, size and index checks that ARRAY
// generates are not made here, so these definitions have to make their own, and they should agree:
// getByIndex must cover the indexes that getArraySize reports. They are const because they change
// the object passed in and not the field. Being nested in X, the field class may also use X's
// private members, and Owner names X inside it.
#define MORVANE_FIELD_CLASS_CUSTOM_ARRAY_(T, NAME, TYPENAME, REQ)                                  \
    MORVANE_FIELD_CLASS_ARRAY_HEAD_(T, NAME, TYPENAME, REQ)                                        \
    int getArraySize(const morvane::Object* object) const override;                                \
    void setArraySize(morvane::Object* object, int itemCount) const override;                      \
    const T* getByIndex(const morvane::Object* object, int itemIndex) const override;              \
    }                                                                                              \
    ;

// postCreate calls C::registerClass before it reads C's slot, so the target class is found
// whichever class registers first; if C is still not ready, the target is null. getFieldPointer
// reinterprets the address of a C* as an Object** without converting the pointer, which requires
// the Object part of C to lie at C's own address. store merely writes the member: it changes no
// count and tests neither object nor value. It is protected for that reason, and it needs an
// object that is not null and a value that is null or really a C.
#define MORVANE_FIELD_CLASS_REF_(C, NAME, REQ, STRONG)                                             \
    class NAME##Field final : public morvane::ObjectFieldAbstract                                  \
    {                                                                                              \
        MORVANE_FIELD_COMMON_(NAME, REQ, morvane::ObjectFieldAbstract)                             \
        void postCreate() override                                                                 \
        {                                                                                          \
            morvane::ObjectFieldAbstract::postCreate();                                            \
            C::registerClass();                                                                    \
            setFieldName(#NAME);                                                                   \
            setTypeName("ObjectId");                                                               \
            setTargetClass(morvane::ClassObject::isReady(C::__pClassObject) ? C::__pClassObject    \
                                                                            : nullptr);            \
        }                                                                                          \
        bool isStrongLink() const override { return STRONG; }                                      \
        morvane::Object* get(const morvane::Object* object) const override                         \
        {                                                                                          \
            return object ? static_cast<const Owner*>(object)->NAME : nullptr;                     \
        }                                                                                          \
        morvane::Object** getFieldPointer(morvane::Object* object) const override                  \
        {                                                                                          \
            return object                                                                          \
                       ? reinterpret_cast<morvane::Object**>(&static_cast<Owner*>(object)->NAME)   \
                       : nullptr;                                                                  \
        }                                                                                          \
                                                                                                   \
    protected:                                                                                     \
        void store(morvane::Object* object, morvane::Object* value) const override                 \
        {                                                                                          \
            static_cast<Owner*>(object)->NAME = static_cast<C*>(value);                            \
        }                                                                                          \
    };
// The member is a plain C* for both strengths; true only changes what isStrongLink answers. The
// count thus belongs to the field's handling and not to the pointer's type: assigning wheel->tyre
// directly adds no count for the new target and gives none back for the old one.
#define MORVANE_FIELD_CLASS_STRONG_REF_(C, NAME, REQ) MORVANE_FIELD_CLASS_REF_(C, NAME, REQ, true)
// With false the link is reported as holding no count, so the pointer does not keep its target
// alive. It suits links back to an owner or between equals, where two strong references would hold
// each other's count and neither object could reach zero.
#define MORVANE_FIELD_CLASS_WEAK_REF_(C, NAME, REQ) MORVANE_FIELD_CLASS_REF_(C, NAME, REQ, false)

// The element functions all go through slotOf, which turns a null object or an index outside the
// list into null. With three elements, indexes 0 to 2 reach a slot; 3 and -1 do not, so getByIndex
// gives null and storeByIndex drops the value. A null from getByIndex may also be an empty slot,
// so a caller who must tell them apart compares with getArraySize. The const_cast lets const and
// non-const callers share slotOf. The size is checked with sizeof(C*), since the list holds
// pointers, and a refused count empties it. EXTRA lands in the public part.
#define MORVANE_FIELD_CLASS_LIST_(C, NAME, REQ, STRONG, EXTRA)                                     \
    class NAME##Field final : public morvane::ObjectArrayFieldAbstract                             \
    {                                                                                              \
        MORVANE_FIELD_COMMON_(NAME, REQ, morvane::ObjectArrayFieldAbstract)                        \
        EXTRA                                                                                      \
        void postCreate() override                                                                 \
        {                                                                                          \
            morvane::ObjectArrayFieldAbstract::postCreate();                                       \
            C::registerClass();                                                                    \
            setFieldName(#NAME);                                                                   \
            setTypeName("morvane::ObjectVector");                                                  \
            setArgTypeName(#C);                                                                    \
            setElementClass(morvane::ClassObject::isReady(C::__pClassObject) ? C::__pClassObject   \
                                                                             : nullptr);           \
        }                                                                                          \
        bool isStrongLink() const override { return STRONG; }                                      \
        int getArraySize(const morvane::Object* object) const override                             \
        {                                                                                          \
            return object ? static_cast<const Owner*>(object)->NAME.getSize() : 0;                 \
        }                                                                                          \
        void setArraySize(morvane::Object* object, int itemCount) const override                   \
        {                                                                                          \
            if (!object)                                                                           \
                return;                                                                            \
            if (!morvane::ArrayFieldAbstract::checkArraySize(itemCount, sizeof(C*), #NAME))        \
                itemCount = 0;                                                                     \
            static_cast<Owner*>(object)->NAME.setArraySize(itemCount);                             \
        }                                                                                          \
        morvane::Object* getByIndex(morvane::Object* object, int itemIndex) const override         \
        {                                                                                          \
            C** slot = slotOf(object, itemIndex);                                                  \
            return slot ? *slot : nullptr;                                                         \
        }                                                                                          \
        morvane::Object* getByIndex(const morvane::Object* object, int itemIndex) const override   \
        {                                                                                          \
            C** slot = slotOf(object, itemIndex);                                                  \
            return slot ? *slot : nullptr;                                                         \
        }                                                                                          \
        morvane::Object** getFieldPointerByIndex(morvane::Object* object,                          \
                                                 int itemIndex) const override                     \
        {                                                                                          \
            return reinterpret_cast<morvane::Object**>(slotOf(object, itemIndex));                 \
        }                                                                                          \
                                                                                                   \
    protected:                                                                                     \
        void storeByIndex(morvane::Object* object, int itemIndex,                                  \
                          morvane::Object* value) const override                                   \
        {                                                                                          \
            if (C** slot = slotOf(object, itemIndex))                                              \
                *slot = static_cast<C*>(value);                                                    \
        }                                                                                          \
                                                                                                   \
    private:                                                                                       \
        static C** slotOf(const morvane::Object* object, int itemIndex)                            \
        {                                                                                          \
            if (!object)                                                                           \
                return nullptr;                                                                    \
            auto& items = const_cast<Owner*>(static_cast<const Owner*>(object))->NAME;             \
            return itemIndex >= 0 && itemIndex < items.getSize() ? items.getItems() + itemIndex    \
                                                                 : nullptr;                        \
        }                                                                                          \
    };
// The strength is stated twice, here for isStrongLink and in MORVANE_MEMBER_STRONG_LIST_ as the
// second argument of ObjectVector. The two must agree, or the field would report one kind of
// ownership while the container follows the other. The empty last argument leaves setByIndex to
// the base class.
#define MORVANE_FIELD_CLASS_STRONG_LIST_(C, NAME, REQ)                                             \
    MORVANE_FIELD_CLASS_LIST_(C, NAME, REQ, true, )
// A list may name its own class, as F(WEAK_LIST, Wheel, neighbours, 0) does. Its field is created
// while Wheel is still being registered; the nested Wheel::registerClass returns at
// beginRegistration, and the element class can still be found because completeRegistration stores
// the class object before it registers the fields. Being weak, wheels that list each other hold no
// counts on one another, so a ring of neighbours does not keep itself alive.
#define MORVANE_FIELD_CLASS_WEAK_LIST_(C, NAME, REQ)                                               \
    MORVANE_FIELD_CLASS_LIST_(C, NAME, REQ, false, )
// EXTRA carries one declaration, semicolon included; its commas stand inside the parameter list's
// parentheses, so the preprocessor still sees a single argument. The definition must store by
// naming the base, morvane::ObjectArrayFieldAbstract::setByIndex, because an unqualified call
// would find this same function and recurse without end. Only setByIndex is replaced: storeByIndex
// stays generated, and a write through the pointer from getFieldPointerByIndex does not pass
// through the hand-written function.
#define MORVANE_FIELD_CLASS_WEAK_LIST_OWN_SET_(C, NAME, REQ)                                       \
    MORVANE_FIELD_CLASS_LIST_(C, NAME, REQ, false,                                                 \
                              void setByIndex(morvane::Object* object, int itemIndex,              \
                                              morvane::Object* value) const override;)

// The library's half of MORVANE_LIBRARY, in one source file of the library's namespace. The
// library is named NAME, has version VERSION and reads streams of FIRST to LAST; a library that
// needs a newer object system than SYSTEM (0 for none) ends the process with
// "obsolete system!\n". The source file also defines Lib::registerExtensions(bool remove).
#define MORVANE_LIBRARY_IMPLEMENT(Lib, NAME, VERSION, FIRST, LAST, SYSTEM)                         \
    Lib* Lib::_pLibrary = nullptr;                                                                 \
    const char* Lib::getLibraryName() const                                                        \
    {                                                                                              \
        return NAME;                                                                               \
    }                                                                                              \
    int Lib::getVersion() const                                                                    \
    {                                                                                              \
        return VERSION;                                                                            \
    }                                                                                              \
    bool Lib::testVersion(int version) const                                                       \
    {                                                                                              \
        return isVersionInRange(version, FIRST, LAST);                                             \
    }                                                                                              \
    Lib::~Lib()                                                                                    \
    {                                                                                              \
        if (_pLibrary == this)                                                                     \
            _pLibrary = nullptr;                                                                   \
    }                                                                                              \
    morvane::LibraryBase* Lib::getLibrary()                                                        \
    {                                                                                              \
        if (!_pLibrary && morvane::LibraryBase::prepareRegistration(SYSTEM)) {                     \
            Lib* library = nuvo::create<Lib>();                                                    \
            if (!library) {                                                                        \
                diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : no memory for the library %s.\n",     \
                          NAME);                                                                   \
                return nullptr;                                                                    \
            }                                                                                      \
            _pLibrary = library;                                                                   \
            morvane::LibraryBase::enterLibrary(library);                                           \
            registerExtensions(false);                                                             \
        }                                                                                          \
        return _pLibrary;                                                                          \
    }                                                                                              \
    void Lib::registerLibrary()                                                                    \
    {                                                                                              \
        getLibrary();                                                                              \
    }                                                                                              \
    int Lib::unregisterLibrary()                                                                   \
    {                                                                                              \
        if (!_pLibrary)                                                                            \
            return 0;                                                                              \
        registerExtensions(true);                                                                  \
        const int result = morvane::LibraryBase::leaveLibrary(_pLibrary);                          \
        _pLibrary = nullptr;                                                                       \
        return result;                                                                             \
    }                                                                                              \
    MORVANE_SELF_REGISTER_(Lib, Lib::registerLibrary(), Lib::_pLibrary, Lib::unregisterLibrary())
