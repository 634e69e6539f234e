// Fuzz target: a card-bitmap font file and a Shift-JIS text. Input: byte 0 the bitmap width - 1
// (mod 64), byte 1 its height - 1 (mod 64), bytes 2-3 the drawing position (signed, so strings
// start off the edges too), byte 4 the width limit, byte 5 bit 0 inverted, bytes 6-7 the text
// length n (little-endian, at most what follows); then n text bytes and the font file. The text
// is drawn, drawn again as a 1-bit bitmap, exported, and the export drawn back. Checked: the
// advance is -1 only without a font, an export's padding bits stay clear, and a 1-bit picture
// exported and drawn again onto a blank bitmap gives the same export.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "carmodel/spec/cBmpImageGS.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const int width = (data[0] & 63) + 1;
    const int height = (data[1] & 63) + 1;
    const int x = int(int8_t(data[2]));
    const int y = int(int8_t(data[3]));
    const int maxWidth = data[4];
    const bool inverted = (data[5] & 1) != 0;
    size_t textLength = size_t(data[6]) | size_t(data[7]) << 8;
    if (textLength > size - 8)
        textLength = size - 8;
    std::vector<unsigned char> text(data + 8, data + 8 + textLength);
    text.push_back(0);
    const std::string font(reinterpret_cast<const char*>(data + 8 + textLength),
                           size - 8 - textLength);

    cBmpImageGS image(width, height);
    const bool opened = image.OpenFontImage(font) == 0;
    const int advance = image.DrawString(text.data(), x, y, maxWidth, inverted);
    check(opened ? advance >= 0 : advance == -1);

    // The text bytes as a 1-bit bitmap of the same size, as far as they reach.
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::vector<unsigned char> bits(rowBytes * size_t(height), 0);
    for (size_t i = 0; i < bits.size() && i < textLength; ++i)
        bits[i] = text[i];
    image.DrawBitmapBW(bits.data(), width, height, x, y);
    image.DrawLineW(x, y, maxWidth);
    image.DrawLineH(x, y, maxWidth);

    std::vector<unsigned char> out(bits.size(), 0);
    check(image.ExportAsBW(out.data()) == 0);
    const unsigned padding = width % 8 == 0 ? 0u : 0xFFu << (width % 8);
    for (int row = 0; row < height; ++row)
        check((out[size_t(row + 1) * rowBytes - 1] & padding) == 0);

    // Full ink always sets its dot and blanks pass nothing on, so a 1-bit picture survives.
    cBmpImageGS copy(width, height);
    copy.DrawBitmapBW(out.data(), width, height, 0, 0);
    std::vector<unsigned char> again(bits.size(), 0);
    check(copy.ExportAsBW(again.data()) == 0);
    check(again == out);
    return 0;
}
