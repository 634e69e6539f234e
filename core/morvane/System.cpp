#include "core/morvane/System.h"

#include "core/morvane/Object.h"
#include "core/morvane/SelfRegister.h"

namespace morvane {

int System::_nInstance = 0;
unsigned int System::_nFlags = 0;
const SerializerServices* System::_pSerializer = nullptr;

void System::initializeSystem(unsigned int flags, PlatformConfig* config)
{
    if (_nInstance == 0) {
        _nFlags = computeEffectiveFlags(flags);
        setDiagnosisHandler(nuvo::defaultDiagnosisHandler);
        if (_pSerializer && _pSerializer->setReadVerification)
            _pSerializer->setReadVerification((_nFlags & FLAG_VERIFY_CLASS) != 0,
                                              (_nFlags & FLAG_VERIFY_CRC) != 0);
        Core::initialize(config);
        Object::initializeObjectSystem();
        if (_pSerializer && _pSerializer->initializeSerializer)
            _pSerializer->initializeSerializer();
        SelfRegister::registerAll();
    }
    ++_nInstance;
}

void System::terminateSystem()
{
    if (_nInstance <= 0) {
        // A count below zero would make every later start look like a second use and never
        // start the system again.
        diagnosis(nuvo::LEVEL_WARNING, "System : terminateSystem without initializeSystem.\n");
        return;
    }
    if (--_nInstance > 0)
        return;
    Object::terminateObjectSystem();
    if (_pSerializer && _pSerializer->terminateSerializer)
        _pSerializer->terminateSerializer();
    Core::terminate();
    _nFlags = 0;
}

} // namespace morvane
