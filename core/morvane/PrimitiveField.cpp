#include "core/morvane/PrimitiveField.h"

#include "core/morvane/ReflectedClass.h"
#include "core/morvane/ValueFieldTemplates.h"

namespace morvane {

ClassObject* PrimitiveFieldAbstract::__pClassObject = nullptr;

PrimitiveFieldAbstract::PrimitiveFieldAbstract()
{
    ReflectedClass::constructLevel(this, __pClassObject);
}

PrimitiveFieldAbstract::~PrimitiveFieldAbstract()
{
    ReflectedClass::destructLevel(this, __pClassObject);
}

void PrimitiveFieldAbstract::registerClass()
{
    FieldObject::registerClass();
    ReflectedClass::registerAbstract(__pClassObject, "morvane::PrimitiveFieldAbstract",
                                     FieldObject::__pClassObject);
}

void PrimitiveFieldAbstract::unregisterClass()
{
    __pClassObject = nullptr;
}

ClassObject* PrimitiveFieldAbstract::getClassObject()
{
    return ReflectedClass::require(__pClassObject);
}

PrimitiveFieldAbstract* PrimitiveFieldAbstract::dynamicCast(Object* object)
{
    return static_cast<PrimitiveFieldAbstract*>(ReflectedClass::castTo(object, __pClassObject));
}

const PrimitiveFieldAbstract* PrimitiveFieldAbstract::dynamicCast(const Object* object)
{
    return static_cast<const PrimitiveFieldAbstract*>(
        ReflectedClass::castTo(object, __pClassObject));
}

} // namespace morvane

#define MORVANE_INSTANTIATE_PRIMITIVE_FIELD_(T) template class morvane::PrimitiveField<T>;
MORVANE_BUILTIN_VALUE_TYPES_(MORVANE_INSTANTIATE_PRIMITIVE_FIELD_)
