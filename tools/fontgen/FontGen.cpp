/*
 * Builds bitmap-font databases from glyph descriptions and turns them into font file bytes.
 * buildFont orders the glyphs, packs their coverage images onto square texture pages and fills a
 * sarith::Database from lists that share one index; serialize writes that object plain or
 * LZW-compressed, and writeFont joins the two and releases the database. The descriptions come
 * from a text listing, from the built-in sample, or from verticalFont, which turns a horizontal
 * font for vertical writing. corpusVariants derives intact and deliberately damaged files from the
 * sample. Failures come back as null, false or an empty byte vector, so a caller has to test the
 * result before using it.
 */
#include "tools/fontgen/FontGen.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/StreamAdapterLZW.h"
#include "core/nuvoset/Platform.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/KerningInfo.h"
#include "text/TextureResource.h"
#include "tools/scenegen/SceneGen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace fontgen {

namespace {

// Page texels: white everywhere, the coverage in alpha.
constexpr uint32_t kPaper = 0x00FFFFFFu;

// One free pixel around every image: the bitmap font's quad covers the box and a one-pixel
// border, which must show nothing.
constexpr uint32_t kGap = 1;

// Shelf packer: images go left to right in rows, rows go down the page, and a full page is left
// for good. Earlier rows and pages are never revisited, so the result depends on the order of the
// calls.
struct Packer
{
    // Side of the square page in pixels; buildFont admits only powers of two from 8 to 4096.
    uint32_t size;
    // (x, y) is the corner the next image would take; rowHeight is the tallest image of the
    // current row and decides how far down the next row starts.
    uint32_t page = 0, x = kGap, y = kGap, rowHeight = 0;

    // The place of a w x h image, a new row or page when needed; false when it cannot fit.
    bool place(uint32_t w, uint32_t h, uint32_t* outPage, uint32_t* outX, uint32_t* outY)
    {
        // An image needs its gap on both sides even on an empty page: with size 64 the largest
        // side that fits is 62. Without this test an oversized image would be placed past the edge
        // after the page change below.
        if (w + 2 * kGap > size || h + 2 * kGap > size)
            return false;
        // The right gap must still lie on the page: at size 64 and x 60 a width of 3 fits exactly
        // (60 + 3 + 1), a width of 4 starts a new row.
        if (x + w + kGap > size) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        // Tested after the row change because that moves y. It also catches an image taller than
        // its neighbours that would run off the bottom in the current row.
        if (y + h + kGap > size) {
            ++page;
            x = kGap;
            y = kGap;
            rowHeight = 0;
        }
        *outPage = page;
        *outX = x;
        *outY = y;
        // Only one gap is added, shared by neighbours. In the sample font 'A' (6 wide) goes to x
        // 1, 'B' (5 wide) to x 8 and 'C' to x 14.
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
        return true;
    }
};

// A glyph with either side zero takes no room on a page but keeps its record and advance, as the
// sample's space does.
bool isBlank(const GlyphSpec& g)
{
    return g.width == 0 || g.height == 0;
}

// Takes the creation reference of object into slot i of list.
template <class T>
void adopt(morvane::ObjectVector<T, true>& list, int index, T* object)
{
    list[index] = object;
}

Bytes bytesOf(const morvane::Extensible<unsigned char, 64>& buffer)
{
    // An empty buffer has no element 0 to point at.
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

} // namespace

// Returns a database the caller must unlink, or null when the spec is refused or an allocation
// fails. placements, when given, receives one entry per glyph in the order of the records, which
// is by code unless keepOrder is set.
sarith::Database* buildFont(const FontSpec& spec, std::vector<Placement>* placements)
{
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64 and is
    // refused.
    if (spec.pageSize < 8 || spec.pageSize > 4096 || (spec.pageSize & (spec.pageSize - 1)) != 0)
        return nullptr;
    // Sorted as a copy, so the caller's spec keeps its order. The sort is stable: glyphs with the
    // same code stay in the order given, and none is dropped.
    std::vector<GlyphSpec> glyphs = spec.glyphs;
    if (!spec.keepOrder)
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const GlyphSpec& a, const GlyphSpec& b) { return a.code < b.code; });
    // The record count is stored in 16 bits.
    if (glyphs.size() > 0xFFFF)
        return nullptr;

    // Pack first: the page count decides the scene.
    Packer packer{spec.pageSize};
    // Gets one entry for each glyph, blank ones too, so that placed[i] belongs to glyphs[i] in the
    // loops below.
    std::vector<Placement> placed;
    uint32_t pages = 0;
    for (const GlyphSpec& g : glyphs) {
        Placement p{g.code, sarith::Glyph::kNO_PAGE, 0, 0, 0, 0};
        if (!isBlank(g)) {
            // The copy into the page reads exactly width * height coverage values, so a list of
            // another length is refused here.
            if (g.alpha.size() != size_t(g.width) * g.height)
                return nullptr;
            uint32_t page = 0, x = 0, y = 0;
            if (!packer.place(g.width, g.height, &page, &x, &y) || page >= 0xFFFF)
                return nullptr;
            // The second corner is exclusive: a 6 x 10 image at (1, 1) has the box 1, 1, 7, 11.
            p = {g.code,      uint16_t(page),        uint16_t(x),
                 uint16_t(y), uint16_t(x + g.width), uint16_t(y + g.height)};
            pages = std::max(pages, page + 1);
        }
        placed.push_back(p);
    }
    // A font of blank glyphs alone still gets one empty page.
    if (pages == 0)
        pages = 1;

    // The page images travel as a scene file that holds textures and neither shapes nor bones.
    scenegen::SceneSpec scene;
    scene.name = spec.name + "_pages";
    scene.shapeHeaders = 0;
    scene.bones = 0;
    scene.textures = pages;
    scene.textureSize = spec.pageSize;
    scene.mipLevels = 1;
    scene.textureFormat = scenegen::TEXTURE_RGBA8;
    const size_t texels = size_t(spec.pageSize) * spec.pageSize;
    scene.textureTexels.assign(pages, std::vector<uint32_t>(texels, kPaper));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphSpec& g = glyphs[i];
        const Placement& p = placed[i];
        if (p.page == sarith::Glyph::kNO_PAGE)
            continue;
        // Coverage becomes alpha over white: 0xFF gives 0xFFFFFFFF, and 0 gives 0x00FFFFFF, the
        // same as the untouched paper.
        std::vector<uint32_t>& page = scene.textureTexels[p.page];
        for (uint32_t row = 0; row < g.height; ++row)
            for (uint32_t col = 0; col < g.width; ++col)
                page[size_t(p.y1 + row) * spec.pageSize + p.x1 + col] =
                    uint32_t(g.alpha[size_t(row) * g.width + col]) << 24 | 0x00FFFFFFu;
    }
    // An empty image means failure only when a texture was asked for; with noTexture it is the
    // expected value.
    const scenegen::Bytes pageImage =
        spec.noTexture ? scenegen::Bytes() : scenegen::writeScene(scene);
    if (!spec.noTexture && pageImage.empty())
        return nullptr;

    // From here on each failure path has to unlink db before it returns.
    sarith::Database* db = sarith::Database::_create();
    if (!db)
        return nullptr;
    db->id.set(spec.id.c_str());
    db->platform.set(spec.platform.c_str());
    db->library.set(spec.library.c_str());
    db->name.set(spec.name.c_str());
    db->comment.set(spec.comment.c_str());
    bool kerning = false;
    uint16_t widest = 0;
    for (const GlyphSpec& g : glyphs) {
        kerning = kerning || !g.kerning.empty();
        widest = std::max<uint16_t>(widest, uint16_t(g.width));
    }
    // The flag needs both the spec's wish and at least one pair. The pairs themselves are written
    // below whatever the flag says.
    db->flags = spec.kerningFlag && kerning ? sarith::Database::kFLAG_KERNING : 0;
    db->point = spec.point;
    db->max_ascent = spec.maxAscent;
    db->max_descent = spec.maxDescent;
    db->max_glyph_w = widest;
    db->max_glyph_h =
        spec.lineHeight ? spec.lineHeight : uint16_t(spec.maxAscent + spec.maxDescent);
    // Counts the packed pages even with noTexture, when no image goes with them.
    db->tex_page = pages;
    db->tex_w = uint16_t(spec.pageSize);
    db->tex_h = uint16_t(spec.pageSize);
    // The last page is not trimmed, so its height is that of the others.
    db->tex_last_h = uint16_t(spec.pageSize);
    db->glyph_margin = spec.glyphMargin;
    // A negative override means none, so 0 is a real override. It changes only this number; the
    // array below keeps one record per glyph, which lets the corpus make files whose count
    // disagrees with their records.
    db->glyph_cnt =
        spec.glyphCountOverride >= 0 ? uint16_t(spec.glyphCountOverride) : uint16_t(glyphs.size());

    db->glyph.setArraySize(int(glyphs.size()));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphSpec& g = glyphs[i];
        const Placement& p = placed[i];
        sarith::Glyph* glyph = sarith::Glyph::_create();
        if (!glyph) {
            db->unlink();
            return nullptr;
        }
        // Handed to the list before it is filled, so that a failure among the kerning pairs needs
        // no release besides db's own.
        adopt(db->glyph, int(i), glyph);
        glyph->code = g.code;
        glyph->cell_inc_x = g.advance;
        glyph->cell_inc_y = g.advanceY;
        glyph->page = p.page;
        glyph->origin_x = g.originX;
        glyph->origin_y = g.originY;
        glyph->box_x1 = p.x1;
        glyph->box_y1 = p.y1;
        glyph->box_x2 = p.x2;
        glyph->box_y2 = p.y2;
        // Ordered by second code, then amount: the sample's 'A' lists D -3 before B -2 and is
        // stored as B -2, D -3.
        std::vector<std::pair<uint16_t, int32_t>> pairs = g.kerning;
        std::sort(pairs.begin(), pairs.end());
        glyph->kerning_info_cnt = uint16_t(pairs.size());
        glyph->kerning_info.setArraySize(int(pairs.size()));
        for (size_t k = 0; k < pairs.size(); ++k) {
            sarith::KerningInfo* entry = sarith::KerningInfo::_create();
            if (!entry) {
                db->unlink();
                return nullptr;
            }
            adopt(glyph->kerning_info, int(k), entry);
            entry->second = pairs[k].first;
            entry->amount = pairs[k].second;
        }
    }
    if (!spec.noTexture) {
        sarith::TextureResource* resource = sarith::TextureResource::_create();
        if (!resource) {
            db->unlink();
            return nullptr;
        }
        db->texture.setArraySize(1);
        adopt(db->texture, 0, resource);
        // pageImage ends with this function, so the resource gets a block of its own; after attach
        // nothing here frees it.
        void* block = nuvo::Platform::raw_malloc(pageImage.size());
        if (!block) {
            db->unlink();
            return nullptr;
        }
        std::memcpy(block, pageImage.data(), pageImage.size());
        resource->file.attach(static_cast<unsigned char*>(block), uint32_t(pageImage.size()));
        resource->file.fileName.set((spec.name + "_pages.efo").c_str());
    }
    // Written last, so a failed build leaves the caller's list as it was.
    if (placements)
        *placements = placed;
    return db;
}

// The extension becomes part of a made-up file name for the serializer, and "sfz" alone also
// selects the LZW wrapper. The root stays the caller's to unlink.
Bytes serialize(morvane::Object* root, const char* extension)
{
    if (!root || !extension)
        return Bytes();
    const std::string fileName = std::string("font.") + extension;
    morvane::Serializer serializer;
    morvane::MemoryStream memory;
    memory.initializeWriteBuffer(0);
    if (std::strcmp(extension, "sfz") != 0) {
        if (!serializer.serialize(root, fileName.c_str(), "font", &memory))
            return Bytes();
        return bytesOf(memory.getWriteBuffer());
    }
    // The compressed form: the adapter writes the header and the code stream into memory; its
    // end (flush) completes the code stream.
    bool written = false;
    {
        // The adapter writes through to memory, so it is flushed and gone before the buffer is
        // read. The flush runs after a failed serialize too, and the bytes are then discarded.
        morvane::StreamAdapterLZW adapter;
        adapter.attach(&memory, false);
        adapter.initializeWrite();
        written = serializer.serialize(root, fileName.c_str(), "font", &adapter);
        adapter.flush();
    }
    return written ? bytesOf(memory.getWriteBuffer()) : Bytes();
}

// An empty result stands for a failure of either step; placements may already be filled when only
// the serializing failed.
Bytes writeFont(const FontSpec& spec, const char* extension, std::vector<Placement>* placements)
{
    sarith::Database* db = buildFont(spec, placements);
    if (!db)
        return Bytes();
    Bytes out = serialize(db, extension);
    db->unlink();
    return out;
}

// Five block glyphs and a space, small enough to share one 64-pixel page. The corpus counts on its
// six glyphs and on its being valid as it stands.
FontSpec sampleFont()
{
    FontSpec spec;
    spec.name = "sample";
    spec.comment = "fontgen sample";
    spec.point = 12;
    spec.maxAscent = 10;
    spec.maxDescent = 2;
    spec.glyphMargin = 1;
    spec.pageSize = 64;
    // Solid blocks of distinct sizes: 'A' 6 x 10, 'B' 5 x 10, 'C' 4 x 8 ... at full coverage,
    // except 'E', whose left half is clear (a glyph image read back must keep its orientation).
    const uint16_t codes[5] = {'A', 'B', 'C', 'D', 'E'};
    const uint32_t widths[5] = {6, 5, 4, 7, 8};
    const uint32_t heights[5] = {10, 10, 8, 9, 10};
    for (int i = 0; i < 5; ++i) {
        GlyphSpec g;
        g.code = codes[i];
        g.width = widths[i];
        g.height = heights[i];
        g.advance = uint16_t(widths[i] + 2);
        g.originX = 1;
        g.originY = int16_t(heights[i]); // standing on the baseline
        g.alpha.assign(size_t(g.width) * g.height, 0xFF);
        // 'E' is 8 wide, so columns 0 to 3 are clear and 4 to 7 covered.
        if (codes[i] == 'E')
            for (uint32_t row = 0; row < g.height; ++row)
                for (uint32_t col = 0; col < g.width / 2; ++col)
                    g.alpha[row * g.width + col] = 0;
        spec.glyphs.push_back(g);
    }
    spec.glyphs[0].kerning = {{'D', -3}, {'B', -2}};
    // Appended last although its code is the lowest; buildFont's sort moves it to the front.
    GlyphSpec space;
    space.code = ' ';
    space.advance = 4;
    spec.glyphs.push_back(space);
    return spec;
}

namespace {

// Writes the font through a big-endian handler registered under a private extension. Since that is
// not "sfz", serialize takes the uncompressed path.
Bytes bigEndian(const FontSpec& spec)
{
    // An extension no font file uses; the handler lives only while it is registered.
    static const char* const kExtension = "sfb";
    morvane::SerializeHandlerBinaryBE handler;
    if (!morvane::Serializer::registerHandler(&handler, kExtension))
        return Bytes();
    Bytes out = writeFont(spec, kExtension);
    // The handler is a local object, so it must leave the serializer's table before the return,
    // also when writeFont gave nothing.
    morvane::Serializer::unregisterHandler(&handler);
    return out;
}

// A stream whose root is a glyph record, not a database.
Bytes glyphRoot()
{
    sarith::Glyph* glyph = sarith::Glyph::_create();
    if (!glyph)
        return Bytes();
    glyph->code = 'A';
    Bytes out = serialize(glyph, "sfo");
    glyph->unlink();
    return out;
}

// The library table records the sarith version as a 32-bit word after the library's name.
Bytes withLibraryVersion(Bytes bytes, uint32_t version)
{
    static const char kName[] = "sarith";
    // The length leaves out the terminating zero, so only the six letters have to match.
    const auto at = std::search(bytes.begin(), bytes.end(), kName, kName + sizeof kName - 1);
    if (at == bytes.end())
        return Bytes();
    const uint8_t old[4] = {0x31, 0x10, 0x05, 0x20};
    const auto word = std::search(at, bytes.end(), old, old + 4);
    if (word == bytes.end())
        return Bytes();
    // Low byte first, the same order as the word searched for.
    for (int i = 0; i < 4; ++i)
        word[i] = uint8_t(version >> (8 * i));
    return bytes;
}

// Shortens only: a size beyond the end leaves the bytes unchanged.
Bytes cut(Bytes bytes, size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// An offset past the end changes nothing, so an empty input stays empty.
Bytes withByte(Bytes bytes, size_t offset, uint8_t value)
{
    if (offset < bytes.size())
        bytes[offset] = value;
    return bytes;
}

FontSpec withId(const char* id)
{
    FontSpec spec = sampleFont();
    spec.id = id;
    return spec;
}

} // namespace

// Each entry holds a file name, its bytes, whether the database is expected to load, and what is
// unusual about it. The byte-level variants are edits of the two files written first.
std::vector<Variant> corpusVariants()
{
    const FontSpec sample = sampleFont();
    const Bytes sfo = writeFont(sample, "sfo");
    const Bytes sfz = writeFont(sample, "sfz");
    std::vector<Variant> out;
    out.push_back({"sample.sfo", sfo, true, "none"});
    out.push_back({"sample.sfz", sfz, true, "none"});
    out.push_back({"sample_big_endian.sfo", bigEndian(sample), true, "none"});
    // The loader of the database alone needs no page image; the bitmap font refuses it.
    FontSpec noPages = sample;
    noPages.noTexture = true;
    out.push_back({"no_page_image.sfo", writeFont(noPages), true, "no texture resource"});

    out.push_back({"id_short.sfo", writeFont(withId("SRFONTD")), false, "id lacks a letter"});
    out.push_back({"id_long.sfo", writeFont(withId("SRFONTDBX")), false, "id has a letter more"});
    out.push_back({"id_lower.sfo", writeFont(withId("srfontdb")), false, "id in lower case"});
    out.push_back({"id_empty.sfo", writeFont(withId("")), false, "empty id"});
    out.push_back({"root_glyph.sfo", glyphRoot(), false, "root object of another class"});
    // The object system checks library versions only when it verifies classes (then both are
    // refused); by default they read.
    out.push_back({"library_version_new.sfo", withLibraryVersion(sfo, 0x20051101u), true,
                   "sarith version above the range"});
    out.push_back({"library_version_old.sfo", withLibraryVersion(sfo, 0x20050322u), true,
                   "sarith version below the range"});
    // The byte at offset 2 is the one that these two entries treat as the wrapper's version.
    out.push_back({"wrapper_version_1.sfz", withByte(sfz, 2, 1), false, "wrapper version 1"});
    out.push_back({"wrapper_version_3.sfz", withByte(sfz, 2, 3), false, "wrapper version 3"});
    out.push_back({"truncated_half.sfo", cut(sfo, sfo.size() / 2), false, "cut in half"});
    out.push_back({"truncated_header.sfo", cut(sfo, 20), false, "cut inside the header"});
    out.push_back({"truncated_half.sfz", cut(sfz, sfz.size() / 2), false, "code stream cut"});
    out.push_back({"truncated_wrapper.sfz", cut(sfz, 4), false, "wrapper header alone"});

    FontSpec zero = sample;
    zero.glyphCountOverride = 0;
    out.push_back({"glyph_count_zero.sfo", writeFont(zero), false, "glyph_cnt 0"});
    FontSpec over = sample;
    // The sample has six glyphs, so the file claims seven records and holds six.
    over.glyphCountOverride = int32_t(sample.glyphs.size()) + 1;
    out.push_back({"glyph_count_over.sfo", writeFont(over), false, "glyph_cnt beyond the records"});
    FontSpec descending = sample;
    // Without keepOrder the sort in buildFont would undo the reversal. The file's codes run 32,
    // 69, 68, 67, 66, 65: the space comes first, then 'E' down to 'A'.
    descending.keepOrder = true;
    std::reverse(descending.glyphs.begin(), descending.glyphs.end());
    out.push_back({"codes_descending.sfo", writeFont(descending), false, "codes out of order"});
    return out;
}

// Parses a line-based listing: keyword lines, and after each GLYPH line one text row per pixel
// row. Lines with other keywords are skipped. On false the spec may be partly filled.
bool builtinFontSpec(const std::string& listing, FontSpec* spec)
{
    *spec = FontSpec();
    spec->pageSize = 128;
    spec->glyphMargin = 1;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "FONT") {
            // Takes the rest of the line, so a name may contain spaces.
            std::getline(words >> std::ws, spec->name);
        } else if (key == "COPYRIGHT") {
            std::getline(words >> std::ws, spec->comment);
        } else if (key == "ASCENT") {
            words >> spec->maxAscent;
        } else if (key == "DESCENT") {
            words >> spec->maxDescent;
        } else if (key == "POINT") {
            words >> spec->point;
        } else if (key == "GLYPH") {
            GlyphSpec glyph;
            // Read as int so that a value outside 16 bits is seen before the narrowing below;
            // 65536 would otherwise turn into 0.
            int code = 0, advance = 0, x = 0, y = 0;
            words >> code >> advance >> x >> y >> glyph.width >> glyph.height;
            // The 256 limit bounds the parsing only: on this spec's 128-pixel pages buildFont
            // still refuses a side above 126.
            if (!words || code < 0 || code > 0xFFFF || advance < 0 || advance > 0xFFFF
                || glyph.width > 256 || glyph.height > 256)
                return false;
            glyph.code = uint16_t(code);
            glyph.advance = uint16_t(advance);
            glyph.originX = int16_t(x);
            glyph.originY = int16_t(y);
            for (uint32_t row = 0; row < glyph.height; ++row) {
                // Rows are taken from the same stream as the keywords, so the count must match
                // exactly. A trailing blank or carriage return makes the line too long and refuses
                // the listing.
                if (!std::getline(in, line) || line.size() != glyph.width)
                    return false;
                for (char c : line)
                    glyph.alpha.push_back(c == '#' ? 0xFF : 0x00);
            }
            spec->glyphs.push_back(glyph);
        }
    }
    return !spec->glyphs.empty();
}

// Makes a font whose glyph images lie on their side and whose metrics are worked out anew for
// writing down a column. The input must hold alpha lists of width * height, or empty ones.
FontSpec verticalFont(const FontSpec& horizontal)
{
    FontSpec spec = horizontal;
    spec.name = horizontal.name + " vertical";
    const int32_t line =
        horizontal.lineHeight ? horizontal.lineHeight : horizontal.maxAscent + horizontal.maxDescent;
    const int32_t ascent = horizontal.maxAscent;
    // The column is as wide as the tallest glyph image, and each glyph is centred in it by its old
    // advance.
    int32_t cell = 0;
    for (const GlyphSpec& g : horizontal.glyphs)
        cell = std::max(cell, int32_t(g.height));
    for (GlyphSpec& g : spec.glyphs) {
        // A copy of the upright glyph, since width, height and origins are overwritten while still
        // needed.
        const GlyphSpec h = g;
        // Turned counter-clockwise: the stored row r, column c is the upright image's column
        // w - 1 - r, row c.
        g.width = h.height;
        g.height = h.width;
        g.alpha.assign(size_t(g.width) * g.height, 0);
        // Stored row 0 is the upright image's rightmost column. For the sample's 'E' the covered
        // right half becomes rows 0 to 3, and the clear half rows 4 to 7.
        for (uint32_t r = 0; r < g.height; ++r)
            for (uint32_t c = 0; c < g.width; ++c)
                if (!h.alpha.empty())
                    g.alpha[size_t(r) * g.width + c] = h.alpha[size_t(c) * h.width + (h.width - 1 - r)];
        // Every glyph moves the pen by one full line height, whatever its own size.
        g.advance = uint16_t(line);
        g.advanceY = uint16_t(line);
        // Down the column: the image's top below the pen as below the ascent line.
        g.originX = int16_t(ascent - h.originY);
        // Across it: the vertical layout puts the quad's right edge (the image's top row and the
        // one-texel margin) origin_y + margin - ascent right of the pen; the image's left edge
        // then stands originX plus the advance's centring right of the pen.
        g.originY = int16_t(ascent + (cell - int32_t(h.advance)) / 2 + h.originX + int32_t(h.width));
        // The pairs are distances along a horizontal line. Clearing the flag alone would not do,
        // because buildFont stores the pairs regardless of it.
        g.kerning.clear();
    }
    spec.kerningFlag = false;
    return spec;
}

// Gives C++ source that defines the bytes as an array with a companion Size constant, headed by
// the preamble as comment lines.
std::string cppArray(const Bytes& bytes, const std::string& ns, const std::string& name,
                     const std::string& preamble)
{
    std::string out;
    size_t start = 0;
    while (start < preamble.size()) {
        size_t end = preamble.find('\n', start);
        if (end == std::string::npos)
            end = preamble.size();
        out += "// " + preamble.substr(start, end - start);
        // An empty preamble line would leave "// " with a blank at its end; it comes out as a bare
        // "//".
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += "\n";
        start = end + 1;
    }
    out += "// clang-format off\n";
    out += "namespace " + ns + " {\n\n";
    // A const at namespace scope is local to its source file in C++; the extern declarations
    // before the definitions make both names linkable from elsewhere.
    out += "extern const unsigned char " + name + "[];\n";
    out += "extern const unsigned long " + name + "Size;\n\n";
    out += "const unsigned char " + name + "[] = {\n";
    char hex[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out += "    ";
        std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
        out += hex;
        // Sixteen bytes a line, and the last byte ends its line even when short: 18 bytes give
        // lines of 16 and 2.
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
    out += "};\n\n";
    out += "const unsigned long " + name + "Size = " + std::to_string(bytes.size()) + ";\n\n";
    out += "} // namespace " + ns + "\n";
    out += "// clang-format on\n";
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the expression so that it happens after a short write too. Its result
    // counts, as buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

// A file that cannot be opened leaves out untouched; a read error returns false with the bytes
// read so far in it.
bool readFile(const std::string& path, Bytes* out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    out->clear();
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    // fread returns 0 at the end and on an error alike, and only ferror tells them apart; it has
    // to be asked before the file is closed.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace fontgen
