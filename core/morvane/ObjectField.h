#pragma once
// Fields that hold a reference to one object. A strong reference holds one count on its object;
// a weak one is a plain pointer into an object that something else owns. The generated member
// field class supplies the member's access; the reference counting is done here once.

#include "core/morvane/FieldObject.h"

namespace morvane {

class ObjectFieldAbstract : public FieldObject
{
public:
    // FieldObject's, and the target class is cleared.
    void postCreate() override;

    int getStorageSize() const override { return 2; }
    // The member becomes null.
    void cultivate(Object* object) const override;
    // A strong reference drops its object; a weak one does nothing.
    void uncultivate(Object* object) const override;
    // Strong: the target shares the source's object (linked, then the old one unlinked).
    // Weak: the pointer is copied.
    void shallowCopy(Object* target, const Object* source) const override;
    // Strong: the target's object is dropped and a deep clone of the source's stored. Weak: the
    // pointer is copied.
    void deepCopy(Object* target, const Object* source) const override;

    virtual bool isStrongLink() const = 0;
    // The referenced object; null for a null holder.
    virtual Object* get(const Object* object) const = 0;
    // Strong: links the new value, stores it, unlinks the old one. Weak: stores the pointer. A
    // value that is neither null nor of the target class is refused and reported.
    virtual void set(Object* object, Object* value) const;
    // Address of the member's pointer, for readers that fill it in later (they count strong
    // links themselves).
    virtual Object** getFieldPointer(Object* object) const = 0;

    // True when the class is the target class or below it; false while the target is unset.
    bool isTypeSafe(const ClassObject* classObject) const;
    // True for a non-null object of the target class or below.
    bool isTypeSafe(const Object* object) const;
    const ClassObject* getTargetClass() const { return _pTargetClass; }
    void setTargetClass(const ClassObject* classObject) { _pTargetClass = classObject; }

    static void registerClass();
    static void unregisterClass();
    static ClassObject* getClassObject();
    static ObjectFieldAbstract* dynamicCast(Object* object);
    static const ObjectFieldAbstract* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;

protected:
    ObjectFieldAbstract();
    ~ObjectFieldAbstract() override;

    // Stores the pointer into the member without counting.
    virtual void store(Object* object, Object* value) const = 0;

private:
    const ClassObject* _pTargetClass;
};

} // namespace morvane
