#pragma once
// The licence card's face: a 556 x 400 grey bitmap composed from texts, badges, marks and the
// avatar, exported as 1-bit dots and printed by the card unit area by area (the print areas
// below, in index order). The interim mark and the void stamp are printed alone in areas of
// their own.
//
// Texts use the two printer fonts (the small one for everything but the user name); a setter
// whose font cannot be opened draws nothing. Badges, marks and stamps are compiled in (one table
// of materials with their sizes and variants).
#include <cstdint>
#include <memory>

#include "carmodel/spec/cBmpImageGS.h"

class cPrintImage
{
public:
    static constexpr int kWIDTH = 556;
    static constexpr int kHEIGHT = 400;
    static constexpr int kAREAS = 10; // with the writes-left badge; 9 without
    static constexpr const char* kSMALL_FONT = "./data/FONT/MAVOGOTHIC.22.FON";
    static constexpr const char* kLARGE_FONT = "./data/FONT/MAVOGOTHIC.38.FON";

    struct sArea
    {
        int x, y, w, h;
    };
    static constexpr sArea kAREA_TABLE[kAREAS] = {
        {88, 16, 226, 40},   // user name
        {448, 24, 66, 80},   // home area
        {88, 80, 428, 24},   // issuer
        {88, 136, 170, 24},  // licence number
        {30, 264, 88, 40},   // class badge
        {38, 330, 88, 24},   // edition label
        {176, 248, 144, 80}, // occupied areas
        {264, 344, 32, 24},  // story count
        {331, 128, 181, 256}, // avatar
        {224, 184, 96, 40},  // writes left
    };
    static constexpr sArea kINTERIM_AREA = {88, 16, 232, 40};
    static constexpr sArea kVOID_AREA = {44, 133, 160, 88};

    // The compiled-in grey materials.
    enum MATERIAL : int32_t {
        MATERIAL_CLASS_BADGE,
        MATERIAL_WRITES_LEFT_JP,
        MATERIAL_WRITES_LEFT_EN,
        MATERIAL_OCCUPIED,
        MATERIAL_VOID_JP,
        MATERIAL_VOID_EN,
        MATERIAL_INTERIM,
        MATERIAL_COUNT,
    };
    struct sMaterial
    {
        const char* label;
        int w, h;
        int variants;
    };
    static const sMaterial kMATERIALS[MATERIAL_COUNT];
    // Variant v of a material: w x h grey bytes, rows of w (empty for a variant out of range).
    static std::unique_ptr<uint8_t[]> material(MATERIAL kind, int variant);

    cPrintImage();
    ~cPrintImage() = default;
    cPrintImage(const cPrintImage&) = delete;
    cPrintImage& operator=(const cPrintImage&) = delete;

    void clear() { bitmap.Clear(); }
    void setUserName(const unsigned char* text);
    void setIssuer(const unsigned char* text);
    void setLicenseID(const unsigned char* text);
    void setHomeArea(const unsigned char* text);
    // Badge of class 1 to 16 (none for other values), and always the edition label.
    void setClass(int driverClass);
    void setOccupiedArea(unsigned long bits);
    void setAroundNum(int n);
    void setExpireCount(int n);
    // 256 x 256 bytes a dot (0 black, 255 white); its middle 181 columns at half ink at most.
    void setAvatarImage(const unsigned char* avatar);
    void setInterimCard();
    void setVoidStamp();
    void setTestPattern();

    // ((width + 7) / 8) x height bytes of 1-bit dots; null when it cannot be made.
    std::unique_ptr<uint8_t[]> exportImage() const;

    // The last area's index: 9 with the writes-left badge, 8 without.
    static int getImageAreaNum(bool withExpireCount) { return withExpireCount ? 9 : 8; }
    // Area i and false while more follow; the last area and true for i at or past the last.
    static bool getImageArea(int i, int& x, int& y, int& w, int& h, bool withExpireCount);
    static bool getInterimImageArea(int& x, int& y, int& w, int& h);
    static bool getVoidImageArea(int& x, int& y, int& w, int& h);

    const cBmpImageGS& getBitmap() const { return bitmap; }

    // The printer fonts (tests and tools move them; the defaults above otherwise).
    static void setFontFiles(const char* small, const char* large);

private:
    cBmpImageGS bitmap;

    void drawText(const unsigned char* text, bool large, int x, int y, int limit);
    void drawMaterial(MATERIAL kind, int variant, int x, int y);
};
