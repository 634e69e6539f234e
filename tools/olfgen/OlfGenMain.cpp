// olfgen: writes sample Olf fonts, or the seeds of the font fuzz target.
//
//   olfgen <folder>           shapes.olf, shapes1k.olf (glyphs defined in code), dejavu.olf and
//                             dejavu1k.olf (converted from the free outline font)
//   olfgen --corpus <folder>  small fonts of both variants, intact and damaged, as fuzz seeds
//   olfgen --convert <font> <out.olf> [normal|1k] [max glyphs]
//   olfgen --game <data folder>  the game's six outline fonts under FONT/Olf_FONT/, converted
//                             from VL Gothic (Debian's fonts-vlgothic) with the printable ASCII
//                             characters, the double-byte set's symbols, kana and first kanji
//                             level, and the characters of the game's own texts
#include "tools/olfgen/OlfGen.h"
#include "tools/olfgen/OlfGenFreeType.h"
#include "text/CodeUtils.h"
#include "ui/screens/NameKeyboardTables.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "olfgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool buildTo(const olfgen::FontSpec& spec, const std::string& path,
             olfgen::Layout* layout = nullptr)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!olfgen::build(spec, &bytes, &error, layout)) {
        std::fprintf(stderr, "olfgen: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return writeFile(path, bytes);
}

// The shapes of the engine's cases, scaled to the variant's em.
olfgen::FontSpec shapes(olfgen::Variant variant)
{
    olfgen::FontSpec spec =
        variant == olfgen::Variant::Normal ? olfgen::normalSpec() : olfgen::oneKSpec();
    const int32_t u = spec.unitsPerEm / 16; // one sixteenth of the em
    spec.glyphs.push_back(olfgen::squareGlyph('A', 2 * u, 0, 12 * u, 10 * u));
    spec.glyphs.push_back(olfgen::counterGlyph('B', 2 * u, 0, 12 * u, 10 * u, 2 * u));
    spec.glyphs.push_back(olfgen::stemsGlyph('H', {2 * u, 10 * u}, 2 * u, 0, 10 * u, true));
    spec.glyphs.push_back(olfgen::stemsGlyph('I', {6 * u}, u, 0, 10 * u));
    spec.glyphs.push_back(olfgen::curveGlyph('O', 7 * u, 5 * u, 5 * u));
    spec.glyphs.push_back(olfgen::squareGlyph(0x3042, u, -2 * u, 14 * u, 12 * u));
    return spec;
}

bool convertTo(const char* font, const std::string& path, olfgen::Variant variant, size_t maxGlyphs)
{
    olfgen::ConvertOptions options;
    options.variant = variant;
    options.maxGlyphs = maxGlyphs;
    olfgen::ConvertResult result;
    std::string error;
    if (!olfgen::convertFont(font, options, &result, &error)) {
        std::fprintf(stderr, "olfgen: %s\n", error.c_str());
        return false;
    }
    return buildTo(result.spec, path);
}

bool samples(const std::string& dir)
{
    return buildTo(shapes(olfgen::Variant::Normal), dir + "/shapes.olf")
           && buildTo(shapes(olfgen::Variant::OneK), dir + "/shapes1k.olf")
           && convertTo(olfgen::defaultFontPath(), dir + "/dejavu.olf", olfgen::Variant::Normal,
                        200)
           && convertTo(olfgen::defaultFontPath(), dir + "/dejavu1k.olf", olfgen::Variant::OneK,
                        200);
}

void putBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    if (at + 4 > bytes.size())
        return;
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

bool corpus(const std::string& dir)
{
    bool ok = true;
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        const std::string tag = variant == olfgen::Variant::Normal ? "normal" : "1k";
        olfgen::FontSpec spec = shapes(variant);
        // A hint mask between two points, and a glyph whose charstring is cut short.
        olfgen::Glyph masked =
            olfgen::stemsGlyph('M', {spec.unitsPerEm / 8, spec.unitsPerEm / 2},
                               spec.unitsPerEm / 10, 0, spec.unitsPerEm / 2, true);
        masked.masks.push_back({0, 1, {true, false, true}});
        masked.masks.push_back({1, 0, {false, true, false}});
        spec.glyphs.push_back(masked);
        olfgen::Glyph cut =
            olfgen::squareGlyph('C', 0, 0, spec.unitsPerEm / 2, spec.unitsPerEm / 2);
        std::vector<uint8_t> cs;
        std::string error;
        olfgen::encodeCharstring(spec, cut, &cs, &error);
        cut.rawCharstring.assign(cs.begin(), cs.begin() + cs.size() / 2);
        spec.glyphs.push_back(cut);

        olfgen::Layout layout;
        std::vector<uint8_t> bytes;
        if (!olfgen::build(spec, &bytes, &error, &layout)) {
            std::fprintf(stderr, "olfgen: %s\n", error.c_str());
            return false;
        }
        ok = ok && writeFile(dir + "/shapes_" + tag, bytes);
        const size_t section = layout.sectionOffset;
        const size_t directory = section + layout.directoryOffset;

        std::vector<uint8_t> damaged = bytes;
        damaged.resize(bytes.size() - 7);
        ok = ok && writeFile(dir + "/truncated_" + tag, damaged);
        damaged = bytes;
        damaged.resize(1200);
        ok = ok && writeFile(dir + "/header_cut_" + tag, damaged);
        damaged = bytes;
        putBE32(damaged, directory + 8 * 0 + 4, 300); // page 0 claims 300 glyphs
        ok = ok && writeFile(dir + "/page_count_" + tag, damaged);
        damaged = bytes;
        putBE32(damaged, directory + 8 * 0, 0x7FFFFFF0); // page 0 table far beyond the file
        ok = ok && writeFile(dir + "/page_offset_" + tag, damaged);
        damaged = bytes;
        putBE32(damaged, section + layout.pageOffsets[0] + 4,
                0x000FFFFF); // a charstring end past all
        ok = ok && writeFile(dir + "/entry_offset_" + tag, damaged);
        damaged = bytes;
        putBE32(damaged, section + 80, 2); // glyph buffer smaller than the charstrings
        ok = ok && writeFile(dir + "/buffer_size_" + tag, damaged);
        damaged = bytes;
        putBE32(damaged, section + 8, 0); // units per em 0
        ok = ok && writeFile(dir + "/units_per_em_" + tag, damaged);
        damaged = bytes;
        putBE32(damaged, 12, 7); // unknown text encoding
        ok = ok && writeFile(dir + "/encoding_" + tag, damaged);
        damaged = bytes;
        std::memset(damaged.data() + 20, 'n', 512); // name without its terminator
        ok = ok && writeFile(dir + "/name_unterminated_" + tag, damaged);
    }
    olfgen::ConvertOptions options;
    options.codes = {'a', 'e', 'g', 'm', 'o', 's', 'w', 'A', 'H', 'O', 'R', 'S', '8', '@', 0xE9};
    for (olfgen::Variant variant : {olfgen::Variant::Normal, olfgen::Variant::OneK}) {
        options.variant = variant;
        olfgen::ConvertResult result;
        std::string error;
        if (!olfgen::convertFont(olfgen::defaultFontPath(), options, &result, &error)) {
            std::fprintf(stderr, "olfgen: %s\n", error.c_str());
            return false;
        }
        ok = ok
             && buildTo(
                 result.spec,
                 dir + (variant == olfgen::Variant::Normal ? "/dejavu_normal" : "/dejavu_1k"));
    }
    return ok;
}

// The texts the game's screens put besides ASCII (UTF-8): their characters go into the fonts.
const char* const kGAME_TEXTS[] = {
    "全国対戦受付を続けます",
    "店内対戦受付を続けます",
    "ゲームを終了します",
    "♪",
    "　",
    "免許証発行にはコイン枚が必要です。",
    "免許証を発行します。",
    "免許証を発行せずにゲームを開始します。",
    "戦勝敗率連中最大回",
    // The news ticker's separator and the shop's step numbers.
    "☆",
    "０１２３４５６７８９",
};

// The code points of a UTF-8 text (BMP only; anything else is skipped).
void appendCodes(const char* text, std::vector<uint32_t>* codes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t code = *p;
        int extra = 0;
        if (code >= 0xF0)
            extra = 3;
        else if (code >= 0xE0)
            extra = 2, code &= 0x0F;
        else if (code >= 0xC0)
            extra = 1, code &= 0x1F;
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
            code = (code << 6) | (*p & 0x3F);
        if (extra < 3)
            codes->push_back(code);
    }
}

// The double-byte set's rows 1 to 8 (symbols, digits, Latin, kana, Greek, Cyrillic, box
// lines) and 16 to 47 (the first kanji level): what the game's texts, the operator's news and
// the server's names are written in, so that a text put on a Japanese cabinet draws whole.
void appendJisLevel1(std::vector<uint32_t>* codes)
{
    for (unsigned row = 1; row <= 47; ++row) {
        if (row > 8 && row < 16)
            continue;
        for (unsigned cell = 1; cell <= 94; ++cell) {
            const auto jis = uint16_t((row + 0x20u) << 8 | (cell + 0x20u));
            const uint16_t sjis = sarith::CodeUtils::convertCharJIStoSJIS(jis, 1);
            const uint16_t ucs = sjis ? sarith::CodeUtils::convertCharSJIStoUCS2(sjis) : 0;
            if (ucs != 0)
                codes->push_back(ucs);
        }
    }
}

std::vector<uint32_t> gameCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    appendJisLevel1(&codes);
    for (const char* text : kGAME_TEXTS)
        appendCodes(text, &codes);
    // Every character the name keyboard shows in a cell or a name slot.
    appendCodes(name_keyboard::kNAME_TABLE_EN, &codes);
    for (const char* table : name_keyboard::kNAME_TABLES_JP)
        appendCodes(table, &codes);
    appendCodes(name_keyboard::kVOICED_TO, &codes);
    appendCodes(name_keyboard::kSEMI_TO, &codes);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

bool gameFonts(const std::string& dataDir)
{
    const char* const kGOTHIC = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
    const char* const kPGOTHIC = "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf";
    struct Target
    {
        const char* name;
        const char* source;
        olfgen::Variant variant;
    };
    // The four slots of the layout manager: slot 0 and its extra font, slots 1 and 2, slot 3
    // and its extra font.
    const Target kTARGETS[] = {
        {"Olf1KNovaGoth-B-U.olf", kGOTHIC, olfgen::Variant::OneK},
        {"Olf1KNovaGoth-B-U-V.olf", kGOTHIC, olfgen::Variant::OneK},
        {"Olf1KNovaBrush-B-U.olf", kPGOTHIC, olfgen::Variant::OneK},
        {"Olf1KMinchoV-B-U.olf", kPGOTHIC, olfgen::Variant::OneK},
        {"OlfGothL.olf", kGOTHIC, olfgen::Variant::Normal},
        {"OlfGothL-U.olf", kGOTHIC, olfgen::Variant::Normal},
    };
    const std::string folder = dataDir + "/FONT/Olf_FONT";
    for (const std::string& at : {dataDir + "/FONT", folder})
        mkdir(at.c_str(), 0755);
    olfgen::ConvertOptions options;
    options.codes = gameCodes();
    bool ok = true;
    // Targets of one source and variant are the same font under another name: converted once.
    const Target* converted = nullptr;
    olfgen::ConvertResult result;
    for (const Target& target : kTARGETS) {
        if (!converted || std::strcmp(converted->source, target.source) != 0
            || converted->variant != target.variant) {
            options.variant = target.variant;
            result = olfgen::ConvertResult();
            std::string error;
            if (!olfgen::convertFont(target.source, options, &result, &error)) {
                std::fprintf(stderr, "olfgen: %s (scripts/deps.sh installs fonts-vlgothic)\n",
                             error.c_str());
                return false;
            }
            converted = &target;
        }
        ok = buildTo(result.spec, folder + "/" + target.name) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0)
        return samples(argv[1]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--corpus") == 0)
        return corpus(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--game") == 0)
        return gameFonts(argv[2]) ? 0 : 1;
    if ((argc >= 4 && argc <= 6) && std::strcmp(argv[1], "--convert") == 0) {
        const bool normal = argc >= 5 && std::strcmp(argv[4], "normal") == 0;
        const size_t maxGlyphs = argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 65535;
        return convertTo(argv[2], argv[3], normal ? olfgen::Variant::Normal : olfgen::Variant::OneK,
                         maxGlyphs)
                   ? 0
                   : 1;
    }
    std::fprintf(stderr, "usage: olfgen <folder> | olfgen --corpus <folder> | "
                         "olfgen --convert <font> <out.olf> [normal|1k] [max glyphs] | "
                         "olfgen --game <data folder>\n");
    return 2;
}
