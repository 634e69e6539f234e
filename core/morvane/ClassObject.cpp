#include "core/morvane/ClassObject.h"

#include "core/morvane/FieldObject.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectSystem.h"
#include "core/nuvoset/Allocate.h"

#include <cstdio>
#include <cstring>

namespace morvane {

ClassObject::ClassObject()
    : _pName(duplicateText("morvane::Object")), _nRegistration(0),
      _pLibrary(Libmorvane::getLibrary()), _pSuper(nullptr), _pSub(nullptr), _pSibling(nullptr),
      _pField(nullptr)
{}

ClassObject::~ClassObject()
{
    freeText(_pName);
    _pName = nullptr;
    // Only the root's own pointer: a class object that goes while the root lives must not
    // make the root unreachable.
    if (Object::__pClassObject == this)
        Object::__pClassObject = nullptr;
}

int ClassObject::getClassRequirement() const
{
    return 1;
}

bool ClassObject::isConcrete() const
{
    return true;
}

Object* ClassObject::dynamicCast(Object* object) const
{
    return object;
}

const Object* ClassObject::dynamicCast(const Object* object) const
{
    return object;
}

Object* ClassObject::_create() const
{
    return finishCreate(nuvo::create<Object>());
}

Object* ClassObject::finishCreate(Object* object) const
{
    if (!object) {
        diagnosis(nuvo::LEVEL_ERROR, "ClassObject : no memory for an instance of %s.\n",
                  getClassName());
        return nullptr;
    }
    setRTTI(object);
    object->postCreate();
    return object;
}

Object* ClassObject::_create(const char*, int) const
{
    return _create();
}

void ClassObject::destroy(Object* object) const
{
    if (!object)
        return;
    object->preDestroy();
    nuvo::destroy(object);
}

void ClassObject::cultivate(Object* object) const
{
    for (FieldObject* field = _pField; field; field = field->getNext())
        field->cultivate(object);
}

void ClassObject::uncultivate(Object* object) const
{
    for (FieldObject* field = _pField; field; field = field->getNext())
        field->uncultivate(object);
}

void ClassObject::registerFields() {}

const char* ClassObject::getClassName() const
{
    return _pName ? _pName : "";
}

void ClassObject::setClassName(const char* name)
{
    char* copy = duplicateText(name);
    freeText(_pName);
    _pName = copy;
}

void ClassObject::setTemplateClassName(const char* templateName, const char* argumentName)
{
    char name[256];
    std::snprintf(name, sizeof name, "%s<%s>", templateName ? templateName : "",
                  argumentName ? argumentName : "");
    setClassName(name);
}

int ClassObject::getNumFields() const
{
    int count = 0;
    for (const FieldObject* field = _pField; field; field = field->getNext())
        ++count;
    return count;
}

void ClassObject::setRTTI(Object* object) const
{
    if (object)
        object->_pRTTI = this;
}

bool ClassObject::isSubClassOf(const ClassObject* other) const
{
    if (!other)
        return false;
    for (const ClassObject* level = this; level; level = level->_pSuper) {
        if (level == other)
            return true;
    }
    return false;
}

bool ClassObject::isSuperClassOf(const ClassObject* other) const
{
    return other && other != this && other->isSubClassOf(this);
}

void ClassObject::registerField(FieldObject* field)
{
    if (!field)
        return;
    if (field->_pOwner)
        field->_pOwner->unregisterField(field);
    field->_pOwner = this;
    field->_pNext = nullptr;
    FieldObject** end = &_pField;
    while (*end)
        end = &(*end)->_pNext;
    *end = field;
}

void ClassObject::unregisterField(FieldObject* field)
{
    if (!field)
        return;
    for (FieldObject** link = &_pField; *link; link = &(*link)->_pNext) {
        if (*link == field) {
            *link = field->_pNext;
            break;
        }
    }
    field->_pNext = nullptr;
    if (field->_pOwner == this)
        field->_pOwner = nullptr;
}

FieldObject* ClassObject::getFieldByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (FieldObject* field = _pField; field; field = field->getNext()) {
        const char* fieldName = field->getFieldName();
        if (fieldName && std::strcmp(fieldName, name) == 0)
            return field;
    }
    return nullptr;
}

void ClassObject::unregisterFields()
{
    FieldObject* field = _pField;
    while (field) {
        FieldObject* next = field->getNext();
        // The field's class outlives the field: its destruction still goes through it.
        ClassObject* fieldClass = const_cast<ClassObject*>(field->getRTTI());
        field->unlink();
        if (ObjectSystem* system = Object::getObjectSystem())
            system->unregisterClass(fieldClass);
        field = next;
    }
}

void ClassObject::unregisterFieldsRecursive()
{
    ClassObject* sub = _pSub;
    while (sub) {
        ClassObject* next = sub->_pSibling;
        sub->unregisterFieldsRecursive();
        sub = next;
    }
    unregisterFields();
}

void ClassObject::associateClass(ClassObject* super, ClassObject* sub)
{
    if (!super || !sub || sub == super)
        return;
    if (sub->_pSuper)
        dissociateClass(sub->_pSuper, sub);
    sub->_pSuper = super;
    sub->_pSibling = super->_pSub;
    super->_pSub = sub;
}

void ClassObject::dissociateClass(ClassObject* super, ClassObject* sub)
{
    if (!super || !sub)
        return;
    for (ClassObject** link = &super->_pSub; *link; link = &(*link)->_pSibling) {
        if (*link == sub) {
            *link = sub->_pSibling;
            break;
        }
    }
    if (sub->_pSuper == super) {
        sub->_pSuper = nullptr;
        sub->_pSibling = nullptr;
    }
}

bool ClassObject::copyLevels(Object* target, const Object* source, bool deep)
{
    for (const ClassObject* level = source->getRTTI(); level; level = level->_pSuper) {
        for (const FieldObject* field = level->_pField; field; field = field->getNext()) {
            if (deep)
                field->deepCopy(target, source);
            else
                field->shallowCopy(target, source);
        }
    }
    target->userCopy(source);
    return true;
}

Object* ClassObject::clone(const Object* source, bool deep)
{
    if (!source || !source->getRTTI())
        return nullptr;
    Object* copy = source->getRTTI()->_create();
    if (!copy)
        return nullptr;
    copyLevels(copy, source, deep);
    return copy;
}

namespace {

// The fields of every level of the source act on the target, so the target must have them all.
bool canCopy(const Object* target, const Object* source)
{
    if (!target || !source || !source->getRTTI())
        return false;
    if (target->getRTTI() && target->getRTTI()->isSubClassOf(source->getRTTI()))
        return true;
    Core::diagnosis(nuvo::LEVEL_ERROR, "ClassObject : cannot copy class <%s> onto class <%s>.\n",
                    source->getRTTI()->getClassName(),
                    target->getRTTI() ? target->getRTTI()->getClassName() : "");
    return false;
}

} // namespace

bool ClassObject::deepCopy(Object* target, const Object* source)
{
    return canCopy(target, source) && copyLevels(target, source, true);
}

bool ClassObject::shallowCopy(Object* target, const Object* source)
{
    return canCopy(target, source) && copyLevels(target, source, false);
}

} // namespace morvane
