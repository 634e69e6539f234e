#pragma once
// Static helpers of the renderer: the eight corners of a view frustum (the light cameras fit
// their projections to them), line tests against triangles and quads, the screen depth of a
// clip-space point, the full-viewport quad of the renderer's fills and copies, and 24-bit BMP dumps of images and stencil buffers. cCostCounter keeps a ring
// of millisecond samples of a piece of work. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector3d.h"

class _sSceneManager;
namespace _sSerial {
class _sTexture;
struct _sColor8;
}

class cRendererUtility
{
public:
    using Vec3 = _sSerial::_sVector3d;

    // Corners 0 to 3 on the near plane: (+right, +up), (+right, -up), (-right, +up),
    // (-right, -up); 4 to 7 the same on the far plane. The camera looks along -row 2 of view.
    static void getViewFrustum(const _sSerial::_sMatrix34& view, const Vec3& eye, float fovY,
                               float nearZ, float farZ, float aspect, Vec3 out[8]);
    // The infinite line through point along direction; a line parallel to the plane never meets.
    static bool isIntersectLine2Triangle(const Vec3& point, const Vec3& direction, const Vec3& a,
                                         const Vec3& b, const Vec3& c);
    // Triangles (a, b, c) and (a, c, d), both in the plane of (a, b, c).
    static bool isIntersectLine2Quad(const Vec3& point, const Vec3& direction, const Vec3& a,
                                     const Vec3& b, const Vec3& c, const Vec3& d);
    // (z - 0.5 x projection[2][3]) / w
    static float getScreenDepth(float z, float w, const _sSerial::_sMatrix44& projection);

    // A line from `from` to `to` queued into the manager as an immediate primitive in the colour
    // given (opaque red without one), with a 2D arrow head 16 pixels long and 6 wide at `to`. The
    // current primitive colour is opaque red afterwards.
    static void drawVector(const Vec3& from, const Vec3& to, _sSceneManager* manager,
                           const _sSerial::_sColor8* colour, bool arrowHead);

    // A quad over the whole viewport at depth 0, both matrices identity for it and restored after
    // it (the model-view matrix current again); with texCoords its corners carry the texture's
    // corners. Colour, texture and the rest of the state are the caller's.
    static void drawViewportQuad(bool texCoords);

    // The BMP bytes of rows of width x 3 bytes (blue, green, red) in the caller's order, each
    // row padded to a multiple of 4.
    static uint32_t getBMPImageSize(uint32_t width, uint32_t height);
    static bool makeBMPFile(const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint8_t* out, uint32_t outSize);
    // The file is put in place whole; false (nothing written) when it cannot be.
    static bool writeBMPFile(const char* path, const uint8_t* pixels, uint32_t width,
                             uint32_t height);
    // Stencil not 0 white, else black; the texture must be a 24/8 depth-stencil texture.
    static bool writeStencilToFile(_sSerial::_sTexture* depthStencil, const char* path);
};

class cCostCounter
{
public:
    cCostCounter() = default;
    cCostCounter(const cCostCounter&) = delete;
    cCostCounter& operator=(const cCostCounter&) = delete;
    ~cCostCounter() { destroy(); }

    void initialize(uint32_t capacity);
    void destroy();
    void reset();
    void begin();
    void end();
    void setCostTime(uint32_t milliseconds);
    // Means in milliseconds of all stored samples, or of the n newest (0 with fewer stored).
    float getAverageTime() const;
    float getAverageTime(uint32_t n) const;
    float getTotalTime() const;
    uint32_t getCount() const { return m_ulCount; }

private:
    uint32_t sumNewest(uint32_t n) const;

    uint32_t* m_pSamples = nullptr;
    uint32_t m_ulCapacity = 0;
    uint32_t m_ulCount = 0;
    uint32_t m_ulNext = 0;
    uint32_t m_ulStart = 0;
};
