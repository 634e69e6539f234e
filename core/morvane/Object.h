#pragma once
// Base of every object that can be reflected, cloned or stored in a serialised stream. An object
// is reference counted (plain, not atomic: one thread uses an object at a time) and carries its
// run-time class object, which creates, casts, copies and destroys it.

#include "core/morvane/NonCopyable.h"

namespace morvane {

class ClassObject;
class ObjectSystem;

class Object : public NonCopyable
{
public:
    // Count 1, owned by the creator. The class pointer is stamped with the class object of the
    // most derived reflected level while it is registered; class objects stamp it again when
    // they create the object.
    Object();

    // Runs after the class object created and stamped the instance.
    virtual void postCreate();
    // Runs once before the class object deletes the instance.
    virtual void preDestroy();
    // Runs after the instance was read from a stream, with the version of the instance's library
    // recorded there; false refuses the instance.
    virtual bool postDeserialize(int version);
    // Runs before the instance is written.
    virtual void preSerialize();
    // Runs last in every clone and copy, for what the fields do not cover.
    virtual void userCopy(const Object* source);
    virtual ~Object();

    // Adds a holder; returns the object.
    Object* link();
    // Removes a holder and returns the new count; the last unlink destroys the object through
    // its class object. An unlink below zero destroys nothing.
    int unlink();
    // Destroys the object at once, whatever its count.
    void destroy();

    int getReferenceCount() const { return _nReference; }
    // The instance's class object; null for an object made while its class was not registered.
    const ClassObject* getRTTI() const { return _pRTTI; }

    // A plain object from the class object of morvane::Object; null before registration.
    static Object* _create();
    static Object* _create(const char* file, int line);

    // Creates the root of the class tree once; needs the object system.
    static void registerClass();
    static void unregisterClass();
    // Fails the assertion "class not registrated ?" before registration.
    static ClassObject* getClassObject();

    static ObjectSystem* getObjectSystem() { return _pObjectSystem; }
    // Creates the process-wide object system when there is none.
    static void initializeObjectSystem();
    // Destroys it with every class object and library; the pointer becomes null.
    static void terminateObjectSystem();

    static ClassObject* __pClassObject;

private:
    friend class ClassObject;

    int _nReference;
    const ClassObject* _pRTTI;

    static ObjectSystem* _pObjectSystem;
};

} // namespace morvane
