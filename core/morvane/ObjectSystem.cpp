#include "core/morvane/ObjectSystem.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/LibraryBase.h"
#include "core/morvane/Object.h"

#include <cstring>

namespace morvane {

bool ObjectSystem::Comp::operator()(const char* a, const char* b) const
{
    if (!a || !b)
        return !a && b;
    return std::strcmp(a, b) < 0;
}

ObjectSystem::ObjectSystem() : _nLibraries(0) {}

ObjectSystem::~ObjectSystem()
{
    ClassObject* root = Object::__pClassObject;
    if (ClassObject::isReady(root)) {
        root->unregisterFieldsRecursive();
        ClassObject* sub = root->_pSub;
        while (sub) {
            ClassObject* next = sub->_pSibling;
            unregisterClass(sub);
            sub = next;
        }
        unregisterClass(root);
    }
    // Classes registered without a super class are not below the root; they must not outlive
    // the system, or their statics would point at freed class objects after a restart.
    while (_classMap.getCount() > 0) {
        const int before = _classMap.getCount();
        unregisterClass(_classMap.getNode(0)->value);
        if (_classMap.getCount() == before)
            break;
    }

    for (int i = 0; i < _libraryMap.getCount(); ++i) {
        Tree<LibraryBase*, int>::Node* node = _libraryMap.getNode(i);
        if (node->value == -1)
            continue;
        node->value = -1;
        delete node->key;
    }
    _classMap.clear();
    _libraryMap.clear();
}

void ObjectSystem::registerClass(ClassObject* classObject, ClassObject* superClass)
{
    if (!classObject)
        return;
    if (superClass)
        ClassObject::associateClass(superClass, classObject);
    const char* name = classObject->_pName;
    if (_classMap.find(name))
        return;
    const int before = _classMap.getCount();
    _classMap.insert(name, classObject);
    classObject->_nRegistration = before + 1;
}

void ObjectSystem::unregisterClass(ClassObject* classObject)
{
    if (!ClassObject::isReady(classObject))
        return;
    classObject->unregisterFieldsRecursive();
    ClassObject* sub = classObject->_pSub;
    while (sub) {
        ClassObject* next = sub->_pSibling;
        unregisterClass(sub);
        sub = next;
    }
    if (classObject->_pSuper)
        ClassObject::dissociateClass(classObject->_pSuper, classObject);
    // A second class of the same name was never entered; removing by name alone would take
    // the first one's entry away.
    const Tree<const char*, ClassObject*, Comp>::Node* entry = _classMap.find(classObject->_pName);
    if (entry && entry->value == classObject)
        _classMap.remove(classObject->_pName);
    delete classObject;
}

ClassObject* ObjectSystem::getClassByName(const char* name) const
{
    const Tree<const char*, ClassObject*, Comp>::Node* entry = _classMap.find(name);
    return entry ? entry->value : nullptr;
}

ClassObject* ObjectSystem::getClass(int index) const
{
    if (index < 0 || index >= _classMap.getCount())
        return nullptr;
    return _classMap.getNode(index)->value;
}

void ObjectSystem::registerLibrary(LibraryBase* library)
{
    if (!library)
        return;
    Tree<LibraryBase*, int>::Node* entry = _libraryMap.find(library);
    if (entry && entry->value != -1)
        return;
    library->_nLibraryIndex = _nLibraries++;
    if (entry) {
        // A new library at the address of one unregistered before: its stale entry is revived,
        // else the newcomer would pass for registered while being unknown.
        entry->value = library->getVersion();
        return;
    }
    _libraryMap.insert(library, library->getVersion());
}

int ObjectSystem::unregisterLibrary(LibraryBase* library)
{
    if (!library)
        return 0;
    Tree<LibraryBase*, int>::Node* entry = _libraryMap.find(library);
    if (!entry || entry->value == -1)
        return 0;
    entry->value = -1;
    // Class objects must not keep a pointer to the deleted library.
    if (ClassObject::isReady(Object::__pClassObject))
        forgetLibrary(Object::__pClassObject, library);
    for (int i = 0; i < _classMap.getCount(); ++i)
        forgetLibrary(_classMap.getNode(i)->value, library);
    delete library;
    return 1;
}

void ObjectSystem::forgetLibrary(ClassObject* classObject, const LibraryBase* library)
{
    if (classObject->_pLibrary == library)
        classObject->_pLibrary = nullptr;
    for (ClassObject* sub = classObject->_pSub; sub; sub = sub->_pSibling)
        forgetLibrary(sub, library);
}

LibraryBase* ObjectSystem::getLibraryByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < _libraryMap.getCount(); ++i) {
        const Tree<LibraryBase*, int>::Node* node = _libraryMap.getNode(i);
        if (node->value == -1)
            continue;
        const char* libraryName = node->key->getLibraryName();
        if (libraryName && std::strcmp(libraryName, name) == 0)
            return node->key;
    }
    return nullptr;
}

LibraryBase* ObjectSystem::getLibrary(int index) const
{
    if (index < 0 || index >= _libraryMap.getCount())
        return nullptr;
    const Tree<LibraryBase*, int>::Node* node = _libraryMap.getNode(index);
    return node->value == -1 ? nullptr : node->key;
}

int ObjectSystem::getLibraryVersion(const LibraryBase* library) const
{
    const Tree<LibraryBase*, int>::Node* entry =
        _libraryMap.find(const_cast<LibraryBase*>(library));
    return entry ? entry->value : -1;
}

void ObjectSystem::dump() const
{
    const ClassObject* root = Object::__pClassObject;
    if (ClassObject::isReady(root))
        dumpClass(root, 0);
}

void ObjectSystem::dumpClass(const ClassObject* classObject, int depth) const
{
    printf("%*s+ [ %s ] :", depth * 2, "", classObject->getClassName());
    if (const LibraryBase* library = classObject->getLibrary())
        printf(" <%s : ver.%d> :", library->getLibraryName(), library->getVersion());
    else
        printf(" ??? :");
    for (const FieldObject* field = classObject->getFirstField(); field; field = field->getNext()) {
        const char* fieldName = field->getFieldName();
        const char* typeName = field->getTypeName();
        printf(" (%s %s)", fieldName ? fieldName : "", typeName ? typeName : "");
    }
    printf("\n");
    for (const ClassObject* sub = classObject->getFirstSubClass(); sub; sub = sub->getNextSibling())
        dumpClass(sub, depth + 1);
}

} // namespace morvane
