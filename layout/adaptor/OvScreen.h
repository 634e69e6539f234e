#pragma once
// Screen helpers of the layout adaptor: the window's size and centre, and the projection of
// points to viewport pixels through the current environment's scene manager. No state: the
// operations may be called on any handle, null included (the environment keeps one it never
// assigns). Main thread only.
#include <cstdint>

#include "layout/adaptor/ZrMatrix.h"

class OvScreen
{
public:
    static float GetWidth();
    static float GetHeight();
    static void GetSize(float* width, float* height);
    // Window width / 2, height / 2.
    static void GetCenter(float* x, float* y);
    // The 2D layout space: centre (0.5, 0.5), aspect (1, 1), whatever the window.
    static void GetCenter2D(float* x, float* y);
    static void GetAspect2D(float* x, float* y);
    static bool CheckInnerSphere(const ZrMatrix34* matrix, const TzVector* centre, float radius);
    // The point through the 3 by 4 matrix (none for null), then the current environment's scene
    // manager's view and projection, to viewport pixels with y growing downwards. Without a
    // current environment or scene manager the result is (0, 0). Always 1.
    static int CalculateProjection(const ZrMatrix34* matrix, const TzVector* point, float* x,
                                   float* y);
    // The same into result x and y; z and w unchanged.
    static int CalculateProjection(const ZrMatrix34* matrix, const TzVector* point,
                                   TzVector* result);
};
