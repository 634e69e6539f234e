#pragma once
// _vlmResourceSwitch (2003): every frame its leaf shows one of up to eight of its resources
// (models or textures), chosen by the Mersenne Twister with percentage weights that move along a
// sequence of keys (cyclic, random or once through) on linear, accelerating, decelerating or
// held curves. Not filed, no draw step: it changes what the leaf draws, and gives the leaf its
// own 3D object back when it goes.
#include <cstdint>
#include <vector>

#include "layout/momentum/VlmList.h"
#include "ui/modules/VlmGameMom.h"

class OvObject3D;

class _vlmResourceSwitch : public cVlmGameMom
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static constexpr uint16_t kMAX_RESOURCES = 8;
    static constexpr uint16_t kNO_CHOICE = 0xFFFF;
    static uint32_t GetId() { return 2003; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    _vlmResourceSwitch(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmResourceSwitch() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    void Interpolate(float dt);
    void KeySetting(uint16_t key);
    uint16_t Probability() const;
    void SwitchRes(uint16_t choice);
    float _getBetweenValue(float a, float b) const;

    OvObject3D* savedObject = nullptr;
    std::vector<OvObject3D*> objects;
    OvTexture* textureResource = nullptr;
    uint16_t resourceCount = 0;
    uint16_t kind = 0; // 0 none, 1 models, 2 textures
    float elapsed = 0;
    uint16_t currentKey = 0;
    float duration = 0;
    uint16_t nextKey = 0;
    uint16_t keyCount = 0;
    int32_t currentWeights[kMAX_RESOURCES] = {};

private:
    const uint32_t* key(uint16_t k) const;
    void pickNext();
    void CreateObjects();
    void DestroyObjects();
    // Entry `n` of the given kind among the leaf's first resource list (null when missing).
    void* leafResource(uint32_t kindTag, uint32_t n) const;

    VlmList _keys;
};
