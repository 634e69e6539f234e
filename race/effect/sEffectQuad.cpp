#include "race/effect/sEffectQuad.h"

#include "app/cPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"

iEffectQuadSink* g_pEffectQuadSink = nullptr;

namespace {
constexpr uint32_t kSCREEN_MANAGER = 4;
constexpr float kDEPTH = 0.5f;
} // namespace

void drawEffectQuad(const sEffectQuad& q)
{
    if (g_pEffectQuadSink != nullptr) {
        g_pEffectQuadSink->quad(q);
        return;
    }
    _sSceneManager* manager = _sSceneManager::get(kSCREEN_MANAGER);
    if (cPrimitive::pInstance == nullptr || manager == nullptr)
        return;
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(q.sortGroup);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setBlendMode(q.blendMode == 1 ? _sAttribute::kBLEND_ADD : _sAttribute::kBLEND_ALPHA);
    cPrimitive::setTexture(q.texture);
    cPrimitive::setColor(_sSerial::_sColor8(255, 255, 255, uint8_t(clampEffectAlpha(q.alpha))));
    cPrimitive::setVertex(q.x0, q.y0, kDEPTH, q.u0, q.v0);
    cPrimitive::setVertex(q.x1, q.y0, kDEPTH, q.u1, q.v0);
    cPrimitive::setVertex(q.x0, q.y1, kDEPTH, q.u0, q.v1);
    cPrimitive::setVertex(q.x1, q.y1, kDEPTH, q.u1, q.v1);
    cPrimitive::end(manager);
}
