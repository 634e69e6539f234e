// Fuzz target: a number plate and an inspection sticker drawn into CPU buffers from glyph sheets
// of any bytes. The input: 8 plate bytes, 4 bytes of car flags, 2 bytes giving the length of the
// home-city sheet, the home-city sheet, then the numeric sheet, which also serves as the sticker
// sheet. Both pictures are drawn into buffers of their texture sizes; the sanitizers watch the
// bounds, and the check is that the corner the glyphs never reach keeps the background.
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/base/cTGAImage.h"
#include "carmodel/model/cNumberPlateTexture.h"
#include "carmodel/spec/cNumberPlate.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

uint32_t pixel(const std::vector<uint8_t>& px, unsigned long width, unsigned long x, unsigned long y)
{
    uint32_t v;
    std::memcpy(&v, &px[(y * width + x) * 4], 4);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 14)
        return 0;
    cNumberPlate plate;
    std::memcpy(&plate, data, sizeof plate);
    uint32_t flags;
    std::memcpy(&flags, data + 8, 4);
    size_t cityBytes = size_t(data[12]) | size_t(data[13]) << 8;
    const uint8_t* sheets = data + 14;
    const size_t left = size - 14;
    if (cityBytes > left)
        cityBytes = left;
    cTGAImage city, numeric;
    city.initialize(sheets, cityBytes);
    numeric.initialize(sheets + cityBytes, left - cityBytes);

    const unsigned long w = 256, h = 128;
    std::vector<uint8_t> px(w * h * 4);
    cNumberPlateTexture::drawPlate(px.data(), w, h, plate, flags, &city, &numeric);
    const uint32_t background = (flags & 0xC000) == 0xC000 ? 0xFFE5D254u : 0xFFEFEFEFu;
    check(pixel(px, w, w - 1, h - 1) == background);
    // The odd sizes of a small texture clip every glyph.
    std::vector<uint8_t> small(3 * 5 * 4);
    cNumberPlateTexture::drawPlate(small.data(), 3, 5, plate, flags, &city, &numeric);

    std::vector<uint8_t> sticker(64 * 64 * 4);
    cMOTTexture::drawSticker(sticker.data(), 64, 64, plate, flags, &numeric);
    city.destroy();
    numeric.destroy();
    return 0;
}
