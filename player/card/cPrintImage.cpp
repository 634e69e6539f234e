/*
 * Composes the card's face in one grey bitmap and turns it into 1-bit dots for the unit. The
 * setters place texts, compiled-in materials and the avatar at fixed coordinates. Only the test
 * pattern clears first, so a caller clears once and then calls the setters it needs. exportImage
 * converts the finished bitmap, and the area functions return the rectangles it is printed in. The
 * font paths are shared by all instances under a mutex, while the bitmap has no lock.
 */
#include "player/card/cPrintImage.h"

#include <cstring>
#include <mutex>
#include <string>

#include "cabinet/cSystem.h"

namespace {

// The test card is composed on a job worker, so the font paths can be read there while another
// thread sets them.
std::mutex g_fontMutex;
std::string g_smallFont = cPrintImage::kSMALL_FONT;
std::string g_largeFont = cPrintImage::kLARGE_FONT;

// "４改専用" in Shift-JIS.
const unsigned char kEDITION_LABEL[] = {0x82, 0x53, 0x89, 0xFC, 0x90, 0xEA, 0x97, 0x70, 0};

bool isEnglish()
{
    // Without a system object the Japanese materials are chosen.
    cSystem* machine = cSystem::_pInstance;
    return machine != nullptr && machine->isEnglish();
}

} // namespace

// Indexed by MATERIAL, so the rows must keep the enum's order. The variant counts bound the
// callers' values: 16 for classes 1 to 16, 10 for 0 to 9 writes left.
const cPrintImage::sMaterial cPrintImage::kMATERIALS[MATERIAL_COUNT] = {
    /* MATERIAL_CLASS_BADGE    */ {"class badge", 88, 40, 16},
    /* MATERIAL_WRITES_LEFT_JP */ {"writes left (Japanese)", 96, 40, 10},
    /* MATERIAL_WRITES_LEFT_EN */ {"writes left (English)", 96, 40, 10},
    /* MATERIAL_OCCUPIED       */ {"occupied-area mark", 24, 80, 1},
    /* MATERIAL_VOID_JP        */ {"void stamp (Japanese)", 160, 88, 1},
    /* MATERIAL_VOID_EN        */ {"void stamp (English)", 160, 88, 1},
    /* MATERIAL_INTERIM        */ {"interim mark", 232, 40, 1},
};

// Until the artwork exists each material is a framed placeholder of its size: a 2-dot frame at
// full ink, one 2-dot bar per variant step at half ink (variant v: v + 1 bars), and for the
// English variants a diagonal, so every variant prints differently.
std::unique_ptr<uint8_t[]> cPrintImage::material(MATERIAL kind, int variant)
{
    if (kind < 0 || kind >= MATERIAL_COUNT)
        return nullptr;
    const sMaterial& m = kMATERIALS[kind];
    if (variant < 0 || variant >= m.variants)
        return nullptr;
    // The trailing parentheses zero the buffer, so dots no step below draws stay 0.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(m.w) * size_t(m.h)]());
    auto put = [&](int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < m.w && y < m.h)
            pixels[size_t(y) * size_t(m.w) + size_t(x)] = v;
    };
    for (int x = 0; x < m.w; ++x)
        for (int t = 0; t < 2; ++t) {
            put(x, t, 255);
            put(x, m.h - 1 - t, 255);
        }
    for (int y = 0; y < m.h; ++y)
        for (int t = 0; t < 2; ++t) {
            put(t, y, 255);
            put(m.w - 1 - t, y, 255);
        }
    // Variant 0 fills columns 6 and 7. Variant 15, the last class badge, ends at columns 66 and 67
    // of 88.
    for (int bar = 0; bar <= variant; ++bar)
        for (int y = 6; y < m.h - 6; ++y) {
            put(6 + bar * 4, y, 128);
            put(7 + bar * 4, y, 128);
        }
    // The slope scales to the material: at 96 x 40, column 95 lands on row 95 * 40 / 96 = 39, the
    // last one.
    if (kind == MATERIAL_WRITES_LEFT_EN || kind == MATERIAL_VOID_EN)
        for (int x = 0; x < m.w; ++x)
            put(x, x * m.h / m.w, 255);
    return pixels;
}

cPrintImage::cPrintImage() : bitmap(kWIDTH, kHEIGHT) {}

void cPrintImage::setFontFiles(const char* small, const char* large)
{
    std::lock_guard<std::mutex> lock(g_fontMutex);
    // Null restores that font's default path.
    g_smallFont = small != nullptr ? small : kSMALL_FONT;
    g_largeFont = large != nullptr ? large : kLARGE_FONT;
}

void cPrintImage::drawText(const unsigned char* text, bool large, int x, int y, int limit)
{
    if (text == nullptr)
        return;
    std::string path;
    {
        // The path is copied so that the lock is not held while the font file is opened and drawn
        // from.
        std::lock_guard<std::mutex> lock(g_fontMutex);
        path = large ? g_largeFont : g_smallFont;
    }
    if (bitmap.OpenFont(path.c_str()) != 0)
        return;
    bitmap.DrawString(text, x, y, limit, false);
    bitmap.CloseFont();
}

void cPrintImage::drawMaterial(MATERIAL kind, int variant, int x, int y)
{
    // A kind or variant out of range gives null and draws nothing.
    std::unique_ptr<uint8_t[]> pixels = material(kind, variant);
    if (pixels)
        bitmap.DrawBitmapGS(pixels.get(), kMATERIALS[kind].w, kMATERIALS[kind].h, x, y);
}

void cPrintImage::setUserName(const unsigned char* text)
{
    // One dot below the top of the user name's print area (88, 16, 226 x 40). A normal print sends
    // only the listed areas, so a moved text needs its area moved too.
    drawText(text, true, 88, 17, 226);
}

void cPrintImage::setIssuer(const unsigned char* text)
{
    drawText(text, false, 88, 81, 426);
}

void cPrintImage::setLicenseID(const unsigned char* text)
{
    drawText(text, false, 88, 136, 170);
}

void cPrintImage::setHomeArea(const unsigned char* text)
{
    drawText(text, false, 448, 25, 66);
}

void cPrintImage::setClass(int driverClass)
{
    // Class 1 is variant 0 and class 16 is variant 15.
    if (driverClass >= 1 && driverClass <= 16)
        drawMaterial(MATERIAL_CLASS_BADGE, driverClass - 1, 30, 264);
    drawText(kEDITION_LABEL, false, 38, 331, 88);
}

void cPrintImage::setOccupiedArea(unsigned long bits)
{
    // Bits 0 to 5 map to x = 176 to 296 in steps of 24, the mark's width. Bits 0x05 draw marks at
    // 176 and 224.
    for (int i = 0; i < 6; ++i)
        if ((bits >> i) & 1)
            drawMaterial(MATERIAL_OCCUPIED, 0, 176 + 24 * i, 248);
}

void cPrintImage::setAroundNum(int n)
{
    if (n < 0)
        n = 0;
    char text[4];
    // Only the last three digits are kept and leading zeros become blanks: 7 gives two blanks and
    // "7", 1234 gives "234", and 0 still shows one "0".
    text[0] = char('0' + (n / 100) % 10);
    text[1] = char('0' + (n / 10) % 10);
    text[2] = char('0' + n % 10);
    text[3] = 0;
    if (text[0] == '0') {
        text[0] = ' ';
        if (text[1] == '0')
            text[1] = ' ';
    }
    drawText(reinterpret_cast<const unsigned char*>(text), false, 264, 345, 32);
}

void cPrintImage::setExpireCount(int n)
{
    if (n >= 0 && n <= 9)
        drawMaterial(isEnglish() ? MATERIAL_WRITES_LEFT_EN : MATERIAL_WRITES_LEFT_JP, n, 224, 184);
}

void cPrintImage::setAvatarImage(const unsigned char* avatar)
{
    if (avatar == nullptr)
        return;
    uint8_t* pixels = bitmap.getPixels();
    // Columns 38 to 218 of the source go to x 331 to 511, rows to y 128 to 383. The grey is
    // inverted and halved: 0 becomes 128 and 255 becomes 1.
    for (int row = 0; row < 256; ++row)
        for (int c = 0; c < 181; ++c) {
            const int v = avatar[size_t(row) * 256 + size_t(38 + c)];
            pixels[size_t(128 + row) * kWIDTH + size_t(331 + c)] = uint8_t(128 - v / 2);
        }
}

void cPrintImage::setInterimCard()
{
    drawMaterial(MATERIAL_INTERIM, 0, 88, 16);
}

void cPrintImage::setVoidStamp()
{
    drawMaterial(isEnglish() ? MATERIAL_VOID_EN : MATERIAL_VOID_JP, 0, 44, 138);
}

void cPrintImage::setTestPattern()
{
    bitmap.Clear();
    for (int y = 0; y <= 396; y += 12)
        bitmap.DrawLineW(0, y, kWIDTH);
    for (int x = 0; x <= 552; x += 12)
        bitmap.DrawLineH(x, 0, kHEIGHT);
    const unsigned char* test = reinterpret_cast<const unsigned char*>("[TEST]");
    drawText(test, false, 8, 8, 170);
    drawText(test, false, 8, 364, 170);
    drawText(test, false, 468, 8, 170);
    drawText(test, false, 468, 364, 170);
}

std::unique_ptr<uint8_t[]> cPrintImage::exportImage() const
{
    // A row of 556 dots takes (556 + 7) / 8 = 70 bytes, so the image is 28000 bytes.
    const size_t size = size_t((kWIDTH + 7) / 8) * kHEIGHT;
    // The non-throwing allocation lets lack of memory end in the same null as a failed export.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]());
    if (!out || bitmap.ExportAsBW(out.get()) != 0)
        return nullptr;
    return out;
}

bool cPrintImage::getImageArea(int i, int& x, int& y, int& w, int& h, bool withExpireCount)
{
    // Index `last` is itself a valid area and already returns true, so a loop must use the area
    // before it stops. A negative i also gets the last area.
    const int last = getImageAreaNum(withExpireCount);
    const bool isLast = i < 0 || i >= last;
    const sArea& a = kAREA_TABLE[isLast ? last : i];
    x = a.x;
    y = a.y;
    w = a.w;
    h = a.h;
    return isLast;
}

bool cPrintImage::getInterimImageArea(int& x, int& y, int& w, int& h)
{
    // True because this single area is also the last.
    x = kINTERIM_AREA.x;
    y = kINTERIM_AREA.y;
    w = kINTERIM_AREA.w;
    h = kINTERIM_AREA.h;
    return true;
}

bool cPrintImage::getVoidImageArea(int& x, int& y, int& w, int& h)
{
    x = kVOID_AREA.x;
    y = kVOID_AREA.y;
    w = kVOID_AREA.w;
    h = kVOID_AREA.h;
    return true;
}
