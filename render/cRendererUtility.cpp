// Frustum corners, line tests, screen depth, BMP dumps and the cost counter.
#include "render/cRendererUtility.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "core/nuvoset/HostFile.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sMath.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/physics/sMath2.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"

using _sSerial::_sVector3d;

// The geometry helpers work on plain values, the drawing helpers issue fixed-function GL calls or
// queue primitives, and the dump helpers build a complete BMP image in memory before handing it to
// the file layer. Both line tests go through meetPlane and then ask for a point-in-triangle test.
// A stencil dump passes through writeBMPFile, then makeBMPFile, and both size their buffers with
// getBMPImageSize. The cost counter is separate: begin and end feed setCostTime, which writes a
// ring that sumNewest reads backwards for the averages and the total.
void cRendererUtility::getViewFrustum(const _sSerial::_sMatrix34& view, const Vec3& eye,
                                      float fovY, float nearZ, float farZ, float aspect,
                                      Vec3 out[8])
{
    // The rows of view serve as unit axes without being normalised, so view must hold a pure
    // rotation. Its translation is not read; the position comes from eye alone.
    const Vec3 right(view.m[0][0], view.m[0][1], view.m[0][2]);
    const Vec3 up(view.m[1][0], view.m[1][1], view.m[1][2]);
    const Vec3 back(view.m[2][0], view.m[2][1], view.m[2][2]);
    // fovY is the full vertical angle in radians. With 90 degrees t is 1, so at depth 1 and aspect
    // 2 the half height is 1 and the half width 2; at depth 100 they are 100 and 200.
    const float t = std::tan(fovY * 0.5f);
    const float depths[2] = {nearZ, farZ};
    for (int plane = 0; plane < 2; ++plane) {
        const Vec3 centre = eye - back * depths[plane];
        const float h = depths[plane] * t;
        const float w = h * aspect;
        Vec3* corner = out + plane * 4;
        corner[0] = centre + right * w + up * h;
        corner[1] = centre + right * w - up * h;
        corner[2] = centre - right * w + up * h;
        corner[3] = centre - right * w - up * h;
    }
}

namespace {

// The point where the line meets the plane of (a, b, c); false when it runs parallel to it.
bool meetPlane(const _sVector3d& point, const _sVector3d& direction, const _sVector3d& a,
               const _sVector3d& b, const _sVector3d& c, _sVector3d& hit)
{
    // Two successive edges give the plane's normal. Its length is 0 when the three points lie on
    // one line, and the negated comparison below also turns away NaN.
    const _sVector3d cross = (b - a).cross(c - b);
    const float length = cross.length();
    if (!(length > 0.0f))
        return false;
    const _sVector3d n = cross / length;
    // direction need not be a unit vector, but s scales with its length, so a very short direction
    // counts as parallel too.
    const float s = n.dot(direction);
    if (!(std::fabs(s) > _sMath::EPSILON))
        return false;
    // k is measured in lengths of direction and may have either sign. For the plane z = 0, point
    // (0, 0, 5) and direction (0, 0, -1), s is -1 and k is -5, so the hit is (0, 0, 0).
    const float k = (n.dot(point) - n.dot(a)) / s;
    hit = point - direction * k;
    return true;
}

} // namespace

bool cRendererUtility::isIntersectLine2Triangle(const Vec3& point, const Vec3& direction,
                                                const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 hit;
    return meetPlane(point, direction, a, b, c, hit) && _sMath2::detectPointInTriangle(hit, a, b, c);
}

bool cRendererUtility::isIntersectLine2Quad(const Vec3& point, const Vec3& direction,
                                            const Vec3& a, const Vec3& b, const Vec3& c,
                                            const Vec3& d)
{
    Vec3 hit;
    if (!meetPlane(point, direction, a, b, c, hit))
        return false;
    // The quad is split along the diagonal from a to c, so the corners must be given in order
    // around its edge.
    return _sMath2::detectPointInTriangle(hit, a, b, c) ||
           _sMath2::detectPointInTriangle(hit, a, c, d);
}

float cRendererUtility::getScreenDepth(float z, float w, const _sSerial::_sMatrix44& projection)
{
    return (z - 0.5f * projection.m[2][3]) / w;
}

void cRendererUtility::drawViewportQuad(bool texCoords)
{
    // With identity matrices these are clip coordinates, so -1 to 1 spans the viewport whatever
    // its size in pixels.
    static const float kCORNERS[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    for (const float* corner : kCORNERS) {
        // The texture coordinate has to be set before glVertex3f, which takes the current one with
        // it.
        if (texCoords)
            glTexCoord2f(corner[0] > 0 ? 1.0f : 0.0f, corner[1] > 0 ? 1.0f : 0.0f);
        glVertex3f(corner[0], corner[1], 0.0f);
    }
    glEnd();
    // The model-view matrix is still the current mode here, so it is popped before switching to
    // the projection stack.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void cRendererUtility::drawVector(const Vec3& from, const Vec3& to, _sSceneManager* manager,
                                  const _sSerial::_sColor8* colour, bool arrowHead)
{
    const _sSerial::_sColor8 red(0xFFFF0000u);
    // The colour and the manager are static state that drawPrimitive works from, so both are set
    // before the first call.
    _sPrimitive::uColorCurrent = colour ? *colour : red;
    _sPrimitive::pSceneManagerCurrent = manager;
    const Vec3 line[2] = {from, to};
    _sPrimitive::drawPrimitive(line, 2, _sAttribute::kMATRIX_CAMERA,
                               _sSceneState::kPRIMITIVE_LINES, _sPrimitive::kFORMAT_POSITION);
    // Without a manager or an attached camera the line is still drawn, just without its head.
    const _sCamera* camera = manager ? manager->getAttachedCamera() : nullptr;
    if (arrowHead && camera != nullptr) {
        _sSerial::_sMatrix44 m;
        m.setMul(camera->mProjection, camera->mView);
        const _sSerial::_sVector4d a = m.transform({from.x, from.y, from.z, 1.0f});
        const _sSerial::_sVector4d b = m.transform({to.x, to.y, to.z, 1.0f});
        const float width = float(_sSystem::ulWindowSizeX), height = float(_sSystem::ulWindowSizeY);
        auto pixel = [&](const _sSerial::_sVector4d& p) {
            // Maps -1..1 to pixels. The y axis is flipped, so clip-space top (+1) lands on pixel
            // row 0.
            return Vec3(((p.x / p.w) * 0.5f + 0.5f) * width, (-(p.y / p.w) * 0.5f + 0.5f) * height,
                        0.0f);
        };
        const Vec3 pa = pixel(a), pb = pixel(b);
        const Vec3 d = pb - pa;
        const float length = d.length();
        // A w of 0 has already been divided by in pixel, but those results are dropped here. Ends
        // that fall on the same pixel give no direction for the head.
        if (a.w != 0.0f && b.w != 0.0f && length > 0.0f) {
            // For d = (40, 0), f is 0.4, base lies 16 pixels behind the tip and side is (0, 3).
            // The head keeps this size however short the line is.
            const float f = 16.0f / length;
            const Vec3 base = pb - d * f;
            const Vec3 side = Vec3(-d.y, d.x, 0.0f) * (3.0f / length);
            const float depth = getScreenDepth(b.z, b.w, camera->mProjection);
            const Vec3 head[3] = {{pb.x, pb.y, depth},
                                  {base.x + side.x, base.y + side.y, depth},
                                  {base.x - side.x, base.y - side.y, depth}};
            _sPrimitive::drawPrimitive(head, 3, _sAttribute::kMATRIX_2D_SCREEN,
                                       _sSceneState::kPRIMITIVE_TRIANGLES,
                                       _sPrimitive::kFORMAT_POSITION);
        }
    }
    _sPrimitive::uColorCurrent = red;
}

uint32_t cRendererUtility::getBMPImageSize(uint32_t width, uint32_t height)
{
    // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes, padded to 16.
    const uint64_t row = (uint64_t(width) * 3u + 3u) & ~uint64_t(3);
    const uint64_t size = row * height;
    // The 54 header bytes are part of the test so that 54u + imageSize cannot wrap in the callers.
    // The result 0 also stands for an empty image, which is why callers look at width and height
    // as well.
    return size + 54u > 0xFFFFFFFFull ? 0u : uint32_t(size);
}

namespace {

void put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

} // namespace

bool cRendererUtility::makeBMPFile(const uint8_t* pixels, uint32_t width, uint32_t height,
                                   uint8_t* out, uint32_t outSize)
{
    const uint32_t imageSize = getBMPImageSize(width, height);
    if ((imageSize == 0 && width != 0 && height != 0) || outSize < 54u + imageSize)
        return false;
    // Clearing everything first also settles the header fields not written below, among them the
    // compression field (0 is uncompressed), and the padding at the end of each row.
    for (uint32_t i = 0; i < 54u + imageSize; ++i)
        out[i] = 0;
    // BMP fields are little-endian, so this stores the letters B and M.
    put16(out + 0, 0x4D42);
    put32(out + 2, 54u + imageSize);
    put32(out + 10, 54);
    put32(out + 14, 40);
    put32(out + 18, width);
    // A positive height means that the first row stored is the bottom row of the picture, so
    // callers pass the bottom row first.
    put32(out + 22, height);
    put16(out + 26, 1);
    put16(out + 28, 24);
    put32(out + 34, imageSize);
    const uint32_t row = height ? imageSize / height : 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width * 3u; ++x)
            out[54u + y * row + x] = pixels[size_t(y) * width * 3u + x];
    return true;
}

bool cRendererUtility::writeBMPFile(const char* path, const uint8_t* pixels, uint32_t width,
                                    uint32_t height)
{
    const uint32_t imageSize = getBMPImageSize(width, height);
    if (path == nullptr || pixels == nullptr || (imageSize == 0 && width && height))
        return false;
    std::vector<uint8_t> bytes(54u + size_t(imageSize));
    if (!makeBMPFile(pixels, width, height, bytes.data(), uint32_t(bytes.size())))
        return false;
    return nuvo::HostFile::replace(path, bytes.data(), bytes.size(), true) ==
           nuvo::HostFile::RESULT_OK;
}

bool cRendererUtility::writeStencilToFile(_sSerial::_sTexture* depthStencil, const char* path)
{
    if (depthStencil == nullptr || depthStencil->glTextureName == 0)
        return false;
    const uint32_t width = depthStencil->width;
    const uint32_t height = depthStencil->height;
    std::vector<uint32_t> packed(size_t(width) * height);
    // Through the state cache, which would otherwise think unit 0 still holds its texture.
    _sRender::setTexture(0, GL_TEXTURE_2D, depthStencil->glTextureName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, packed.data());
    // Unit 0 is left without a texture, not with the one it held before.
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    std::vector<uint8_t> pixels(packed.size() * 3u);
    for (size_t i = 0; i < packed.size(); ++i) {
        // In the packed 24/8 format the stencil is the low byte and the depth the upper 24 bits.
        const uint8_t v = (packed[i] & 0xFFu) != 0 ? 0xFF : 0x00;
        pixels[i * 3] = pixels[i * 3 + 1] = pixels[i * 3 + 2] = v;
    }
    return writeBMPFile(path, pixels.data(), width, height);
}

void cCostCounter::initialize(uint32_t capacity)
{
    // Frees an earlier ring, so initialize may be called again with another capacity. The old
    // samples are lost.
    destroy();
    m_pSamples = capacity ? new uint32_t[capacity]() : nullptr;
    m_ulCapacity = capacity;
    reset();
}

void cCostCounter::destroy()
{
    delete[] m_pSamples;
    m_pSamples = nullptr;
    m_ulCapacity = 0;
    reset();
}

void cCostCounter::reset()
{
    // The sample values stay in memory; a count of 0 is what keeps them from being read.
    m_ulCount = 0;
    m_ulNext = 0;
    m_ulStart = 0;
}

void cCostCounter::begin()
{
    m_ulStart = _sSystem::getTime();
}

void cCostCounter::end()
{
    // Needs a begin since the last reset, because m_ulStart is 0 until then.
    setCostTime(_sSystem::getTime() - m_ulStart);
}

void cCostCounter::setCostTime(uint32_t milliseconds)
{
    // A counter without a ring ignores samples; this also avoids the modulo by 0 below.
    if (m_ulCapacity == 0)
        return;
    m_pSamples[m_ulNext] = milliseconds;
    // With a capacity of 3 the fourth sample overwrites slot 0, the oldest, and the count stays at
    // 3.
    m_ulNext = (m_ulNext + 1) % m_ulCapacity;
    if (m_ulCount < m_ulCapacity)
        ++m_ulCount;
}

uint32_t cCostCounter::sumNewest(uint32_t n) const
{
    uint32_t sum = 0;
    // n must not exceed m_ulCount. Adding the capacity keeps the unsigned index from going below
    // 0: with capacity 4 and m_ulNext 1, the slots read are 0, 3, 2 and 1.
    for (uint32_t i = 1; i <= n; ++i)
        sum += m_pSamples[(m_ulNext + m_ulCapacity - i) % m_ulCapacity];
    return sum;
}

float cCostCounter::getAverageTime() const
{
    return m_ulCount ? float(sumNewest(m_ulCount)) / float(m_ulCount) : 0.0f;
}

float cCostCounter::getAverageTime(uint32_t n) const
{
    if (n == 0 || n > m_ulCount)
        return 0.0f;
    return float(sumNewest(n)) / float(n);
}

float cCostCounter::getTotalTime() const
{
    // Covers only the samples still in the ring, not those already overwritten.
    return m_ulCount ? float(sumNewest(m_ulCount)) : 0.0f;
}
