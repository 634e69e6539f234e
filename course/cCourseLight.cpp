/*
 * Keeps a course's lights in one exactly sized array, sorted by path point with no point twice,
 * and converts it to and from a little-endian file. appendLight, the two removals and
 * deserializeFromMemory all keep that order, on which the binary search in getNearestLight
 * depends. Adding or removing a light allocates a new array, so pointers handed out by the queries
 * end with the next such change or load. Loading checks and decodes the complete file before the
 * old lights are dropped, so a refused file changes nothing.
 */
#include "course/cCourseLight.h"

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <string>

// The fields are listed by hand in lightFloats and loadLight. A new field that changes the size of
// Light stops the build here instead of being left out of the file unnoticed.
static_assert(sizeof(cCourseLight::Light) == cCourseLight::kRECORD_BYTES,
              "a light is its file record");

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace courselight {

// The record's floats after the path point, in file order.
constexpr int kRECORD_FLOATS = 9;

void lightFloats(const cCourseLight::Light& light, float (&out)[kRECORD_FLOATS])
{
    // This order is the file format and must match the indices in loadLight; swapping two entries
    // in one place only would exchange their values on a save and reload.
    const float values[kRECORD_FLOATS] = {
        light.vDirection.x,      light.vDirection.y, light.vDirection.z,
        light.fDirectionRange,   light.fIntensityRange,
        light.vOffset.x,         light.vOffset.y,    light.vOffset.z,
        light.fDirectionBlend,
    };
    std::copy(std::begin(values), std::end(values), out);
}

void storeLight(uint8_t* at, const cCourseLight::Light& light)
{
    nuvo::storeLE<uint32_t>(at, light.ulPathPoint);
    float values[kRECORD_FLOATS];
    lightFloats(light, values);
    // The float's bits are stored, not a converted number: 1.0 becomes 0x3F800000, written as the
    // bytes 00 00 80 3F on any host.
    for (int i = 0; i < kRECORD_FLOATS; ++i)
        nuvo::storeLE<uint32_t>(at + 4 + 4 * i, std::bit_cast<uint32_t>(values[i]));
}

cCourseLight::Light loadLight(const uint8_t* at)
{
    float v[kRECORD_FLOATS];
    for (int i = 0; i < kRECORD_FLOATS; ++i)
        v[i] = std::bit_cast<float>(nuvo::loadLE<uint32_t>(at + 4 + 4 * i));
    cCourseLight::Light light;
    light.ulPathPoint = nuvo::loadLE<uint32_t>(at);
    light.vDirection = {v[0], v[1], v[2]};
    light.fDirectionRange = v[3];
    light.fIntensityRange = v[4];
    light.vOffset = {v[5], v[6], v[7]};
    light.fDirectionBlend = v[8];
    return light;
}

} // namespace courselight

cCourseLight::~cCourseLight()
{
    destroy();
}

void cCourseLight::destroy()
{
    // This can run twice, as it does when cCourse destroys the lights and then deletes the object:
    // deleting null does nothing.
    delete[] _pLights;
    _pLights = nullptr;
    _ulLightNum = 0;
}

// ---- Queries ----

uint32_t cCourseLight::findIndex(uint32_t point) const
{
    for (uint32_t i = 0; i < _ulLightNum; ++i) {
        if (_pLights[i].ulPathPoint == point)
            return i;
    }
    // The light count serves as "not found". getLightByIndex turns it into null and
    // removeLightByIndex ignores it.
    return _ulLightNum;
}

cCourseLight::Light* cCourseLight::getLightByIndex(unsigned long i) const
{
    // The pointer leads into the array itself. Changing ulPathPoint through it can break the sort
    // order.
    return i < _ulLightNum ? &_pLights[i] : nullptr;
}

cCourseLight::Light* cCourseLight::getLightByPathPoint(unsigned long point) const
{
    // A point beyond 32 bits names no light, rather than the one its low bits name.
    if (point > UINT32_MAX)
        return nullptr;
    return getLightByIndex(findIndex(uint32_t(point)));
}

cCourseLight::LightInfo* cCourseLight::getLightInfoByPathPoint(unsigned long point)
{
    return getLightByPathPoint(point);
}

bool cCourseLight::isExistPathPoint(unsigned long point) const
{
    return getLightByPathPoint(point) != nullptr;
}

cCourseLight::Light* cCourseLight::getNearestLight(unsigned long pointArg, bool closed,
                                                   unsigned long countArg) const
{
    // Zero lights must leave here, or _ulLightNum - 1 below would wrap to a huge index.
    if (_ulLightNum == 0)
        return nullptr;
    if (_ulLightNum == 1)
        return &_pLights[0];
    // Path points are 32-bit; the wrapped distances below rely on that width.
    const uint32_t point = uint32_t(pointArg);
    const uint32_t count = uint32_t(countArg);
    Light* first = &_pLights[0];
    Light* last = &_pLights[_ulLightNum - 1];
    const uint32_t f = first->ulPathPoint;
    const uint32_t l = last->ulPathPoint;
    // On a closed path a point before the first light may be nearer to the last one across the
    // seam. With count 1000, lights at 100 and 950 and point 20, the last is 20 + 1000 - 950 = 70
    // away and the first 80, so the last wins. Points are expected to be below count; a tie goes
    // to the first light.
    if (closed && point <= f)
        return point + count - l < f - point ? last : first;
    // The same seam from the other side: point 990 is 40 past the light at 950 and 110 before the
    // one at 100.
    if (closed && point >= l)
        return point - l < f + count - point ? last : first;
    if (point <= f)
        return first;
    if (point >= l)
        return last;
    // light[lo] <= point <= light[hi] holds throughout.
    uint32_t lo = 0;
    uint32_t hi = _ulLightNum - 1;
    while (lo + 1 < hi) {
        const uint32_t mid = (lo + hi) / 2;
        // On an exact match both tests hold, so lo and hi meet at mid and the loop ends.
        if (point <= _pLights[mid].ulPathPoint)
            hi = mid;
        if (_pLights[mid].ulPathPoint <= point)
            lo = mid;
    }
    // A tie goes to the higher point: with lights at 10, 20, 40 and 80 and point 30, the search
    // ends between 20 and 40, both 10 away, and returns 40.
    return point - _pLights[lo].ulPathPoint < _pLights[hi].ulPathPoint - point ? &_pLights[lo]
                                                                              : &_pLights[hi];
}

// ---- Changes ----

void cCourseLight::appendLight(const Light& light)
{
    // A light on the same point is overwritten in place, which keeps points unique and leaves
    // pointers into the array valid.
    if (Light* same = getLightByPathPoint(light.ulPathPoint)) {
        *same = light;
        return;
    }
    Light* const end = _pLights + _ulLightNum;
    // Finds the first light with a greater point, the place that keeps the order: between 10 and
    // 30 a new 20 goes to index 1. With no lights the range is empty and the index is 0.
    const uint32_t at = uint32_t(
        std::upper_bound(_pLights, end, light.ulPathPoint,
                         [](uint32_t point, const Light& l) { return point < l.ulPathPoint; })
        - _pLights);
    // The new array is filled before the old one is deleted, so a failed allocation leaves the
    // lights as they were.
    Light* grown = new Light[_ulLightNum + 1];
    std::copy(_pLights, _pLights + at, grown);
    grown[at] = light;
    std::copy(_pLights + at, end, grown + at + 1);
    delete[] _pLights;
    _pLights = grown;
    ++_ulLightNum;
}

void cCourseLight::removeLightByIndex(unsigned long i)
{
    if (i >= _ulLightNum)
        return;
    // The last light goes through destroy, so an emptied list is a null pointer with count 0, not
    // an array of length zero.
    if (_ulLightNum == 1) {
        destroy();
        return;
    }
    Light* shrunk = new Light[_ulLightNum - 1];
    std::copy(_pLights, _pLights + i, shrunk);
    std::copy(_pLights + i + 1, _pLights + _ulLightNum, shrunk + i);
    delete[] _pLights;
    _pLights = shrunk;
    --_ulLightNum;
}

void cCourseLight::removeLightByPathPoint(unsigned long point)
{
    if (point > UINT32_MAX)
        return;
    removeLightByIndex(findIndex(uint32_t(point)));
}

// ---- The light file ----

std::vector<uint8_t> cCourseLight::serializeToMemory() const
{
    // The size has to be exact, because deserializeFromMemory refuses a file with even one byte
    // more or less. Without lights the result is a header alone, which loads again as an empty
    // list.
    std::vector<uint8_t> bytes(kHEADER_BYTES + size_t(kRECORD_BYTES) * _ulLightNum);
    nuvo::storeLE<uint32_t>(bytes.data(), kMAGIC);
    nuvo::storeLE<uint32_t>(bytes.data() + 4, kVERSION);
    nuvo::storeLE<uint32_t>(bytes.data() + 8, _ulLightNum);
    for (uint32_t i = 0; i < _ulLightNum; ++i)
        courselight::storeLight(bytes.data() + kHEADER_BYTES + size_t(kRECORD_BYTES) * i, _pLights[i]);
    return bytes;
}

bool cCourseLight::serialize(const char* file) const
{
    // The replace would put a regular file where a folder, a device or a pipe was.
    if (!file || cFileUtil::probeFile(file) == cFileUtil::READ_NOT_REGULAR) {
        nuvo::Platform::printf("[cCourseLight] %s: not a place for a light file\n",
                               file ? file : "(null)");
        return false;
    }
    const std::vector<uint8_t> bytes = serializeToMemory();
    const nuvo::HostFile::Result result =
        nuvo::HostFile::replace(file, bytes.data(), bytes.size(), true);
    if (result != nuvo::HostFile::RESULT_OK) {
        nuvo::Platform::printf("[cCourseLight] %s not written (host result %d)\n", file,
                               int(result));
        return false;
    }
    return true;
}

bool cCourseLight::deserialize(const char* file)
{
    std::string bytes;
    const cFileUtil::ReadResult read =
        file ? cFileUtil::readFile(file, kMAX_FILE_BYTES, &bytes) : cFileUtil::READ_CANNOT_OPEN;
    if (read != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cCourseLight] %s not read (%s); lights kept\n",
                               file ? file : "(null)", cFileUtil::describe(read));
        return false;
    }
    // The file name is passed on only as a label for the log.
    return deserializeFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 file);
}

bool cCourseLight::deserializeFromMemory(const uint8_t* data, size_t size, const char* what)
{
    // The order of the tests matters: the length is checked before the header is read, and the
    // count is limited before it is multiplied into the expected size. count is used further down
    // only if every test has passed.
    const char* why = nullptr;
    uint32_t count = 0;
    if (!data || size < kHEADER_BYTES)
        why = "shorter than its header";
    else if (nuvo::loadLE<uint32_t>(data) != kMAGIC)
        why = "no \"CLSF\" magic";
    else if (nuvo::loadLE<uint32_t>(data + 4) != kVERSION)
        why = "not version 1";
    else if ((count = nuvo::loadLE<uint32_t>(data + 8)) > kMAX_LIGHTS)
        why = "too many lights";
    else if (size != kHEADER_BYTES + size_t(kRECORD_BYTES) * count)
        why = "size does not match its light count";
    if (why) {
        nuvo::Platform::printf("[cCourseLight] %s is no light file (%s); lights kept\n", what, why);
        return false;
    }

    std::vector<Light> lights;
    lights.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        lights.push_back(courselight::loadLight(data + kHEADER_BYTES + size_t(kRECORD_BYTES) * i));
    // Stable, so that of several lights on one point the last in the file is the last here and
    // the one kept: what appending them in file order would give.
    std::stable_sort(lights.begin(), lights.end(), [](const Light& a, const Light& b) {
        return a.ulPathPoint < b.ulPathPoint;
    });
    std::vector<Light> unique;
    unique.reserve(lights.size());
    // Equal points are neighbours after the sort. Points 30, 10, 30 in the file become 10, 30, 30,
    // and the second 30 replaces the first, leaving two lights.
    for (const Light& light : lights) {
        if (!unique.empty() && unique.back().ulPathPoint == light.ulPathPoint)
            unique.back() = light;
        else
            unique.push_back(light);
    }

    destroy();
    // A valid file with no lights is a success that clears the list, unlike a refused file, which
    // keeps the old lights and returns false.
    if (unique.empty())
        return true;
    _pLights = new Light[unique.size()];
    std::copy(unique.begin(), unique.end(), _pLights);
    _ulLightNum = uint32_t(unique.size());
    return true;
}
