#pragma once
// The start countdown's digit (3, 2, 1) or its "go" mark, with expanding rings: a petit task of
// the race's effect list, 61 ticks long. The texture holds four cells of half its size.
#include <cstdint>

#include "app/cPetitTask.h"

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
}

class cEffStartCount : public cPetitTask
{
public:
    static constexpr const char* kFILE = "./data/EFFECT/RAC020_start_countdown_lm.efo";
    static constexpr int32_t kRINGS = 3;
    static constexpr int32_t kLAST_FRAME = 60;

    static _sSerial::_sSceneDatabase* pSdb;
    static _sSerial::_sTexture* pTex;

    int32_t index;   // 0 go, 1..3 the digit
    float x, y;      // centre: half the window
    float u, v;      // the cell
    float scale = 0.8f;
    float ringScale[kRINGS] = {0.8f, 0.8f, 0.8f};
    int32_t alpha = 255;
    int32_t ringAlpha[kRINGS] = {0, 0, 0};
    int32_t frame = 0;

    explicit cEffStartCount(long index);
    // The go mark's end also unloads the shared texture; the digits leave it.
    ~cEffStartCount() override;

    void onTick() override;
    void onDraw() override;

    // Loads the shared texture (a database already held is released first); unload drops it.
    static void loadResource();
    static void unloadResource();
    static bool isLoaded() { return pSdb != nullptr; }
};
