#include "engine/scene/scene/sLight.h"

#include "core/nuvoset/Platform.h"
#include "engine/render/sScene.h"

_sLight::Info _sLight::LightInfo = {};

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace slight {

// The type of the light a list entry names; an empty slot counts as no type, so a stale entry
// never reaches through a null pointer.
uint32_t typeOfEntry(uint8_t index)
{
    const _sLight* light = _sLight::get(index);
    return light ? light->ulType : uint32_t(_sLight::kTYPE_NONE);
}

// What a light at list position k adds to the combination code.
uint8_t codeAt(uint32_t type, int k)
{
    if (type == _sLight::kTYPE_SECOND)
        return 1;
    if (type == _sLight::kTYPE_DIRECTIONAL && k >= 1 && k <= 3)
        return uint8_t(5 - k);
    return 0;
}

// Rewrites the list from the working list (n entries, n <= 4): type-1 lights, then type-2
// lights, each in working order, with counts and code. Lights of other types follow the listed
// ones, outside the counts the renderer reads, so that detach still finds them and the count
// stays true.
void rebuild(_sLight::Info& info, const uint8_t* work, int n)
{
    uint8_t list[_sLight::kATTACHED] = {};
    int pos = 0;
    uint8_t code = 0;
    info.ucDirectional = 0;
    for (int i = 0; i < n; ++i) {
        if (typeOfEntry(work[i]) != _sLight::kTYPE_DIRECTIONAL)
            continue;
        code = uint8_t(code + codeAt(_sLight::kTYPE_DIRECTIONAL, pos));
        list[pos++] = work[i];
        ++info.ucDirectional;
    }
    info.ucListed = info.ucDirectional;
    for (int i = 0; i < n; ++i) {
        if (typeOfEntry(work[i]) != _sLight::kTYPE_SECOND)
            continue;
        code = uint8_t(code + codeAt(_sLight::kTYPE_SECOND, pos));
        list[pos++] = work[i];
        ++info.ucListed;
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t type = typeOfEntry(work[i]);
        if (type != _sLight::kTYPE_DIRECTIONAL && type != _sLight::kTYPE_SECOND)
            list[pos++] = work[i];
    }
    info.ucCode = code;
    for (int i = 0; i < _sLight::kATTACHED; ++i)
        info.ucIndex[i] = list[i];
}

// Bytes 0, 2 and 3 from the list as it stands, in list order, without moving an entry.
void recount(_sLight::Info& info)
{
    info.ucCode = 0;
    info.ucDirectional = 0;
    info.ucListed = 0;
    for (int k = 0; k < info.ucCount && k < _sLight::kATTACHED; ++k) {
        const uint32_t type = typeOfEntry(info.ucIndex[k]);
        info.ucCode = uint8_t(info.ucCode + codeAt(type, k));
        if (type == _sLight::kTYPE_DIRECTIONAL)
            ++info.ucDirectional;
        if (type == _sLight::kTYPE_DIRECTIONAL || type == _sLight::kTYPE_SECOND)
            ++info.ucListed;
    }
}

} // namespace slight

_sLight::~_sLight() = default;

_sLight* _sLight::get(uint32_t index)
{
    return _sScene::pLightList[index];
}

void _sLight::entry(uint32_t index, _sLight* light)
{
    _sScene::pLightList[index] = light;
}

void _sLight::erase(uint32_t index)
{
    _sScene::pLightList[index] = nullptr;
}

void _sLight::initialize(uint32_t type, uint32_t index)
{
    if (index >= kLIGHTS) {
        nuvo::Platform::printf("[_sLight] err: light index %u is past the table of %u\n", index,
                               unsigned(kLIGHTS));
        return;
    }
    if (index == 0) {
        // Slot 0 is never handed out: it marks an unregistered light.
        for (uint32_t i = 1; i < kLIGHTS && index == 0; ++i) {
            if (get(i) == nullptr)
                index = i;
        }
        if (index == 0) {
            nuvo::Platform::printf("[_sLight] err: no free slot in the light table\n");
            return;
        }
    }
    ulType = type;
    ulIndex = index;
    entry(index, this);
}

void _sLight::attach()
{
    Info& info = LightInfo;
    if (info.ucCount >= kATTACHED)
        return;
    for (int i = 0; i < info.ucCount; ++i) {
        if (info.ucIndex[i] == ulIndex)
            return;
    }
    uint8_t work[kATTACHED] = {};
    for (int i = 0; i < info.ucCount; ++i)
        work[i] = info.ucIndex[i];
    work[info.ucCount] = uint8_t(ulIndex);
    slight::rebuild(info, work, info.ucCount + 1);
    ++info.ucCount;
}

void _sLight::detach()
{
    Info& info = LightInfo;
    // The record is public: a count past the list must not carry the move past it.
    const int count = info.ucCount < kATTACHED ? info.ucCount : int(kATTACHED);
    for (int i = 0; i < count; ++i) {
        if (info.ucIndex[i] != ulIndex)
            continue;
        for (int k = i + 1; k < count; ++k)
            info.ucIndex[k - 1] = info.ucIndex[k];
        info.ucIndex[count - 1] = 0;
        --info.ucCount;
        break;
    }
    slight::recount(info);
}

void _sLight::enable(bool on)
{
    if (on == isEnable)
        return;
    if (on)
        attach();
    else
        detach();
    isEnable = on;
}

void _sLight::terminate()
{
    if (isEnable) {
        detach();
        isEnable = false;
    }
    // A slot that another light has taken over since (an explicit index) stays that light's.
    if (ulIndex != 0 && ulIndex < kLIGHTS && get(ulIndex) == this)
        erase(ulIndex);
    ulIndex = 0;
    ulType = kTYPE_NONE;
    isEnable = false;
}
