#include "ui/layout/cVeloGlobalSpace.h"

#include <map>
#include <string>
#include <vector>

#include "layout/VldRecords.h"
#include "layout/VlkMomBase.h"

// The state behind the facade. Every map is ordered by the status pointers.
class cGlobalSpace
{
public:
    struct sEntry
    {
        _vlkMomBase* module;
        int32_t code;
    };

    // std::multimap inserts an equal key after the existing ones, so each trunk's run keeps
    // insertion order and Find resolves a doubled code to the module made first.
    std::multimap<const _vlkTrunkStatus*, sEntry> registry;
    std::map<const _vlkBranchStatus*, int32_t> primitiveShaders;
    std::map<const _vlkLeafStatus*, sDrawParam> drawParams;
    std::map<const void*, int32_t> spare;
    std::map<const _vlkLeafStatus*, _vlkMomBase*> leafModules;
    int32_t registeredCount = 0;
    float carShFogScale = 0.0f;
    cVeloSoftCtrlStack* softCtrl = nullptr;
    std::vector<std::string> stringLists[2];
    int32_t supportObjects = 0;
};

cGlobalSpace* cVeloGlobalSpace::s_pGlobalSpace = nullptr;

void cVeloGlobalSpace::Initialize()
{
    if (s_pGlobalSpace)
        return;
    s_pGlobalSpace = new cGlobalSpace;
    s_pGlobalSpace->softCtrl = new cVeloSoftCtrlStack;
    s_pGlobalSpace->softCtrl->initialize(kSOFT_CTRL_PACKETS);
}

void cVeloGlobalSpace::Finalize()
{
    if (!s_pGlobalSpace)
        return;
    for (auto& list : s_pGlobalSpace->stringLists)
        list.clear();
    if (s_pGlobalSpace->softCtrl) {
        s_pGlobalSpace->softCtrl->destroy();
        delete s_pGlobalSpace->softCtrl;
    }
    delete s_pGlobalSpace;
    s_pGlobalSpace = nullptr;
}

bool cVeloGlobalSpace::IsInitialized()
{
    return s_pGlobalSpace != nullptr;
}

// The code of the module's own record, or false for a module made without one.
static bool recordCode(const _vlkMomBase* module, int32_t* code)
{
    if (!module || !module->HasMomRecord())
        return false;
    *code = module->_pMomData->controlId;
    return true;
}

void cVeloGlobalSpace::Insert(_vlkTrunkStatus* trunk, _vlkMomBase* module)
{
    int32_t code;
    if (!s_pGlobalSpace || !recordCode(module, &code) || code < 0)
        return;
    s_pGlobalSpace->registry.insert({trunk, {module, code}});
    ++s_pGlobalSpace->registeredCount;
}

void cVeloGlobalSpace::Erase(_vlkTrunkStatus* trunk, _vlkMomBase* module)
{
    if (!s_pGlobalSpace)
        return;
    auto range = s_pGlobalSpace->registry.equal_range(trunk);
    for (auto it = range.first; it != range.second;) {
        if (it->second.module == module) {
            it = s_pGlobalSpace->registry.erase(it);
            --s_pGlobalSpace->registeredCount;
        } else {
            ++it;
        }
    }
}

_vlkMomBase* cVeloGlobalSpace::Find(_vlkTrunkStatus* trunk, long code)
{
    if (!s_pGlobalSpace)
        return nullptr;
    auto range = s_pGlobalSpace->registry.equal_range(trunk);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.code == code)
            return it->second.module;
    return nullptr;
}

long cVeloGlobalSpace::getRegisteredCount()
{
    return s_pGlobalSpace ? s_pGlobalSpace->registeredCount : 0;
}

void cVeloGlobalSpace::callbackMakeMomentum(_vlkTrunkStatus* trunk, _vlkMomBase* module)
{
    int32_t code;
    if (!s_pGlobalSpace || !s_pGlobalSpace->softCtrl || !recordCode(module, &code) || code < 0)
        return;
    s_pGlobalSpace->softCtrl->executeStack(trunk, code);
}

void cVeloGlobalSpace::addMom(_vlkLeafStatus* leaf, _vlkMomBase* module)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->leafModules[leaf] = module;
}

_vlkMomBase* cVeloGlobalSpace::getMom(_vlkLeafStatus* leaf)
{
    if (!s_pGlobalSpace)
        return nullptr;
    auto it = s_pGlobalSpace->leafModules.find(leaf);
    return it != s_pGlobalSpace->leafModules.end() ? it->second : nullptr;
}

void cVeloGlobalSpace::removeMom(_vlkLeafStatus* leaf)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->leafModules.erase(leaf);
}

void cVeloGlobalSpace::addPrimitiveShader(_vlkBranchStatus* branch, long id)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->primitiveShaders[branch] = static_cast<int32_t>(id);
}

long cVeloGlobalSpace::getPrimitiveShader(_vlkBranchStatus* branch)
{
    if (!s_pGlobalSpace)
        return -1;
    auto it = s_pGlobalSpace->primitiveShaders.find(branch);
    return it != s_pGlobalSpace->primitiveShaders.end() ? it->second : -1;
}

void cVeloGlobalSpace::removePrimitiveShader(_vlkBranchStatus* branch)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->primitiveShaders.erase(branch);
}

void cVeloGlobalSpace::addDrawParam(_vlkLeafStatus* leaf, sDrawParam param)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->drawParams[leaf] = param;
}

sDrawParam cVeloGlobalSpace::getDrawParam(_vlkLeafStatus* leaf)
{
    if (!s_pGlobalSpace)
        return {};
    auto it = s_pGlobalSpace->drawParams.find(leaf);
    return it != s_pGlobalSpace->drawParams.end() ? it->second : sDrawParam{};
}

void cVeloGlobalSpace::removeDrawParam(_vlkLeafStatus* leaf)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->drawParams.erase(leaf);
}

void cVeloGlobalSpace::incOv()
{
    if (s_pGlobalSpace)
        ++s_pGlobalSpace->supportObjects;
}

void cVeloGlobalSpace::decOv()
{
    if (s_pGlobalSpace)
        --s_pGlobalSpace->supportObjects;
}

long cVeloGlobalSpace::getOv()
{
    return s_pGlobalSpace ? s_pGlobalSpace->supportObjects : 0;
}

sSoftCtrlPacket* cVeloGlobalSpace::getStack(const _vlkTrunkStatus* trunk, long index, long code)
{
    cVeloSoftCtrlStack* stack = getSoftCtrlStack();
    return stack ? stack->getStack(trunk, index, code) : nullptr;
}

long cVeloGlobalSpace::getSoftCtrlPacketCount()
{
    cVeloSoftCtrlStack* stack = getSoftCtrlStack();
    return stack ? stack->getSoftCtrlPacketCount() : 0;
}

void cVeloGlobalSpace::eraseSoftCtrlPacket(unsigned long position)
{
    if (cVeloSoftCtrlStack* stack = getSoftCtrlStack())
        stack->erase(position);
}

void cVeloGlobalSpace::eraseSoftCtrlPacket(_vlkTrunkStatus* trunk)
{
    if (cVeloSoftCtrlStack* stack = getSoftCtrlStack())
        stack->erase(trunk);
}

cVeloSoftCtrlStack* cVeloGlobalSpace::getSoftCtrlStack()
{
    return s_pGlobalSpace ? s_pGlobalSpace->softCtrl : nullptr;
}

float cVeloGlobalSpace::getCarShFogScale()
{
    return s_pGlobalSpace ? s_pGlobalSpace->carShFogScale : 0.0f;
}

void cVeloGlobalSpace::setCarShFogScale(float scale)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->carShFogScale = scale;
}
