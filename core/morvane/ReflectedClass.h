#pragma once
// The class object of generated reflected classes and of their field classes: it creates
// instances through a factory (none for an abstract class), casts against the class pointer it
// stands for, and clears that pointer when it goes. The static helpers carry out the steps that
// every generated class shares (see Reflection.h).

#include "core/morvane/ClassObject.h"
#include "core/nuvoset/Allocate.h"

namespace morvane {

class LibraryBase;

class ReflectedClass : public ClassObject
{
public:
    typedef Object* (*Factory)();

    // slot: the class's static class pointer. factory: null for an abstract class.
    ReflectedClass(ClassObject** slot, Factory factory);
    // Clears the slot when it still names this class object.
    ~ReflectedClass() override;

    bool isConcrete() const override;
    // The object when it is not null and its class is the slot's class or below it.
    Object* dynamicCast(Object* object) const override;
    const Object* dynamicCast(const Object* object) const override;
    // A new instance, constructed level by level, stamped, postCreate run; count 1. Null for an
    // abstract class or an exhausted heap.
    Object* _create() const override;
    Object* _create(const char* file, int line) const override;
    // preDestroy, then the deleting destructor; nothing for an abstract class.
    void destroy(Object* object) const override;

    // Casts against a class pointer; null while the class is not registered.
    static Object* castTo(Object* object, const ClassObject* classObject);
    static const Object* castTo(const Object* object, const ClassObject* classObject);
    // The class pointer, or the assertion "class not registrated ?".
    static ClassObject* require(ClassObject* classObject);

    // One level of an instance's construction and destruction: cultivate (and stamp) or
    // uncultivate with that level's class, when it is registered.
    static void constructLevel(Object* object, const ClassObject* classObject);
    static void destructLevel(Object* object, const ClassObject* classObject);

    // Registration of a generated class, around the allocation of its class object:
    // beginRegistration is false when the class is registered or under way, or when there is no
    // object system, and otherwise marks the slot; completeRegistration names the class
    // ("ns::name", or "name" for an empty namespace), sets its library, stores it, registers its
    // fields and enters it under the super class. A null class object (exhausted heap) clears
    // the mark.
    static bool beginRegistration(ClassObject*& slot);
    static void completeRegistration(ClassObject*& slot, ReflectedClass* classObject,
                                     const char* nameSpace, const char* name, LibraryBase* library,
                                     ClassObject* superClass);
    // An abstract class object for the object system's own kinds (FieldObject and its kinds,
    // the field templates): registered once under the super class, in the object system's
    // library unless another is given.
    static void registerAbstract(ClassObject*& slot, const char* name, ClassObject* superClass,
                                 LibraryBase* library = nullptr);
    // One member field of a generated class: its field class object (created and registered
    // under baseClass on first use, named "ns::memberField", in the owner's library), then one
    // field object appended to the owner's field list.
    static void registerMemberField(ClassObject* owner, ClassObject*& slot, const char* nameSpace,
                                    const char* member, ClassObject* baseClass, Factory factory);

private:
    ClassObject** _ppSlot;
    Factory _pFactory;
};

// The factory of a concrete generated class, none for an abstract one.
template <class X, bool CONCRETE>
struct ReflectedFactory
{
    static constexpr ReflectedClass::Factory get() { return nullptr; }
};

template <class X>
struct ReflectedFactory<X, true>
{
    static Object* create() { return nuvo::create<X>(); }
    static constexpr ReflectedClass::Factory get() { return &create; }
};

} // namespace morvane
