#include "core/morvane/FieldObject.h"

#include "core/morvane/ArrayField.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/ReflectedClass.h"
#include "core/morvane/SelfRegister.h"

namespace morvane {

ClassObject* FieldObject::__pClassObject = nullptr;

FieldObject::FieldObject()
    : _pFieldName(nullptr), _pTypeName(nullptr), _pOwner(nullptr), _pNext(nullptr)
{
    ReflectedClass::constructLevel(this, __pClassObject);
}

FieldObject::~FieldObject()
{
    ReflectedClass::destructLevel(this, __pClassObject);
    // A field destroyed without preDestroy still leaves its owner and frees its names.
    if (_pOwner)
        _pOwner->unregisterField(this);
    freeText(_pFieldName);
    freeText(_pTypeName);
}

void FieldObject::postCreate()
{
    Object::postCreate();
    if (_pOwner)
        _pOwner->unregisterField(this);
    replaceText(_pFieldName, nullptr);
    replaceText(_pTypeName, nullptr);
    _pOwner = nullptr;
    _pNext = nullptr;
}

void FieldObject::preDestroy()
{
    if (_pOwner)
        _pOwner->unregisterField(this);
    replaceText(_pFieldName, nullptr);
    replaceText(_pTypeName, nullptr);
    Object::preDestroy();
}

void FieldObject::setFieldName(const char* name)
{
    replaceText(_pFieldName, name);
}

void FieldObject::setTypeName(const char* name)
{
    replaceText(_pTypeName, cutQualification(name));
}

const char* FieldObject::cutQualification(const char* name)
{
    if (!name)
        return nullptr;
    const char* after = name;
    for (const char* p = name; *p; ++p) {
        if (*p == ':')
            after = p + 1;
    }
    return after;
}

void FieldObject::replaceText(char*& slot, const char* text)
{
    char* copy = duplicateText(text);
    freeText(slot);
    slot = copy;
}

void FieldObject::registerClass()
{
    Object::registerClass();
    ReflectedClass::registerAbstract(__pClassObject, "morvane::FieldObject",
                                     Object::__pClassObject);
}

void FieldObject::unregisterClass()
{
    __pClassObject = nullptr;
}

ClassObject* FieldObject::getClassObject()
{
    return ReflectedClass::require(__pClassObject);
}

FieldObject* FieldObject::dynamicCast(Object* object)
{
    return static_cast<FieldObject*>(ReflectedClass::castTo(object, __pClassObject));
}

const FieldObject* FieldObject::dynamicCast(const Object* object)
{
    return static_cast<const FieldObject*>(ReflectedClass::castTo(object, __pClassObject));
}

namespace {

// The field kinds are part of the class tree from the start, before any class names them.
class FieldObjectRegister final : public SelfRegister
{
public:
    void doRegister() override
    {
        PrimitiveFieldAbstract::registerClass();
        ArrayFieldAbstract::registerClass();
        ObjectFieldAbstract::registerClass();
        ObjectArrayFieldAbstract::registerClass();
    }
};

FieldObjectRegister __gFieldObjectRegister;

} // namespace

} // namespace morvane
