#include "race/effect/cEffTimeExtended.h"

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/system/sSystem.h"
#include "race/effect/sEffectQuad.h"

_sSerial::_sSceneDatabase* cEffTimeExtended::pSdb = nullptr;
_sSerial::_sTexture* cEffTimeExtended::pTex = nullptr;

namespace {
constexpr float kHALF_WIDTH = 224.0f;
constexpr float kBASE_HALF_HEIGHT = 14.0f;
constexpr float kFLASH_HALF_HEIGHT = 16.0f;
constexpr int32_t kSTEADY_FRAMES = 30;
} // namespace

cEffTimeExtended::cEffTimeExtended() : x(float(_sSystem::ulWindowSizeX) * 0.5f) {}

void cEffTimeExtended::onTick()
{
    glowScaleX += (3.5f - glowScaleX) * 0.2f;
    glowScaleY += (2.0f - glowScaleY) * 0.2f;
    glowAlpha += int32_t(float(-16 - glowAlpha) * 0.1f);
    flashScaleX += (2.0f - flashScaleX) * 0.1f;
    flashScaleY += (2.0f - flashScaleX) * 0.1f;
    flashAlpha += int32_t(float(-16 - flashAlpha) * 0.06f);
    if (++frame > kLAST_FRAME)
        requestDelete();
}

void cEffTimeExtended::onDraw()
{
    // Steady for 30 frames, then 4 frames on and 4 off.
    if (frame < kSTEADY_FRAMES || (frame & 4) != 0)
        drawBase(x, y, 1.0f, 1.0f, 254, false);
    drawBase(x, y, glowScaleX, glowScaleY, glowAlpha, true);
    drawFlash(x, y, flashScaleX, flashScaleY, flashAlpha);
}

void cEffTimeExtended::drawBase(float px, float py, float sx, float sy, long a, bool additive)
{
    const float w = kHALF_WIDTH * sx;
    const float h = kBASE_HALF_HEIGHT * sy;
    drawEffectQuad({uint16_t(additive ? 129 : 128), additive ? 1u : 0u, pTex,
                    clampEffectAlpha(int32_t(a)), px - w, py - h, px + w, py + h, 0.0f, 0.0f,
                    0.875f, 0.4375f});
}

void cEffTimeExtended::drawFlash(float px, float py, float sx, float sy, long a)
{
    const float w = kHALF_WIDTH * sx;
    const float h = kFLASH_HALF_HEIGHT * sy;
    drawEffectQuad({130, 1, pTex, clampEffectAlpha(int32_t(a)), px - w, py - h, px + w, py + h,
                    0.0f, 0.5f, 0.875f, 1.0f});
}

void cEffTimeExtended::loadResource()
{
    unloadResource();
    pSdb = cFileUtil::createSceneDatabaseFromFile(kFILE);
    if (pSdb == nullptr)
        return;
    pSdb->deleteTextureFile();
    pTex = pSdb->getTexture(0);
}

void cEffTimeExtended::unloadResource()
{
    if (pSdb != nullptr)
        pSdb->destroy();
    pSdb = nullptr;
    pTex = nullptr;
}
