#pragma once
// The sun's visibility in the rendered frame, 0 to 1: a probe rectangle at the top of the screen
// above the sun's screen position, on the far depth plane, depth-tested against the frame inside
// an occlusion query. Results are read some frames later through a ring of 12 queries. And the
// projection light, a camera that carries the texture it projects. Main thread, inside the draw
// phase.
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"
#include "engine/scene/scene/sCamera.h"

class _sShader;
class cOcclusionQuery;
namespace _sSerial {
class _sTexture;
}

class cSun
{
public:
    cSun() = default;
    ~cSun() { destroy(); }
    cSun(const cSun&) = delete;
    cSun& operator=(const cSun&) = delete;

    // The probe draws with the shader when there is one, else with fixed function.
    void initialize(_sShader* shader);
    void destroy();
    void setDirection(const _sSerial::_sVector3d& direction) { m_v3Direction = direction; }
    const _sSerial::_sVector3d& getDirection() const { return m_v3Direction; }
    void setSize(float width, float height)
    {
        m_fWidth = width;
        m_fHeight = height;
    }
    void setScreenSize(float width, float height)
    {
        m_fScreenWidth = width;
        m_fScreenHeight = height;
    }
    void setEnableDrawBox(bool on) { m_bDrawBox = on; }
    bool isEnableDrawBox() const { return m_bDrawBox; }
    float getVisibility() const { return m_fVisibility; }

    // Probes against the current scene manager's target and camera.
    void update();
    static void getProjectiveCoordinates(const _sCamera* camera,
                                         const _sSerial::_sVector3d& direction,
                                         _sSerial::_sVector4d& out);
    void getProjectiveCoordinates(const _sCamera* camera, _sSerial::_sVector4d& out) const
    {
        getProjectiveCoordinates(camera, m_v3Direction, out);
    }

private:
    float m_fWidth = 180.0f;
    float m_fHeight = 180.0f;
    float m_fScreenWidth = 1360.0f;
    float m_fScreenHeight = 768.0f;
    float m_fVisibility = 0.0f;
    _sShader* m_pShader = nullptr;
    _sSerial::_sVector3d m_v3Direction = {0.0f, 1.0f, 0.0f};
    cOcclusionQuery* m_pQuery = nullptr;
    bool m_bDrawBox = false;
};

class cProjectionLight : public _sCamera
{
public:
    cProjectionLight()
    {
        vUp = _sSerial::_sVector3d::zero;
        vDirection = _sSerial::_sVector3d::unitNZ;
    }
    ~cProjectionLight() override = default;
    void initialize(_sSerial::_sTexture* map) { m_pMap = map; }
    void destroy() { m_pMap = nullptr; }
    _sSerial::_sTexture* getMap() const { return m_pMap; }

private:
    _sSerial::_sTexture* m_pMap = nullptr;
};
