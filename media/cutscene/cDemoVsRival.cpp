/*
 * Runs the strip as a small state machine over two linear actors, one for the x position and one
 * for the colour. Each update first checks whether the current phase's actor has run out, loads
 * the next phase if so, and only then advances both actors, so a new phase takes its first step in
 * the same call. Drawing just reads the actors' values; the colour starts out opaque, so the first
 * update has to come before the first draw for the fade-in to begin transparent.
 */
#include "media/cutscene/cDemoVsRival.h"

#include "app/cPrimitive.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sSceneManager.h"
#include "media/cutscene/cDemoDatabase.h"

namespace {

constexpr float kSTRIP_DEPTH = 0.99974f;

void startLinear(cActFloatLinear& a, float from, float to, int32_t frames)
{
    a.start = from;
    a.end = to;
    a.duration = frames;
    a.frame = 0;
}

void startColor(cActColor8Linear& a, uint32_t from, uint32_t to, int32_t frames)
{
    a.startColor = _sSerial::_sColor8(from);
    a.endColor = _sSerial::_sColor8(to);
    a.duration = frames;
    a.frame = 0;
}

} // namespace

// The row is 48 high, so windowHeight - 72 leaves 24 beyond it: a height of 720 puts the strip at
// 648 to 696.
cDemoVsRival::cDemoVsRival(int32_t versusNameIndex, float windowHeight)
    : pX(&x), y(cDemoDatabase::isEnglish() ? 24.0f : windowHeight - 72.0f), pColor(&color),
      row(versusNameIndex)
{
    color.value = _sSerial::_sColor8(colEnd);
    color.startColor = color.endColor = _sSerial::_sColor8(colEnd);
}

bool cDemoVsRival::finished(const cActFloatLinear& a)
{
    return a.duration < 1 || a.frame >= a.duration;
}

bool cDemoVsRival::finished(const cActColor8Linear& a)
{
    return a.duration < 1 || a.frame >= a.duration;
}

void cDemoVsRival::update()
{
    // Without its actors no phase could end, so the strip counts as done at once and the owner can
    // delete it.
    if (pX == nullptr || pColor == nullptr) {
        state = kDONE;
        return;
    }
    switch (state) {
    case 0:
        startLinear(*pX, xStart, xEnd, kSLIDE_FRAMES);
        startColor(*pColor, colStart, colEnd, kSLIDE_FRAMES);
        state = 1;
        break;
    case 1:
        if (finished(*pX)) {
            // The x actor doubles as the hold timer: running from xEnd to xEnd, it keeps the strip
            // still while its frames count.
            startLinear(*pX, xEnd, xEnd, kHOLD_FRAMES);
            state = 2;
        }
        break;
    case 2:
        if (finished(*pX)) {
            startColor(*pColor, colEnd, colStart, kFADE_FRAMES);
            state = 3;
        }
        break;
    case 3:
        if (finished(*pColor))
            state = kDONE;
        break;
    default:
        break;
    }
    pX->update();
    pColor->update();
}

cDemoVsRival::Quad cDemoVsRival::quad(float textureWidth, float textureHeight) const
{
    const float left = pX != nullptr ? pX->value : xStart;
    const float top = float(row) * kROW_PIXELS;
    // Row 2 of a 512-high texture gives v from 96 / 512 = 0.1875 to 144 / 512 = 0.28125. A height
    // of 0 is replaced by 1 to avoid dividing by zero.
    const float h = textureHeight > 0.0f ? textureHeight : 1.0f;
    return {left, y, left + textureWidth, y + kROW_PIXELS, top / h, (top + kROW_PIXELS) / h};
}

void cDemoVsRival::draw() const
{
    _sSerial::_sTexture* texture = cDemoDatabase::pTexVsRival;
    _sSceneManager* manager = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER);
    if (pX == nullptr || pColor == nullptr || texture == nullptr || manager == nullptr
        || cPrimitive::pInstance == nullptr)
        return;
    const Quad q = quad(float(texture->width), float(texture->height));
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(1);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setTexture(texture);
    cPrimitive::setColor(pColor->value);
    cPrimitive::setVertex(q.x0, q.y0, kSTRIP_DEPTH, 0.0f, q.v0);
    cPrimitive::setVertex(q.x1, q.y0, kSTRIP_DEPTH, 1.0f, q.v0);
    cPrimitive::setVertex(q.x0, q.y1, kSTRIP_DEPTH, 0.0f, q.v1);
    cPrimitive::setVertex(q.x1, q.y1, kSTRIP_DEPTH, 1.0f, q.v1);
    cPrimitive::end(manager);
}
