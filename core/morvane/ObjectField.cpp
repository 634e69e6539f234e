#include "core/morvane/ObjectField.h"

#include "core/morvane/ReflectedClass.h"

namespace morvane {

ClassObject* ObjectFieldAbstract::__pClassObject = nullptr;

ObjectFieldAbstract::ObjectFieldAbstract() : _pTargetClass(nullptr)
{
    ReflectedClass::constructLevel(this, __pClassObject);
}

ObjectFieldAbstract::~ObjectFieldAbstract()
{
    ReflectedClass::destructLevel(this, __pClassObject);
}

void ObjectFieldAbstract::postCreate()
{
    FieldObject::postCreate();
    _pTargetClass = nullptr;
}

void ObjectFieldAbstract::cultivate(Object* object) const
{
    if (object)
        store(object, nullptr);
}

void ObjectFieldAbstract::uncultivate(Object* object) const
{
    if (!object || !isStrongLink())
        return;
    // Cleared before the release, so that nothing reached from the dying object finds it.
    Object* held = get(object);
    store(object, nullptr);
    if (held)
        held->unlink();
}

void ObjectFieldAbstract::set(Object* object, Object* value) const
{
    if (!object)
        return;
    if (value && !isTypeSafe(value)) {
        const ClassObject* valueClass = value->getRTTI();
        diagnosis(nuvo::LEVEL_ERROR, "field [%s] : object of class <%s> refused, expected <%s>.\n",
                  getFieldName() ? getFieldName() : "",
                  valueClass ? valueClass->getClassName() : "",
                  _pTargetClass ? _pTargetClass->getClassName() : "");
        return;
    }
    if (!isStrongLink()) {
        store(object, value);
        return;
    }
    // The link comes before the unlink: setting the object already held keeps its count.
    if (value)
        value->link();
    Object* old = get(object);
    store(object, value);
    if (old)
        old->unlink();
}

void ObjectFieldAbstract::shallowCopy(Object* target, const Object* source) const
{
    if (!target || !source || target == source)
        return;
    set(target, get(source));
}

void ObjectFieldAbstract::deepCopy(Object* target, const Object* source) const
{
    if (!target || !source || target == source)
        return;
    if (!isStrongLink()) {
        store(target, get(source));
        return;
    }
    Object* old = get(target);
    store(target, nullptr);
    if (old)
        old->unlink();
    // The clone's one count belongs to the target's member.
    store(target, ClassObject::clone(get(source), true));
}

bool ObjectFieldAbstract::isTypeSafe(const ClassObject* classObject) const
{
    return classObject && classObject->isSubClassOf(_pTargetClass);
}

bool ObjectFieldAbstract::isTypeSafe(const Object* object) const
{
    return object && isTypeSafe(object->getRTTI());
}

void ObjectFieldAbstract::registerClass()
{
    FieldObject::registerClass();
    ReflectedClass::registerAbstract(__pClassObject, "morvane::ObjectFieldAbstract",
                                     FieldObject::__pClassObject);
}

void ObjectFieldAbstract::unregisterClass()
{
    __pClassObject = nullptr;
}

ClassObject* ObjectFieldAbstract::getClassObject()
{
    return ReflectedClass::require(__pClassObject);
}

ObjectFieldAbstract* ObjectFieldAbstract::dynamicCast(Object* object)
{
    return static_cast<ObjectFieldAbstract*>(ReflectedClass::castTo(object, __pClassObject));
}

const ObjectFieldAbstract* ObjectFieldAbstract::dynamicCast(const Object* object)
{
    return static_cast<const ObjectFieldAbstract*>(ReflectedClass::castTo(object, __pClassObject));
}

} // namespace morvane
