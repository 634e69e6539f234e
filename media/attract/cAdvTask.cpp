#include "media/attract/cAdvTask.h"

#include <algorithm>

#include "app/base/cFileUtil.h"
#include "app/base/cTimer.h"
#include "app/cActionParam.h"
#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sSceneManager.h"

using _sSerial::_sColor8;

const cAdvTaskPoly2d::OriginCoefficients cAdvTaskPoly2d::originTable[kORIGINS] = {
    {0.0f, 1.0f, 0.0f, 1.0f},   // upper left
    {0.0f, 1.0f, -0.5f, 0.5f},  // centre left
    {0.0f, 1.0f, -1.0f, 0.0f},  // lower left
    {-0.5f, 0.5f, 0.0f, 1.0f},  // upper centre
    {-0.5f, 0.5f, -0.5f, 0.5f}, // centre
    {-0.5f, 0.5f, -1.0f, 0.0f}, // lower centre
    {-1.0f, 0.0f, 0.0f, 1.0f},  // upper right
    {-1.0f, 0.0f, -0.5f, 0.5f}, // centre right
    {-1.0f, 0.0f, -1.0f, 0.0f}, // lower right
};

namespace {

template <class T>
T* attach(T*& slot, T* op, bool deleteOld)
{
    T* previous = slot;
    slot = op;
    if (deleteOld) {
        delete previous;
        return nullptr;
    }
    return previous;
}

} // namespace

// ---- cAdvTask ----

cAdvTask::cAdvTask() : startTime(cTimer::now()) {}

void cAdvTask::onUpdate()
{
    // In 64 bits: a clock that jumps far must not overflow the difference.
    const int64_t e = int64_t(cTimer::now()) - startTime;
    elapsed = int32_t(std::clamp<int64_t>(e, INT32_MIN, INT32_MAX));
    const bool ended = duration > 0 ? elapsed > duration : drawn;
    if (ended)
        requestDelete();
}

// ---- cAdvTaskFader ----

void cAdvTaskFader::initialize(const _sColor8& from, const _sColor8& to, long durationMs)
{
    fromColor = from;
    toColor = to;
    duration = int32_t(std::clamp<long>(durationMs, INT32_MIN, INT32_MAX));
    if (_sSceneManager* screen = _sSceneManager::get(kSCREEN_MANAGER)) {
        uint32_t x = 0, y = 0, w = 0, h = 0;
        screen->getViewport(&x, &y, &w, &h);
        if (w != 0 && h != 0) {
            width = float(w);
            height = float(h);
        }
    }
}

long cAdvTaskFader::fade(long a, long b, long t) const
{
    if (duration <= 0)
        return std::clamp<long>(b, 0, 255);
    // Rounded down, not toward zero, so that a fade falls as evenly as it rises (255 to 0 is 127
    // half way, as 0 to 255 is).
    const int64_t num = (int64_t(b) - a) * t;
    int64_t q = num / duration;
    if (num % duration != 0 && num < 0)
        --q;
    return long(std::clamp<int64_t>(int64_t(a) + q, 0, 255));
}

_sColor8 cAdvTaskFader::currentColor() const
{
    return _sColor8(uint8_t(fade(fromColor.getR(), toColor.getR(), elapsed)),
                    uint8_t(fade(fromColor.getG(), toColor.getG(), elapsed)),
                    uint8_t(fade(fromColor.getB(), toColor.getB(), elapsed)),
                    uint8_t(fade(fromColor.getA(), toColor.getA(), elapsed)));
}

void cAdvTaskFader::onUpdate()
{
    cAdvTask::onUpdate();
}

void cAdvTaskFader::onDraw()
{
    drawn = true;
    _sSceneManager* screen = _sSceneManager::get(kSCREEN_MANAGER);
    if (screen == nullptr)
        return;
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(kSORT_GROUP);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setColor(currentColor());
    cPrimitive::setRectangle(0.0f, 0.0f, width, height, kDEPTH);
    cPrimitive::end(screen);
}

// ---- cAdvTaskPoly2d ----

cAdvTaskPoly2d::~cAdvTaskPoly2d()
{
    cAdvTaskPoly2d::clearOperators();
    delete width;
    delete height;
}

cActColor8* cAdvTaskPoly2d::attachColorOperator(cActColor8* op, bool deleteOld)
{
    return attach(color, op, deleteOld);
}

cActVector2d* cAdvTaskPoly2d::attachPositionOperator(cActVector2d* op, bool deleteOld)
{
    return attach(position, op, deleteOld);
}

cActFloat* cAdvTaskPoly2d::attachWidthOperator(cActFloat* op, bool deleteOld)
{
    return attach(width, op, deleteOld);
}

cActFloat* cAdvTaskPoly2d::attachHeightOperator(cActFloat* op, bool deleteOld)
{
    return attach(height, op, deleteOld);
}

void cAdvTaskPoly2d::calcCoordinate(float& x0, float& x1, float& y0, float& y1) const
{
    if (position == nullptr || width == nullptr || height == nullptr) {
        x0 = x1 = y0 = y1 = 0.0f;
        return;
    }
    const OriginCoefficients& k = originTable[origin >= 0 && origin < kORIGINS ? origin : 0];
    const float px = position->value.x, py = position->value.y;
    x0 = px + width->value * k.a;
    x1 = px + width->value * k.b;
    y0 = py + height->value * k.c;
    y1 = py + height->value * k.d;
}

void cAdvTaskPoly2d::onUpdate()
{
    cAdvTask::onUpdate();
    for (cActionParam* p : {static_cast<cActionParam*>(color), static_cast<cActionParam*>(position),
                            static_cast<cActionParam*>(width), static_cast<cActionParam*>(height)})
        if (p != nullptr)
            p->update();
}

bool cAdvTaskPoly2d::beginPrimitive(uint32_t type) const
{
    if (color == nullptr || position == nullptr || width == nullptr || height == nullptr)
        return false;
    if (_sSceneManager::get(kSCREEN_MANAGER) == nullptr)
        return false;
    cPrimitive::begin(cPrimitive::PRIMITIVETYPE(type));
    cPrimitive::setSortGroup(sortGroup);
    cPrimitive::setBlendMode(blendMode == 1 ? _sAttribute::kBLEND_ADD : _sAttribute::kBLEND_ALPHA);
    // An opaque colour draws without blending, so that it fully covers what is behind.
    cPrimitive::enableAlphaBlend(color->value.getA() < 255);
    cPrimitive::setColor(color->value);
    return true;
}

void cAdvTaskPoly2d::onDraw()
{
    drawn = true;
    if (!beginPrimitive(cPrimitive::kPRIMITIVE_POLYGON_2D))
        return;
    float x0, x1, y0, y1;
    calcCoordinate(x0, x1, y0, y1);
    cPrimitive::setRectangle(x0, y0, x1, y1, kDEPTH);
    cPrimitive::end(_sSceneManager::get(kSCREEN_MANAGER));
}

void cAdvTaskPoly2d::clearOperators()
{
    attachColorOperator(nullptr, true);
    attachPositionOperator(nullptr, true);
}

// ---- cAdvTaskPoly2dTex ----

cAdvTaskPoly2dTex::~cAdvTaskPoly2dTex()
{
    cAdvTaskPoly2dTex::clearOperators();
    if (textureDatabase != nullptr)
        textureDatabase->destroy();
    textureDatabase = nullptr;
    texture = nullptr;
}

void cAdvTaskPoly2dTex::attachTexCoordOperator(cActVector2d* ul, cActVector2d* ur,
                                               cActVector2d* ll, cActVector2d* lr, bool deleteOld)
{
    cActVector2d* given[4] = {ul, ur, ll, lr};
    for (int i = 0; i < 4; ++i) {
        if (deleteOld)
            delete texCoord[i];
        texCoord[i] = given[i];
    }
}

bool cAdvTaskPoly2dTex::loadTexture(const char* path)
{
    if (textureDatabase != nullptr)
        textureDatabase->destroy();
    textureDatabase = nullptr;
    texture = nullptr;
    if (path == nullptr || path[0] == '\0')
        return false;
    textureDatabase = cFileUtil::createSceneDatabaseFromFile(path);
    if (textureDatabase != nullptr && textureDatabase->getTextureNumber() > 0)
        texture = textureDatabase->getTexture(0);
    return texture != nullptr;
}

void cAdvTaskPoly2dTex::onUpdate()
{
    cAdvTaskPoly2d::onUpdate();
    for (cActVector2d* p : texCoord)
        if (p != nullptr)
            p->update();
}

void cAdvTaskPoly2dTex::onDraw()
{
    drawn = true;
    if (texture == nullptr || texture->width == 0 || texture->height == 0)
        return;
    if (!beginPrimitive(cPrimitive::kPRIMITIVE_TEXTURED_2D))
        return;
    float x0, x1, y0, y1;
    calcCoordinate(x0, x1, y0, y1);
    // A missing corner counts as the texture's own corner, in texels.
    const float w = float(texture->width), h = float(texture->height);
    const float fallback[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const float corner[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    cPrimitive::setTexture(texture);
    for (int i = 0; i < 4; ++i) {
        const float u = texCoord[i] != nullptr ? texCoord[i]->value.x : fallback[i][0];
        const float v = texCoord[i] != nullptr ? texCoord[i]->value.y : fallback[i][1];
        cPrimitive::setVertex(corner[i][0], corner[i][1], kTEX_DEPTH, u / w, v / h);
    }
    cPrimitive::end(_sSceneManager::get(kSCREEN_MANAGER));
}

void cAdvTaskPoly2dTex::clearOperators()
{
    cAdvTaskPoly2d::clearOperators();
    attachTexCoordOperator(nullptr, nullptr, nullptr, nullptr, true);
}
