/*
 * Cross-fades speech balloons that share one picture and one font. openBalloon only sets fade
 * speeds and line pointers, tick moves each alpha, and draw skips balloons at alpha 0. As the font
 * is shared, draw sets its colour and transform again for each balloon, and a size chosen by
 * openBalloon applies to them all. initialize resets the balloons, so it has to come before the
 * first opening.
 */
#include "ui/race/cVeloResultTABalloon.h"

#include <algorithm>
#include <cstring>

#include "app/TextHelpers.h"
#include "app/base/cFileUtil.h"
#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"
#include "text/sOlfFont.h"

namespace {

constexpr int kSJIS = 1;

// The balloons' top left corners from the window's centre.
constexpr float kPLACES[cVeloResultTABalloon::kBALLOONS][2] = {
    {-638.0f, 206.0f},
    {-606.0f, 238.0f},
    {-638.0f, 174.0f},
};

// Counts bytes, not characters, so a double-byte character counts twice; null counts as 0.
size_t lengthOf(const char* line)
{
    return line ? std::strlen(line) : 0;
}

} // namespace

cVeloResultTABalloon::cVeloResultTABalloon() = default;

cVeloResultTABalloon::~cVeloResultTABalloon()
{
    terminate();
}

int32_t cVeloResultTABalloon::englishFontSize(const char* line1, const char* line2)
{
    const size_t n = std::max(lengthOf(line1), lengthOf(line2));
    // Both lines empty: nothing to fit, the full size.
    if (n == 0)
        return kFONT_SIZE;
    // Up to 62 bytes keep the full size, as 868 / 62 is 14; 100 bytes give 8. Beyond 868 bytes the
    // division gives 0, which draw takes as no text.
    return int32_t(std::min<size_t>(size_t(kFONT_SIZE), size_t(kLINE_WIDTH) / n));
}

void cVeloResultTABalloon::initialize()
{
    terminate();
    picture = cFileUtil::createSceneDatabaseFromFile(kPICTURE);
    texture = picture && picture->getTextureNumber() > 0 ? picture->getTexture(0) : nullptr;
    if (texture)
        cRenderer::cacheTexture(texture);
    font = std::make_unique<_sOlfFont>(0);
    font->setAttribute(0x10001, kFONT_SIZE, kFONT_SIZE, 0, 0, -1, 2, _sSerial::_sColor8::black);
    for (_sSerial::_sColor8& corner : font->aColor)
        corner = _sSerial::_sColor8(kTEXT_COLOUR);
    font->drawItem.pSceneManager = _sSceneManager::get(kSCENE_MANAGER);
    const float w = float(_sSystem::ulWindowSizeX), h = float(_sSystem::ulWindowSizeY);
    for (int32_t i = 0; i < kBALLOONS; ++i) {
        balloons[i] = Balloon{};
        // In a 1280 by 720 window the first balloon lands at x = 640 - 638 = 2 and y = 360 + 206 =
        // 566.
        balloons[i].x = w / 2.0f + kPLACES[i][0];
        balloons[i].y = h / 2.0f + kPLACES[i][1];
        balloons[i].texture = texture;
        balloons[i].font = font.get();
    }
}

void cVeloResultTABalloon::openBalloon(long i, const char* line1, const char* line2)
{
    if (i < 0 || i >= kBALLOONS)
        return;
    // In other languages the font keeps the size that initialize gave it.
    if (font && isLanguageEnglish()) {
        const uint32_t size = uint32_t(englishFontSize(line1, line2));
        font->ulWidth = font->ulHeight = size;
    }
    for (int32_t k = 0; k < kBALLOONS; ++k) {
        Balloon& b = balloons[k];
        const bool opened = k == i;
        // Alpha is not reset, so a balloon reopened while fading out climbs again from where it
        // is.
        b.speed = opened ? kFADE_SPEED : -kFADE_SPEED;
        // The other balloons lose their lines at once: their text disappears immediately while the
        // picture still fades.
        b.line1 = opened ? line1 : nullptr;
        b.line2 = opened ? line2 : nullptr;
    }
}

void cVeloResultTABalloon::tick()
{
    for (Balloon& b : balloons) {
        // Computed in a signed, wider type so that a step past either end is seen before it could
        // wrap in the byte. From 0, eight ticks reach 248 and the ninth, at 279, is held at 254
        // and stops the fade.
        const int32_t alpha = int32_t(b.alpha) + b.speed;
        if (alpha > kALPHA_MAX) {
            b.alpha = kALPHA_MAX;
            b.speed = 0;
        } else if (alpha < 0) {
            b.alpha = 0;
            b.speed = 0;
        } else {
            b.alpha = uint8_t(alpha);
        }
    }
}

void cVeloResultTABalloon::draw()
{
    _sSceneManager* screen = _sSceneManager::get(kSCENE_MANAGER);
    const float w = float(_sSystem::ulWindowSizeX), h = float(_sSystem::ulWindowSizeY);
    for (const Balloon& b : balloons) {
        if (b.alpha == 0)
            continue;
        if (screen && b.texture) {
            cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
            cPrimitive::setSortGroup(0);
            cPrimitive::enableAlphaBlend(true);
            cPrimitive::setBlendMode(_sAttribute::kBLEND_ALPHA);
            cPrimitive::setColor(_sSerial::_sColor8(255, 255, 255, b.alpha));
            cPrimitive::setTexture(b.texture);
            cPrimitive::setRectanglePT(b.x, b.y, b.x + kWIDTH, b.y + kHEIGHT, 0.5f);
            cPrimitive::end(screen);
        }
        // A line too long for even the smallest size shows no text.
        if (!b.font || b.font->ulWidth == 0)
            continue;
        for (_sSerial::_sColor8& corner : b.font->aColor)
            corner = _sSerial::_sColor8(0x40, 0x40, 0x40, b.alpha);
        // Screen-centred, y up: the first line 16 pixels into the balloon, the second below.
        const char* lines[2] = {b.line1, b.line2};
        // The encoding is static, shared with other users of the font class, so it is put back
        // after the lines.
        const int saved = _sOlfFont::_nEncodingID;
        _sOlfFont::_nEncodingID = kSJIS;
        for (int l = 0; l < 2; ++l) {
            if (!lines[l] || lines[l][0] == '\0')
                continue;
            b.font->mtxTransform = _sSerial::_sMatrix34::unit;
            // For a balloon at (2, 566) in a 1280 by 720 window, x is 2 + 16 - 640 = -622 and y is
            // 360 - 566 - 16 = -222; the second line sits at -246.
            b.font->mtxTransform.m[0][3] = b.x + kTEXT_INSET - w / 2.0f;
            b.font->mtxTransform.m[1][3] = h / 2.0f - b.y - kTEXT_INSET - kLINE_PITCH * float(l);
            b.font->fX = b.font->fY = 0.0f;
            b.font->putByString(lines[l]);
        }
        _sOlfFont::_nEncodingID = saved;
    }
}

void cVeloResultTABalloon::terminate()
{
    if (picture)
        picture->destroy();
    picture = nullptr;
    texture = nullptr;
    // The balloons hold plain pointers to the texture and the font, so they are cleared before the
    // font is freed.
    for (Balloon& b : balloons)
        b = Balloon{};
    font.reset();
}
