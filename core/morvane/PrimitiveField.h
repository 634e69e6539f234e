#pragma once
// Fields that hold one value. PrimitiveFieldAbstract fixes the interface; PrimitiveField<T>
// supplies what depends only on T (storage size, transfer through a primitive operator, copies,
// its class object "morvane::PrimitiveField<name of T>"); the generated member field class
// supplies where the value lives in the object and its default.
//
// The member bodies of the template are in ValueFieldTemplates.h and are instantiated once per
// value type: for the twelve built-in types in this library, for other value types by
// MORVANE_VALUE_TYPE (see Reflection.h).

#include "core/morvane/FieldObject.h"

namespace morvane {

class PrimitiveOperator;

class PrimitiveFieldAbstract : public FieldObject
{
public:
    // Writes the member's value; true when the operator reports no error afterwards.
    virtual bool dump(const Object* object, PrimitiveOperator& op) const = 0;
    // Reads the member's value in place; the same result.
    virtual bool restore(Object* object, PrimitiveOperator& op) const = 0;

    static void registerClass();
    static void unregisterClass();
    static ClassObject* getClassObject();
    static PrimitiveFieldAbstract* dynamicCast(Object* object);
    static const PrimitiveFieldAbstract* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;

protected:
    PrimitiveFieldAbstract();
    ~PrimitiveFieldAbstract() override;
};

template <class T>
class PrimitiveField : public PrimitiveFieldAbstract
{
public:
    int getStorageSize() const override;
    // A value member needs nothing beyond its default (set by the member class's cultivate).
    void cultivate(Object* object) const override;
    void uncultivate(Object* object) const override;
    // Both copy the value.
    void shallowCopy(Object* target, const Object* source) const override;
    void deepCopy(Object* target, const Object* source) const override;
    bool dump(const Object* object, PrimitiveOperator& op) const override;
    bool restore(Object* object, PrimitiveOperator& op) const override;

    // Address of the member in the object; null for a null object.
    virtual const T* get(const Object* object) const = 0;
    virtual T* get(Object* object) const;
    virtual void set(Object* object, const T& value) const;

    // Registers the abstract kind first, then this instance's class object once.
    static void registerClass();
    // Forgets the class object without destroying it.
    static void unregisterClass();
    static ClassObject* getClassObject() { return __pClassObject; }
    static PrimitiveField* dynamicCast(Object* object);
    static const PrimitiveField* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;
};

// The class object of PrimitiveField<T>: abstract, no instances.
template <class T>
class PrimitiveFieldClass;

} // namespace morvane

#define MORVANE_BUILTIN_VALUE_TYPES_(X)                                                            \
    X(long)                                                                                        \
    X(unsigned long)                                                                               \
    X(int)                                                                                         \
    X(unsigned int)                                                                                \
    X(short)                                                                                       \
    X(unsigned short)                                                                              \
    X(signed char)                                                                                 \
    X(unsigned char)                                                                               \
    X(float)                                                                                       \
    X(bool)                                                                                        \
    X(morvane::String)                                                                             \
    X(morvane::Image)

namespace morvane {
class String;
class Image;
} // namespace morvane

#define MORVANE_EXTERN_PRIMITIVE_FIELD_(T) extern template class morvane::PrimitiveField<T>;
MORVANE_BUILTIN_VALUE_TYPES_(MORVANE_EXTERN_PRIMITIVE_FIELD_)
