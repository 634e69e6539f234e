/*
 * Keeps the layout modules of each trunk findable by code, together with small tables keyed by
 * leaf or branch and the stack of stored setter packets. A module enters on Insert and leaves on
 * Erase; both advance a generation number that outdates every answer remembered by Find. Once a
 * module is made, callbackMakeMomentum has the stack replay the packets for its code. All of it
 * lives in one heap object made by Initialize and freed by Finalize, and each operation tests for
 * that object first.
 */
#include "ui/layout/cVeloGlobalSpace.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout/VldRecords.h"
#include "layout/VlkMomBase.h"

// The state behind the facade. Every map is ordered by the status pointers.
class cGlobalSpace
{
public:
    // The code is copied at registration, so a search compares it without following the module
    // pointer.
    struct sEntry
    {
        _vlkMomBase* module;
        int32_t code;
    };

    // A trunk's modules in insertion order, so that Find resolves a doubled code to the module
    // made first; they lie together because the HUD looks codes up every frame. An erased entry
    // stays as a gap (null module) until the gaps outnumber the live entries, and each module's
    // positions are indexed: a trunk of thousands of modules is torn down module by module, which
    // a scan and a shift for each made quadratic.
    struct sTrunk
    {
        // The index below holds positions in this vector, so entries must not shift without a
        // rebuild of the index; that is why an erase leaves a gap.
        std::vector<sEntry> entries;
        std::unordered_multimap<const _vlkMomBase*, size_t> at;

        // The index has one position per live entry, so the difference is the number of gaps: 5
        // entries with 3 indexed leave 2.
        size_t gaps() const { return entries.size() - at.size(); }
        void compact()
        {
            // Removing the gaps keeps the order of the remaining entries, on which the first-made
            // rule of Find depends. Their positions change, so the whole index is rebuilt.
            std::erase_if(entries, [](const sEntry& e) { return e.module == nullptr; });
            at.clear();
            for (size_t i = 0; i < entries.size(); ++i)
                at.emplace(entries[i].module, i);
        }
    };
    std::map<const _vlkTrunkStatus*, sTrunk> registry;
    // Answers of Find while the registry stays as it was: the HUD asks the same codes every
    // frame. An entry holds while its generation is the registry's.
    struct sFound
    {
        const _vlkTrunkStatus* trunk = nullptr;
        long code = 0;
        _vlkMomBase* module = nullptr;
        uint64_t generation = 0;
    };
    // Gives 64 slots. Two questions may share one, and the later answer then replaces the earlier.
    static constexpr unsigned kFOUND_BITS = 6;
    sFound found[size_t(1) << kFOUND_BITS];
    // Starts above the 0 of an unfilled slot, so a fresh slot cannot pass for an answer, not even
    // for a null trunk and code 0.
    uint64_t generation = 1;
    std::map<const _vlkBranchStatus*, int32_t> primitiveShaders;
    std::map<const _vlkLeafStatus*, sDrawParam> drawParams;
    std::map<const void*, int32_t> spare;
    std::map<const _vlkLeafStatus*, _vlkMomBase*> leafModules;
    // Counts entries over all trunks, so a module inserted twice counts twice.
    int32_t registeredCount = 0;
    float carShFogScale = 0.0f;
    cVeloSoftCtrlStack* softCtrl = nullptr;
    std::vector<std::string> stringLists[2];
    int32_t supportObjects = 0;
};

cGlobalSpace* cVeloGlobalSpace::s_pGlobalSpace = nullptr;

void cVeloGlobalSpace::Initialize()
{
    // A second call keeps the present space with its registrations and packets.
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
    // The space holds the stack by a plain pointer, so deleting the space would not free it; it is
    // destroyed and deleted first.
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
    // The first module of a trunk creates the trunk's entry here.
    cGlobalSpace::sTrunk& entries = s_pGlobalSpace->registry[trunk];
    // The size before the push is the position the new entry will take, so this line has to stay
    // ahead of push_back.
    entries.at.emplace(module, entries.entries.size());
    entries.entries.push_back({module, code});
    ++s_pGlobalSpace->registeredCount;
    // Needed for an addition too: Find also remembers null answers, and an old one would hide the
    // new module.
    ++s_pGlobalSpace->generation;
}

void cVeloGlobalSpace::Erase(_vlkTrunkStatus* trunk, _vlkMomBase* module)
{
    if (!s_pGlobalSpace)
        return;
    const auto found = s_pGlobalSpace->registry.find(trunk);
    if (found == s_pGlobalSpace->registry.end())
        return;
    cGlobalSpace::sTrunk& entries = found->second;
    // The index yields the module's positions without a scan, and more than one if it was inserted
    // repeatedly. An unknown module changes neither the count nor the generation.
    const auto [first, last] = entries.at.equal_range(module);
    if (first == last)
        return;
    size_t erased = 0;
    for (auto i = first; i != last; ++i, ++erased)
        entries.entries[i->second].module = nullptr;
    entries.at.erase(first, last);
    s_pGlobalSpace->registeredCount -= int32_t(erased);
    // Outdates the remembered answers, which might otherwise still return the module that is
    // leaving.
    ++s_pGlobalSpace->generation;
    // A trunk without live entries is dropped whole. Otherwise 2 gaps beside 3 live entries stay,
    // and one more erase makes 3 against 2 and compacts. Waiting this long spreads the cost of a
    // rebuild over many erases.
    if (entries.at.empty())
        s_pGlobalSpace->registry.erase(found);
    else if (entries.gaps() > entries.at.size())
        entries.compact();
}

_vlkMomBase* cVeloGlobalSpace::Find(_vlkTrunkStatus* trunk, long code)
{
    if (!s_pGlobalSpace)
        return nullptr;
    cGlobalSpace& space = *s_pGlobalSpace;
    // Mixes trunk and code into one number whose top 6 bits, after the shift by 58, give a slot
    // from 0 to 63.
    const uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(trunk)) ^ uint64_t(code) << 40)
                         * 0x9E3779B97F4A7C15ull;
    const size_t slot = size_t(key >> (64 - cGlobalSpace::kFOUND_BITS));
    cGlobalSpace::sFound& cached = space.found[slot];
    // Trunk and code are compared as well as the generation, because different pairs can fall into
    // the same slot.
    if (cached.generation == space.generation && cached.trunk == trunk && cached.code == code)
        return cached.module;
    _vlkMomBase* module = nullptr;
    const auto found = space.registry.find(trunk);
    // The first live match wins, and gaps are skipped by their null module.
    if (found != space.registry.end())
        for (const auto& e : found->second.entries)
            if (e.module && e.code == code) {
                module = e.module;
                break;
            }
    // A miss is remembered as well, so asking repeatedly for an absent code does not scan the
    // trunk each time.
    cached = {trunk, code, module, space.generation};
    return module;
}

long cVeloGlobalSpace::getRegisteredCount()
{
    return s_pGlobalSpace ? s_pGlobalSpace->registeredCount : 0;
}

// Uses the same code test as Insert, so a module without a record or with a negative code triggers
// no replay.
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

// The tables are keyed by address and an entry stays until it is removed. Without the removal, a
// later leaf at the same address would find the old module.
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
    // The result is -1 both for an unknown branch and without a space, so a caller cannot tell the
    // two apart.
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
    // Returned by value, so changing the result leaves the table as it was; addDrawParam is the
    // way to store a change.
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

// The packet functions above go through this one test, so they need no check of the space
// themselves.
cVeloSoftCtrlStack* cVeloGlobalSpace::getSoftCtrlStack()
{
    return s_pGlobalSpace ? s_pGlobalSpace->softCtrl : nullptr;
}

float cVeloGlobalSpace::getCarShFogScale()
{
    return s_pGlobalSpace ? s_pGlobalSpace->carShFogScale : 0.0f;
}

// The scale lives in the space: a value set before Initialize is dropped, and a new space starts
// again at 0.
void cVeloGlobalSpace::setCarShFogScale(float scale)
{
    if (s_pGlobalSpace)
        s_pGlobalSpace->carShFogScale = scale;
}
