#pragma once
// The course lights: street lamps and other fixed lights along the centre path, each standing at
// one path point, and their light file. The race bends each car's shading light toward the light
// nearest to its path position; the light editor adds, replaces, removes and saves lights.
//
// Light file, little-endian, no padding, exactly 12 + 40 * n bytes:
//     offset  size  field
//     0       4     magic: the bytes "CLSF" (the 32-bit word 0x46534C43)
//     4       4     uint32 version, 1
//     8       4     uint32 light count n, at most kMAX_LIGHTS
//     12      40*n  the Light records, ascending ulPathPoint, each:
//                   0  uint32   ulPathPoint
//                   4  float[3] vDirection
//                   16 float    fDirectionRange
//                   20 float    fIntensityRange
//                   24 float[3] vOffset
//                   36 float    fDirectionBlend
// A reader sorts the records by path point and, of several on one point, keeps the last.
//
// How the race uses a light at distance e (in path points) from a car: h = 1 - e /
// fDirectionRange (0 when not positive); the car's light direction becomes
// (1 - h) * down + h * (toCar * (1 - h * fDirectionBlend) + h * fDirectionBlend * vDirection),
// with down = (0, -1, 0) and toCar the unit vector from the light (path point + vOffset) to the
// car; the intensity factor is max(0, 1 - e / fIntensityRange).
//
// Main thread only.
#include "engine/scene/math/sVector3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cCourseLight
{
public:
    // What the editor may change of a light: everything but the path point it stands at, which
    // is the list's sort key.
    struct LightInfo
    {
        _sSerial::_sVector3d vDirection; // blended into a car's light direction near the light
        float fDirectionRange;           // path points over which the direction fades to 0
        float fIntensityRange;           // path points over which the intensity fades to 0
        _sSerial::_sVector3d vOffset;    // position relative to the path point
        float fDirectionBlend;           // weight of vDirection against the light-to-car direction
    };
    struct LightKey
    {
        uint32_t ulPathPoint; // centre-path point index; unique in the list
    };
    // One light, 40 bytes as in the file: ulPathPoint, then the members of LightInfo.
    struct Light : LightKey, LightInfo
    {};

    static constexpr uint32_t kMAGIC = 0x46534C43; // "CLSF" read as a little-endian word
    static constexpr uint32_t kVERSION = 1;
    static constexpr uint32_t kHEADER_BYTES = 12;
    static constexpr uint32_t kRECORD_BYTES = 40;
    // One light per path point, and centre paths hold a few thousand points: a count beyond this
    // is a damaged file, refused before anything is allocated.
    static constexpr uint32_t kMAX_LIGHTS = 65536;
    static constexpr size_t kMAX_FILE_BYTES = kHEADER_BYTES + size_t(kRECORD_BYTES) * kMAX_LIGHTS;

    // Owned, sorted by ascending ulPathPoint, no two on one point; null exactly when empty, and
    // reallocated to the exact size on every change.
    Light* _pLights = nullptr;
    uint32_t _ulLightNum = 0;

    cCourseLight() = default;
    cCourseLight(const cCourseLight&) = delete;
    cCourseLight& operator=(const cCourseLight&) = delete;
    // Frees the list too, so that a forgotten destroy leaks nothing.
    virtual ~cCourseLight();

    // Nothing to prepare or print.
    void initialize() {}
    void dump() {}
    // Frees the list; the count becomes 0.
    void destroy();

    // ---- Queries ----
    unsigned long getLightNumber() const { return _ulLightNum; }
    // Null for an index at or beyond the count.
    Light* getLightByIndex(unsigned long i) const;
    // The light at that path point, or null.
    Light* getLightByPathPoint(unsigned long point) const;
    LightInfo* getLightInfoByPathPoint(unsigned long point);
    bool isExistPathPoint(unsigned long point) const;
    // The light nearest to point: on a closed path (a circuit of pathPointCount points) the
    // distance may run across the wrap. Ties go to the higher light. Null when the list is empty.
    // Arithmetic on unsigned 32-bit values, as path points are.
    Light* getNearestLight(unsigned long point, bool closed, unsigned long pathPointCount) const;

    // ---- Changes ----
    // Inserts the light in path-point order, or replaces the light on its path point.
    void appendLight(const Light& light);
    // Nothing happens for an index at or beyond the count.
    void removeLightByIndex(unsigned long i);
    // Nothing happens when no light stands at point.
    void removeLightByPathPoint(unsigned long point);

    // ---- The light file ----
    // Replaces the file whole (a temporary file renamed over it). False, logged, with the file as
    // it was, when path names a folder, a device or a pipe, or the write fails.
    bool serialize(const char* file) const;
    // The file's bytes of the current list.
    std::vector<uint8_t> serializeToMemory() const;
    // Replaces the list by the file's lights. False, logged, with the list unchanged, when the
    // file cannot be read whole (or holds more than kMAX_FILE_BYTES) or is no light file.
    bool deserialize(const char* file);
    // The same from a memory image of the file; false for a wrong magic or version, a count above
    // kMAX_LIGHTS or a size other than 12 + 40 * count. `what` names the source in the log.
    bool deserializeFromMemory(const uint8_t* data, size_t size, const char* what = "memory");

private:
    // Index of the light at point, or the count when there is none.
    uint32_t findIndex(uint32_t point) const;
};
