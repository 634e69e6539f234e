#pragma once
// Outlines, stem stores and failing memory hooks for the tests of the scalers, the stem-hint
// store and the charstring interpreters.
#include "fontraster/CArray.h"
#include "fontraster/CgOutline.h"
#include "fontraster/PIHooks.h"
#include "fontraster/ffSH.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scalertest {

// A corner of a polygon in font units; the support stores it x 64.
struct Corner
{
    int32_t x, y;
};

// An outline that the test owns and destroys.
struct Outline
{
    tagCgOutline o{};
    explicit Outline(int32_t unitsPerEm = 1000) { fgOut_ct(&o, unitsPerEm, nullptr); }
    ~Outline() { fgOut_dt(&o); }
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    // A closed polygon: a move, lines, and a closing line back to the first corner, as the
    // interpreter ports leave a contour.
    uint32_t polygon(const std::vector<Corner>& corners)
    {
        const int32_t c = fgOutAddContour(&o);
        EXPECT_GE(c, 0);
        for (size_t i = 0; i <= corners.size(); ++i) {
            const Corner& k = corners[i % corners.size()];
            tagCgPoint p = fGlPt_ct();
            p.type = i == 0 ? kGlPtMove : kGlPtLine;
            p.x = k.x * 64;
            p.y = k.y * 64;
            EXPECT_EQ(fgOutInsertPoint(&o, uint32_t(c), 0xFFFFFFFF, &p, nullptr), 0);
        }
        return uint32_t(c);
    }

    // A counter-clockwise rectangle (outer contours run counter-clockwise).
    uint32_t box(int32_t left, int32_t bottom, int32_t right, int32_t top)
    {
        return polygon({{left, bottom}, {right, bottom}, {right, top}, {left, top}});
    }

    void append(uint32_t contour, const tagCgPoint& p)
    {
        EXPECT_EQ(fgOutInsertPoint(&o, contour, 0xFFFFFFFF, &p, nullptr), 0);
    }

    const tagCgPoint& at(uint32_t contour, uint32_t i) { return fgOutGetArray(&o, contour)[i]; }
    std::vector<tagCgPoint> points(uint32_t contour)
    {
        const tagCgPoint* p = fgOutGetArray(&o, contour);
        return std::vector<tagCgPoint>(p, p + fgOutSize(&o, contour));
    }
};

// An outline over a static array of N points that the test holds: it cannot grow.
template <uint32_t N>
struct FixedOutline
{
    tagCgPoint storage[N];
    tagCStaticArray points;
    tagCgOutline o;
    FixedOutline()
    {
        EXPECT_EQ(f_stat_ar_ct_2(&points, sizeof(tagCgPoint), N, storage), 0);
        EXPECT_EQ(fgOut_ct(&o, 1000, &points), 0);
    }
    ~FixedOutline() { fgOut_dt(&o); }
    FixedOutline(const FixedOutline&) = delete;
    FixedOutline& operator=(const FixedOutline&) = delete;
};

// A stem-hint store that the test owns and destroys.
struct Stems
{
    ffSH s{};
    Stems() { EXPECT_EQ(ffSH_ct(&s), 0); }
    ~Stems() { s.base.vt->dt(&s.base); }
    Stems(const Stems&) = delete;
    Stems& operator=(const Stems&) = delete;

    // Position and width in font units.
    int32_t h(int32_t position, int32_t width)
    {
        return ffSHAppendStem(&s, fStem{position * 64, width * 64}, 0);
    }
    int32_t v(int32_t position, int32_t width)
    {
        return ffSHAppendStem(&s, fStem{position * 64, width * 64}, 1);
    }
    tagCfHint* hint() { return &s.base; }
};

// Memory hooks that refuse every allocation after the first `allowed` ones while installed.
class FailingMemory
{
public:
    explicit FailingMemory(int32_t allowed) : allowed_(allowed)
    {
        hooks_.alloc = [](void* user, size_t size) -> void* {
            auto* self = static_cast<FailingMemory*>(user);
            if (self->allowed_-- <= 0)
                return nullptr;
            return NuvoMemAlloc(size);
        };
        hooks_.realloc = [](void* user, size_t size, void* block) -> void* {
            auto* self = static_cast<FailingMemory*>(user);
            if (self->allowed_-- <= 0)
                return nullptr;
            return NuvoMemRealloc(size, block);
        };
        hooks_.free = [](void*, void* block) { NuvoMemFree(block); };
        hooks_.user = this;
        PISetMemoryHooks(&hooks_);
    }
    ~FailingMemory() { PISetMemoryHooks(nullptr); }
    FailingMemory(const FailingMemory&) = delete;
    FailingMemory& operator=(const FailingMemory&) = delete;

private:
    tagPIMemoryHooks hooks_{};
    int32_t allowed_;
};

} // namespace scalertest
