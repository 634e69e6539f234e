/*
 * Draws a full-window picture and cross-fades to another when the wanted one changes. Callers set
 * the wanted values; tick compares them with the loaded ones, loads into the slot not on show and
 * counts the fade down, and draw paints both slots from that count. When the count drops below 0
 * the old picture is released and the slots swap roles.
 */
#include "ui/race/cVeloRankingBG.h"

#include <algorithm>

#include "app/base/cFileUtil.h"
#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"

namespace {

constexpr unsigned long kVARIANT_BRANCH = 3;

_sSerial::_sTexture* pictureOf(const _sSerial::_sSceneDatabase* picture)
{
    return picture && picture->getTextureNumber() > 0 ? picture->getTexture(0) : nullptr;
}

// The whole window in window pixels at depth z.
void windowQuad(_sSerial::_sTexture* texture, uint8_t alpha, bool blend, float z)
{
    _sSceneManager* screen = _sSceneManager::get(cVeloRankingBG::kSCENE_MANAGER);
    if (!screen)
        return;
    const float w = float(_sSystem::ulWindowSizeX), h = float(_sSystem::ulWindowSizeY);
    cPrimitive::begin(texture ? cPrimitive::kPRIMITIVE_TEXTURED_2D
                              : cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(0);
    cPrimitive::enableAlphaBlend(blend);
    if (blend)
        cPrimitive::setBlendMode(_sAttribute::kBLEND_ALPHA);
    // Without a texture the quad is opaque black, whatever alpha was passed.
    cPrimitive::setColor(texture ? _sSerial::_sColor8(255, 255, 255, alpha)
                                 : _sSerial::_sColor8(0, 0, 0, 255));
    if (texture) {
        cPrimitive::setTexture(texture);
        cPrimitive::setRectanglePT(0.0f, 0.0f, w, h, z);
    } else {
        cPrimitive::setRectangle(0.0f, 0.0f, w, h, z);
    }
    cPrimitive::end(screen);
}

} // namespace

// By course, in the course database's order.
const char* const cVeloRankingBG::bgTexNameTbl[kPICTURES] = {
    "./data/VELOTRA/Resource/A100/A100_ranking_BG_borunlake_l.efo",
    "./data/VELOTRA/Resource/A100/A100_ranking_BG_tervo_l.efo",
    "./data/VELOTRA/Resource/A100/A100_ranking_BG_ondra_l.efo",
    "./data/VELOTRA/Resource/A100/A100_ranking_BG_borun_l.efo",
    "./data/VELOTRA/Resource/A100/A100_ranking_BG_wenro_l.efo",
    "./data/VELOTRA/Resource/A100/A100_ranking_BG_karvelo_l.efo",
};

cVeloRankingBG::~cVeloRankingBG()
{
    release(0);
    release(1);
}

// The divisor is one more than the fade's length, so the first frame already moves: 24 frames left
// give 24 * 255 / 25 = 244, and 0 left give 0.
int32_t cVeloRankingBG::fadeAlpha(int32_t c)
{
    return std::min(255, c * 255 / (kFADE_FRAMES + 1));
}

void cVeloRankingBG::release(int32_t slot)
{
    if (pictures[slot])
        pictures[slot]->destroy();
    // Nulled so that destroy followed by the destructor does not destroy the same picture twice.
    pictures[slot] = nullptr;
}

void cVeloRankingBG::destroy()
{
    release(0);
    release(1);
    cVeloEffect::destroy();
}

void cVeloRankingBG::tick(float)
{
    if (!enabled)
        return;
    // The shown value starts at -1 and the wanted one at 0, so the first enabled tick always
    // swaps.
    if (wantedMomlist != shownMomlist) {
        shownMomlist = wantedMomlist;
        swapMomlist(kVARIANT_BRANCH, 0, static_cast<unsigned long>(shownMomlist), 1);
    }
    if (wantedPicture != loadedPicture) {
        loadedPicture = wantedPicture;
        const int32_t other = 1 - currentSlot;
        // A change during a fade drops the picture that was coming in and starts again from the
        // one in currentSlot.
        release(other);
        // An index out of range still starts the fade, with nothing coming in, so the shown
        // picture fades away.
        if (loadedPicture >= 0 && loadedPicture < kPICTURES) {
            pictures[other] = cFileUtil::createSceneDatabaseFromFile(bgTexNameTbl[loadedPicture]);
            if (_sSerial::_sTexture* texture = pictureOf(pictures[other]))
                cRenderer::cacheTexture(texture);
        }
        fade = kFADE_FRAMES;
        // Returns before the countdown, so the next draw sees the full 24 frames.
        return;
    }
    if (fade < 0)
        return;
    --fade;
    if (fade < 0) {
        // The outgoing picture has been drawn at alpha 0 by now, so releasing it causes no visible
        // jump.
        release(currentSlot);
        currentSlot = 1 - currentSlot;
    }
}

void cVeloRankingBG::draw()
{
    if (!enabled) {
        windowQuad(nullptr, 255, false, 1.0f);
        return;
    }
    _sSerial::_sTexture* shown = pictureOf(pictures[currentSlot]);
    if (fade < 0) {
        if (shown)
            windowQuad(shown, 255, false, 1.0f);
        return;
    }
    const int32_t a = fadeAlpha(fade);
    if (shown)
        windowQuad(shown, uint8_t(a), true, 1.0f);
    // The two alphas add up to 255: 244 going out pairs with 11 coming in. The incoming quad has a
    // depth of its own, apart from the outgoing one at 1.0.
    if (_sSerial::_sTexture* incoming = pictureOf(pictures[1 - currentSlot]))
        windowQuad(incoming, uint8_t(255 - a), true, 0.95f);
}
