#pragma once
// The time-extended notice of a checkpoint that grants time: a steady notice that blinks after
// 30 frames, a growing glow and a flash; a petit task of the race's effect list, 121 ticks long.
#include <cstdint>

#include "app/cPetitTask.h"

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
}

class cEffTimeExtended : public cPetitTask
{
public:
    static constexpr const char* kFILE = "./data/EFFECT/RAC000_notice_time_extended_m.efo";
    static constexpr int32_t kLAST_FRAME = 120;

    static _sSerial::_sSceneDatabase* pSdb;
    static _sSerial::_sTexture* pTex;

    int32_t frame = 0;
    float x;
    float y = 256.0f;
    float glowScaleX = 1.0f, glowScaleY = 1.0f;
    int32_t glowAlpha = 254;
    float flashScaleX = 1.0f, flashScaleY = 1.0f;
    int32_t flashAlpha = 254;

    cEffTimeExtended();
    ~cEffTimeExtended() override = default;

    void onTick() override;
    void onDraw() override;
    void drawBase(float px, float py, float sx, float sy, long a, bool additive);
    void drawFlash(float px, float py, float sx, float sy, long a);

    static void loadResource();
    static void unloadResource();
    static bool isLoaded() { return pSdb != nullptr; }
};
