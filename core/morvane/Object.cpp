/*
 * Keeps the reference count of an object and hands its destruction to the class object stamped
 * into it. The statics hold the root class object and the object system; initializeObjectSystem()
 * has to run before registerClass(), which otherwise does nothing.
 */
#include "core/morvane/Object.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectSystem.h"
#include "core/nuvoset/Allocate.h"

namespace morvane {

ClassObject* Object::__pClassObject = nullptr;
ObjectSystem* Object::_pObjectSystem = nullptr;

Object::Object() : _nReference(1), _pRTTI(nullptr)
{
    // Until the root class is ready the pointer stays null, and destroy() then takes its fallback
    // path.
    if (ClassObject::isReady(__pClassObject))
        _pRTTI = __pClassObject;
}

Object::~Object() = default;

void Object::postCreate() {}

void Object::preDestroy() {}

bool Object::postDeserialize(int)
{
    return true;
}

void Object::preSerialize() {}

void Object::userCopy(const Object*) {}

Object* Object::link()
{
    ++_nReference;
    return this;
}

int Object::unlink()
{
    // The count is kept in a local because destroy() may delete this object, after which no member
    // can be read.
    const int count = --_nReference;
    if (count == 0)
        destroy();
    return count;
}

void Object::destroy()
{
    if (_pRTTI) {
        _pRTTI->destroy(this);
        return;
    }
    // Made while no class was registered: nothing else knows how to end it.
    preDestroy();
    delete this;
}

Object* Object::_create()
{
    return ClassObject::isReady(__pClassObject) ? __pClassObject->_create() : nullptr;
}

Object* Object::_create(const char*, int)
{
    return _create();
}

void Object::registerClass()
{
    if (__pClassObject || !_pObjectSystem)
        return;
    // The mark occupies the pointer while the root is being made. If that fails the pointer goes
    // back to null, so a later call can try again.
    __pClassObject = ClassObject::registeringMark();
    ClassObject* root = nuvo::create<ClassObject>();
    if (!root) {
        __pClassObject = nullptr;
        diagnosis(nuvo::LEVEL_ERROR, "ObjectSystem : no memory for the class morvane::Object.\n");
        return;
    }
    // The real pointer replaces the mark before the object system is told about the root.
    __pClassObject = root;
    _pObjectSystem->registerClass(root, nullptr);
}

void Object::unregisterClass()
{
    // Only the pointer is cleared; the class object itself is not deleted here.
    __pClassObject = nullptr;
}

ClassObject* Object::getClassObject()
{
    if (!ClassObject::isReady(__pClassObject)) {
        _assert_fail("class not registrated ?", __FILE__, __LINE__);
        return nullptr;
    }
    return __pClassObject;
}

void Object::initializeObjectSystem()
{
    if (_pObjectSystem)
        return;
    _pObjectSystem = nuvo::create<ObjectSystem>();
    if (!_pObjectSystem)
        diagnosis(nuvo::LEVEL_FATAL, "ObjectSystem : no memory for the object system.\n");
}

void Object::terminateObjectSystem()
{
    ObjectSystem* system = _pObjectSystem;
    if (!system)
        return;
    // Class objects and libraries find the system still present while it takes them down, so
    // their destructors clear their own statics; only then does it disappear.
    nuvo::destroy(system);
    _pObjectSystem = nullptr;
}

} // namespace morvane
