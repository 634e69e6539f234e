#include "core/morvane/LibraryBase.h"

#include "core/morvane/Object.h"
#include "core/morvane/ObjectSystem.h"

#include <cstdlib>

namespace morvane {

LibraryBase::~LibraryBase() = default;

bool LibraryBase::prepareRegistration(int requiredSystemVersion)
{
    if (getSystemVersion() < requiredSystemVersion) {
        printf("obsolete system!\n");
        std::exit(1);
    }
    return Object::getObjectSystem() != nullptr;
}

void LibraryBase::enterLibrary(LibraryBase* library)
{
    ObjectSystem* system = Object::getObjectSystem();
    if (library && system)
        system->registerLibrary(library);
}

int LibraryBase::leaveLibrary(LibraryBase* library)
{
    if (!library)
        return 0;
    if (ObjectSystem* system = Object::getObjectSystem())
        return system->unregisterLibrary(library);
    delete library;
    return 0;
}

} // namespace morvane
