// Fuzz target: light files from memory, the list's queries and changes on what was read, then the
// list written and read again. Checked: a refused input leaves the list as it was, a read list is
// sorted with one light per path point and never holds more lights than the input, every light a
// query gives is one of the list's, and what is written reads back to the same bytes.
#include "course/cCourseLight.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using fuzzsupport::check;

bool holds(const cCourseLight& lights, const cCourseLight::Light* light)
{
    return light >= lights._pLights && light < lights._pLights + lights.getLightNumber();
}

void checkList(const cCourseLight& lights)
{
    check((lights._pLights == nullptr) == (lights.getLightNumber() == 0));
    for (unsigned long i = 1; i < lights.getLightNumber(); ++i)
        check(lights._pLights[i - 1].ulPathPoint < lights._pLights[i].ulPathPoint);
}

uint32_t word(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        value |= uint32_t(data[at + i]) << (8 * i);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCourseLight lights;
    cCourseLight::Light kept{};
    kept.ulPathPoint = 77;
    lights.appendLight(kept);
    if (!lights.deserializeFromMemory(data, size)) {
        check(lights.getLightNumber() == 1 && lights._pLights[0].ulPathPoint == 77);
        return 0;
    }
    checkList(lights);
    check(cCourseLight::kHEADER_BYTES + size_t(cCourseLight::kRECORD_BYTES) * lights.getLightNumber()
          <= size);

    const std::vector<uint8_t> written = lights.serializeToMemory();
    cCourseLight again;
    check(again.deserializeFromMemory(written.data(), written.size()));
    check(again.serializeToMemory() == written);

    // Queries at points around every light, at the ends of the 32-bit range and from the input.
    const uint32_t count = word(data, size, 0) ^ word(data, size, size / 2);
    std::vector<uint32_t> points = {0, 1, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF, count};
    for (unsigned long i = 0; i < lights.getLightNumber() && i < 64; ++i) {
        const uint32_t p = lights._pLights[i].ulPathPoint;
        points.insert(points.end(), {p - 1, p, p + 1});
    }
    for (uint32_t point : points) {
        for (bool closed : {false, true}) {
            for (unsigned long pathCount : {0ul, 1ul, 1000ul, (unsigned long)count}) {
                const cCourseLight::Light* nearest = lights.getNearestLight(point, closed, pathCount);
                check(lights.getLightNumber() == 0 ? nearest == nullptr : holds(lights, nearest));
            }
        }
        const cCourseLight::Light* at = lights.getLightByPathPoint(point);
        check(at == nullptr || (holds(lights, at) && at->ulPathPoint == point));
    }

    // Changes: a light on an input point, then removals by point and by index.
    const unsigned long before = lights.getLightNumber();
    cCourseLight::Light added{};
    added.ulPathPoint = count;
    const bool existed = lights.isExistPathPoint(count);
    lights.appendLight(added);
    checkList(lights);
    check(lights.getLightNumber() == before + (existed ? 0 : 1));
    check(std::memcmp(lights.getLightByPathPoint(count), &added, sizeof added) == 0);
    lights.removeLightByPathPoint(count);
    checkList(lights);
    check(!lights.isExistPathPoint(count));
    lights.removeLightByIndex(count % (lights.getLightNumber() + 1));
    checkList(lights);
    return 0;
}
