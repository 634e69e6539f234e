/*
 * Answers size questions from the engine's window globals and projects points through the current
 * environment's scene manager. Output pointers may be null and are then skipped, so a caller can
 * ask for one coordinate alone.
 */
#include "layout/adaptor/OvScreen.h"

#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "layout/adaptor/OvEnv.h"

float OvScreen::GetWidth()
{
    return static_cast<float>(_sSystem::ulWindowSizeX);
}

float OvScreen::GetHeight()
{
    return static_cast<float>(_sSystem::ulWindowSizeY);
}

void OvScreen::GetSize(float* width, float* height)
{
    if (width)
        *width = GetWidth();
    if (height)
        *height = GetHeight();
}

void OvScreen::GetCenter(float* x, float* y)
{
    if (x)
        *x = GetWidth() / 2.0f;
    if (y)
        *y = GetHeight() / 2.0f;
}

void OvScreen::GetCenter2D(float* x, float* y)
{
    if (x)
        *x = 0.5f;
    if (y)
        *y = 0.5f;
}

void OvScreen::GetAspect2D(float* x, float* y)
{
    if (x)
        *x = 1.0f;
    if (y)
        *y = 1.0f;
}

// Every sphere counts as inside, so a caller that culls by this test drops nothing.
bool OvScreen::CheckInnerSphere(const ZrMatrix34*, const TzVector*, float)
{
    return true;
}

int OvScreen::CalculateProjection(const ZrMatrix34* matrix, const TzVector* point, float* x,
                                  float* y)
{
    // Preset so that the outputs are still written when nothing can be projected; a null point
    // also ends as (0, 0).
    float px = 0.0f, py = 0.0f;
    const _sSceneManager* manager = g_pEnv ? g_pEnv->GetSceneManager() : nullptr;
    if (manager && point) {
        _sSerial::_sVector3d screen;
        manager->getProject(&screen, {point->x, point->y, point->z},
                            matrix ? *matrix : _sSerial::_sMatrix34::unit);
        px = screen.x;
        py = screen.y;
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
    return 1;
}

int OvScreen::CalculateProjection(const ZrMatrix34* matrix, const TzVector* point, TzVector* result)
{
    if (!result)
        return 1;
    return CalculateProjection(matrix, point, &result->x, &result->y);
}
