#pragma once
// A field object describes one reflected member of a reflected class and acts on that member in
// any instance of the class: its name and type name, whether streams require it, its storage
// size, and how it is cultivated, released and copied. The class object keeps its fields in a
// list through their next links. Field objects are reflected objects themselves
// ("morvane::FieldObject" and its four abstract kinds).

#include "core/morvane/Object.h"

namespace morvane {

class FieldObject : public Object
{
public:
    // Clears name, type name, owner and next.
    void postCreate() override;
    // Leaves the owner's list, then frees the names.
    void preDestroy() override;

    // 0 or 1, recorded per field in a stream's class table; 1: readers must know the field.
    virtual int getFieldRequirement() const = 0;
    // Bytes of the value in a stream; 0 for members of variable size.
    virtual int getStorageSize() const = 0;
    virtual void cultivate(Object* object) const = 0;
    virtual void uncultivate(Object* object) const = 0;
    // Both do nothing when target and source are the same instance.
    virtual void shallowCopy(Object* target, const Object* source) const = 0;
    virtual void deepCopy(Object* target, const Object* source) const = 0;

    // Null while unset.
    const char* getFieldName() const { return _pFieldName; }
    const char* getTypeName() const { return _pTypeName; }
    // A heap copy; null leaves no name.
    void setFieldName(const char* name);
    // A heap copy of the text after its last ':' (the whole text without one).
    void setTypeName(const char* name);
    ClassObject* getOwner() const { return _pOwner; }
    FieldObject* getNext() const { return _pNext; }

    static void registerClass();
    static void unregisterClass();
    static ClassObject* getClassObject();
    static FieldObject* dynamicCast(Object* object);
    static const FieldObject* dynamicCast(const Object* object);

    static ClassObject* __pClassObject;

    // The text after the last ':' of a type name, the whole text without one.
    static const char* cutQualification(const char* name);

protected:
    FieldObject();
    ~FieldObject() override;

    // Replaces a heap text with a copy of text (null frees it).
    static void replaceText(char*& slot, const char* text);

private:
    friend class ClassObject;

    char* _pFieldName;
    char* _pTypeName;
    ClassObject* _pOwner;
    FieldObject* _pNext;
};

} // namespace morvane
