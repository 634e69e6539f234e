/*
 * Draws the sticker as palette indexes: a background pattern first, then each usable line of text
 * over it. For a line, render loads the font, sets size and decoration, and only then opens the
 * rasteriser, because the buffers are sized from those settings. Glyphs go from the rasteriser
 * into a cell, get their decoration there, and are merged into a line buffer of grey levels 0 to
 * 31. Those levels become indexes into 31 palette entries reserved for that line. paletteCount,
 * the next free entry, links the background to the lines.
 */
#include "player/card/cStickerRender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"
#include "text/CodeUtils.h"
#include "text/OlfFont.h"
#include "text/OlfRasterizer.h"

namespace {

constexpr size_t kMAX_FONT_FILE = 32u << 20;
// Both the stride of the line buffer and the column at which the pen stops drawing.
constexpr int kLINE_WIDTH = 512;

// Per layout and line: y, font size in pixels per em, shadow gap (0: the line is not used).
struct sLayoutLine
{
    int y, size, gap;
};
constexpr sLayoutLine kLAYOUTS[6][3] = {
    {{24, 16, 2}, {0, 0, 0}, {0, 0, 0}},     {{24, 47, 3}, {0, 0, 0}, {0, 0, 0}},
    {{8, 29, 2}, {54, 29, 2}, {0, 0, 0}},    {{8, 29, 2}, {54, 29, 2}, {0, 0, 0}},
    {{5, 16, 2}, {31, 29, 2}, {72, 16, 2}},  {{5, 16, 2}, {31, 29, 2}, {72, 16, 2}},
};

// Spreads coverage 1 to 255 over the levels 2 to 31 and keeps 0 as 0: 1 gives 2, 10 gives 3, and
// 255 gives 2 + 508 / 17 = 31. Level 1 stays free, so a decoration pixel can be told from the
// faintest glyph pixel.
struct GrayTable
{
    uint8_t v[256];
    constexpr GrayTable() : v()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = uint8_t(i == 0 ? 0 : 2 + 2 * (i - 1) / 17);
    }
};
constexpr GrayTable kGRAY;

// Folds unknown modes into 0, so that drawing, line width and placement agree on what counts as a
// thin edge.
int normalMode(int mode)
{
    return mode == cFontContainer::DECO_HOLLOW || mode == cFontContainer::DECO_SHADOW ? mode : 0;
}

} // namespace

// The macros spell out the 256 entries from the constexpr table, so the array needs no code at
// start-up.
const uint8_t cFontContainer::grayscltbl[256] = {
#define G(i) kGRAY.v[i]
#define G8(i) G(i), G(i + 1), G(i + 2), G(i + 3), G(i + 4), G(i + 5), G(i + 6), G(i + 7)
#define G64(i) G8(i), G8(i + 8), G8(i + 16), G8(i + 24), G8(i + 32), G8(i + 40), G8(i + 48), G8(i + 56)
    G64(0), G64(64), G64(128), G64(192)
#undef G64
#undef G8
#undef G
};

// Defined here because unique_ptr needs the complete Font and Rasterizer types to destroy them,
// and the header only declares those names.
cFontContainer::cFontContainer() = default;

cFontContainer::~cFontContainer()
{
    closeRender();
    close();
}

bool cFontContainer::open(const char* path)
{
    // The old font goes first: it was opened over fileBytes, which the assignment below replaces.
    close();
    std::string bytes;
    const cFileUtil::ReadResult read =
        path != nullptr ? cFileUtil::readFile(path, kMAX_FONT_FILE, &bytes) : cFileUtil::READ_CANNOT_OPEN;
    if (read != cFileUtil::READ_OK) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "[sticker] font %s: %s\n",
                                  path != nullptr ? path : "(none)", cFileUtil::describe(read));
        return false;
    }
    fileBytes.assign(bytes.begin(), bytes.end());
    if (!openMemory(fileBytes.data(), fileBytes.size())) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "[sticker] font %s: not a usable font\n",
                                  path);
        fileBytes.clear();
        return false;
    }
    return true;
}

bool cFontContainer::openMemory(const uint8_t* bytes, size_t size)
{
    // The size test comes before the comparisons, which read four bytes.
    if (bytes == nullptr || size < 4 || size > 0x7FFFFFFFu ||
        (std::memcmp(bytes, "OLF1", 4) != 0 && std::memcmp(bytes, "OLFM", 4) != 0))
        return false;
    font = std::make_unique<sarith::olf::Font>();
    // A font without a positive em size is refused, since scaling the ascender divides by it.
    if (!font->loadFromMemory(const_cast<uint8_t*>(bytes), unsigned(size), false) || !font->open() ||
        font->getUnitsPerEM() <= 0) {
        font.reset();
        return false;
    }
    opened = true;
    return true;
}

// The rasteriser was set up with a pointer to the font, so it is released before the font. May be
// called repeatedly; with no font it only clears state.
void cFontContainer::close()
{
    closeRender();
    if (font) {
        if (opened)
            font->close();
        font->destroy();
        font.reset();
    }
    opened = false;
    lineBuffer.clear();
}

int cFontContainer::GetUnitsPerEM() const
{
    return font ? font->getUnitsPerEM() : 0;
}

int cFontContainer::GetAscender() const
{
    return font ? font->getAscender() : 0;
}

// Font units to pixels, rounded toward zero: an ascender of 1800 in an em of 2048 at 16 pixels
// gives 28800 / 2048 = 14. It is 0 until openRender has set pixelY.
int cFontContainer::GetScaledAscender() const
{
    const int units = GetUnitsPerEM();
    return units > 0 ? pixelY * GetAscender() / units : 0;
}

bool cFontContainer::openRender()
{
    closeRender();
    if (!font || sizeX < 1 || sizeY < 1 || sizeX > 512 || sizeY > 512)
        return false;
    // The size is copied here, so a later setPointSize has no effect on the open buffers until the
    // next openRender.
    pixelX = sizeX;
    pixelY = sizeY;
    raster = std::make_unique<sarith::olf::Rasterizer>(3);
    // The rasteriser takes points at 96 pixels per inch.
    const uint32_t points = uint32_t(std::lround(pixelY * 0.75));
    // Grows with the size but never falls to 0: 16 and 29 pixels give 1, 47 pixels give 2.
    const int32_t strength = std::max(1, pixelY / 16);
    // The bitmap must be exactly two ems wide and high, one byte a pixel, because renderOneUTF16
    // copies a whole cell from it without looking at its size again.
    if (!raster->setup(font.get(), points, points,
                       sarith::olf::Rasterizer::FLAG_HINT | sarith::olf::Rasterizer::FLAG_ANTIALIAS |
                           sarith::olf::Rasterizer::FLAG_BOTTOM_UP,
                       strength) ||
        raster->lPitch != 2 * pixelX || raster->lRows != 2 * pixelY) {
        raster.reset();
        return false;
    }
    cell.assign(size_t(4) * size_t(pixelX) * size_t(pixelY), 0);
    // The margin must stay unchanged from here until the last glyph: the decoration passes compute
    // their row stride from decoMargin again.
    deco.assign(size_t(2 * pixelX + decoMargin) * size_t(2 * pixelY + decoMargin), 0);
    return true;
}

void cFontContainer::closeRender()
{
    raster.reset();
    cell.clear();
    deco.clear();
}

// Builds the decorated glyph in deco, shifted by w both ways so that the edge to the left and
// below has room, then copies it back without the shift. The cell cannot be changed in place,
// because its coverage is read twice.
void cFontContainer::doBordering(int w, bool hollow)
{
    const int cw = 2 * pixelX, ch = 2 * pixelY;
    const int dw = cw + decoMargin, dh = ch + decoMargin;
    std::fill(deco.begin(), deco.end(), uint8_t(0));
    auto put = [&](int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < dw && y < dh)
            deco[size_t(y) * size_t(dw) + size_t(x)] = v;
    };
    // Each covered pixel marks its eight neighbours at distance w with level 1.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (cell[size_t(y) * size_t(cw) + size_t(x)] != 0)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx != 0 || dy != 0)
                            put(x + w + dx * w, y + w + dy * w, 1);
    // The glyph comes second so that its levels, 2 and up, replace the marks that fall inside it.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const uint8_t v = cell[size_t(y) * size_t(cw) + size_t(x)];
            if (v != 0)
                put(x + w, y + w, grayscltbl[v]);
        }
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const int sx = x + w, sy = y + w;
            uint8_t v = sx < dw && sy < dh ? deco[size_t(sy) * size_t(dw) + size_t(sx)] : 0;
            // Hollow keeps just the marks, raised to the top level, and drops the glyph itself.
            if (hollow)
                v = v == 1 ? 31 : 0;
            cell[size_t(y) * size_t(cw) + size_t(x)] = v;
        }
}

// Puts the shadow g pixels to the right and g pixels below the glyph. Rows run bottom first, so
// the glyph is raised by g in deco instead of the shadow being lowered, and the copy back starts
// at row g.
void cFontContainer::doShadowing(int g)
{
    const int cw = 2 * pixelX, ch = 2 * pixelY;
    const int dw = cw + decoMargin, dh = ch + decoMargin;
    std::fill(deco.begin(), deco.end(), uint8_t(0));
    auto put = [&](int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < dw && y < dh)
            deco[size_t(y) * size_t(dw) + size_t(x)] = v;
    };
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (cell[size_t(y) * size_t(cw) + size_t(x)] != 0)
                put(x + g, y, 1);
    // Written after the shadow, so the glyph covers it where they overlap.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const uint8_t v = cell[size_t(y) * size_t(cw) + size_t(x)];
            if (v != 0)
                put(x, y + g, grayscltbl[v]);
        }
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const int sy = y + g;
            cell[size_t(y) * size_t(cw) + size_t(x)] =
                sy >= 0 && sy < dh ? deco[size_t(sy) * size_t(dw) + size_t(x)] : 0;
        }
}

// Leaves the decorated glyph in the cell, bottom row first. After a -1 the cell holds no usable
// glyph and the caller must skip it.
int cFontContainer::renderOneUTF16(unsigned short code)
{
    if (!raster)
        return -1;
    std::fill(cell.begin(), cell.end(), uint8_t(0));
    if (!raster->rasterizeByCode(code, bold, italic ? sarith::olf::Rasterizer::ITALIC_15
                                                    : sarith::olf::Rasterizer::ITALIC_NONE))
        return -1;
    std::memcpy(cell.data(), raster->pBitmap, cell.size());
    switch (normalMode(decoMode)) {
    case DECO_HOLLOW: doBordering(borderWidth, true); break;
    case DECO_SHADOW: doShadowing(shadowGap); break;
    default: doBordering(1, false); break;
    }
    return raster->lAdvance;
}

// The returned buffer belongs to the container and is overwritten by the next call and emptied by
// close. top stays -1 when no glyph was drawn.
const uint8_t* cFontContainer::renderOneLineUTF16(int& stride, int& top, int& width, int& baseline,
                                                  const unsigned short* text)
{
    if (!raster || text == nullptr)
        return nullptr;
    const int sx = pixelX, sy = pixelY;
    const int rows = 2 * sy + 2;
    lineBuffer.assign(size_t(kLINE_WIDTH) * size_t(rows), 0);
    stride = kLINE_WIDTH;
    top = -1;
    const int ascender = GetScaledAscender();
    // With 16 pixels and a scaled ascender of 14, f is 34 - 8 - 14 = 12 and h below is 20 - 12 =
    // 8. The ascender cancels out of h, which is (sy + 1) / 2.
    const int f = 2 * (sy + 1) - (sy + 1) / 2 - ascender;
    const int cw = 2 * sx, ch = 2 * sy;
    int pen = 0;
    for (const unsigned short* c = text; *c != 0 && pen < kLINE_WIDTH; ++c) {
        const int advance = renderOneUTF16(*c);
        if (advance < 0) {
            // A character without a glyph moves the pen back one pixel, so the pen can go below 0;
            // the column test below allows for that.
            pen -= 1;
            continue;
        }
        // The cell is two ems wide and starts half an em left of the pen, so neighbouring cells
        // overlap.
        const int left = pen - sx / 2;
        int h = (2 * sy - ascender + 2) - f;
        int skip = 0;
        if (h < 0) {
            skip = -h;
            h = 0;
        }
        for (int k = skip; k < ch; ++k) {
            // Turns the bottom-first cell into top-first rows: at 16 pixels, cell row 0 lands in
            // row 26 and cell row 25 in row 1. Row 0 stays empty.
            const int row = (rows - h) - (k - skip);
            if (row < 1)
                break;
            if (row >= rows)
                continue;
            for (int col = 0; col < cw; ++col) {
                const int x = left + col;
                const uint8_t v = cell[size_t(k) * size_t(cw) + size_t(col)];
                // Zero pixels are skipped, or the empty part of this cell would erase the glyph
                // before it.
                if (v != 0 && x >= 0 && x < kLINE_WIDTH)
                    lineBuffer[size_t(row) * kLINE_WIDTH + size_t(x)] = v;
            }
        }
        top = std::max(top, h);
        pen += advance;
    }
    // Room for the decoration is added once per line, and italic lines get extra columns for the
    // slant. The result may exceed the stride.
    width = pen + (italic ? int(0.268 * f) : 0) + (normalMode(decoMode) == 0 ? 2 : 4);
    baseline = f;
    return lineBuffer.data();
}

// ---- The sticker ----

cStickerRender::cStickerRender() : picture(size_t(kWIDTH) * kHEIGHT, 0)
{
    std::memset(palette, 0, sizeof palette);
}

// A null path empties the slot, and render then skips the lines that use it.
void cStickerRender::setFontFile(int slot, const char* path)
{
    if (slot >= 0 && slot < kFONT_SLOTS)
        fontFiles[slot] = path != nullptr ? std::string(path).substr(0, 4096) : std::string();
}

// 0x112233 becomes 0x11223300; the low byte stays 0.
uint32_t cStickerRender::getColor(unsigned long rgb)
{
    return uint32_t(rgb & 0xFFFFFF) << 8;
}

// Resets picture and palette, so it must run before text is drawn. Entry 0 stays zero, and
// paletteCount ends just past the background's entries: 1, 2 or 49.
void cStickerRender::setBG(int type, unsigned long c1, unsigned long c2, unsigned long c3)
{
    std::fill(picture.begin(), picture.end(), uint8_t(0));
    std::memset(palette, 0, sizeof palette);
    paletteCount = 1;
    auto channel = [](unsigned long c, int shift) { return int((c >> shift) & 0xFF); };
    auto mix = [&](unsigned long a, unsigned long b, int t, int n) {
        return uint32_t(lerp(channel(a, 16), channel(b, 16), t, n)) << 24 |
               uint32_t(lerp(channel(a, 8), channel(b, 8), t, n)) << 16 |
               uint32_t(lerp(channel(a, 0), channel(b, 0), t, n)) << 8;
    };
    // Entries 1 to 24 run from c1 to c2 and 25 to 48 from c2 to c3, so the middle colour appears
    // twice.
    auto threeColours = [&] {
        for (int i = 0; i < 24; ++i)
            palette[1 + i] = mix(c1, c2, i, 23);
        for (int i = 24; i < 48; ++i)
            palette[1 + i] = mix(c2, c3, i - 24, 23);
        paletteCount = 49;
    };
    auto put = [&](int x, int y, int index) { picture[size_t(y) * kWIDTH + size_t(x)] = uint8_t(index); };
    switch (type) {
    case 1:
        std::fill(picture.begin(), picture.end(), uint8_t(1));
        palette[1] = getColor(c1);
        paletteCount = 2;
        break;
    case 2:
    case 3:
        // Horizontal bands: row 0 gives entry 1, row 47 gives 24 and row 95 gives 48.
        for (int y = 0; y < kHEIGHT; ++y)
            for (int x = 0; x < kWIDTH; ++x)
                put(x, y, y * 47 / 95 + 1);
        if (type == 2) {
            for (int i = 0; i < 48; ++i)
                palette[1 + i] = mix(c1, c2, i, 47);
            paletteCount = 49;
        } else {
            threeColours();
        }
        break;
    case 4:
        for (int y = 0; y < kHEIGHT; ++y)
            for (int x = 0; x < kWIDTH; ++x) {
                // Diamond-shaped bands around the centre, which gets entry 1. The top left corner
                // gives 1.375 * 47 / 1.5 = 43, so entry 44.
                const double v =
                    (std::fabs(x - 128.0) / 128.0 + std::fabs(y - 48.0) / 128.0) * 47.0 / 1.5;
                const int k = std::clamp(int(v), 0, 47);
                put(x, y, 1 + k);
            }
        threeColours();
        break;
    case 5:
        for (int y = 0; y < kHEIGHT; ++y)
            for (int x = 0; x < kWIDTH; ++x) {
                // Bands along the diagonal from top left to bottom right, which has entry 25. The
                // side below it runs down toward c1, the side above it up toward c3.
                const double d = (x - 128.0) / 128.0, e = (y - 48.0) / 48.0;
                const int k = std::min(23, int(std::fabs(e - d) * 0.5 * 23.0));
                put(x, y, d < e ? 25 - k : 25 + k);
            }
        threeColours();
        break;
    default:
        break;
    }
}

// Only a font that cannot be opened turns the result false, and the remaining lines are still
// drawn. A layout out of range gives the background alone.
bool cStickerRender::render(const sStickerConfig& config)
{
    setBG(config.background, config.color1, config.color2, config.color3);
    if (config.layout < 0 || config.layout > 5)
        return true;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const sStickerLine& line = config.line[i];
        const sLayoutLine& place = kLAYOUTS[config.layout][i];
        if (!line.enabled || line.fontSlot < 0 || line.fontSlot >= kFONT_SLOTS ||
            fontFiles[line.fontSlot].empty() || place.size == 0)
            continue;
        cFontContainer container;
        if (!container.open(fontFiles[line.fontSlot].c_str())) {
            ok = false;
            continue;
        }
        // These settings must precede openRender, which takes the size and the margin for its
        // buffers.
        container.setPointSize(place.size);
        container.setFontAttributes(line.italic != 0, line.bold != 0);
        container.setDecorationMode(line.decoration);
        container.setDecorationBufferMargin(16);
        container.setShadowingGap(place.gap);
        container.setBorderingWidth(1);
        // The text field may be full without a terminator, so one is added in a copy.
        char text[65];
        std::memcpy(text, line.text, 64);
        text[64] = '\0';
        uint16_t wide[66] = {0};
        sarith::CodeUtils::convertStrSJIStoUCS2(wide, text, 65);
        if (!container.openRender())
            continue;
        int stride = 0, top = 0, width = 0, baseline = 0;
        const uint8_t* buffer = container.renderOneLineUTF16(stride, top, width, baseline, wide);
        if (buffer == nullptr)
            continue;
        // For a width of 100 the left edge is 3, 78 or 152.
        const int x = line.alignment < 0 ? 3 : line.alignment == 0 ? (kWIDTH - width) / 2 : 252 - width;
        // Any decoration but the hollow outline and the shadow is the thin edge, placed as such.
        const int y = place.y - (normalMode(line.decoration) != 0 ? 2 : 0);
        // Keeps the copy inside the line buffer, which has 2 * size + 2 rows and stride columns.
        const int rows = std::min(baseline + top, 2 * place.size + 2);
        const int columns = std::min(width, stride);
        // A line needs 31 free entries, and an index must fit a byte. After a 49-entry background,
        // three lines end at 142.
        if (paletteCount + 31 > 256)
            break;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint8_t v = buffer[size_t(r) * size_t(stride) + size_t(c)];
                const int px = x + c, py = y + r;
                if (v != 0 && px >= 0 && py >= 0 && px < kWIDTH && py < kHEIGHT)
                    picture[size_t(py) * kWIDTH + size_t(px)] = uint8_t(paletteCount + v - 1);
            }
        // Level 1 is the pure decoration colour. Level v uses j = v - 1, so level 31 is 30 parts
        // text to 1 part decoration: white over black gives 255 * 30 / 31 = 246.
        palette[paletteCount] = getColor(line.decoColor);
        for (int j = 1; j <= 30; ++j) {
            auto ch = [&](int shift) {
                return uint32_t((int((line.textColor >> shift) & 0xFF) * j +
                                 int((line.decoColor >> shift) & 0xFF) * (31 - j)) / 31);
            };
            palette[paletteCount + j] = ch(16) << 24 | ch(8) << 16 | ch(0) << 8;
        }
        paletteCount += 31;
        container.closeRender();
        container.close();
    }
    return ok;
}
