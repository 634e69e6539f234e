#pragma once
// Fields that hold an array of object references (a morvane::ObjectVector member). A strong
// array holds one count on each element; a weak one holds plain pointers. The generated member
// field class supplies the member's access; the reference counting is done here once.

#include "core/morvane/FieldObject.h"

namespace morvane {

class ObjectArrayFieldAbstract : public FieldObject
{
public:
    // FieldObject's, and the element type name and element class are cleared.
    void postCreate() override;
    // The element type name is freed, then FieldObject's.
    void preDestroy() override;

    int getStorageSize() const override { return 0; }
    // The member's own constructor and destructor make and release the array.
    void cultivate(Object* object) const override;
    void uncultivate(Object* object) const override;
    // Both release what the target held first. Strong: shallow shares the elements (one link
    // each), deep stores deep clones. Weak: both copy the pointers.
    void shallowCopy(Object* target, const Object* source) const override;
    void deepCopy(Object* target, const Object* source) const override;

    virtual bool isStrongLink() const = 0;
    // Element index; null for a null holder or an index outside the array.
    virtual Object* getByIndex(Object* object, int index) const = 0;
    virtual Object* getByIndex(const Object* object, int index) const = 0;
    // Strong: links the new element, stores it, unlinks the old one. Weak: stores the pointer.
    // An index outside the array, or a value neither null nor of the element class, is refused
    // and reported.
    virtual void setByIndex(Object* object, int index, Object* value) const;
    virtual int getArraySize(const Object* object) const = 0;
    // Releases every element, then holds count nulls. A count whose storage is out of reach
    // (ArrayFieldAbstract::checkArraySize) leaves the array empty.
    virtual void setArraySize(Object* object, int count) const = 0;
    // Address of slot index, for readers that fill it in later; null outside the array.
    virtual Object** getFieldPointerByIndex(Object* object, int index) const = 0;

    bool isTypeSafe(const ClassObject* classObject) const;
    bool isTypeSafe(const Object* object) const;
    const ClassObject* getElementClass() const { return _pElementClass; }
    void setElementClass(const ClassObject* classObject) { _pElementClass = classObject; }
    // The whole text, qualification included.
    const char* getArgTypeName() const { return _pArgTypeName; }
    void setArgTypeName(const char* name);

    static void registerClass();
    static void unregisterClass();
    static ClassObject* getClassObject();
    static ObjectArrayFieldAbstract* dynamicCast(Object* object);
    static const ObjectArrayFieldAbstract* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;

protected:
    ObjectArrayFieldAbstract();
    ~ObjectArrayFieldAbstract() override;

    // Stores the pointer into slot index (inside the array) without counting.
    virtual void storeByIndex(Object* object, int index, Object* value) const = 0;

private:
    char* _pArgTypeName;
    const ClassObject* _pElementClass;
};

} // namespace morvane
