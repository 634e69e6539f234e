// The sun probe.
#include "render/cSun.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cOcclusionCuller.h"

using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

void cSun::initialize(_sShader* shader)
{
    destroy();
    m_pShader = shader;
    m_pQuery = new cOcclusionQuery();
    m_pQuery->initialize(12);
}

void cSun::destroy()
{
    delete m_pQuery;
    m_pQuery = nullptr;
}

void cSun::getProjectiveCoordinates(const _sCamera* camera, const _sVector3d& direction,
                                    _sVector4d& out)
{
    _sMatrix44 m;
    m.setMul(camera->mProjection, camera->mView);
    const _sVector3d p = _sVector3d(camera->vEye) + direction;
    out = m.transform({p.x, p.y, p.z, 1.0f});
}

void cSun::update()
{
    _sSceneManager* manager = _sSceneManager::getCurrent();
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (m_pQuery == nullptr || camera == nullptr)
        return;
    const _sSceneFrameBuffer* target = manager->getFrameBuffer();
    const float W = float(target ? target->getWidth() : _sSystem::ulWindowSizeX);
    const float H = float(target ? target->getHeight() : _sSystem::ulWindowSizeY);
    const float ex = m_fWidth / m_fScreenWidth;
    const float ey = m_fHeight / m_fScreenHeight;

    if (m_pQuery->beginQuery()) {
        _sVector4d clip;
        getProjectiveCoordinates(camera, clip);
        if (clip.z < 0.0f) {
            const float x = clip.x / clip.w;
            bool mask[4] = {};
            _sRender::getColorMask(&mask[0], &mask[1], &mask[2], &mask[3]);
            _sRender::setColorMask(m_bDrawBox, m_bDrawBox, m_bDrawBox, false);
            glDisable(GL_VERTEX_PROGRAM_ARB);
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
            _sRender::bk_vertexProgram = false;
            _sRender::bk_fragmentProgram = false;
            _sShaderManager::clearShadowingShader();
            if (m_pShader != nullptr)
                _sRender::loadShader(m_pShader, 0);
            _sRender::disableTextureUnits();
            _sRender::setEnableAlphaBlend(false);
            _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESS2,
                                   false);
            uint32_t bits = 0x3F7FFF58u; // 0.99999: on the far plane, in front of the clear
            float depth;
            std::memcpy(&depth, &bits, sizeof depth);
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            glBegin(GL_QUADS);
            glVertex3f(x - ex, 1.0f, depth);
            glVertex3f(x + ex, 1.0f, depth);
            glVertex3f(x + ex, 1.0f - 2.0f * ey, depth);
            glVertex3f(x - ex, 1.0f - 2.0f * ey, depth);
            glEnd();
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            _sRender::setColorMask(mask[0], mask[1], mask[2], mask[3]);
        }
        m_pQuery->endQuery();
    }
    uint32_t samples = 0;
    if (m_pQuery->getValue(samples)) {
        const float area = W * H * ex * ey;
        m_fVisibility = area > 0.0f ? std::min(1.0f, float(samples) / area) : 0.0f;
    }
}
