/*
 * Turns a team sticker design into a texture. The design is parsed from key=value text into
 * layout, colours and three text items; get() translates it into the renderer's configuration, and
 * setup() draws that, converts the palette picture to ARGB and uploads it. The sticker and its
 * design share the texture pointer, which is stored in the design and released by destroy(). The
 * font folder is shared by all stickers under a mutex and should be set before a design is
 * rendered.
 */
#include "player/cUserTeamStickerData.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "player/card/cStickerRender.h"

namespace {

std::mutex g_fontFolderMutex;
std::string g_fontFolder;

// Tells whether a byte starts a two-byte Shift-JIS character.
bool leadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

// Rows are indexed by layout, columns by text item; row 0 means no sticker, and layout 3 for
// example uses the first two items.
const int8_t cUserTeamStickerData::aNumOfEnabledItem[kNUM_LAYOUTS][kNUM_ITEMS] = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1},
};
const int8_t cUserTeamStickerData::aAlignTable[kNUM_LAYOUTS][kNUM_ITEMS] = {
    {0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {0, 0, 0}, {-1, 0, 1}, {0, 0, 0},
};

void cUserTeamStickerData::init()
{
    // Also nulls the texture pointer without releasing it, so a live sticker has to be destroyed
    // first.
    std::memset(this, 0, sizeof(*this));
}

bool cUserTeamStickerData::get(sStickerConfig& config) const
{
    std::memset(&config, 0, sizeof config);
    // The limits also guard the indexing of the two tables by layout.
    if (layout < 1 || layout > 5)
        return false;
    config.background = background;
    config.layout = layout;
    config.color1 = colors[0];
    config.color2 = colors[1];
    config.color3 = colors[2];
    for (int i = 0; i < kNUM_ITEMS; ++i) {
        if (aNumOfEnabledItem[layout][i] == 0)
            continue;
        const sItem& item = items[i];
        sStickerLine& line = config.line[i];
        line.enabled = 1;
        line.italic = (item.flags >> 2) & 1;
        line.fontSlot = int32_t((item.flags >> 3) & 7);
        line.alignment = aAlignTable[layout][i];
        line.textColor = item.color;
        line.decoColor = item.decoColor;
        // Decoration value 3 is not passed on as a decoration: it selects bold text without one.
        const uint32_t deco = item.flags & 3;
        if (deco <= 2) {
            line.decoration = int32_t(deco);
        } else {
            line.decoration = 0;
            line.bold = 1;
        }
        // Text that fills its array has no terminator, so the scan is bounded by the array size.
        size_t n = 0;
        while (n < sizeof item.text && item.text[n] != '\0')
            ++n;
        std::memcpy(line.text, item.text, n); // the rest of the 64 bytes stays zero
    }
    return true;
}

bool cUserTeamStickerData::read(const char* path)
{
    init();
    std::string bytes;
    if (path == nullptr || cFileUtil::readFile(path, 1u << 20, &bytes) != cFileUtil::READ_OK)
        return false;
    return readText(bytes.data(), bytes.size());
}

bool cUserTeamStickerData::readText(const char* text, size_t size)
{
    init();
    if (text == nullptr)
        return false;
    size_t at = 0;
    while (at < size) {
        // One line, at most 1023 characters (the rest of a longer line is a line of its own).
        size_t end = at;
        while (end < size && text[end] != '\n' && end - at < 1023)
            ++end;
        const std::string line(text + at, end - at);
        at = end < size && text[end] == '\n' ? end + 1 : end;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '\r')
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // A digit in the key becomes the item index and is dropped from the name: "text1" gives
        // key "text" and index 1. Without a digit the index stays -1, which layout and bgtype
        // accept.
        std::string key;
        int index = -1;
        for (size_t i = 0; i < equals; ++i) {
            const char c = line[i];
            if (c == ' ' || c == '\t')
                continue;
            if (c >= '0' && c <= '9')
                index = c - '0';
            else
                key += c;
        }
        std::string value;
        for (size_t i = equals + 1; i < line.size(); ++i) {
            // A control character, such as the carriage return of a CRLF line, ends the value.
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c < 0x20 || c == 0x7F)
                break;
            value += char(c);
            // The second byte is taken along with its lead byte, so it is not itself tested as a
            // lead byte or control character.
            if (leadByte(c) && i + 1 < line.size())
                value += line[++i];
        }
        // Both readings are prepared because the key decides which applies: colours are
        // hexadecimal, other numbers decimal.
        const long decimal = std::strtol(value.c_str(), nullptr, 10);
        const unsigned long hex = std::strtoul(value.c_str(), nullptr, 16);
        if (key == "layout") {
            layout = int16_t(decimal);
            continue;
        }
        if (key == "bgtype") {
            background = int16_t(decimal);
            continue;
        }
        if (index < 0 || index > 2)
            continue;
        // The flag word packs decoration in bits 0-1, italic in bit 2 and font in bits 3-5: font
        // 5, italic 1 and deco 2 give 40 + 4 + 2 = 46. Bits are merely ORed in, which relies on
        // init() having zeroed them.
        sItem& item = items[index];
        if (key == "color")
            colors[index] = uint32_t(hex);
        else if (key == "text")
            std::memcpy(item.text, value.data(), std::min(value.size(), sizeof item.text));
        else if (key == "font")
            item.flags |= uint32_t(decimal & 7) << 3;
        else if (key == "italic")
            item.flags |= decimal != 0 ? 4u : 0u;
        else if (key == "deco")
            item.flags |= uint32_t(decimal & 3);
        else if (key == "fgcolor")
            item.color = uint32_t(hex);
        else if (key == "bgcolor")
            item.decoColor = uint32_t(hex);
    }
    // Any non-zero layout counts as read, but get() still refuses values outside 1 to 5.
    return layout != 0;
}

cUserTeamSticker::~cUserTeamSticker()
{
    data = nullptr;
}

void cUserTeamSticker::setFontFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(g_fontFolderMutex);
    g_fontFolder = folder != nullptr ? folder : "";
    // The trailing slash lets renderDesign() append file names directly.
    if (!g_fontFolder.empty() && g_fontFolder.back() != '/')
        g_fontFolder += '/';
}

bool cUserTeamSticker::renderDesign(const cUserTeamStickerData& design, cStickerRender& render)
{
    sStickerConfig config;
    if (!design.get(config))
        return false;
    std::string folder;
    {
        // Copies the folder under the lock, so the mutex is not held while drawing.
        std::lock_guard<std::mutex> lock(g_fontFolderMutex);
        folder = g_fontFolder;
    }
    for (int slot = 0; slot < 6; ++slot)
        render.setFontFile(slot, (folder + stickerFontFiles[slot]).c_str());
    return render.render(config);
}

std::vector<uint32_t> cUserTeamSticker::texels(const cStickerRender& render)
{
    const int w = cStickerRender::kWIDTH, h = cStickerRender::kHEIGHT;
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t index = render.picture[size_t(y) * size_t(w) + size_t(x)];
            // Index 0 keeps the zero texel, fully transparent.
            if (index == 0)
                continue;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Palette entries carry their colour in the upper 24 bits: 0xFF804000 becomes
            // 0xFFFF8040 inside the picture and 0x80FF8040 on its outermost pixels, which are half
            // transparent.
            out[size_t(y) * size_t(w) + size_t(x)] =
                (edge ? 0x80000000u : 0xFF000000u) | (render.palette[index] >> 8);
        }
    return out;
}

void cUserTeamSticker::setup(cUserTeamStickerData* design)
{
    data = design;
    if (design == nullptr)
        return;
    cStickerRender render;
    if (!renderDesign(*design, render)) {
        // A design without a layout is an ordinary case and stays silent.
        if (design->hasLayout())
            nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                      "[cUserTeamSticker] no sticker: its design cannot be drawn\n");
        return;
    }
    _sSerial::_sTexture* texture = _sSerial::_sTexture::_create();
    if (texture == nullptr)
        return;
    _sScene::createTexture(texture, cStickerRender::kWIDTH, cStickerRender::kHEIGHT,
                           _sScene::kTEXFORMAT_ARGB8);
    void* pixels = texture->lockImage(nullptr, 0);
    if (pixels == nullptr) {
        // The texture is not yet in the design, so destroy() could not find it and it must be
        // undone here.
        _sScene::destroyTexture(texture);
        texture->unlink();
        return;
    }
    const std::vector<uint32_t> rows = texels(render);
    // Copies the picture as one block, which requires the locked image to have rows without
    // padding.
    std::memcpy(pixels, rows.data(), rows.size() * sizeof(uint32_t));
    texture->unlockImage(0);
    // Stored last, so a failed setup leaves the design's texture pointer unchanged. An earlier
    // texture is not released here; call destroy() before setting up again.
    design->texture = texture;
}

void cUserTeamSticker::destroy()
{
    if (data == nullptr || data->texture == nullptr)
        return;
    _sScene::destroyTexture(data->texture);
    data->texture->unlink();
    // Nulling the shared pointer makes a repeated call harmless and stops the design from handing
    // out a released texture.
    data->texture = nullptr;
}
