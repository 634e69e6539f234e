#pragma once
// Fields that hold an array of values (a morvane::Vector member, or an array the class keeps in
// its own way). ArrayFieldAbstract fixes the interface and has storage size 0; ArrayField<T>
// supplies the element size, the transfer of one element, the copies and its class object
// "morvane::ArrayField<name of T>"; the generated member field class supplies the array's size
// and elements. Member bodies as for PrimitiveField<T> (ValueFieldTemplates.h).

#include "core/morvane/PrimitiveField.h"

namespace morvane {

class ArrayFieldAbstract : public FieldObject
{
public:
    // FieldObject's, and the element type name is cleared.
    void postCreate() override;
    // The element type name is freed, then FieldObject's.
    void preDestroy() override;

    int getStorageSize() const override { return 0; }
    // Size of one element in memory.
    virtual int getPrimitiveSize() const = 0;
    // The fewest bytes one element takes in a stream (counts read from a stream are checked
    // against it); by default the size in memory.
    virtual int getLeastStoredSize() const { return getPrimitiveSize(); }
    virtual int getArraySize(const Object* object) const = 0;
    // Drops every element and holds count new ones. A count whose storage is out of reach
    // (see checkArraySize) leaves the array empty, so getArraySize tells the caller.
    virtual void setArraySize(Object* object, int count) const = 0;
    // The element at index (below the size) through the operator; false on an index outside
    // the array or an operator error.
    virtual bool dumpByIndex(const Object* object, int index, PrimitiveOperator& op) const = 0;
    virtual bool restoreByIndex(Object* object, int index, PrimitiveOperator& op) const = 0;
    // Elements 0 to count-1 of an array just sized to count; by default one restoreByIndex each.
    virtual bool restoreAll(Object* object, int count, PrimitiveOperator& op) const;

    const char* getArgTypeName() const { return _pArgTypeName; }
    // The text after its last ':'.
    void setArgTypeName(const char* name);

    // Largest storage an array member may ask for: counts read from damaged input must not
    // size an allocation beyond what a stream can describe.
    static const unsigned long long ARRAY_BYTES_LIMIT = 0x7FFFFFFFull;
    // True when count elements of elementSize bytes stay within the limit (0 or less is
    // always acceptable: no storage); otherwise reports the field and returns false.
    static bool checkArraySize(int count, unsigned long long elementSize, const char* fieldName);

    static void registerClass();
    static void unregisterClass();
    static ClassObject* getClassObject();
    static ArrayFieldAbstract* dynamicCast(Object* object);
    static const ArrayFieldAbstract* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;

protected:
    ArrayFieldAbstract();
    ~ArrayFieldAbstract() override;

private:
    char* _pArgTypeName;
};

template <class T>
class ArrayField : public ArrayFieldAbstract
{
public:
    int getPrimitiveSize() const override;
    int getLeastStoredSize() const override;
    void cultivate(Object* object) const override;
    void uncultivate(Object* object) const override;
    // Both resize the target to the source's count and assign every element.
    void shallowCopy(Object* target, const Object* source) const override;
    void deepCopy(Object* target, const Object* source) const override;
    bool dumpByIndex(const Object* object, int index, PrimitiveOperator& op) const override;
    bool restoreByIndex(Object* object, int index, PrimitiveOperator& op) const override;
    // Arrays of plain 8-, 16- and 32-bit numbers are read in one piece where the operator can.
    bool restoreAll(Object* object, int count, PrimitiveOperator& op) const override;

    // Address of element index; null for a null object or an index outside the array.
    virtual const T* getByIndex(const Object* object, int index) const = 0;
    virtual T* getByIndex(Object* object, int index) const;
    // Assigns a copy to element index; nothing outside the array.
    virtual void setByIndex(Object* object, int index, const T& value) const;

    static void registerClass();
    static void unregisterClass();
    static ClassObject* getClassObject() { return __pClassObject; }
    static ArrayField* dynamicCast(Object* object);
    static const ArrayField* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;
};

template <class T>
class ArrayFieldClass;

} // namespace morvane

#define MORVANE_EXTERN_ARRAY_FIELD_(T) extern template class morvane::ArrayField<T>;
MORVANE_BUILTIN_VALUE_TYPES_(MORVANE_EXTERN_ARRAY_FIELD_)
