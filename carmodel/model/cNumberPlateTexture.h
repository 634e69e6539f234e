#pragma once
// The number plate and the inspection sticker of a car, drawn at run time into textures from the
// glyph sheets: the plate shows area, class number, kana and serial in the colours of the car's
// class; the sticker one of sixteen pictures chosen by the car flags and the class number.
// The drawing itself works on a CPU pixel buffer (drawPlate, drawSticker), so that a plate can
// be composed without a graphics context. Main thread only.
#include <cstdint>

#include "render/objects/cPartsTexture.h"

class cResourceList;
class cResourceStorage;
class cTGAImage;
struct cNumberPlate;

class cNumberPlateTexture : public cPartsTexture
{
public:
    static constexpr const char* s_szNumberPlateModel = "./data/CAR/NUMBER_PLATE/LicensePlate.efo";
    static constexpr const char* s_szHomeCityTexture = "./data/CAR/NUMBER_PLATE/lp_homecity_k.tga";
    static constexpr const char* s_szNumericTexture = "./data/CAR/NUMBER_PLATE/lp_numeric_k.tga";
    static constexpr const char* s_szReplacedTextureName = "Tx_plate_dummy";
    static constexpr uint32_t kKEI_FLAGS = 0xC000;
    static const unsigned long s_aulPosX_LargeNumber[5];
    static constexpr unsigned long s_ulPosY_LargeNumber = 47;
    static const StorageInfo s_siLargeNumber, s_siHyphen, s_siSmallNumber2, s_siSmallNumber3,
        s_siKana, s_siPlace;

    static const char* getModelFileName() { return s_szNumberPlateModel; }
    static void extractResourceName(cResourceList* list);
    bool isReplacedTexture(const _sSerial::_sTexture* texture) const override;

    void initialize(cResourceStorage* storage, const cNumberPlate* plate, unsigned long carFlags);
    // A plain plate of one colour, named as the scenes' plate texture so that a car shows it in
    // place of its own plate; it needs neither the glyph sheets nor the plate model. A texture
    // made before is released first.
    static constexpr unsigned long kDUMMY_WIDTH = 256;
    static constexpr unsigned long kDUMMY_HEIGHT = 128;
    void initialize(const _sSerial::_sColor8& color);
    void reinitialize(const cNumberPlate* plate, unsigned long carFlags);
    static void drawPlate(uint8_t* pixels, unsigned long width, unsigned long height,
                          const cNumberPlate& plate, unsigned long carFlags,
                          const cTGAImage* homeCity, const cTGAImage* numeric);
    // The home-city cell of a kana index: two blank cells lie between the plain and the voiced
    // kana; an index beyond the table gives cell 0.
    static unsigned long kanaCell(unsigned long kana);

private:
    void draw(const cNumberPlate* plate, unsigned long carFlags);

    cTGAImage* m_pHomeCity = nullptr; // owned by the storage
    cTGAImage* m_pNumeric = nullptr;
};

class cMOTTexture : public cPartsTexture
{
public:
    static constexpr const char* s_szMOTModel = "./data/CAR/MOT/MOT.efo";
    static constexpr const char* s_szMOTTexture = "./data/CAR/MOT/mot_all_k.tga";
    static constexpr const char* s_szReplacedImageName = "mot_all_k";
    static constexpr unsigned long s_ulTextureWidth = 64;
    static constexpr unsigned long s_ulTextureHeight = 64;

    static const char* getModelFileName() { return s_szMOTModel; }
    static void extractResourceName(cResourceList* list);
    bool isReplacedTexture(const _sSerial::_sTexture* texture) const override;
    void initialize(cResourceStorage* storage, const cNumberPlate* plate, unsigned long carFlags);
    // The sheet picture (column, row) of a car: row by flags 0x3000, column by class & 3.
    static void pickSticker(const cNumberPlate& plate, unsigned long carFlags, unsigned long& column,
                            unsigned long& row);
    static void drawSticker(uint8_t* pixels, unsigned long width, unsigned long height,
                            const cNumberPlate& plate, unsigned long carFlags,
                            const cTGAImage* sheet);
};
