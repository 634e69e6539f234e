/*
 * Draws texts, blocks and lines into a byte-per-dot bitmap and packs the result into one bit a
 * dot. The drawing methods all write through set, which drops dots outside the bitmap, so callers
 * may place things partly off the edge. A font has to be opened before a string is drawn; its
 * bytes stay in memory and glyphs are read from them in place. Opening checks the header and the
 * table, while each glyph's record is checked when it is drawn.
 */
#include "carmodel/spec/cBmpImageGS.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"

using nuvo::loadLE;

namespace {

constexpr uint8_t kTEXT_INK = 128;
constexpr uint8_t kLINE_INK = 255;

} // namespace

cBmpImageGS::cBmpImageGS(int w, int h)
    : pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), 0), width(w > 0 ? w : 0),
      height(h > 0 ? h : 0)
{
}

int cBmpImageGS::Clear()
{
    std::fill(pixels.begin(), pixels.end(), uint8_t(0));
    return 0;
}

void cBmpImageGS::set(int x, int y, uint8_t value)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[size_t(y) * size_t(width) + size_t(x)] = value;
}

int cBmpImageGS::OpenFont(const char* path)
{
    CloseFont();
    if (path == nullptr)
        return -1;
    std::string bytes;
    if (cFileUtil::readFile(path, kMAX_FONT_FILE, &bytes) != cFileUtil::READ_OK)
        return -1;
    return OpenFontImage(std::move(bytes));
}

// The old font is closed first, so a refused file leaves no font open, not the previous one.
int cBmpImageGS::OpenFontImage(std::string bytes)
{
    CloseFont();
    if (bytes.size() < 6 || bytes.size() > kMAX_FONT_FILE)
        return -1;
    const uint16_t count = loadLE<uint16_t>(bytes.data());
    // This keeps DrawString's table reads in bounds for each index below the glyph count. A font
    // of 100 glyphs needs at least 406 bytes.
    if (6 + size_t(count) * 4 > bytes.size())
        return -1;
    largestGlyph = loadLE<uint16_t>(bytes.data() + 2);
    glyphHeight = loadLE<uint16_t>(bytes.data() + 4);
    glyphCount = count;
    fontBytes.swap(bytes);
    return 0;
}

void cBmpImageGS::CloseFont()
{
    fontBytes.clear();
    fontBytes.shrink_to_fit();
    glyphCount = 0;
    glyphHeight = 0;
    largestGlyph = 0;
}

int cBmpImageGS::glyphIndex(const unsigned char* text, int* codeBytes)
{
    const unsigned b = text[0];
    *codeBytes = 1;
    if (b >= 0x20 && b <= 0x80)
        return int(b - 0x20);
    if (b >= 0xA0 && b <= 0xDF)
        return int(b - 62);
    // 188 is the number of trail values: 63 from 0x40 to 0x7E and 125 from 0x80 to 0xFC.
    // Subtracting 0xC1 makes lead 0xE0 follow 0x9F directly, 31 after 30. The code 0x82 0xA0 gives
    // lead 1 and trail 95, so 162 + 188 + 95 = 445.
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) {
        const unsigned t = text[1];
        int trail;
        if (t >= 0x40 && t <= 0x7E)
            trail = int(t - 0x40);
        else if (t >= 0x80 && t <= 0xFC)
            trail = int(t - 0x41);
        else
            return -1;
        *codeBytes = 2;
        const int lead = b <= 0x9F ? int(b - 0x81) : int(b - 0xC1);
        return 162 + 188 * lead + trail;
    }
    return -1;
}

// The advance keeps counting past maxWidth, where nothing is drawn any more, so a call with
// maxWidth 0 measures a text without touching the bitmap.
int cBmpImageGS::DrawString(const unsigned char* text, int x, int y, int maxWidth, bool inverted)
{
    if (text == nullptr || fontBytes.empty())
        return -1;
    const uint8_t* font = reinterpret_cast<const uint8_t*>(fontBytes.data());
    const size_t fontSize = fontBytes.size();
    int advance = 0;
    for (const unsigned char* p = text; *p != 0;) {
        int used = 1;
        const int index = glyphIndex(p, &used);
        if (index < 0)
            break;
        if (index >= glyphCount)
            break; // a code the font lacks has no table entry to advance by
        p += used;
        const uint32_t entry = loadLE<uint32_t>(font + 6 + size_t(index) * 4);
        const int w = int(entry >> 24);
        const size_t offset = entry & 0xFFFFFF;
        // The length word must lie inside the file before it can be read; the record it describes
        // is checked after that.
        if (w > 0 && advance < maxWidth && offset + 2 <= fontSize) {
            const size_t length = loadLE<uint16_t>(font + offset);
            const size_t needed = size_t(w) * glyphHeight;
            if (length <= largestGlyph && length >= needed && offset + 2 + length <= fontSize) {
                const uint8_t* data = font + offset + 2;
                // The glyph that crosses maxWidth is cut by columns: with maxWidth 30 and two
                // glyphs 16 wide, the second draws 14.
                const int columns = std::min(w, maxWidth - advance);
                for (int c = 0; c < columns; ++c)
                    for (int r = 0; r < glyphHeight; ++r) {
                        const bool ink = data[size_t(c) * glyphHeight + size_t(r)] != 0;
                        // Inverted text paints the blank dots of each glyph's cell and leaves the
                        // ink dots as they were, so the letters show whatever lies beneath.
                        if (ink != inverted)
                            set(x + advance + c, y + r, kTEXT_INK);
                    }
            }
        }
        advance += w;
    }
    return advance;
}

// Zero bytes are copied as well, so a block erases what it covers, unlike DrawBitmapBW.
void cBmpImageGS::DrawBitmapGS(const unsigned char* block, int w, int h, int x, int y)
{
    if (block == nullptr)
        return;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            set(x + c, y + r, block[size_t(r) * size_t(w) + size_t(c)]);
}

void cBmpImageGS::DrawBitmapBW(const unsigned char* bits, int w, int h, int x, int y)
{
    if (bits == nullptr || w <= 0 || h <= 0)
        return;
    const size_t rowBytes = (size_t(w) + 7) / 8;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if ((bits[size_t(r) * rowBytes + size_t(c) / 8] >> (c % 8)) & 1)
                set(x + c, y + r, kLINE_INK);
}

// Runs to the right from (x, y).
void cBmpImageGS::DrawLineW(int x, int y, int n)
{
    for (int i = 0; i < n; ++i)
        set(x + i, y, kLINE_INK);
}

// Runs downwards from (x, y).
void cBmpImageGS::DrawLineH(int x, int y, int n)
{
    for (int i = 0; i < n; ++i)
        set(x, y + i, kLINE_INK);
}

// Errors are kept in eighths: a dot that stays blank hands 3/8 of its value to the right, 3/8 down
// and 2/8 down to the right, and a dot that is set hands on nothing. In a top row of value 100 the
// first dot stays blank and passes 300, the second reaches 100 + 37 = 137 and is set, and the
// third starts again from 0. Text ink of 128 exceeds the threshold alone, so it prints solid.
int cBmpImageGS::ExportAsBW(unsigned char* out) const
{
    if (out == nullptr)
        return -1;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::vector<int32_t> current(size_t(width) + 1, 0), next(size_t(width) + 1, 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = out + size_t(y) * rowBytes;
        std::memset(row, 0, rowBytes);
        const bool hasNext = y + 1 < height;
        for (int x = 0; x < width; ++x) {
            const int v = at(x, y);
            const int e = current[size_t(x)] / 8;
            if (v + e > 127) {
                row[x / 8] = uint8_t(row[x / 8] | (1u << (x % 8)));
                continue;
            }
            if (x + 1 < width)
                current[size_t(x) + 1] += 3 * v;
            if (hasNext) {
                next[size_t(x)] += 3 * v;
                if (x + 1 < width)
                    next[size_t(x) + 1] += 2 * v;
            }
        }
        // Clearing comes before the swap: the row's used errors are wiped and become the empty
        // next row, while the errors gathered for the row below become current.
        std::fill(current.begin(), current.end(), 0);
        current.swap(next);
    }
    return 0;
}
