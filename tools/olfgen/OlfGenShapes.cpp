/*
 * Builds simple glyph outlines from a few measurements in font units, without reading a font file.
 * The builders share one rectangle maker and one advance rule, and keep no state between calls.
 * Stem hints are recorded by the stem builder alone; the other shapes carry outlines only.
 */
#include "tools/olfgen/OlfGen.h"

#include <algorithm>
#include <cmath>

// Contours run clockwise with y up (outer) and counter-clockwise (counters), as in TrueType
// fonts, so that shapes defined here and converted glyphs wind alike.

namespace olfgen {

namespace {

Contour rectangle(int32_t left, int32_t bottom, int32_t right, int32_t top, bool clockwise)
{
    Contour c;
    if (clockwise)
        c.points = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    else
        c.points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    return c;
}

// An advance of 0 asks for a derived one that repeats the left margin on the right: left 2 and
// right 12 give 14. A negative left adds no margin.
int32_t defaultAdvance(int32_t advance, int32_t left, int32_t right)
{
    return advance != 0 ? advance : right + std::max(left, 0);
}

} // namespace

Glyph squareGlyph(uint16_t code, int32_t left, int32_t bottom, int32_t right, int32_t top,
                  int32_t advance)
{
    Glyph g;
    g.code = code;
    g.advance = defaultAdvance(advance, left, right);
    g.contours.push_back(rectangle(left, bottom, right, top, true));
    return g;
}

Glyph counterGlyph(uint16_t code, int32_t left, int32_t bottom, int32_t right, int32_t top,
                   int32_t wall, int32_t advance)
{
    Glyph g = squareGlyph(code, left, bottom, right, top, advance);
    // The reversed winding cuts the hole under a nonzero fill. Twice the wall must stay below both
    // width and height, or the inner rectangle collapses or flips.
    g.contours.push_back(rectangle(left + wall, bottom + wall, right - wall, top - wall, false));
    return g;
}

Glyph stemsGlyph(uint16_t code, const std::vector<int32_t>& lefts, int32_t width, int32_t bottom,
                 int32_t top, bool crossbar, int32_t advance)
{
    Glyph g;
    g.code = code;
    // Starting at the first stem rather than 0 keeps the extent tight; an empty list leaves a
    // blank glyph.
    int32_t lo = lefts.empty() ? 0 : lefts.front();
    int32_t hi = lo;
    for (int32_t left : lefts) {
        g.contours.push_back(rectangle(left, bottom, left + width, top, true));
        // Hints follow the order of lefts, neither sorted nor merged.
        g.vstems.push_back({left, width});
        lo = std::min(lo, left);
        hi = std::max(hi, left + width);
    }
    if (crossbar && !lefts.empty()) {
        // Centres the bar: bottom 0, top 10 and width 2 put it from 4 to 6. It overlaps the stems
        // as a separate contour of the same winding.
        const int32_t barBottom = (bottom + top - width) / 2;
        g.contours.push_back(rectangle(lo, barBottom, hi, barBottom + width, true));
        g.hstems.push_back({barBottom, width});
    }
    g.advance = defaultAdvance(advance, lo, hi);
    return g;
}

Glyph curveGlyph(uint16_t code, int32_t centreX, int32_t centreY, int32_t radius, int32_t advance)
{
    // 0.5523: the control distance of a cubic quarter circle.
    const int32_t k = static_cast<int32_t>(std::lround(radius * 0.5523));
    const int32_t cx = centreX, cy = centreY, r = radius;
    Glyph g;
    g.code = code;
    g.advance = defaultAdvance(advance, cx - r, cx + r);
    Contour c;
    // Clockwise from the top, each on-curve point is followed by two controls; the last pair leads
    // back to the first point. Radius 100 gives k = 55.
    c.points = {
        {cx, cy + r, true}, {cx + k, cy + r, false}, {cx + r, cy + k, false},
        {cx + r, cy, true}, {cx + r, cy - k, false}, {cx + k, cy - r, false},
        {cx, cy - r, true}, {cx - k, cy - r, false}, {cx - r, cy - k, false},
        {cx - r, cy, true}, {cx - r, cy + k, false}, {cx - k, cy + r, false},
    };
    g.contours.push_back(c);
    return g;
}

} // namespace olfgen
