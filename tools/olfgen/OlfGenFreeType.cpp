/*
 * Converts a TrueType or OpenType font into a FontSpec that the olfgen writer can encode.
 * convertFont fixes the target em size and ascender first, because scaling and the trial encoding
 * both depend on them. For each character code, FreeType then replays the unscaled outline through
 * four callbacks, which share a Decomposer and append rounded points to the glyph's contours. Stem
 * detection, when requested, works on those finished contours. A glyph joins the spec only if
 * encodeCharstring accepts it; otherwise it is counted as skipped.
 */
#include "tools/olfgen/OlfGenFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>

namespace olfgen {

namespace {

// State passed through FreeType's user pointer. It borrows the contour vector, so the glyph must
// stay in place until decomposition ends.
struct Decomposer
{
    double scale;
    std::vector<Contour>* contours;

    Point at(const FT_Vector* v, bool on) const
    {
        // Each absolute coordinate is rounded on its own, so errors do not add up along a contour.
        // From 2048 to 256 units the scale is 0.125, and 1229 becomes 153.625, then 154.
        return {static_cast<int32_t>(std::lround(double(v->x) * scale)),
                static_cast<int32_t>(std::lround(double(v->y) * scale)), on};
    }
};

int moveTo(const FT_Vector* to, void* user)
{
    Decomposer* d = static_cast<Decomposer*>(user);
    // FreeType starts every contour with a move, so the other callbacks can rely on back() being
    // valid.
    d->contours->push_back({});
    d->contours->back().points.push_back(d->at(to, true));
    // A nonzero return would stop the decomposition.
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    Decomposer* d = static_cast<Decomposer*>(user);
    d->contours->back().points.push_back(d->at(to, true));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    Decomposer* d = static_cast<Decomposer*>(user);
    // The control is stored alone between on-curve points, which marks it as quadratic; two
    // adjacent off-curve points would read as a cubic.
    d->contours->back().points.push_back(d->at(control, false));
    d->contours->back().points.push_back(d->at(to, true));
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    Decomposer* d = static_cast<Decomposer*>(user);
    d->contours->back().points.push_back(d->at(c1, false));
    d->contours->back().points.push_back(d->at(c2, false));
    d->contours->back().points.push_back(d->at(to, true));
    return 0;
}

// A straight axis-parallel edge: its fixed coordinate, its span on the other axis and its
// direction along that axis.
struct Edge
{
    int32_t at;
    int32_t lo;
    int32_t hi;
    bool increasing;
};

// Stems from pairs of antiparallel straight edges that face each other across at most
// maxWidth units with ink between them, the longest shared spans first, without overlapping an
// accepted stem. With TrueType's winding (ink on the right of the direction of travel) the lower
// edge of a vertical stem runs up and the lower edge of a horizontal stem runs towards -x.
std::vector<Stem> pairEdges(const std::vector<Edge>& edges, bool lowerIncreasing, int32_t maxWidth,
                            size_t maxStems)
{
    struct Candidate
    {
        int32_t position, width, overlap;
    };
    std::vector<Candidate> candidates;
    for (const Edge& a : edges) {
        for (const Edge& b : edges) {
            // Here a is the lower edge and b the upper one. The opposite direction test admits a
            // pair in one order only.
            if (a.increasing != lowerIncreasing || b.increasing == lowerIncreasing || b.at <= a.at
                || b.at - a.at > maxWidth)
                continue;
            const int32_t overlap = std::min(a.hi, b.hi) - std::max(a.lo, b.lo);
            // The shared span must exceed the width. Edges at 20 and 60 spanning 0..200 and
            // 50..180 share 130, more than 40, so they form a stem. Spans that do not meet give a
            // negative overlap and fail too.
            if (overlap > b.at - a.at)
                candidates.push_back({a.at, b.at - a.at, overlap});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return x.overlap != y.overlap ? x.overlap > y.overlap : x.position < y.position;
    });
    std::vector<Stem> stems;
    for (const Candidate& c : candidates) {
        if (stems.size() >= maxStems)
            break;
        bool clashes = false;
        // The strict comparisons let stems touch: 20..60 and 60..90 do not clash. A repeated
        // candidate clashes with its accepted twin and is dropped.
        for (const Stem& s : stems)
            clashes =
                clashes || (c.position < s.position + s.width && s.position < c.position + c.width);
        if (!clashes)
            stems.push_back({c.position, c.width});
    }
    // Acceptance ran by overlap, so the result is put back in ascending position.
    std::sort(stems.begin(), stems.end(),
              [](const Stem& x, const Stem& y) { return x.position < y.position; });
    return stems;
}

void detectStems(Glyph* glyph, int32_t unitsPerEm)
{
    std::vector<Edge> vertical;
    std::vector<Edge> horizontal;
    for (const Contour& c : glyph->contours) {
        const size_t n = c.points.size();
        for (size_t i = 0; i < n; ++i) {
            const Point& p = c.points[i];
            // The index wraps to include the implicit closing edge.
            const Point& q = c.points[(i + 1) % n];
            // An edge next to a control point belongs to a curve and cannot bound a stem here.
            if (!p.on || !q.on)
                continue;
            if (p.x == q.x && p.y != q.y)
                vertical.push_back({p.x, std::min(p.y, q.y), std::max(p.y, q.y), q.y > p.y});
            else if (p.y == q.y && p.x != q.x)
                horizontal.push_back({p.y, std::min(p.x, q.x), std::max(p.x, q.x), q.x > p.x});
        }
    }
    // For 256 units per em, stems may be up to 64 wide.
    const int32_t maxWidth = unitsPerEm / 4;
    glyph->vstems = pairEdges(vertical, true, maxWidth, 8);
    glyph->hstems = pairEdges(horizontal, false, maxWidth, 8);
}

} // namespace

const char* defaultFontPath()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool convertFont(const char* fontPath, const ConvertOptions& options, ConvertResult* result,
                 std::string* error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        FT_Done_FreeType(library);
        *error = std::string("cannot open the font ") + fontPath;
        return false;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    const bool is1K = options.variant == Variant::OneK;
    FontSpec spec = is1K ? oneKSpec() : normalSpec();
    if (options.unitsPerEm > 0)
        spec.unitsPerEm = options.unitsPerEm;
    const double scale = double(spec.unitsPerEm) / double(face->units_per_EM);
    // The ascender sets the vertical window of the normal coding. With 256 units and an ascender
    // of 238, y may run from -18 to 237.
    spec.ascender = static_cast<int16_t>(std::lround(double(face->ascender) * scale));
    spec.encoding = TextEncoding::Unicode;
    spec.name = std::string(face->family_name ? face->family_name : "converted");
    if (spec.name.size() > 63)
        spec.name.resize(63);
    spec.notice = "converted from " + std::string(fontPath);

    // A caller's list must hold each code once, since FontSpec needs unique codes and repeats are
    // not filtered here.
    std::vector<uint32_t> codes = options.codes;
    if (codes.empty()) {
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
             code = FT_Get_Next_Char(face, code, &index)) {
            // The charmap walk ascends, so no later code can fit; a caller's list may be in any
            // order, hence the continue in the loop below.
            if (code > 0xFFFE)
                break;
            codes.push_back(static_cast<uint32_t>(code));
            // The limit counts codes collected, so glyphs skipped later are not replaced.
            if (codes.size() >= options.maxGlyphs)
                break;
        }
    }
    result->sourceUnitsPerEm = face->units_per_EM;
    result->skipped = 0;
    const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (uint32_t code : codes) {
        if (code > 0xFFFE)
            continue;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 means the font has no glyph for the code. Loading without scaling keeps outline
        // and advance in font units, as the scale factor expects.
        if (index == 0
            || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)
                   != 0
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            ++result->skipped;
            continue;
        }
        Glyph glyph;
        glyph.code = static_cast<uint16_t>(code);
        glyph.advance =
            static_cast<int32_t>(std::lround(double(face->glyph->metrics.horiAdvance) * scale));
        Decomposer d{scale, &glyph.contours};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
        // The decomposition repeats a contour's start as its last point; the writer closes
        // contours itself.
        for (Contour& c : glyph.contours) {
            // The test runs on rounded coordinates. When a curve ends at the start, its controls
            // stay last and the wrap to the first point completes it.
            if (c.points.size() > 1 && c.points.back().on && c.points.back().x == c.points.front().x
                && c.points.back().y == c.points.front().y)
                c.points.pop_back();
        }
        if (options.detectStems)
            detectStems(&glyph, spec.unitsPerEm);
        // The trial output is discarded; it keeps one glyph that cannot be encoded from failing a
        // later build of the whole font.
        std::vector<uint8_t> probe;
        std::string why;
        if (!encodeCharstring(spec, glyph, &probe, &why)) {
            ++result->skipped;
            continue;
        }
        spec.glyphs.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    result->spec = std::move(spec);
    // Success means the font was opened and walked; the spec may still hold no glyphs.
    return true;
}

} // namespace olfgen
