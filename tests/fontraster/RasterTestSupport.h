#pragma once
// Helpers of the rasteriser's tests: outlines written point by point in 26.6, a cell store, a
// sink that records every call, and a clipping pixel map that reads back what was drawn.
#include "fontraster/CArray.h"
#include "fontraster/CgOutline.h"
#include "fontraster/CgSweptPixelMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rastertest {

// An outline the test owns; coordinates are 26.6 as they reach the rasteriser.
struct Outline
{
    tagCgOutline o{};
    Outline() { fgOut_ct(&o, 1000, nullptr); }
    ~Outline() { fgOut_dt(&o); }
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    void begin(int32_t x, int32_t y)
    {
        contour_ = fgOutAddContour(&o);
        ASSERT_GE(contour_, 0);
        add(kGlPtMove, x, y);
    }
    void line(int32_t x, int32_t y) { add(kGlPtLine, x, y); }
    void cubic(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y)
    {
        add(kGlPtCubic, x, y, c1x, c1y, c2x, c2y);
    }
    void quadratic(int32_t cx, int32_t cy, int32_t x, int32_t y)
    {
        add(kGlPtQuadratic, x, y, cx, cy);
    }
    void point(int32_t type, int32_t x, int32_t y) { add(type, x, y); }
    // A closed polygon: move to the first corner, lines to the others and back.
    void polygon(const std::vector<std::pair<int32_t, int32_t>>& corners)
    {
        begin(corners[0].first, corners[0].second);
        for (size_t i = 1; i < corners.size(); ++i)
            line(corners[i].first, corners[i].second);
        line(corners[0].first, corners[0].second);
    }
    // Axis-aligned rectangle, counter-clockwise (y up) or clockwise.
    void rect(int32_t left, int32_t bottom, int32_t right, int32_t top,
              bool counterClockwise = true)
    {
        if (counterClockwise)
            polygon({{left, bottom}, {right, bottom}, {right, top}, {left, top}});
        else
            polygon({{left, bottom}, {left, top}, {right, top}, {right, bottom}});
    }

private:
    void add(int32_t type, int32_t x, int32_t y, int32_t c1x = 0, int32_t c1y = 0, int32_t c2x = 0,
             int32_t c2y = 0)
    {
        tagCgPoint p = fGlPt_ct();
        p.type = type;
        p.x = x;
        p.y = y;
        p.c1x = c1x;
        p.c1y = c1y;
        p.c2x = c2x;
        p.c2y = c2y;
        ASSERT_EQ(fgOutInsertPoint(&o, static_cast<uint32_t>(contour_), 0xFFFFFFFFu, &p, nullptr),
                  0);
    }
    int32_t contour_ = -1;
};

// The cell store the callers use: a dynamic array.
struct Store
{
    tagCDynamicArray a{};
    explicit Store(uint32_t initial = 64, uint32_t step = 64)
    {
        f_dy_ar_ct(&a, 8, initial, step, 0);
    }
    ~Store() { a.base.base.vt->dt(&a.base.base); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    tagCStaticArray* get() { return &a.base; }
    uint32_t count() const { return a.base.base.count; }
    template <class Cell>
    Cell at(uint32_t i) const
    {
        Cell c;
        std::memcpy(&c, a.base.storage + 8 * static_cast<size_t>(i), sizeof c);
        return c;
    }
};

// Records every call in order, e.g. "point 0 0", "skip 1", "gray 4095", "on", "ison", and with
// the run call "run 1 3: 4095 64" (first pixel, row: the levels).
struct RecordingSink
{
    tagCgSweptPixelMap base;
    std::vector<std::string> calls;
    int32_t onAnswer = 0;

    explicit RecordingSink(bool runs = false) { base.vt = runs ? &runTable : &table; }
    tagCgSweptPixelMap* get() { return &base; }

    static RecordingSink* self(tagCgSweptPixelMap* s)
    {
        return reinterpret_cast<RecordingSink*>(s);
    }
    static void dt(tagCgSweptPixelMap*) {}
    static void point(tagCgSweptPixelMap* s, int32_t x, int32_t y)
    {
        self(s)->calls.push_back("point " + std::to_string(x) + " " + std::to_string(y));
    }
    static void skip(tagCgSweptPixelMap* s, int32_t n)
    {
        self(s)->calls.push_back("skip " + std::to_string(n));
    }
    static void gray(tagCgSweptPixelMap* s, uint16_t level)
    {
        self(s)->calls.push_back("gray " + std::to_string(level));
    }
    static void on(tagCgSweptPixelMap* s) { self(s)->calls.push_back("on"); }
    static int32_t isOn(tagCgSweptPixelMap* s)
    {
        self(s)->calls.push_back("ison");
        return self(s)->onAnswer;
    }
    static void run(tagCgSweptPixelMap* s, int32_t x, int32_t y, const uint16_t* levels,
                    int32_t count)
    {
        std::string call = "run " + std::to_string(x) + " " + std::to_string(y) + ":";
        for (int32_t k = 0; k < count; ++k)
            call += " " + std::to_string(levels[k]);
        self(s)->calls.push_back(call);
    }
    static constexpr sgSweptPixelMapTable table = {dt, point, skip, gray, on, isOn, nullptr};
    static constexpr sgSweptPixelMapTable runTable = {dt, point, skip, gray, on, isOn, run};
};

// A pixel map over the box [x0, x0 + width) x [y0, y0 + height) of the y-up grid, levels 0..4095
// (onPixel writes 4095). Writes outside the box are counted and dropped, as the callers' sinks
// clip; isOn reports the current pixel. Made with runs, it takes the run call too (a level 0
// leaves its pixel) and counts the calls that break its contract (an empty run, a level beyond
// full) for the test to check.
struct PixelMap
{
    tagCgSweptPixelMap base;
    int32_t x0, y0, width, height;
    std::vector<uint16_t> levels;
    int32_t cx = 0, cy = 0;
    int32_t outside = 0;  // writes that fell outside the box
    int32_t runCalls = 0; // calls of the run call
    int32_t badRuns = 0;  // runs without pixels or with a level beyond full

    PixelMap(int32_t left, int32_t bottom, int32_t w, int32_t h, bool runs = false)
        : x0(left), y0(bottom), width(w), height(h), levels(static_cast<size_t>(w) * h, 0)
    {
        base.vt = runs ? &runTable : &table;
    }
    tagCgSweptPixelMap* get() { return &base; }
    bool inside(int32_t x, int32_t y) const
    {
        return x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
    }
    uint16_t at(int32_t x, int32_t y) const
    {
        return inside(x, y) ? levels[static_cast<size_t>(y - y0) * width + (x - x0)] : 0;
    }
    void clear() { std::memset(levels.data(), 0, levels.size() * sizeof(uint16_t)); }
    bool samePicture(const PixelMap& other) const
    {
        return levels.size() == other.levels.size()
               && std::memcmp(levels.data(), other.levels.data(), levels.size() * 2) == 0;
    }
    int64_t sum() const
    {
        int64_t s = 0;
        for (uint16_t v : levels)
            s += v;
        return s;
    }
    int32_t setCount() const
    {
        int32_t n = 0;
        for (uint16_t v : levels)
            n += v != 0;
        return n;
    }
    // Rows top first, '#' for set, '.' for clear (one-bit pictures in the tests).
    std::string picture() const
    {
        std::string s;
        for (int32_t y = y0 + height - 1; y >= y0; --y) {
            for (int32_t x = x0; x < x0 + width; ++x)
                s += at(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    static PixelMap* self(tagCgSweptPixelMap* s) { return reinterpret_cast<PixelMap*>(s); }
    void write(uint16_t level)
    {
        if (!inside(cx, cy)) {
            ++outside;
            return;
        }
        levels[static_cast<size_t>(cy - y0) * width + (cx - x0)] = level;
    }
    static void dt(tagCgSweptPixelMap*) {}
    static void point(tagCgSweptPixelMap* s, int32_t x, int32_t y)
    {
        self(s)->cx = x;
        self(s)->cy = y;
    }
    static void skip(tagCgSweptPixelMap* s, int32_t n) { self(s)->cx += n; }
    static void gray(tagCgSweptPixelMap* s, uint16_t level) { self(s)->write(level); }
    static void on(tagCgSweptPixelMap* s) { self(s)->write(kCgGrayFull); }
    static int32_t isOn(tagCgSweptPixelMap* s)
    {
        return self(s)->at(self(s)->cx, self(s)->cy) != 0;
    }
    static void run(tagCgSweptPixelMap* s, int32_t x, int32_t y, const uint16_t* levels,
                    int32_t count)
    {
        PixelMap* m = self(s);
        ++m->runCalls;
        m->badRuns += count <= 0 ? 1 : 0;
        m->cy = y;
        for (int32_t k = 0; k < count; ++k) {
            m->badRuns += levels[k] > kCgGrayFull ? 1 : 0;
            m->cx = x + k;
            if (levels[k] != 0)
                m->write(levels[k]);
        }
    }
    static constexpr sgSweptPixelMapTable table = {dt, point, skip, gray, on, isOn, nullptr};
    static constexpr sgSweptPixelMapTable runTable = {dt, point, skip, gray, on, isOn, run};
};

} // namespace rastertest
