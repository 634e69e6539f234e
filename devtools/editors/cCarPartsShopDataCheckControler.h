#pragma once
// The control panel of the car shop data check: a car list, the shop mode, six sliders that place
// the tuning part's preview model, and per car the pages of its shop offers: tuning entries by
// tuning category, shop parts by parts category (2 "muffler" to 12 "other"), body colours. The
// panel only reports what was chosen; the tool applies it and calls arrange for another car.
#include <cstdint>

class cCarData;
class cGUIControl;
class cRadioButtonGUI;
class cSliderGUI;
class cTabGUI;
class _sSceneManager;

class cCarPartsShopDataCheckControler
{
public:
    static constexpr int kTUNING_CATEGORIES = 5;
    static constexpr int kPARTS_SLOTS = 18;
    static constexpr int kFIRST_PARTS_PAGE = 2;
    static constexpr int kLAST_PARTS_PAGE = 12;
    static constexpr uint16_t kNO_PARTS = 0xFFFF;
    static constexpr uint16_t kNO_TUNING = 0xFF;
    enum ShopMode : int32_t { kMODE_PARTS = 0, kMODE_TUNING = 1, kMODE_BODYCOLOR = 2, kMODE_NO_DISP = 3 };
    enum Slider { kROT_X, kROT_Y, kROT_Z, kSCALE, kTRS_X, kTRS_Y, kSLIDERS };

    cTabGUI* carSelectTab = nullptr;
    cGUIControl* carSelectPage = nullptr;
    cRadioButtonGUI* carRadio = nullptr;
    cRadioButtonGUI* shopModeRadio = nullptr;
    cSliderGUI* sliders[kSLIDERS] = {};
    cGUIControl* root = nullptr;
    cTabGUI* tuningTab = nullptr;
    cGUIControl* tuningPages[kTUNING_CATEGORIES] = {};
    cRadioButtonGUI* tuningRadios[kTUNING_CATEGORIES] = {};
    uint16_t lastTuning[kTUNING_CATEGORIES] = {};
    cTabGUI* partsTab = nullptr;
    cGUIControl* partsPages[kPARTS_SLOTS] = {};
    cRadioButtonGUI* partsRadios[kPARTS_SLOTS] = {};
    uint16_t lastParts[kPARTS_SLOTS] = {};
    cTabGUI* bodyColorTab = nullptr;
    cGUIControl* bodyColorPage = nullptr;
    cRadioButtonGUI* bodyColorRadio = nullptr;
    int32_t carId = 0;
    int32_t tuningCategory = 0;
    int32_t selectedTabNumber = kFIRST_PARTS_PAGE;
    uint16_t changedPartsId = kNO_PARTS;
    uint16_t changedTuningId = kNO_TUNING;
    uint16_t bodyColor = 0;

    cCarPartsShopDataCheckControler() = default;
    virtual ~cCarPartsShopDataCheckControler() = default;
    cCarPartsShopDataCheckControler(const cCarPartsShopDataCheckControler&) = delete;
    cCarPartsShopDataCheckControler& operator=(const cCarPartsShopDataCheckControler&) = delete;

    virtual void initialize(unsigned short car);
    virtual void destroy();
    virtual void update();
    virtual void draw(_sSceneManager* manager);
    // Rebuilds the tuning, parts and body colour pages; a null record gives empty pages.
    void arrange(const cCarData* car);

    void setEnableVisible(bool visible);
    bool isVisible() const;
    int32_t getCarID() const;
    uint16_t getChangedPartsID() const { return changedPartsId; }
    uint16_t getChangedTuningID() const { return changedTuningId; }
    int32_t getSelectedTabNumber() const { return selectedTabNumber; }
    float getRotX() const { return sliderValue(kROT_X); }
    float getRotY() const { return sliderValue(kROT_Y); }
    float getRotZ() const { return sliderValue(kROT_Z); }
    // The scale and the two offsets, one slider on from their names, as the tool uses them.
    float getTrsX() const { return sliderValue(kSCALE); }
    float getTrsY() const { return sliderValue(kTRS_X); }
    float getTrsZ() const { return sliderValue(kTRS_Y); }

    static const char* partsCategoryName(int category);
    static const char* tuningCategoryName(int category);

private:
    float sliderValue(Slider s) const;
};
