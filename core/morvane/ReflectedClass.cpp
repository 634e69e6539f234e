/*
 * Registers classes with the object system at run time and answers casts and creation through
 * them. Each class has a slot, a pointer that moves from null through a registering mark to the
 * finished class object, and beginRegistration lets only a null slot start. completeRegistration
 * or registerAbstract then fills the slot or sets it back to null on failure. Field classes are
 * made on demand by registerMemberField, which also gives the owner a field object. Casts and the
 * level functions do their work only with a class that isReady accepts.
 */
#include "core/morvane/ReflectedClass.h"

#include "core/morvane/FieldObject.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectSystem.h"
#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace morvane {

namespace {

// "nameSpace::name" followed by suffix; "name" and suffix alone for an empty namespace.
void setJoinedName(ClassObject* classObject, const char* nameSpace, const char* name,
                   const char* suffix)
{
    if (!nameSpace)
        nameSpace = "";
    const size_t nsLength = std::strlen(nameSpace);
    // Counts two characters for the colons and one for the zero: "abc", "Foo" and "Field" need 3 +
    // 2 + 3 + 5 + 1 = 14 bytes. If they cannot be had, the class gets the bare name, without
    // namespace or suffix.
    const size_t length = nsLength + 2 + std::strlen(name) + std::strlen(suffix) + 1;
    char* joined = static_cast<char*>(Core::raw_malloc(length));
    if (!joined) {
        classObject->setClassName(name);
        return;
    }
    joined[0] = 0;
    if (nsLength) {
        std::strcat(joined, nameSpace);
        std::strcat(joined, "::");
    }
    std::strcat(joined, name);
    std::strcat(joined, suffix);
    classObject->setClassName(joined);
    Core::raw_free(joined);
}

} // namespace

ReflectedClass::ReflectedClass(ClassObject** slot, Factory factory)
    : _ppSlot(slot), _pFactory(factory)
{}

ReflectedClass::~ReflectedClass()
{
    // The slot is cleared only while it points to this object, so destroying a class object that
    // was never entered there leaves the slot's content alone.
    if (_ppSlot && *_ppSlot == this)
        *_ppSlot = nullptr;
}

bool ReflectedClass::isConcrete() const
{
    return _pFactory != nullptr;
}

Object* ReflectedClass::dynamicCast(Object* object) const
{
    // Compares against the class entered in the slot, and against this object only when it has no
    // slot.
    return castTo(object, _ppSlot ? *_ppSlot : this);
}

const Object* ReflectedClass::dynamicCast(const Object* object) const
{
    return castTo(object, _ppSlot ? *_ppSlot : this);
}

Object* ReflectedClass::_create() const
{
    if (!_pFactory)
        return nullptr;
    return finishCreate(_pFactory());
}

Object* ReflectedClass::_create(const char*, int) const
{
    return _create();
}

void ReflectedClass::destroy(Object* object) const
{
    // A class without a factory creates no objects here, and destroy likewise does nothing for it.
    if (!_pFactory)
        return;
    ClassObject::destroy(object);
}

Object* ReflectedClass::castTo(Object* object, const ClassObject* classObject)
{
    // The cast rests on the RTTI stored in the object, and a match returns the same pointer
    // without any adjustment.
    if (!object || !isReady(classObject) || !object->getRTTI())
        return nullptr;
    return object->getRTTI()->isSubClassOf(classObject) ? object : nullptr;
}

const Object* ReflectedClass::castTo(const Object* object, const ClassObject* classObject)
{
    return castTo(const_cast<Object*>(object), classObject);
}

ClassObject* ReflectedClass::require(ClassObject* classObject)
{
    if (!isReady(classObject)) {
        _assert_fail("class not registrated ?", __FILE__, __LINE__);
        return nullptr;
    }
    return classObject;
}

void ReflectedClass::constructLevel(Object* object, const ClassObject* classObject)
{
    if (!isReady(classObject))
        return;
    // The RTTI set by the last call is the one that stays, so a derived level has to run after its
    // base.
    classObject->cultivate(object);
    classObject->setRTTI(object);
}

void ReflectedClass::destructLevel(Object* object, const ClassObject* classObject)
{
    if (isReady(classObject))
        classObject->uncultivate(object);
}

bool ReflectedClass::beginRegistration(ClassObject*& slot)
{
    // A slot that is not null belongs to a class already registered or still being registered, so
    // repeated and nested calls stop here. Without an object system the slot stays null and a
    // later call can try again.
    if (slot || !Object::getObjectSystem())
        return false;
    slot = registeringMark();
    return true;
}

void ReflectedClass::completeRegistration(ClassObject*& slot, ReflectedClass* classObject,
                                          const char* nameSpace, const char* name,
                                          LibraryBase* library, ClassObject* superClass)
{
    if (!classObject) {
        slot = nullptr;
        diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : no memory for the class %s.\n", name);
        return;
    }
    if (!isReady(superClass)) {
        // Only an exhausted heap leaves a super class unregistered; a class without its super
        // class would sit outside the tree.
        slot = nullptr;
        diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : super class of %s is not registered.\n", name);
        nuvo::destroy(classObject);
        return;
    }
    setJoinedName(classObject, nameSpace, name, "");
    // The library is set before registerFields because registerMemberField passes the owner's
    // library on to new field classes. The slot is filled before it too, so a lookup through the
    // slot meanwhile finds the class object and not the mark.
    classObject->setLibrary(library);
    slot = classObject;
    classObject->registerFields();
    if (ObjectSystem* system = Object::getObjectSystem())
        system->registerClass(classObject, superClass);
}

// Unlike completeRegistration, this accepts a super class that is not ready and registers the
// class without one. The name is used as given, and no fields are registered.
void ReflectedClass::registerAbstract(ClassObject*& slot, const char* name, ClassObject* superClass,
                                      LibraryBase* library)
{
    if (!beginRegistration(slot))
        return;
    ReflectedClass* classObject = nuvo::create<ReflectedClass>(&slot, nullptr);
    if (!classObject) {
        slot = nullptr;
        diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : no memory for the class %s.\n", name);
        return;
    }
    classObject->setClassName(name);
    if (library)
        classObject->setLibrary(library);
    slot = classObject;
    if (ObjectSystem* system = Object::getObjectSystem())
        system->registerClass(classObject, isReady(superClass) ? superClass : nullptr);
}

void ReflectedClass::registerMemberField(ClassObject* owner, ClassObject*& slot,
                                         const char* nameSpace, const char* member,
                                         ClassObject* baseClass, Factory factory)
{
    ObjectSystem* system = Object::getObjectSystem();
    if (!owner || !system)
        return;
    // The field class is made once per slot and reused by later calls, while each call creates a
    // new field object for its owner.
    if (!isReady(slot)) {
        ReflectedClass* fieldClass = nuvo::create<ReflectedClass>(&slot, factory);
        if (!fieldClass) {
            diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : no memory for the field class of %s.\n",
                      member);
            return;
        }
        setJoinedName(fieldClass, nameSpace, member, "Field");
        fieldClass->setLibrary(owner->getLibrary());
        slot = fieldClass;
        system->registerClass(fieldClass, isReady(baseClass) ? baseClass : nullptr);
        fieldClass->registerFields();
    }
    // A field class without a factory yields null here; the class stays registered, but the owner
    // gets no field.
    Object* created = slot->_create();
    if (!created)
        return;
    // The factory of a field class makes nothing but field objects.
    owner->registerField(static_cast<FieldObject*>(created));
}

} // namespace morvane
