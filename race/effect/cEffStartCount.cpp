#include "race/effect/cEffStartCount.h"

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/system/sSystem.h"
#include "race/effect/sEffectQuad.h"

_sSerial::_sSceneDatabase* cEffStartCount::pSdb = nullptr;
_sSerial::_sTexture* cEffStartCount::pTex = nullptr;

namespace {

// Cell origins by index: go, 1, 2, 3.
constexpr float kCELL_U[4] = {0.5f, 0.0f, 0.5f, 0.0f};
constexpr float kCELL_V[4] = {0.5f, 0.5f, 0.0f, 0.0f};
constexpr float kHALF_PIXELS = 128.0f;
constexpr uint16_t kSORT_MAIN = 128;
constexpr uint16_t kSORT_RING = 129;
// Rings of the go start this many frames apart.
constexpr int32_t kRING_STAGGER = 7;

} // namespace

cEffStartCount::cEffStartCount(long n)
    : index(n >= 0 && n <= 3 ? int32_t(n) : 0),
      x(float(_sSystem::ulWindowSizeX) * 0.5f),
      y(float(_sSystem::ulWindowSizeY) * 0.5f),
      u(kCELL_U[index]),
      v(kCELL_V[index])
{
}

cEffStartCount::~cEffStartCount()
{
    if (index == 0 && isLoaded())
        unloadResource();
}

void cEffStartCount::onTick()
{
    if (++frame > kLAST_FRAME)
        requestDelete();
}

void cEffStartCount::onDraw()
{
    const int32_t n = frame;
    const int32_t rings = index == 0 ? kRINGS : 1;
    for (int32_t i = 0; i < rings; ++i) {
        const int32_t t = n - kRING_STAGGER * i;
        if (index == 0 && t < 0)
            continue;
        int32_t& a = ringAlpha[i];
        // (int) of a product truncates toward zero, so a small alpha stops decaying.
        a = t > 15 ? a + int32_t(float(-a) * 0.1f) : t * 10;
        a = clampEffectAlpha(a);
        ringScale[i] += (2.5f - ringScale[i]) * 0.1f;
        const float h = ringScale[i] * kHALF_PIXELS;
        drawEffectQuad({uint16_t(kSORT_RING + i), 1, pTex, a, x - h, y - h, x + h, y + h, u, v,
                        u + 0.5f, v + 0.5f});
    }
    alpha = n > 7 ? alpha + int32_t(float(-16 - alpha) * 0.15f) : n * 254 / 8;
    if (alpha > 254)
        alpha = 254;
    if (alpha <= 3)
        alpha = 0;
    scale += (1.5f - scale) * 0.075f;
    const float h = scale * kHALF_PIXELS;
    drawEffectQuad({kSORT_MAIN, 0, pTex, alpha, x - h, y - h, x + h, y + h, u, v, u + 0.5f,
                    v + 0.5f});
}

void cEffStartCount::loadResource()
{
    unloadResource();
    pSdb = cFileUtil::createSceneDatabaseFromFile(kFILE);
    if (pSdb == nullptr)
        return;
    pSdb->deleteTextureFile();
    pTex = pSdb->getTexture(0);
}

void cEffStartCount::unloadResource()
{
    if (pSdb != nullptr)
        pSdb->destroy();
    pSdb = nullptr;
    pTex = nullptr;
}
