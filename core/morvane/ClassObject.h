#pragma once
// The run-time class of reflected objects: name, library, place in the class tree and own fields.
// It creates, checks, casts, copies and destroys instances. A class object constructed without a
// generated subclass is the class of morvane::Object itself, the root of the tree.

#include "core/morvane/NonCopyable.h"

#include <cstdint>

namespace morvane {

class FieldObject;
class LibraryBase;
class Object;

class ClassObject : public NonCopyable
{
public:
    // Name "morvane::Object", the object system's own library, no links and no fields.
    ClassObject();

    // 1: a reader fails on a stream that uses the class while it is not registered.
    virtual int getClassRequirement() const;
    virtual bool isConcrete() const;
    // The base class accepts any object, null included.
    virtual Object* dynamicCast(Object* object) const;
    virtual const Object* dynamicCast(const Object* object) const;
    // A plain morvane::Object stamped with this class; null when the heap is exhausted.
    virtual Object* _create() const;
    virtual Object* _create(const char* file, int line) const;
    // preDestroy, then the deleting destructor.
    virtual void destroy(Object* object) const;
    // cultivate / uncultivate of each own field, in list order.
    virtual void cultivate(Object* object) const;
    virtual void uncultivate(Object* object) const;
    virtual void registerFields();
    // Frees the name; clears morvane::Object's class pointer when it is this class.
    virtual ~ClassObject();

    // Never null: a class without a name reads as the empty text.
    const char* getClassName() const;
    bool hasClassName() const { return _pName != nullptr; }
    // A heap copy; null leaves no name.
    void setClassName(const char* name);
    // "%s<%s>", cut to at most 255 characters.
    void setTemplateClassName(const char* templateName, const char* argumentName);

    int getRegistrationNumber() const { return _nRegistration; }
    LibraryBase* getLibrary() const { return _pLibrary; }
    void setLibrary(LibraryBase* library) { _pLibrary = library; }

    const ClassObject* getSuperClass() const { return _pSuper; }
    const ClassObject* getFirstSubClass() const { return _pSub; }
    const ClassObject* getNextSibling() const { return _pSibling; }
    FieldObject* getFirstField() const { return _pField; }
    int getNumFields() const;

    // Stamps the object with this class.
    void setRTTI(Object* object) const;
    // A class is a sub class of itself; false for null.
    bool isSubClassOf(const ClassObject* other) const;
    // Strict ancestor; false for itself and for null.
    bool isSuperClassOf(const ClassObject* other) const;

    // Makes this class the field's owner and appends it to the field list.
    void registerField(FieldObject* field);
    // Takes the field out of the list and clears its next link.
    void unregisterField(FieldObject* field);
    // First own field of that name (byte comparison); not the fields of super classes.
    FieldObject* getFieldByName(const char* name) const;
    // Releases each own field and unregisters its field class from the object system.
    void unregisterFields();
    // Sub classes first, depth first, then the own fields.
    void unregisterFieldsRecursive();

    // The sub class goes to the front of the super class's sub-class list.
    static void associateClass(ClassObject* super, ClassObject* sub);
    static void dissociateClass(ClassObject* super, ClassObject* sub);

    // A new instance of the source's class with every field of every level copied (deepCopy of
    // the fields when deep, else shallowCopy), then userCopy. Null for null or when the class
    // makes no instance.
    static Object* clone(const Object* source, bool deep);
    // The same onto an existing target, which must be of the source's class or below it; false
    // (and nothing copied) otherwise.
    static bool deepCopy(Object* target, const Object* source);
    static bool shallowCopy(Object* target, const Object* source);

    // The value a class pointer holds while its registration is under way.
    static ClassObject* registeringMark() { return reinterpret_cast<ClassObject*>(~uintptr_t(0)); }
    // True for a real class object: neither null nor the registering mark.
    static bool isReady(const ClassObject* classObject)
    {
        return classObject && classObject != registeringMark();
    }

protected:
    // Stamps a new instance with this class and runs its postCreate; null, reported, when the
    // heap had no room for it.
    Object* finishCreate(Object* object) const;

private:
    friend class ObjectSystem;

    static bool copyLevels(Object* target, const Object* source, bool deep);

    char* _pName;
    int _nRegistration;
    LibraryBase* _pLibrary;
    ClassObject* _pSuper;
    ClassObject* _pSub;
    ClassObject* _pSibling;
    FieldObject* _pField;
};

} // namespace morvane
