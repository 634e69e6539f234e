#include "tools/olfgen/OlfGen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace olfgen {

namespace {

constexpr uint32_t kHeaderSize = 1556;
constexpr uint32_t kSectionHeaderSize = 84;
constexpr uint32_t kDirectorySize = 2048;
constexpr uint32_t kOffsetMask = 0xFFFFF;
constexpr int32_t k1KMin = -1024;
constexpr int32_t k1KMax = 1023;

void putBE32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

void appendBE32(std::vector<uint8_t>& out, uint32_t value)
{
    out.resize(out.size() + 4);
    putBE32(out, out.size() - 4, value);
}

struct XY
{
    double x;
    double y;
};

enum class SegKind { Move, Line, Cubic };

struct Segment
{
    SegKind kind;
    XY c1, c2, end;
};

XY toXY(const Point& p)
{
    return {double(p.x), double(p.y)};
}

// The contour as a move and segments; quadratic controls become cubic ones. The closing
// segment back to the start is kept when it is a curve and dropped when it is a line (the
// interpreter's port closes with a line).
bool contourSegments(const Contour& contour, std::vector<Segment>* out, std::string* error)
{
    const std::vector<Point>& pts = contour.points;
    const size_t n = pts.size();
    if (n == 0)
        return true;
    size_t startIndex = n;
    for (size_t i = 0; i < n; ++i) {
        if (pts[i].on) {
            startIndex = i;
            break;
        }
    }
    // Walk the ring from an on-curve point; a ring of off-curve points (quadratic only) starts
    // at the midpoint of its first two controls.
    std::vector<Point> ring;
    if (startIndex == n) {
        Point mid{(pts[0].x + pts[1 % n].x) / 2, (pts[0].y + pts[1 % n].y) / 2, true};
        ring.push_back(mid);
        for (size_t i = 1; i <= n; ++i)
            ring.push_back(pts[i % n]);
    } else {
        for (size_t i = 0; i < n; ++i)
            ring.push_back(pts[(startIndex + i) % n]);
    }
    ring.push_back(ring.front());
    XY current = toXY(ring.front());
    out->push_back({SegKind::Move, {}, {}, current});
    size_t i = 1;
    while (i < ring.size()) {
        if (ring[i].on) {
            const XY end = toXY(ring[i]);
            // The closing line back to the start is the port's.
            if (i + 1 < ring.size() && (end.x != current.x || end.y != current.y))
                out->push_back({SegKind::Line, {}, {}, end});
            current = end;
            ++i;
            continue;
        }
        // Off-curve: two controls followed by an on-curve point form a cubic; otherwise a run of
        // quadratic controls with implied on-curve midpoints.
        const XY c = toXY(ring[i]);
        if (i + 1 >= ring.size()) {
            *error = "contour ends in an off-curve point";
            return false;
        }
        if (!ring[i + 1].on && i + 2 < ring.size() && ring[i + 2].on) {
            const XY c2 = toXY(ring[i + 1]);
            const XY end = toXY(ring[i + 2]);
            out->push_back({SegKind::Cubic, c, c2, end});
            current = end;
            i += 3;
            continue;
        }
        XY end;
        if (ring[i + 1].on) {
            end = toXY(ring[i + 1]);
            i += 2;
        } else {
            const XY next = toXY(ring[i + 1]);
            end = {(c.x + next.x) / 2, (c.y + next.y) / 2};
            i += 1;
        }
        const XY c1 = {current.x + 2.0 / 3.0 * (c.x - current.x),
                       current.y + 2.0 / 3.0 * (c.y - current.y)};
        const XY c2 = {end.x + 2.0 / 3.0 * (c.x - end.x), end.y + 2.0 / 3.0 * (c.y - end.y)};
        out->push_back({SegKind::Cubic, c1, c2, end});
        current = end;
    }
    return true;
}

int32_t roundI(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

int32_t clampI(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

uint32_t maskNibbles(size_t stems)
{
    return stems == 0 ? 1u : static_cast<uint32_t>(((stems - 1) >> 2) + 1);
}

void writeMask(NibbleWriter& w, const std::vector<bool>& bits, size_t stems)
{
    const uint32_t nibbles = maskNibbles(stems);
    for (uint32_t k = 0; k < nibbles; ++k) {
        unsigned value = 0;
        for (uint32_t b = 0; b < 4; ++b) {
            const size_t index = k * 4 + b;
            if (index < bits.size() && bits[index])
                value |= 8u >> b;
        }
        w.nibble(value);
    }
}

// The width nibble of a stem: a table entry, or 15 and an explicit value.
int32_t widthIndex(const FontSpec& spec, int32_t width)
{
    for (int32_t i = 0; i < 15; ++i) {
        if (spec.stemWidths[i] == width)
            return i;
    }
    return 15;
}

std::vector<const HintMask*> masksAt(const Glyph& glyph, size_t contour, size_t segment)
{
    std::vector<const HintMask*> found;
    for (const HintMask& m : glyph.masks) {
        if (m.contour == contour && m.segment == segment)
            found.push_back(&m);
    }
    return found;
}

bool encodeNormal(const FontSpec& spec, const Glyph& glyph, std::vector<uint8_t>* out,
                  std::string* error)
{
    const int32_t vOff = spec.unitsPerEm - spec.ascender;
    NibbleWriter w;
    w.byte(static_cast<unsigned>(clampI(glyph.advance, 0, 255)));
    const size_t stems = glyph.hstems.size() + glyph.vstems.size();
    for (int direction = 0; direction < 2; ++direction) {
        const std::vector<Stem>& list = direction == 0 ? glyph.hstems : glyph.vstems;
        if (list.empty())
            continue;
        if (list.size() > 255) {
            *error = "more than 255 stems in a block";
            return false;
        }
        w.nibble(static_cast<unsigned>(direction));
        w.byte(static_cast<unsigned>(list.size()));
        for (const Stem& s : list) {
            const int32_t stored = direction == 0 ? s.position + vOff : s.position;
            w.byte(static_cast<unsigned>(clampI(stored, 0, 255)));
            const int32_t index = widthIndex(spec, s.width);
            w.nibble(static_cast<unsigned>(index));
            if (index == 15) {
                if (s.width < 0 || s.width > 255) {
                    *error = "stem width outside 0..255 and not in the width table";
                    return false;
                }
                w.byte(static_cast<unsigned>(s.width));
            }
        }
    }
    auto X = [](double v) { return clampI(roundI(v), 0, 255); };
    auto Y = [&](double v) { return clampI(roundI(v) + vOff, 0, 255); };
    int32_t cx = 0;
    int32_t cy = 0; // stored units
    for (size_t c = 0; c < glyph.contours.size(); ++c) {
        std::vector<Segment> segments;
        if (!contourSegments(glyph.contours[c], &segments, error))
            return false;
        for (size_t s = 0; s < segments.size(); ++s) {
            for (const HintMask* m : masksAt(glyph, c, s)) {
                w.nibble(15);
                writeMask(w, m->bits, stems);
            }
            const Segment& seg = segments[s];
            const int32_t x = X(seg.end.x);
            const int32_t y = Y(seg.end.y);
            if (seg.kind == SegKind::Move) {
                w.nibble(7);
                w.byte(unsigned(x));
                w.byte(unsigned(y));
            } else if (seg.kind == SegKind::Line) {
                if (y == cy) {
                    w.nibble(5);
                    w.byte(unsigned(x));
                } else if (x == cx) {
                    w.nibble(6);
                    w.byte(unsigned(y));
                } else {
                    w.nibble(8);
                    w.byte(unsigned(x));
                    w.byte(unsigned(y));
                }
            } else {
                const int32_t x1 = X(seg.c1.x), y1 = Y(seg.c1.y);
                const int32_t x2 = X(seg.c2.x), y2 = Y(seg.c2.y);
                const int32_t d1 = x2 - x1, d2 = y2 - y1, d3 = x - x2, d4 = y - y2;
                const int32_t spread =
                    std::max({std::abs(d1), std::abs(d2), std::abs(d3), std::abs(d4)});
                const bool fits = d1 >= -64 && d2 >= -64 && d3 >= -64 && d4 >= -64 && spread <= 63;
                if (x1 == cx && y == y2) {
                    w.nibble(9);
                    w.byte(unsigned(y1));
                    w.byte(unsigned(x2));
                    w.byte(unsigned(y2));
                    w.byte(unsigned(x));
                } else if (y1 == cy && x == x2) {
                    w.nibble(10);
                    w.byte(unsigned(x1));
                    w.byte(unsigned(x2));
                    w.byte(unsigned(y2));
                    w.byte(unsigned(y));
                } else if (fits) {
                    // The narrowest packing whose signed fields hold every delta.
                    unsigned n = 7;
                    if (std::min({d1, d2, d3, d4}) >= -16 && std::max({d1, d2, d3, d4}) <= 15)
                        n = 5;
                    else if (std::min({d1, d2, d3, d4}) >= -32 && std::max({d1, d2, d3, d4}) <= 31)
                        n = 6;
                    w.nibble(19 - n);
                    w.byte(unsigned(x1));
                    w.byte(unsigned(y1));
                    const int32_t bias = 1 << (n - 1);
                    uint64_t packed = 0;
                    for (int32_t d : {d1, d2, d3, d4})
                        packed = packed << n | uint64_t(d + bias);
                    for (unsigned k = n; k-- > 0;)
                        w.nibble(unsigned(packed >> (4 * k)) & 0xF);
                } else {
                    w.nibble(11);
                    for (int32_t v : {x1, y1, x2, y2, x, y})
                        w.byte(unsigned(v));
                }
            }
            cx = x;
            cy = y;
        }
    }
    w.nibble(2);
    *out = w.finish();
    return true;
}

// 1K coding.

bool inRange1K(int32_t v)
{
    return v >= k1KMin && v <= k1KMax;
}

void splitCubic(const XY& p0, const Segment& s, Segment* a, Segment* b)
{
    auto mid = [](XY u, XY v) { return XY{(u.x + v.x) / 2, (u.y + v.y) / 2}; };
    const XY p01 = mid(p0, s.c1), p12 = mid(s.c1, s.c2), p23 = mid(s.c2, s.end);
    const XY p012 = mid(p01, p12), p123 = mid(p12, p23);
    const XY m = mid(p012, p123);
    *a = {SegKind::Cubic, p01, p012, m};
    *b = {SegKind::Cubic, p123, p23, s.end};
}

struct Writer1K
{
    NibbleWriter& w;
    int32_t cx = 0;
    int32_t cy = 0;

    bool line(int32_t x, int32_t y)
    {
        const int32_t dx = x - cx, dy = y - cy;
        const int32_t pieces =
            std::max(1, (std::max(std::abs(dx), std::abs(dy)) + k1KMax - 1) / k1KMax);
        for (int32_t k = 1; k <= pieces; ++k) {
            const int32_t tx = cx + (x - cx) * 1 / (pieces - k + 1);
            const int32_t ty = cy + (y - cy) * 1 / (pieces - k + 1);
            const int32_t ddx = tx - cx, ddy = ty - cy;
            if (ddy == 0) {
                w.nibble(5);
                w.number1K(ddx);
            } else if (ddx == 0) {
                w.nibble(6);
                w.number1K(ddy);
            } else {
                w.nibble(8);
                w.number1K(ddx);
                w.number1K(ddy);
            }
            cx = tx;
            cy = ty;
        }
        return true;
    }

    bool curve(const Segment& s, int depth, std::string* error)
    {
        const int32_t x1 = roundI(s.c1.x), y1 = roundI(s.c1.y);
        const int32_t x2 = roundI(s.c2.x), y2 = roundI(s.c2.y);
        const int32_t x3 = roundI(s.end.x), y3 = roundI(s.end.y);
        const int32_t d[6] = {x1 - cx, y1 - cy, x2 - x1, y2 - y1, x3 - x2, y3 - y2};
        bool fits = true;
        for (int32_t v : d)
            fits = fits && inRange1K(v);
        if (!fits) {
            if (depth > 8) {
                *error = "curve too long for the 1K coding";
                return false;
            }
            Segment a, b;
            splitCubic({double(cx), double(cy)}, s, &a, &b);
            return curve(a, depth + 1, error) && curve(b, depth + 1, error);
        }
        if (d[0] == 0 && d[5] == 0) {
            w.nibble(9);
            for (int32_t v : {d[1], d[2], d[3], d[4]})
                w.number1K(v);
        } else if (d[1] == 0 && d[4] == 0) {
            w.nibble(10);
            for (int32_t v : {d[0], d[2], d[3], d[5]})
                w.number1K(v);
        } else {
            w.nibble(11);
            for (int32_t v : d)
                w.number1K(v);
        }
        cx = x3;
        cy = y3;
        return true;
    }
};

bool encode1K(const FontSpec& spec, const Glyph& glyph, std::vector<uint8_t>* out,
              std::string* error)
{
    NibbleWriter w;
    w.byte(glyph.hintClass);
    const int32_t advance = clampI(glyph.advance, -2048, 1023);
    const uint32_t width = advance >= -1024 ? uint32_t(advance) & 0x7FF : uint32_t(advance) & 0xFFF;
    w.nibble(width >> 8);
    w.nibble((width >> 4) & 0xF);
    w.nibble(width & 0xF);
    const size_t stems = glyph.hstems.size() + glyph.vstems.size();
    for (int direction = 0; direction < 2; ++direction) {
        const std::vector<Stem>& list = direction == 0 ? glyph.hstems : glyph.vstems;
        if (list.empty())
            continue;
        if (list.size() > 255) {
            *error = "more than 255 stems in a block";
            return false;
        }
        w.nibble(static_cast<unsigned>(direction));
        w.byte(static_cast<unsigned>(list.size()));
        for (const Stem& s : list) {
            if (!inRange1K(s.position)) {
                *error = "stem position outside -1024..1023";
                return false;
            }
            w.number1K(s.position);
            const int32_t index = widthIndex(spec, s.width);
            w.nibble(static_cast<unsigned>(index));
            if (index == 15) {
                if (!inRange1K(s.width)) {
                    *error = "stem width outside -1024..1023";
                    return false;
                }
                w.number1K(s.width);
            }
        }
    }
    Writer1K pen{w};
    for (size_t c = 0; c < glyph.contours.size(); ++c) {
        std::vector<Segment> segments;
        if (!contourSegments(glyph.contours[c], &segments, error))
            return false;
        for (size_t s = 0; s < segments.size(); ++s) {
            for (const HintMask* m : masksAt(glyph, c, s)) {
                w.nibble(12);
                writeMask(w, m->bits, stems);
            }
            const Segment& seg = segments[s];
            const int32_t x = roundI(seg.end.x), y = roundI(seg.end.y);
            if (seg.kind == SegKind::Move) {
                const int32_t dx = x - pen.cx, dy = y - pen.cy;
                if (!inRange1K(dx) || !inRange1K(dy)) {
                    *error = "move too long for the 1K coding";
                    return false;
                }
                w.nibble(7);
                w.number1K(dx);
                w.number1K(dy);
                pen.cx = x;
                pen.cy = y;
            } else if (seg.kind == SegKind::Line) {
                pen.line(x, y);
            } else if (!pen.curve(seg, 0, error)) {
                return false;
            }
        }
    }
    w.nibble(2);
    *out = w.finish();
    return true;
}

void putText(std::vector<uint8_t>& file, size_t at, size_t fieldSize, const std::string& text,
             TextEncoding encoding)
{
    if (encoding == TextEncoding::ShiftJis) {
        const size_t n = std::min(text.size(), fieldSize - 1);
        std::memcpy(file.data() + at, text.data(), n);
        return;
    }
    // 8-bit characters widen to UTF-16 units, stored big-endian.
    const size_t units = std::min(text.size(), fieldSize / 2 - 1);
    for (size_t i = 0; i < units; ++i) {
        const uint16_t u = static_cast<uint8_t>(text[i]);
        file[at + 2 * i] = static_cast<uint8_t>(u >> 8);
        file[at + 2 * i + 1] = static_cast<uint8_t>(u);
    }
}

} // namespace

void NibbleWriter::nibble(unsigned value)
{
    value &= 0xF;
    if (count_ % 2 == 0)
        bytes_.push_back(static_cast<uint8_t>(value << 4));
    else
        bytes_.back() = static_cast<uint8_t>(bytes_.back() | value);
    ++count_;
}

void NibbleWriter::byte(unsigned value)
{
    nibble((value >> 4) & 0xF);
    nibble(value & 0xF);
}

void NibbleWriter::number1K(int32_t value)
{
    if (value >= -64 && value <= 63) {
        const unsigned bits = unsigned(value) & 0x7F;
        nibble(bits >> 4);
        nibble(bits & 0xF);
        return;
    }
    const unsigned bits = 0x800 | (unsigned(value) & 0x7FF);
    nibble(bits >> 8);
    nibble((bits >> 4) & 0xF);
    nibble(bits & 0xF);
}

std::vector<uint8_t> NibbleWriter::finish() const
{
    return bytes_;
}

FontSpec normalSpec()
{
    FontSpec spec;
    spec.variant = Variant::Normal;
    spec.unitsPerEm = 256;
    spec.ascender = 220;
    for (int32_t i = 0; i < 15; ++i)
        spec.stemWidths[i] = 10 * (i + 1);
    spec.zones.assign(16, {20, 20});
    spec.name = "olfgen normal";
    spec.notice = "generated by olfgen";
    return spec;
}

FontSpec oneKSpec()
{
    FontSpec spec = normalSpec();
    spec.variant = Variant::OneK;
    spec.unitsPerEm = 1000;
    spec.ascender = 800;
    spec.zones.assign(256, {80, 80});
    for (int32_t i = 0; i < 15; ++i)
        spec.stemWidths[i] = 40 * (i + 1);
    spec.name = "olfgen 1K";
    return spec;
}

bool encodeCharstring(const FontSpec& spec, const Glyph& glyph, std::vector<uint8_t>* out,
                      std::string* error)
{
    if (!glyph.rawCharstring.empty()) {
        *out = glyph.rawCharstring;
        return true;
    }
    return spec.variant == Variant::Normal ? encodeNormal(spec, glyph, out, error)
                                           : encode1K(spec, glyph, out, error);
}

bool build(const FontSpec& spec, std::vector<uint8_t>* file, std::string* error, Layout* layout)
{
    Layout local;
    Layout& lay = layout ? *layout : local;
    lay = Layout{};
    // Glyphs by page and code low byte: the order of glyph indices.
    std::map<uint16_t, const Glyph*> byCode;
    for (const Glyph& g : spec.glyphs) {
        if (!byCode.emplace(g.code, &g).second) {
            *error = "two glyphs with the code " + std::to_string(g.code);
            return false;
        }
        if (spec.variant == Variant::Normal && g.hintClass > 15) {
            *error = "hint class above 15 in the normal variant";
            return false;
        }
    }
    std::vector<uint8_t>& out = *file;
    out.assign(kHeaderSize, 0);
    const bool is1K = spec.variant == Variant::OneK;
    std::memcpy(out.data(), is1K ? "OLF1" : "OLFM", 4);
    putBE32(out, 4, spec.headerValue);
    putBE32(out, 8, kHeaderSize);
    putBE32(out, 12, static_cast<uint32_t>(spec.encoding));
    putText(out, 20, 512, spec.name, spec.encoding);
    putText(out, 532, 1024, spec.notice, spec.encoding);

    const uint32_t section = kHeaderSize;
    const uint32_t zonePairs = is1K ? 256 : 16;
    const uint32_t zoneOffset = kSectionHeaderSize;
    const uint32_t directoryOffset = zoneOffset + zonePairs * 8;
    lay.sectionOffset = section;
    lay.zoneOffset = zoneOffset;
    lay.directoryOffset = directoryOffset;

    std::vector<uint8_t> body(kSectionHeaderSize + zonePairs * 8 + kDirectorySize, 0);
    for (uint32_t z = 0; z < zonePairs && z < spec.zones.size(); ++z) {
        putBE32(body, zoneOffset + 8 * z, static_cast<uint32_t>(spec.zones[z].first));
        putBE32(body, zoneOffset + 8 * z + 4, static_cast<uint32_t>(spec.zones[z].second));
    }
    uint32_t largest = 0;
    for (uint32_t page = 0; page < 256; ++page) {
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> entries;
        std::vector<uint8_t> hintClasses;
        for (auto it = byCode.lower_bound(uint16_t(page << 8));
             it != byCode.end() && (it->first >> 8) == page; ++it) {
            std::vector<uint8_t> cs;
            if (!encodeCharstring(spec, *it->second, &cs, error)) {
                *error = "glyph " + std::to_string(it->first) + ": " + *error;
                return false;
            }
            largest = std::max<uint32_t>(largest, uint32_t(cs.size()));
            entries.emplace_back(uint8_t(it->first & 0xFF), std::move(cs));
            hintClasses.push_back(it->second->hintClass);
            lay.codesInIndexOrder.push_back(it->first);
        }
        const uint32_t tableOffset = uint32_t(body.size());
        const uint32_t count = uint32_t(entries.size());
        putBE32(body, kSectionHeaderSize + zonePairs * 8 + 8 * page, tableOffset);
        putBE32(body, kSectionHeaderSize + zonePairs * 8 + 8 * page + 4, count);
        lay.pageOffsets[page] = tableOffset;
        lay.pageCounts[page] = count;
        uint32_t charOffset = (count + 1) * 4;
        std::vector<uint8_t> table;
        std::vector<uint8_t> strings;
        for (uint32_t j = 0; j < count; ++j) {
            if (charOffset > kOffsetMask) {
                *error = "page " + std::to_string(page) + " exceeds the 20-bit offsets";
                return false;
            }
            const uint32_t cls = is1K ? 0 : hintClasses[j];
            appendBE32(table, uint32_t(entries[j].first) << 24 | cls << 20 | charOffset);
            strings.insert(strings.end(), entries[j].second.begin(), entries[j].second.end());
            charOffset += uint32_t(entries[j].second.size());
        }
        if (charOffset > kOffsetMask) {
            *error = "page " + std::to_string(page) + " exceeds the 20-bit offsets";
            return false;
        }
        appendBE32(table, charOffset);
        body.insert(body.end(), table.begin(), table.end());
        body.insert(body.end(), strings.begin(), strings.end());
    }
    putBE32(body, 0, zoneOffset);
    putBE32(body, 4, directoryOffset);
    putBE32(body, 8, static_cast<uint32_t>(spec.unitsPerEm));
    putBE32(body, 12, static_cast<uint32_t>(spec.ascender));
    for (int i = 0; i < 15; ++i)
        putBE32(body, 16 + 4 * i, static_cast<uint32_t>(spec.stemWidths[i]));
    putBE32(body, 76, uint32_t(byCode.size()));
    putBE32(body, 80, largest);
    lay.largestCharstring = largest;
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

} // namespace olfgen
