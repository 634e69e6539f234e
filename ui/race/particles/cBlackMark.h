#pragma once
// The race's tyre marks: one live ribbon per wheel of both cars (index 4 x car + wheel), fed a
// point a frame with a strength; finished ribbons move into twelve static strips, reused by age
// or distance when all are taken; everything visible is drawn as one triangle strip. Marks are
// 0.3 wide and their texture repeats ten times a unit of length.
#include <cstdint>

#include "engine/scene/math/sVector3d.h"
#include "ui/race/particles/cPCTStrip.h"

class _sCamera;

class cBlackMark
{
public:
    static constexpr float kHALF_WIDTH = 0.15f;
    static constexpr float kTEXTURE_REPEAT = 10.0f;
    static constexpr uint32_t kDYNAMIC_MARKS = 8;
    static constexpr uint32_t kDYNAMIC_POINTS = 16;
    static constexpr uint32_t kSTATIC_MARKS = 12;
    static constexpr uint32_t kSTATIC_POINTS = 148;
    static constexpr uint32_t kVERTICES = 3848;
    static constexpr uint32_t kEVICT_AGE = 5000;
    // Ribbons whose bounding radius stays at or below this are dropped when they end.
    static constexpr float kMIN_RADIUS = 0.45f;

    struct sMarkPoint
    {
        _sSerial::_sVector3d left, right;
        uint32_t colour; // alpha byte only
        float v;
    };
    struct sSphere
    {
        _sSerial::_sVector3d centre;
        float radius;
    };
    struct sDynamicMark
    {
        uint32_t count;
        sMarkPoint points[kDYNAMIC_POINTS];
        sSphere sphere;
        _sSerial::_sVector3d direction;
    };
    struct sStaticMark
    {
        uint32_t count;
        sMarkPoint points[kSTATIC_POINTS];
        sSphere sphere;
        uint32_t age;
    };

    cBlackMark();
    cBlackMark(const cBlackMark&) = delete;
    cBlackMark& operator=(const cBlackMark&) = delete;
    ~cBlackMark() { destroy(); }

    void initialize(_sSerial::_sTexture* texture);
    void appendPoint(uint32_t ribbon, const _sSerial::_sVector3d& position, float strength,
                     const _sCamera* camera);
    void update();
    // Queues what scene manager 12's camera sees into `sceneManager`; returns the vertices.
    uint32_t draw(uint32_t sceneManager);
    void destroy();

    void fix(sDynamicMark& mark, const _sCamera* camera);
    static void updateRib(sDynamicMark& mark, float halfWidth);
    static bool isVisible(const sSphere& sphere, const _sCamera* camera);
    static void expandSphere(sSphere& sphere, const sSphere& add);
    // The vertices of the visible marks in strip order; returns their count (at most kVERTICES).
    uint32_t buildVertices(const _sCamera* camera, sPCTVertex* out) const;

    const sDynamicMark& getDynamicMark(uint32_t i) const
    {
        return dynamicMarks[i % kDYNAMIC_MARKS];
    }
    const sStaticMark& getStaticMark(uint32_t i) const { return staticMarks[i % kSTATIC_MARKS]; }
    const cPCTStrip& getStrip() const { return strip; }

private:
    sDynamicMark dynamicMarks[kDYNAMIC_MARKS];
    sStaticMark staticMarks[kSTATIC_MARKS];
    cPCTStrip strip;
    _sSerial::_sState* state = nullptr;
};
