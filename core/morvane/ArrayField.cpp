#include "core/morvane/ArrayField.h"

#include "core/morvane/PrimitiveOperator.h"

#include "core/morvane/ReflectedClass.h"
#include "core/morvane/ValueFieldTemplates.h"

namespace morvane {

ClassObject* ArrayFieldAbstract::__pClassObject = nullptr;

ArrayFieldAbstract::ArrayFieldAbstract() : _pArgTypeName(nullptr)
{
    ReflectedClass::constructLevel(this, __pClassObject);
}

ArrayFieldAbstract::~ArrayFieldAbstract()
{
    ReflectedClass::destructLevel(this, __pClassObject);
    freeText(_pArgTypeName);
}

bool ArrayFieldAbstract::restoreAll(Object* object, int count, PrimitiveOperator& op) const
{
    for (int i = 0; i < count; ++i) {
        if (!restoreByIndex(object, i, op) || op.getError() != 0)
            return false;
    }
    return true;
}

void ArrayFieldAbstract::postCreate()
{
    FieldObject::postCreate();
    replaceText(_pArgTypeName, nullptr);
}

void ArrayFieldAbstract::preDestroy()
{
    replaceText(_pArgTypeName, nullptr);
    FieldObject::preDestroy();
}

void ArrayFieldAbstract::setArgTypeName(const char* name)
{
    replaceText(_pArgTypeName, cutQualification(name));
}

bool ArrayFieldAbstract::checkArraySize(int count, unsigned long long elementSize,
                                        const char* fieldName)
{
    if (count <= 0)
        return true;
    if (static_cast<unsigned long long>(count) * elementSize <= ARRAY_BYTES_LIMIT)
        return true;
    diagnosis(nuvo::LEVEL_ERROR, "field [%s] : array of %d elements refused.\n",
              fieldName ? fieldName : "", count);
    return false;
}

void ArrayFieldAbstract::registerClass()
{
    FieldObject::registerClass();
    ReflectedClass::registerAbstract(__pClassObject, "morvane::ArrayFieldAbstract",
                                     FieldObject::__pClassObject);
}

void ArrayFieldAbstract::unregisterClass()
{
    __pClassObject = nullptr;
}

ClassObject* ArrayFieldAbstract::getClassObject()
{
    return ReflectedClass::require(__pClassObject);
}

ArrayFieldAbstract* ArrayFieldAbstract::dynamicCast(Object* object)
{
    return static_cast<ArrayFieldAbstract*>(ReflectedClass::castTo(object, __pClassObject));
}

const ArrayFieldAbstract* ArrayFieldAbstract::dynamicCast(const Object* object)
{
    return static_cast<const ArrayFieldAbstract*>(ReflectedClass::castTo(object, __pClassObject));
}

} // namespace morvane

#define MORVANE_INSTANTIATE_ARRAY_FIELD_(T) template class morvane::ArrayField<T>;
MORVANE_BUILTIN_VALUE_TYPES_(MORVANE_INSTANTIATE_ARRAY_FIELD_)
