#pragma once
// Texts of the 2D screens read back in the real application frame (RealFrameFixture.h), with the
// game's outline fonts: a module's text is checked against the same text put by an outline-font
// object of the test's own with the module's attributes, in a frame where the module's own
// effect is hidden. Both frames must agree where the text lies, and a different text must not.
// Ink is white text below the generated list markers.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/main/RealFrameFixture.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"

namespace textink {

inline constexpr uint32_t kWIDTH = realframe::kSCREEN_WIDTH;
inline constexpr uint32_t kHEIGHT = realframe::kSCREEN_HEIGHT;

// The frame in the window's back buffer, 0xRRGGBB a pixel, rows top-down.
inline std::vector<uint32_t> readFrame()
{
    const std::vector<uint32_t> shown = realframe::shownFrame();
    const size_t w = _sSystem::ulWindowSizeX;
    const size_t h = _sSystem::ulWindowSizeY;
    std::vector<uint32_t> pixels(shown.size());
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x)
            pixels[y * w + x] = shown[(h - 1 - y) * w + x];
    }
    return pixels;
}

// Text ink: all three channels at 0xE0 or over (the generated leaves write white text).
inline bool isInk(uint32_t p)
{
    return (p >> 16 & 0xFF) >= 0xE0 && (p >> 8 & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
}

// The rows below the generated list markers, which run along the top of the screen and may
// take any of 64 colours, white among them.
inline int firstTextRow()
{
    const layoutgen::GameMarker m =
        layoutgen::gameListMarker("A000_version_m", 0, 0, 0, int(kWIDTH), int(kHEIGHT));
    return m.y + m.half + 2;
}

// The ink pixels of a frame below the markers.
inline std::vector<bool> inkOf(const std::vector<uint32_t>& frame)
{
    std::vector<bool> ink(frame.size(), false);
    for (size_t i = size_t(firstTextRow()) * kWIDTH; i < frame.size(); ++i)
        ink[i] = isInk(frame[i]);
    return ink;
}

inline int countInk(const std::vector<bool>& ink)
{
    int n = 0;
    for (bool b : ink)
        n += b;
    return n;
}

inline int differing(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// A text's rectangle in window pixels from the top left, a pixel wider on each side for the
// glyphs' filtered edges.
struct TextBox
{
    int left, top, right, bottom;
    std::string what;
};

inline bool meet(const TextBox& a, const TextBox& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle a font measures for its text, hung from the font's place (the screen plane, x
// right, y up, origin at the centre, one to one on the window); marks above the line (a quote,
// an accent) reach the measured top's distance over it. Empty (right at left) for no text.
inline TextBox boxOf(_sOlfFont& font, const char* text, int32_t encoding, std::string what)
{
    long tw = 0, th = 0, top = 0, left = 0;
    _sOlfFont::_nEncodingID = encoding;
    font.getBoundingInfoByString(text, tw, th, top, left);
    const int x = int(kWIDTH) / 2 + int(font.mtxTransform.m[0][3]);
    const int y = int(kHEIGHT) / 2 - int(font.mtxTransform.m[1][3]);
    if (tw <= 0)
        return {x, y, x, y, std::move(what)};
    return {x + int(std::min(0L, left)) - 1, y + int(std::min(0L, top)) - 1, x + int(tw) + 1,
            y + int(th) + 1, std::move(what)};
}

// The ink of shown that bare lacks, counted in each box; what lies in none in *outside.
inline std::vector<int> inkInBoxes(const std::vector<bool>& shown, const std::vector<bool>& bare,
                                   const std::vector<TextBox>& boxes, int* outside)
{
    std::vector<int> in(boxes.size(), 0);
    *outside = 0;
    for (int y = 0; y < int(kHEIGHT); ++y)
        for (int x = 0; x < int(kWIDTH); ++x) {
            const size_t i = size_t(y) * kWIDTH + size_t(x);
            if (!shown[i] || bare[i])
                continue;
            bool found = false;
            for (size_t b = 0; b < boxes.size(); ++b)
                if (x >= boxes[b].left && x < boxes[b].right && y >= boxes[b].top &&
                    y < boxes[b].bottom) {
                    ++in[b];
                    found = true;
                }
            *outside += !found;
        }
    return in;
}

// An outline-font object with every attribute of model: the same slot, size, colours, edge,
// shadow, clip and place.
inline std::unique_ptr<_sOlfFont> fontLike(const _sOlfFont& model)
{
    auto font = std::make_unique<_sOlfFont>(model.usSlot);
    font->ulFlags = model.ulFlags;
    font->ulWidth = model.ulWidth;
    font->ulHeight = model.ulHeight;
    font->lOffsetX = model.lOffsetX;
    font->lOffsetY = model.lOffsetY;
    for (int c = 0; c < 4; ++c) {
        font->aColor[c] = model.aColor[c];
        font->aShadowColor[c] = model.aShadowColor[c];
        font->clipRect[c] = model.clipRect[c];
    }
    font->fX = model.fX;
    font->fY = model.fY;
    font->fZ = model.fZ;
    font->fShadowX = model.fShadowX;
    font->fShadowY = model.fShadowY;
    font->bVertical = model.bVertical;
    font->drawItem = model.drawItem;
    font->mtxTransform = model.mtxTransform;
    font->lBold = model.lBold;
    font->ulEdge = model.ulEdge;
    font->edgeColor = model.edgeColor;
    font->lLinePitch = model.lLinePitch;
    font->lCharPitch = model.lCharPitch;
    font->bClip = model.bClip;
    font->pVariables = model.pVariables;
    font->ulVariableNum = model.ulVariableNum;
    font->ulParseOptions = model.ulParseOptions;
    return font;
}

// Effects kept from drawing while it lives (null ones skipped); their flags come back after.
class HiddenEffects
{
public:
    explicit HiddenEffects(const std::vector<cVeloEffect*>& effects)
    {
        for (cVeloEffect* e : effects) {
            if (e) {
                kept.emplace_back(e, e->visible);
                e->visible = 0;
            }
        }
    }
    ~HiddenEffects()
    {
        for (const auto& entry : kept)
            entry.first->visible = entry.second;
    }
    HiddenEffects(const HiddenEffects&) = delete;
    HiddenEffects& operator=(const HiddenEffects&) = delete;

private:
    std::vector<std::pair<cVeloEffect*, uint8_t>> kept;
};

// With the game's outline fonts: skipped when olfgen is not built.
class TextFrameTest : public realframe::RealFrameTest
{
protected:
    TextFrameTest() : RealFrameTest(realframe::Fonts::required) {}

    // The frame's ink with effect hidden and each text put by a font like its model instead.
    std::vector<bool>
    inkPutInstead(cVeloEffect* effect,
                  const std::vector<std::pair<const _sOlfFont*, std::string>>& texts)
    {
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (const auto& text : texts)
            fonts.push_back(fontLike(*text.first));
        const uint8_t visible = effect->visible;
        effect->visible = 0;
        // After the layout manager's own queueing of the frame's texts, as it does it.
        frame([&] {
            for (size_t i = 0; i < texts.size(); ++i)
                fonts[i]->putByString(texts[i].second.c_str());
            if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
                olf->draw();
        });
        effect->visible = visible;
        return inkOf(readFrame());
    }

    // The frame (top-down) with each text put by a font like its model on top of what shows.
    std::vector<uint32_t>
    framePutOver(const std::vector<std::pair<const _sOlfFont*, std::string>>& texts)
    {
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (const auto& text : texts)
            fonts.push_back(fontLike(*text.first));
        frame([&] {
            for (size_t i = 0; i < texts.size(); ++i)
                fonts[i]->putByString(texts[i].second.c_str());
            if (_sOlfFontManager* olf = _sOlfFontManager::_pInstance)
                olf->draw();
        });
        return readFrame();
    }

    std::vector<bool> inkPutOver(const std::vector<std::pair<const _sOlfFont*, std::string>>& texts)
    {
        return inkOf(framePutOver(texts));
    }

    std::vector<bool> inkPutInstead(cVeloEffect* effect, const _sOlfFont& model,
                                    const std::string& text)
    {
        return inkPutInstead(effect, {{&model, text}});
    }
};

} // namespace textink
