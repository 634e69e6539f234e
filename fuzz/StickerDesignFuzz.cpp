// Fuzz target: team sticker designs. The first 152 bytes are a design as the server sends it, the
// rest a design text file. Both are turned into the renderer's configuration and rendered with
// the fixture outline font in every slot. Checked: every picture index lies below the palette
// count, a layout outside 1-5 gives no configuration, texts stay terminated.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "player/cUserTeamStickerData.h"
#include "player/card/cStickerRender.h"
#include "tests/text/OlfTestFonts.h"

namespace {

using fuzzsupport::check;

const std::string& fontPath()
{
    static std::string path;
    if (path.empty()) {
        const std::vector<uint8_t> bytes = olftest::build(olftest::shapesSpec());
        char name[] = "/tmp/stickerfuzz-XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0);
        check(write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
        close(fd);
        path = name;
        static struct Remove
        {
            ~Remove() { std::remove(path.c_str()); }
        } remove;
    }
    return path;
}

void renderOne(const cUserTeamStickerData& design)
{
    sStickerConfig config;
    const bool made = design.get(config);
    check(made == (design.layout >= 1 && design.layout <= 5));
    if (!made)
        return;
    for (const sStickerLine& line : config.line) {
        check(line.fontSlot >= 0 && line.fontSlot <= 7);
        check(line.decoration >= 0 && line.decoration <= 2);
        check(line.text[32] == '\0');
    }
    cStickerRender render;
    for (int slot = 0; slot < 10; ++slot)
        render.setFontFile(slot, fontPath().c_str());
    check(render.render(config));
    check(render.paletteCount >= 1 && render.paletteCount <= 256);
    for (uint8_t v : render.picture)
        check(v < render.paletteCount);
    check(cUserTeamSticker::texels(render).size() == 256u * 96u);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cUserTeamStickerData design;
    design.init();
    std::memcpy(&design, data, size < 152 ? size : 152);
    renderOne(design);
    if (size > 152) {
        cUserTeamStickerData fromText;
        fromText.readText(reinterpret_cast<const char*>(data + 152), size - 152);
        renderOne(fromText);
    }
    return 0;
}
