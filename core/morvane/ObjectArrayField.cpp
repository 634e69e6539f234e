/*
 * Implements element assignment and copying for array fields on top of a few virtual accessors
 * that derived classes supply. Those accessors move plain pointers, so the counting for strong
 * arrays has to happen around them here. Copies first resize the target, which releases its old
 * elements, and then fill the empty slots. The remaining functions keep the element type name and
 * connect the class to the reflection system.
 */
#include "core/morvane/ObjectArrayField.h"

#include "core/morvane/ReflectedClass.h"

namespace morvane {

ClassObject* ObjectArrayFieldAbstract::__pClassObject = nullptr;

ObjectArrayFieldAbstract::ObjectArrayFieldAbstract()
    : _pArgTypeName(nullptr), _pElementClass(nullptr)
{
    ReflectedClass::constructLevel(this, __pClassObject);
}

ObjectArrayFieldAbstract::~ObjectArrayFieldAbstract()
{
    ReflectedClass::destructLevel(this, __pClassObject);
    freeText(_pArgTypeName);
}

void ObjectArrayFieldAbstract::postCreate()
{
    FieldObject::postCreate();
    replaceText(_pArgTypeName, nullptr);
    _pElementClass = nullptr;
}

void ObjectArrayFieldAbstract::preDestroy()
{
    // The name is released while the base level is still set up, the reverse of the order in
    // postCreate().
    replaceText(_pArgTypeName, nullptr);
    FieldObject::preDestroy();
}

void ObjectArrayFieldAbstract::cultivate(Object*) const {}

void ObjectArrayFieldAbstract::uncultivate(Object*) const {}

void ObjectArrayFieldAbstract::setByIndex(Object* object, int index, Object* value) const
{
    if (!object)
        return;
    const char* name = getFieldName() ? getFieldName() : "";
    if (index < 0 || index >= getArraySize(object)) {
        diagnosis(nuvo::LEVEL_ERROR, "field [%s] : index %d outside the array of %d.\n", name,
                  index, getArraySize(object));
        return;
    }
    // Null skips the type check, so storing null is the way to empty a slot.
    if (value && !isTypeSafe(value)) {
        const ClassObject* valueClass = value->getRTTI();
        diagnosis(nuvo::LEVEL_ERROR, "field [%s] : object of class <%s> refused, expected <%s>.\n",
                  name, valueClass ? valueClass->getClassName() : "",
                  _pElementClass ? _pElementClass->getClassName() : "");
        return;
    }
    if (!isStrongLink()) {
        storeByIndex(object, index, value);
        return;
    }
    // Linking comes before unlinking in case both are the same object. With one holder the count
    // goes 1, 2, 1; the other order would reach 0 and destroy the object while it is being stored.
    if (value)
        value->link();
    Object* old = getByIndex(object, index);
    storeByIndex(object, index, value);
    if (old)
        old->unlink();
}

void ObjectArrayFieldAbstract::shallowCopy(Object* target, const Object* source) const
{
    if (!target || !source || target == source)
        return;
    const int count = getArraySize(source);
    setArraySize(target, count);
    // A refused size leaves the target empty, and storing into it would then address slots that do
    // not exist.
    if (getArraySize(target) != count)
        return;
    const bool strong = isStrongLink();
    for (int i = 0; i < count; ++i) {
        Object* element = getByIndex(source, i);
        // The target's slots are all null after the resize, so there is an added count for each
        // new element but no old one to unlink.
        if (strong && element)
            element->link();
        storeByIndex(target, i, element);
    }
}

void ObjectArrayFieldAbstract::deepCopy(Object* target, const Object* source) const
{
    if (!isStrongLink()) {
        shallowCopy(target, source);
        return;
    }
    if (!target || !source || target == source)
        return;
    const int count = getArraySize(source);
    setArraySize(target, count);
    if (getArraySize(target) != count)
        return;
    // No link() is made here: the count a new object starts with passes to the array, and a
    // further one would keep the clone alive after the array lets go.
    for (int i = 0; i < count; ++i)
        storeByIndex(target, i, ClassObject::clone(getByIndex(source, i), true));
}

bool ObjectArrayFieldAbstract::isTypeSafe(const ClassObject* classObject) const
{
    return classObject && classObject->isSubClassOf(_pElementClass);
}

bool ObjectArrayFieldAbstract::isTypeSafe(const Object* object) const
{
    // A null object does not pass, which is why setByIndex() tests for null before asking.
    return object && isTypeSafe(object->getRTTI());
}

void ObjectArrayFieldAbstract::setArgTypeName(const char* name)
{
    replaceText(_pArgTypeName, name);
}

void ObjectArrayFieldAbstract::registerClass()
{
    // The base registers first because its class pointer is handed over as the superclass in the
    // next call.
    FieldObject::registerClass();
    ReflectedClass::registerAbstract(__pClassObject, "morvane::ObjectArrayFieldAbstract",
                                     FieldObject::__pClassObject);
}

void ObjectArrayFieldAbstract::unregisterClass()
{
    __pClassObject = nullptr;
}

ClassObject* ObjectArrayFieldAbstract::getClassObject()
{
    return ReflectedClass::require(__pClassObject);
}

ObjectArrayFieldAbstract* ObjectArrayFieldAbstract::dynamicCast(Object* object)
{
    return static_cast<ObjectArrayFieldAbstract*>(ReflectedClass::castTo(object, __pClassObject));
}

const ObjectArrayFieldAbstract* ObjectArrayFieldAbstract::dynamicCast(const Object* object)
{
    return static_cast<const ObjectArrayFieldAbstract*>(
        ReflectedClass::castTo(object, __pClassObject));
}

} // namespace morvane
