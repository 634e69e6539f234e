#pragma once
// Light cameras of the shadow maps. Every frame the casters hand in cShadowClippers, boxes of
// eight corners that follow a world matrix; update keeps the casters whose shadow can fall into
// the view camera's frustum, warps the light space with a light-space perspective (denser texels
// near the viewer), fits the projection tightly around the caster points, turned along their
// principal axis with a one-texel border, and leaves the world-to-shadow-map matrices the car,
// course and character shaders read. The clipper list is emptied by each update. Main thread.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"

namespace _sSerial {
class _sShapeHeader;
}

class cShadowClipper
{
public:
    cShadowClipper() = default;
    cShadowClipper(const cShadowClipper&) = delete;
    cShadowClipper& operator=(const cShadowClipper&) = delete;
    ~cShadowClipper() {} // the owner calls destroy

    // One box of the given centre and full size.
    void initialize(const _sSerial::_sVector3d& centre, const _sSerial::_sVector3d& size,
                    _sSerial::_sMatrix34* world);
    void initialize(_sSerial::_sShapeHeader* header, _sSerial::_sMatrix34* world);
    // One more box from the header's bounding box, or its bounding sphere when the box has no
    // positive half extent.
    void appendClipper(_sSerial::_sShapeHeader* header);
    void appendBox(const _sSerial::_sVector3d& centre, const _sSerial::_sVector3d& halfSize);
    // World corners = world x local corners.
    void update();
    uint32_t getPositionNumber() const { return m_ulNumber; }
    void entryWorldMatrix(_sSerial::_sMatrix34* world)
    {
        m_pWorld = world;
        m_bFresh = false;
    }
    void destroy();

    const _sSerial::_sVector3d* getLocalPositions() const { return m_pLocal; }
    const _sSerial::_sVector3d* getWorldPositions() const { return m_pWorldPositions; }

private:
    _sSerial::_sVector3d* m_pLocal = nullptr;
    uint32_t m_ulNumber = 0;
    _sSerial::_sMatrix34* m_pWorld = nullptr;
    _sSerial::_sVector3d* m_pWorldPositions = nullptr;
    // The world matrix the corners were last moved by: every light camera a clipper is appended
    // to updates it in the same frame, and only the first needs to move them.
    _sSerial::_sMatrix34 m_lastWorld;
    bool m_bFresh = false;
};

class cShadowCamera : public _sCamera
{
public:
    struct sQuadPlane
    {
        _sSerial::_sVector3d vCorner[4];
        _sSerial::_sVector3d vNormal;
        float fDistance;
    };

    // Clip x and y from [-1, 1] to [0, 1], z kept; and the same with z mapped too.
    static const _sSerial::_sMatrix44 s_m4Proj2ShadowMap;
    static const _sSerial::_sMatrix44 s_m4Proj2ShadowMap_CorrectDepth;
    // Zero but element [15]: whatever the map is given, nothing lands in it.
    static const _sSerial::_sMatrix44 s_m4EmptyLightProj;

    cShadowCamera();
    cShadowCamera(const cShadowCamera&) = delete;
    cShadowCamera& operator=(const cShadowCamera&) = delete;
    ~cShadowCamera() override;

    void initialize(unsigned long maxClippers, unsigned long maxPoints);
    void destroy();
    void setShadowMapSize(unsigned long width, unsigned long height)
    {
        m_fShadowMapWidth = float(width);
        m_fShadowMapHeight = float(height);
    }
    float getShadowMapWidth() const { return m_fShadowMapWidth; }
    float getShadowMapHeight() const { return m_fShadowMapHeight; }
    void setDistanceToNear(float distance) { m_fDistanceToNear = distance; }
    float getDistanceToNear() const { return m_fDistanceToNear; }

    // The new count; a clipper beyond the capacity (or null) is refused and the count returned
    // unchanged.
    uint32_t appendClipper(cShadowClipper* clipper);
    void removeClippers() { m_ulClipperNumber = 0; }
    uint32_t getAppendedClipperNumber() const { return m_ulClipperNumber; }
    cShadowClipper* getAppendedClipper(uint32_t index) const
    {
        return index < m_ulClipperNumber ? m_ppClipper[index] : nullptr;
    }
    uint32_t getClipperCapacity() const { return m_ulClipperCapacity; }
    uint32_t getCasterPointNumber() const { return m_ulPointNumber; }
    const _sSerial::_sVector4d* getCasterPoints() const { return m_pPoints; }

    static bool calculatePlane(const _sSerial::_sVector3d& p0, const _sSerial::_sVector3d& p1,
                               const _sSerial::_sVector3d& p2, const _sSerial::_sVector3d& p3,
                               sQuadPlane& out);
    static bool isIntersect(const _sSerial::_sVector3d& point,
                            const _sSerial::_sVector3d& direction, const sQuadPlane& plane);

    // False when the light projection was left as it stood: more caster points than the
    // capacity, or a fit without extent.
    bool applyLightSpacePerspective(float distanceToNear, const _sCamera* viewCamera,
                                    _sCamera& lightCamera);
    bool clipShadowMap(const _sSerial::_sVector4d* points, unsigned long count,
                       _sCamera& lightCamera);
    // Fits this camera to the frame's casters and rebuilds the world-to-shadow-map matrices;
    // when the fit is refused both matrices keep their last values.
    void update(_sCamera* viewCamera, bool removeClippers, float depthBias);

    const _sSerial::_sMatrix44* getWorld2ShadowMapMatrix(bool correctDepth) const
    {
        return correctDepth ? &m_m4World2ShadowMapCorrectDepth : &m_m4World2ShadowMap;
    }

private:
    cShadowClipper** m_ppClipper = nullptr;
    uint32_t m_ulClipperCapacity = 0;
    uint32_t m_ulClipperNumber = 0;
    std::vector<_sSerial::_sVector3d> m_projected;
    _sSerial::_sVector4d* m_pPoints = nullptr;
    uint32_t m_ulPointNumber = 0;
    uint32_t m_ulPointCapacity = 0;
    _sSerial::_sMatrix44 m_m4World2ShadowMap = _sSerial::_sMatrix44::unit;
    _sSerial::_sMatrix44 m_m4World2ShadowMapCorrectDepth = _sSerial::_sMatrix44::unit;
    float m_fShadowMapWidth = 512.0f;
    float m_fShadowMapHeight = 512.0f;
    float m_fDistanceToNear = 1.0f;
    // The last accepted fit, put back when a frame's fit is refused.
    _sSerial::_sMatrix34 m_m34FittedView = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix44 m_m4FittedProjection = {{{0.0f, 0.0f, 0.0f, 0.0f},
                                                  {0.0f, 0.0f, 0.0f, 0.0f},
                                                  {0.0f, 0.0f, 0.0f, 0.0f},
                                                  {0.0f, 0.0f, 0.0f, 1.0f}}};
};
