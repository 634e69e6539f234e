// Fuzz target of the particle side paths: a centre path of 0 to 3 points (any floats, NaN and
// infinities among them, repeated points giving zero directions), open or closed, built for both
// sides and probed around a fuzzed focus index, against a stand-in checkWall whose answers (hit,
// wall bit, depth, NaN too) come from the input. A path under 2 points builds nothing; every
// other file is the header and 16 bytes a point, its header words as the path reader expects and
// read back by cPathUtil::loadFromMemory; the probes are 20 per point and side at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/cPathUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "course/cCrsColliResult.h"
#include "devtools/SidePath.h"

namespace {

using _sSerial::_sVector3d;

// The input's bytes after the path, handed out as the answers of the stand-in checkWall; once
// they run out every answer is "no hit".
struct Answers
{
    const uint8_t* data;
    size_t size;
    size_t at;
    long calls;
};

bool fakeCheckWall(void* context, cCrsColliResult* result, const _sVector3d&, const _sVector3d&)
{
    auto* answers = static_cast<Answers*>(context);
    ++answers->calls;
    if (answers->size - answers->at < 5)
        return false;
    const uint8_t* a = answers->data + answers->at;
    answers->at += 5;
    float depth = 0.0f;
    std::memcpy(&depth, a + 1, sizeof depth);
    result->fDistance = depth;
    result->ulAttribute = (a[0] & 2) ? 0x8000u : 0u;
    return (a[0] & 1) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t count = data[0] % 4;
    const bool closed = (data[0] & 4) != 0;
    const int32_t focus = int32_t(int8_t(data[1]));
    size_t at = 2;
    std::vector<_sVector3d> points;
    for (uint32_t i = 0; i < count && size - at >= 12; ++i, at += 12) {
        float v[3];
        std::memcpy(v, data + at, sizeof v);
        points.emplace_back(v[0], v[1], v[2]);
    }
    const SidePath::Centre centre{points.data(), int32_t(points.size()), closed};

    for (int32_t side = 0; side < 2; ++side) {
        Answers answers{data, size, at, 0};
        std::vector<uint8_t> file;
        const bool built = SidePath::build(centre, side, fakeCheckWall, &answers, &file);
        if (built != (points.size() >= size_t(SidePath::kMIN_POINTS)))
            std::abort();
        if (!built) {
            if (!file.empty() || answers.calls != 0)
                std::abort();
            continue;
        }
        const uint32_t n = uint32_t(points.size());
        if (file.size() != SidePath::kHEADER_BYTES + SidePath::kRECORD_BYTES * n
            || nuvo::loadLE<uint32_t>(file.data() + 8) != SidePath::kRECORD_BYTES * n
            || nuvo::loadLE<uint32_t>(file.data() + 12) != n
            || answers.calls > long(n) * SidePath::kPROBES)
            std::abort();
        cPathUtil path;
        if (!path.loadFromMemory(file.data(), file.size()) || path.pointCount != int32_t(n))
            std::abort();
    }

    Answers answers{data, size, at, 0};
    std::vector<SidePath::Probe> probes;
    SidePath::probeFocus(centre, focus, fakeCheckWall, &answers, &probes);
    const size_t most = points.empty() ? 0 : size_t(SidePath::kFOCUS_POINTS) * 2 * 20;
    if (probes.size() > most || (points.empty() && answers.calls != 0))
        std::abort();
    const int32_t moved = SidePath::moveFocus(focus, -1, int32_t(points.size()));
    if (moved < 0 || (!points.empty() && moved >= int32_t(points.size())))
        std::abort();
    return 0;
}
