/*
 * Composes number plates and inspection stickers as CPU pixels and uploads them to textures. The
 * storage-based initialize calls make a texture modelled on the one in the model's scene, fetch
 * the glyph sheets and draw between lockImage and unlockImage. The plate keeps its sheet pointers
 * so that reinitialize can redraw into the same texture, which means the storage has to keep those
 * sheets alive until the last redraw. The sticker is drawn once and keeps no sheet. The static
 * drawing functions get all they need as arguments and touch no members.
 */
#include "carmodel/model/cNumberPlateTexture.h"

#include <cstring>

#include "carmodel/spec/cNumberPlate.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/sScene.h"
#include "engine/scene/math/sColor8.h"
#include "render/objects/cResourceStorage.h"

namespace {
// (alpha, red, green, blue) as the plate colours are given.
constexpr _sSerial::_sColor8 argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return _sSerial::_sColor8(r, g, b, a);
}
constexpr _sSerial::_sColor8 kNORMAL_BG = argb(255, 239, 239, 239);
constexpr _sSerial::_sColor8 kNORMAL_FG = argb(255, 66, 95, 73);
constexpr _sSerial::_sColor8 kKEI_BG = argb(255, 229, 210, 84);
constexpr _sSerial::_sColor8 kKEI_FG = argb(255, 20, 20, 20);
constexpr unsigned long kPLAIN_KANA = 46;
constexpr unsigned long kBLANK_CELLS = 2;

// Both runs start at x 142. Two digits step by 30 pixels and three by the narrower 22, the same
// numbers as the fifth values of s_siSmallNumber2 and s_siSmallNumber3.
const unsigned long kSMALL2_X[2] = {142, 172};
const unsigned long kSMALL3_X[3] = {142, 164, 186};

// [row][column] = {column, row} in the sticker sheet.
const unsigned long kMOT[4][4][2] = {
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
    {{2, 1}, {3, 1}, {0, 1}, {1, 1}},
    {{0, 2}, {1, 2}, {2, 2}, {3, 2}},
    {{0, 3}, {0, 3}, {0, 3}, {0, 3}},
};

// Opens a drawing pass that markChanged closes; a new drawing path needs both calls, or its pixels
// are not uploaded.
uint8_t* lockedPixels(_sSerial::_sTexture* texture)
{
    return texture ? static_cast<uint8_t*>(texture->lockImage(nullptr, 0)) : nullptr;
}

// Uploads what was drawn into the lock buffer.
void markChanged(_sSerial::_sTexture* texture)
{
    if (texture)
        texture->unlockImage(0);
}
} // namespace

// The digits step by 38 except between the second and third (79 to 138), where drawPlate puts the
// hyphen at x 118.
const unsigned long cNumberPlateTexture::s_aulPosX_LargeNumber[5] = {41, 79, 138, 176, 214};
const cPartsTexture::StorageInfo cNumberPlateTexture::s_siLargeNumber = {2, 2, 0, 0, 38, 70, 5, 1};
const cPartsTexture::StorageInfo cNumberPlateTexture::s_siHyphen = {0, 0, 200, 0, 21, 70, 1, 1};
const cPartsTexture::StorageInfo cNumberPlateTexture::s_siSmallNumber2 = {0, 0, 0, 192, 30, 38, 10, 1};
const cPartsTexture::StorageInfo cNumberPlateTexture::s_siSmallNumber3 = {2, 0, 0, 144, 22, 38, 10, 1};
const cPartsTexture::StorageInfo cNumberPlateTexture::s_siKana = {0, 0, 0, 0, 32, 32, 16, 0};
const cPartsTexture::StorageInfo cNumberPlateTexture::s_siPlace = {0, 0, 192, 0, 96, 32, 16, 0};

void cNumberPlateTexture::extractResourceName(cResourceList* list)
{
    if (!list)
        return;
    list->appendFile(s_szNumberPlateModel, cResourceList::kTYPE_UNKNOWN);
    list->appendFile(s_szHomeCityTexture, cResourceList::kTYPE_UNKNOWN);
    list->appendFile(s_szNumericTexture, cResourceList::kTYPE_UNKNOWN);
}

bool cNumberPlateTexture::isReplacedTexture(const _sSerial::_sTexture* texture) const
{
    // The one-colour initialize gives its texture this same name, so a plain plate passes the test
    // as well.
    return texture && std::strcmp(texture->name.getText(), s_szReplacedTextureName) == 0;
}

unsigned long cNumberPlateTexture::kanaCell(unsigned long kana)
{
    if (kana >= unsigned(cNumberPlateData::KANA_LETTER_MAX))
        return 0;
    // With both indices inside the table, kana 45 stays at cell 45 while kana 46 moves on to cell
    // 48.
    return kana < kPLAIN_KANA ? kana : kana + kBLANK_CELLS;
}

void cNumberPlateTexture::drawPlate(uint8_t* pixels, unsigned long width, unsigned long height,
                                    const cNumberPlate& plate, unsigned long carFlags,
                                    const cTGAImage* homeCity, const cTGAImage* numeric)
{
    // Both bits have to be set: 0x4000 or 0x8000 alone still gives the normal colours.
    const bool kei = (carFlags & kKEI_FLAGS) == kKEI_FLAGS;
    const _sSerial::_sColor8& bg = kei ? kKEI_BG : kNORMAL_BG;
    const _sSerial::_sColor8& fg = kei ? kKEI_FG : kNORMAL_FG;
    clearTexture(pixels, width, height, bg);
    // A negative serial is drawn as 0, because the cast alone would turn it into a huge unsigned
    // number.
    const unsigned long serial = plate.serial < 0 ? 0 : static_cast<unsigned long>(plate.serial);
    drawNumber(pixels, width, height, s_aulPosX_LargeNumber, s_ulPosY_LargeNumber, numeric,
               s_siLargeNumber, serial, 5, fg, bg);
    drawRectangle(pixels, width, height, 118, 47, numeric, s_siHyphen, 0, fg, bg);
    const uint16_t classNumber = uint16_t(plate.classNumber);
    // Class 99 still takes the two wide glyphs; 100 is the first to take three narrow ones.
    if (classNumber <= 99)
        drawNumber(pixels, width, height, kSMALL2_X, 4, numeric, s_siSmallNumber2, classNumber, 2,
                   fg, bg);
    else
        drawNumber(pixels, width, height, kSMALL3_X, 4, numeric, s_siSmallNumber3, classNumber, 3,
                   fg, bg);
    drawRectangle(pixels, width, height, 6, 68, homeCity, s_siKana, kanaCell(plate.kana), fg, bg);
    // An area outside the name table falls back to entry 0, as kanaCell does for an unknown kana.
    const unsigned long area = plate.area < cNumberPlateData::AREA_NAME_MAX ? plate.area : 0;
    drawRectangle(pixels, width, height, 46, 7, homeCity, s_siPlace, area, fg, bg);
}

void cNumberPlateTexture::draw(const cNumberPlate* plate, unsigned long carFlags)
{
    // Without a texture or a plate nothing is locked, and an existing texture keeps its last
    // picture.
    if (!m_pTexture || !plate)
        return;
    drawPlate(lockedPixels(m_pTexture), m_pTexture->width, m_pTexture->height, *plate, carFlags,
              m_pHomeCity, m_pNumeric);
    markChanged(m_pTexture);
}

void cNumberPlateTexture::initialize(cResourceStorage* storage, const cNumberPlate* plate,
                                     unsigned long carFlags)
{
    if (!storage)
        return;
    m_pTexture = createCompatibleTexture(
        getReplacedTexture(storage->getSceneDatabase(s_szNumberPlateModel)), 1);
    // The sheets are remembered even when no texture could be made; draw() then returns early.
    m_pHomeCity = storage->getTGAImage(s_szHomeCityTexture);
    m_pNumeric = storage->getTGAImage(s_szNumericTexture);
    draw(plate, carFlags);
}

void cNumberPlateTexture::initialize(const _sSerial::_sColor8& color)
{
    destroy();
    // Sheet pointers left from an earlier plate belong to that plate's storage, so they are
    // dropped here.
    m_pHomeCity = nullptr;
    m_pNumeric = nullptr;
    _sSerial::_sTexture::registerClass();
    m_pTexture = _sSerial::_sTexture::_create();
    if (!m_pTexture)
        return;
    m_pTexture->name.set(s_szReplacedTextureName);
    _sScene::createTexture(m_pTexture, kDUMMY_WIDTH, kDUMMY_HEIGHT, 1);
    clearTexture(lockedPixels(m_pTexture), m_pTexture->width, m_pTexture->height, color);
    markChanged(m_pTexture);
}

void cNumberPlateTexture::reinitialize(const cNumberPlate* plate, unsigned long carFlags)
{
    draw(plate, carFlags);
}

void cMOTTexture::extractResourceName(cResourceList* list)
{
    if (!list)
        return;
    list->appendFile(s_szMOTModel, cResourceList::kTYPE_UNKNOWN);
    list->appendFile(s_szMOTTexture, cResourceList::kTYPE_UNKNOWN);
}

bool cMOTTexture::isReplacedTexture(const _sSerial::_sTexture* texture) const
{
    // The sticker is recognised by the name of its image, not of its texture as the plate is, so a
    // texture without an image does not match.
    const _sSerial::_sTextureImage* image = texture ? texture->textureImage : nullptr;
    return image && std::strcmp(image->name.getText(), s_szReplacedImageName) == 0;
}

void cMOTTexture::pickSticker(const cNumberPlate& plate, unsigned long carFlags,
                              unsigned long& column, unsigned long& row)
{
    // Row 3 stays when neither bit is set. Its four cells are the same picture, so the class
    // number then makes no difference.
    unsigned long tableRow = 3;
    switch (carFlags & 0x3000) {
    case 0x1000: tableRow = 0; break;
    case 0x3000: tableRow = 1; break;
    case 0x2000: tableRow = 2; break;
    default: break;
    }
    // The low two bits of the class number choose the entry. Class 330 gives 330 & 3 = 2; with
    // flags 0x3000 that is entry 2 of table row 1, sheet column 0, row 1.
    const unsigned long* cell = kMOT[tableRow][uint16_t(plate.classNumber) & 3];
    column = cell[0];
    row = cell[1];
}

void cMOTTexture::drawSticker(uint8_t* pixels, unsigned long width, unsigned long height,
                              const cNumberPlate& plate, unsigned long carFlags,
                              const cTGAImage* sheet)
{
    // The copy below covers one 64 by 64 block from the corner, so in a larger texture the rest
    // keeps this clear colour.
    clearTexture(pixels, width, height, _sSerial::_sColor8(0u));
    unsigned long column = 0, row = 0;
    pickSticker(plate, carFlags, column, row);
    // Cell numbers become sheet pixels here: column 2, row 1 starts at x 128, y 64.
    copyToTexture(pixels, width, height, 0, 0, sheet, column * s_ulTextureWidth,
                  row * s_ulTextureHeight, s_ulTextureWidth, s_ulTextureHeight);
}

void cMOTTexture::initialize(cResourceStorage* storage, const cNumberPlate* plate,
                             unsigned long carFlags)
{
    // A missing plate stops the sticker before any texture is made, whereas the number plate still
    // creates its texture and just leaves it undrawn.
    if (!storage || !plate)
        return;
    m_pTexture = createCompatibleTexture(getReplacedTexture(storage->getSceneDatabase(s_szMOTModel)), 1);
    if (!m_pTexture)
        return;
    drawSticker(lockedPixels(m_pTexture), m_pTexture->width, m_pTexture->height, *plate, carFlags,
                storage->getTGAImage(s_szMOTTexture));
    markChanged(m_pTexture);
}
