#pragma once
// One light trail in screen space: a ribbon that follows a moving light point frame by frame,
// bends where the point turns and fades from its old end. The dynamic points are the live head (a
// ring whose newest point follows the light); a sharp turn or a cut freezes the older ones into
// the static points, finished strips joined by transparent connector points, that only fade.
//
// Positions are viewport pixels (y downward) with the projected depth as z. The alpha byte of a
// point's colour is its remaining life: each step takes 6 from it (a point appended with 255 is
// below 6 after 42 steps).
#include <cstdint>
#include <vector>

#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"

struct _sViewport;

class cLightShaft
{
public:
    static constexpr uint32_t kFADE_STEP = 6;

    class cDynamicPoints
    {
    public:
        struct sPoint
        {
            uint32_t colour;
            _sSerial::_sVector3d sideA, sideB;
            float u;
            float halfWidth;
        };
        void initialize(uint32_t n);
        sPoint& getPoint(uint32_t i) { return points[(first + i) % maxPointNumber]; }
        const sPoint& getPoint(uint32_t i) const { return points[(first + i) % maxPointNumber]; }
        bool appendPoint(const sPoint& p);
        bool remove(uint32_t n);
        bool getCenterPosition(uint32_t i, _sSerial::_sVector3d& out) const;
        uint32_t getPointNumber() const { return pointNumber; }
        uint32_t getMaxPointNumber() const { return maxPointNumber; }
        void clear() { pointNumber = first = 0; }
        void destroy();
        void dump() const {}

    private:
        std::vector<sPoint> points;
        uint32_t maxPointNumber = 0;
        uint32_t pointNumber = 0;
        uint32_t first = 0;
    };

    class cStaticPoints
    {
    public:
        struct sPoint
        {
            _sSerial::_sVector3d sideA, sideB;
            uint32_t colour;
            float u;
            int32_t indexInStrip; // -1: a connector
        };
        void initialize(uint32_t n);
        sPoint& getPoint(uint32_t i) { return points[i % maxPointNumber]; }
        const sPoint& getPoint(uint32_t i) const { return points[i % maxPointNumber]; }
        bool appendPoint(const sPoint& p);
        bool removeStrip();
        bool removePoints(uint32_t first, uint32_t n);
        uint32_t getPointNumberInStrip(uint32_t i) const;
        uint32_t getPointNumber() const { return pointNumber; }
        uint32_t getMaxPointNumber() const { return maxPointNumber; }
        void clear() { pointNumber = 0; }
        void destroy();
        void dump() const {}

    private:
        std::vector<sPoint> points;
        uint32_t maxPointNumber = 0;
        uint32_t pointNumber = 0;
    };

    void initialize(uint32_t dynamicCount, uint32_t staticCount, float uStart, float uEnd);
    void appendPoint(const _sSerial::_sVector3d& position, uint32_t colour, float halfWidth,
                     float depthBlend, float minSegmentSquared,
                     const _sSerial::_sMatrix44& viewProjection,
                     const _sSerial::_sMatrix44& projection, float aspect,
                     const _sViewport& viewport);
    static bool fix(cDynamicPoints& dynamicPoints, cStaticPoints& staticPoints, uint32_t n);
    void cut(float aspect);
    void update();
    void clearPoints();
    cDynamicPoints& getDynamicPoints() { return dynamicPoints; }
    cStaticPoints& getStaticPoints() { return staticPoints; }
    const cDynamicPoints& getDynamicPoints() const { return dynamicPoints; }
    const cStaticPoints& getStaticPoints() const { return staticPoints; }
    float getUStart() const { return uStart; }
    float getUEnd() const { return uEnd; }
    // Diagnostic: each rib unprojected through scene manager 12's camera and drawn as a vector.
    void drawRib() const;
    void destroy();

private:
    void updateStatic();

    float uStart = 0.0f;
    float uEnd = 0.0f;
    cDynamicPoints dynamicPoints;
    cStaticPoints staticPoints;
};

class _sPrimitive;
namespace _sSerial {
class _sState;
class _sTexture;
} // namespace _sSerial

// One self-contained trail with its own primitive, drawn from its dynamic points only.
class cTailLight
{
public:
    cTailLight() = default;
    cTailLight(const cTailLight&) = delete;
    cTailLight& operator=(const cTailLight&) = delete;
    ~cTailLight() { destroy(); }

    void initialize(_sSerial::_sTexture* texture);
    void appendVertex(const _sSerial::_sVector3d& position, uint32_t colour, float halfWidth,
                      uint32_t sceneManagerId);
    void update() { shaft.update(); }
    void draw(uint32_t sceneManagerId);
    void clearPoint() { shaft.clearPoints(); }
    uint32_t getPointNumber() const { return shaft.getDynamicPoints().getPointNumber(); }
    uint32_t getMaxPointNumber() const { return shaft.getDynamicPoints().getMaxPointNumber(); }
    const cLightShaft& getShaft() const { return shaft; }
    void destroy();

private:
    _sPrimitive* primitive = nullptr;
    _sSerial::_sState* state = nullptr;
    cLightShaft shaft;
};
