/*
 * Swaps a leaf's model or texture by weighted chance while the weights move from key to key.
 * ExecCalling1st saves the leaf's object, reads the keys and builds one object per resource. From
 * then on ExecCallingNow lets Interpolate advance the clock and compute the weights, Probability
 * draws an index from them, and SwitchRes writes the choice to the leaf. The destructor undoes the
 * change.
 */
#include "ui/modules/vlmResourceSwitch.h"

#include <cmath>

#include "engine/scene/math/sRandom.h"
#include "layout/VlkDataInst.h"
#include "layout/VldRecords.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"

namespace {

// Key words: duration pair, curve, exponent, then one weight per resource.
constexpr uint32_t kSWITCH_KEY_WORDS = 4 + _vlmResourceSwitch::kMAX_RESOURCES;

} // namespace

_vlkMomBase* _vlmResourceSwitch::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmResourceSwitch>(trunk, branch, leaf);
}

_vlmResourceSwitch::_vlmResourceSwitch(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                       _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, 0)
{}

_vlmResourceSwitch::~_vlmResourceSwitch()
{
    // kind stays 0 until ExecCalling1st has passed its tests, so a module that was disabled there
    // does not touch the leaf's object.
    DestroyObjects();
    if (_pLeafStatus && kind != 0)
        _pLeafStatus->object = savedObject;
}

const uint32_t* _vlmResourceSwitch::key(uint16_t k) const
{
    // A key lists a weight per resource; the words it has must lie in the chunk.
    const uint32_t words = 4u + (resourceCount ? resourceCount : 1u);
    // KeySetting(0) runs before resourceCount is known; five words are then asked for, which
    // covers the duration pair it reads.
    return _keys.item<uint32_t>(k, words < kSWITCH_KEY_WORDS ? words : kSWITCH_KEY_WORDS);
}

float _vlmResourceSwitch::_getBetweenValue(float a, float b) const
{
    const float r = _vlkGetEasyRndFloatAuto();
    return a + (b - a) * r;
}

// KeySetting has just made currentKey equal to nextKey, so the random case draws at least once and
// repeats until the key differs; a single key would never differ, hence the break. With three
// keys, case 1 runs 0, 1, 2, 0 and the default runs 0, 1, 2, 2.
void _vlmResourceSwitch::pickNext()
{
    switch (param().s32(0)) {
    case 1:
        nextKey = uint16_t(nextKey + 1 >= keyCount ? 0 : nextKey + 1);
        break;
    case 2:
        while (nextKey == currentKey) {
            nextKey = uint16_t((_sRandom::getRandMT_U32() & 0xFFFFu) % keyCount);
            if (keyCount == 1)
                break;
        }
        break;
    default:
        nextKey = uint16_t(nextKey + 1 >= keyCount ? keyCount - 1 : nextKey + 1);
        break;
    }
}

// Enters key k: its first two words bound the random time spent moving away from it, and the key
// to move toward is picked at the same time.
void _vlmResourceSwitch::KeySetting(uint16_t k)
{
    currentKey = k;
    const uint32_t* w = key(k);
    duration = w ? _getBetweenValue(VlmWordFloat(w, 0), VlmWordFloat(w, 1))
                 : _getBetweenValue(0.0f, 0.0f);
    pickNext();
}

void _vlmResourceSwitch::ExecCalling1st(ZrMatrix*, float dt)
{
    if (isDisabled() || !_pLeafStatus)
        return;
    savedObject = _pLeafStatus->object;
    _keys = VlmList::at(param(), 1);
    keyCount = uint16_t(_keys.count() & 0xFFFFu);
    if (keyCount == 0) {
        setDisabled();
        return;
    }
    nextKey = 0;
    KeySetting(0);
    const uint32_t leafKind = _pLeafStatus->kind;
    const uint32_t count = leafResourceCount();
    if ((leafKind != _vlkLeafStatus::kKIND_MODEL && leafKind != _vlkLeafStatus::kKIND_QUAD)
        || count == 0) {
        setDisabled();
        return;
    }
    // CreateObjects and Interpolate both depend on these two values, so they are set first.
    kind = leafKind == _vlkLeafStatus::kKIND_MODEL ? 1 : 2;
    resourceCount = uint16_t(count > kMAX_RESOURCES ? kMAX_RESOURCES : count);
    CreateObjects();
    Interpolate(dt);
}

void _vlmResourceSwitch::ExecCallingNow(ZrMatrix*, float dt)
{
    if (isDisabled())
        return;
    Interpolate(dt);
    SwitchRes(Probability());
}

void _vlmResourceSwitch::Interpolate(float dt)
{
    if (keyCount <= 1)
        currentKey = nextKey = 0;
    elapsed += dt;
    // At most one key is passed per call, and the time beyond the duration is dropped, not carried
    // over.
    if (elapsed > duration) {
        elapsed = 0.0f;
        KeySetting(nextKey);
    }
    const uint32_t* K = key(currentKey);
    const uint32_t* N = key(nextKey);
    const int32_t curve = K ? int32_t(K[2]) : 0;
    const float exponent = K ? VlmWordFloat(K, 3) : 0.0f;
    // With a zero duration this is not a usable number, but the held and instant cases below are
    // chosen before t is read.
    const float t = elapsed / duration;
    const bool instant = std::fabs(duration) < kVLM_EPSILON;
    int32_t sum = 0, counted = 0;
    for (uint16_t i = 0; i < resourceCount; ++i) {
        const int32_t k = K ? int32_t(K[4 + i]) : 0;
        const int32_t n = N ? int32_t(N[4 + i]) : 0;
        // The difference in integers (wrapping, as the stored words may be anything).
        const float diff = float(_vlkWrapAdd(n, int32_t(0u - uint32_t(k))));
        float w;
        // Going from 20 to 60 at t 0.5 with exponent 2, curve 1 gives 30, curve 2 gives 50 and the
        // linear case 40.
        if (curve == 3)
            w = float(k);
        else if (instant)
            w = float(n);
        else if (curve == 1)
            w = float(k) + diff * std::pow(t, exponent);
        else if (curve == 2)
            w = float(k) + (1.0f - std::pow(1.0f - t, exponent)) * diff;
        else
            w = float(k) + diff * t;
        currentWeights[i] = _vlkTruncS32(w);
        if (currentWeights[i] >= 0) {
            sum = _vlkWrapAdd(sum, currentWeights[i]);
            ++counted;
        }
    }
    // What is missing to 100 is split evenly among the weights that are not negative; a negative
    // weight means the resource is out. Weights 50, 20 and -1 sum to 70, so the share is 15 and
    // the result 65, 35 and 0. A sum above 100 gives a negative share: 90 and 50 become 70 and 30.
    const int32_t share = counted ? int32_t((int64_t(100) - sum) / counted) : 0;
    for (uint16_t i = 0; i < resourceCount; ++i) {
        if (currentWeights[i] < 0) {
            currentWeights[i] = 0;
            continue;
        }
        const int64_t v = int64_t(currentWeights[i]) + share;
        currentWeights[i] = v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : int32_t(v);
    }
}

// Walks the running total until it passes a number from 0 to 99. With weights 65 and 35, 0 to 64
// picks the first and 65 to 99 the second. Rounding can leave the total short: three weights of 33
// reach 99, so a draw of 99 returns kNO_CHOICE.
uint16_t _vlmResourceSwitch::Probability() const
{
    const uint32_t r = _sRandom::getRandMT_U32() % 100u;
    int64_t total = 0;
    for (uint16_t i = 0; i < resourceCount; ++i) {
        total += currentWeights[i];
        if (int64_t(r) < total)
            return i;
    }
    return kNO_CHOICE;
}

void _vlmResourceSwitch::SwitchRes(uint16_t choice)
{
    if (!_pLeafStatus)
        return;
    if (kind == 2 && choice < leafResourceCount())
        textureResource = leafResourceTexture(choice);
    // For textures the slots are all null, so the leaf's object is cleared here until the
    // destructor restores it. kNO_CHOICE is out of range and keeps the previous object.
    if (!objects.empty() && choice < resourceCount)
        _pLeafStatus->object = objects[choice];
    _pLeafStatus->texture = textureResource;
}

// Counts only valid entries of the wanted kind. In a list of texture, model, texture, texture
// number 1 is the third entry.
void* _vlmResourceSwitch::leafResource(uint32_t kindTag, uint32_t n) const
{
    if (!_pLeafControl || !_pDataInst)
        return nullptr;
    const _vldResourceList& list = _pLeafControl->list[VLD_RESOURCE_LIST_A];
    uint32_t seen = 0;
    for (uint32_t e = 0; e < list.num; ++e) {
        const _vldResourceRef* ref =
            _pDataInst->NativeTableEntry<_vldResourceRef>(list.table, list.num, e);
        if (!ref || ref->index < 0 || uint32_t(ref->index) >= _pDataInst->GetResourceNum())
            continue;
        if (_pDataInst->GetResourceKind(uint32_t(ref->index)) != kindTag)
            continue;
        if (seen++ == n)
            return _pDataInst->GetResourcePtr(uint32_t(ref->index));
    }
    return nullptr;
}

void _vlmResourceSwitch::CreateObjects()
{
    DestroyObjects();
    objects.assign(resourceCount, nullptr);
    if (kind != 1)
        return;
    OvModel* model = nullptr;
    OvTexture* texture = nullptr;
    for (uint16_t i = 0; i < resourceCount; ++i) {
        // Fewer models or textures than resources: the previous entry's is used again.
        if (void* m = leafResource(VlkDataInst::kKIND_OMDL, i))
            model = static_cast<OvModel*>(static_cast<OvContainer*>(m));
        if (void* t = leafResource(VlkDataInst::kKIND_OTXR, i))
            texture = static_cast<OvTexture*>(static_cast<OvContainer*>(t));
        objects[i] = model ? new OvObject3D(model, texture) : nullptr;
    }
}

void _vlmResourceSwitch::DestroyObjects()
{
    for (OvObject3D*& o : objects)
        if (o) {
            o->Destroy();
            o = nullptr;
        }
    objects.clear();
}
