#include "core/morvane/SelfRegister.h"

#include "core/morvane/Object.h"

namespace morvane {

SelfRegister* SelfRegister::_pRoot = nullptr;

SelfRegister::SelfRegister() : _pNext(nullptr)
{
    if (Object::getObjectSystem())
        return;
    _pNext = _pRoot;
    _pRoot = this;
}

SelfRegister::~SelfRegister() = default;

void SelfRegister::registerAll()
{
    for (SelfRegister* registrar = _pRoot; registrar; registrar = registrar->_pNext)
        registrar->doRegister();
}

} // namespace morvane
