#pragma once
// A small mouse-driven panel to pick maker, car and body colour and to edit a parts list by the
// car database's rules: list boxes for the three choices, "LOAD CAR" and "CHANGE PARTS", and
// pages of check boxes, one per part (the car's sets first, then its single parts), that edit a
// cPartsListBuilder. The owning tool calls update once a frame and reads the choices and the
// buttons' one-frame events right after.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class cButtonGUI;
class cCarParts;
class cCheckBoxGUI;
class cGUIControl;
class cListBoxGUI;
class cPartsListBuilder;
class cStaticGUI;
class _sSceneManager;
struct cCarSpec;

class cSimpleCarSelector
{
public:
    static constexpr unsigned long kDEFAULT_ITEMS_PER_PAGE = 17;
    // Pages are counted over both sources in 32 bits; a larger count is held here.
    static constexpr unsigned long kMAX_ITEMS_PER_PAGE = 256;

    cGUIControl* root = nullptr;
    cListBoxGUI* makerList = nullptr;
    cListBoxGUI* carList = nullptr;
    cListBoxGUI* colorList = nullptr;
    cButtonGUI* loadButton = nullptr;
    cStaticGUI* pageTitle = nullptr;
    cButtonGUI* previousPage = nullptr;
    cButtonGUI* nextPage = nullptr;
    cGUIControl* partsPage = nullptr;
    std::vector<cCheckBoxGUI*> visibleBoxes;
    cButtonGUI* changeButton = nullptr;
    std::map<cListBoxGUI*, std::vector<cGUIControl*>> covers;
    bool ownsControls = false;
    cPartsListBuilder* builder = nullptr;
    std::vector<const cCarParts*> setSource;
    std::vector<const cCarParts*> singleSource;
    uint16_t carId = 0;
    unsigned long itemsPerPage = kDEFAULT_ITEMS_PER_PAGE;
    unsigned long page = 0;

    cSimpleCarSelector() = default;
    ~cSimpleCarSelector() { destroy(); }
    cSimpleCarSelector(const cSimpleCarSelector&) = delete;
    cSimpleCarSelector& operator=(const cSimpleCarSelector&) = delete;

    void initialize(bool withUI);
    void initializeUI();
    void initializePartsList(const cCarSpec* spec);
    void update();
    void draw(_sSceneManager* manager);
    cGUIControl* grabBaseUI();
    void destroy();

    // The selected items' values; -1 for a maker or car list without a selection, colour 0 for a
    // car without colours.
    int32_t getMakerID() const;
    int32_t getCarIndex() const;
    int32_t getBodyColorIndex() const;
    bool isOnLoadCar() const;
    bool isOnChangeParts() const;
    // The builder's list with its end mark (delete[] by the caller); {0xFF00} without a builder.
    unsigned short* getSelectedPartsList() const;

    // Clamped to 1 .. kMAX_ITEMS_PER_PAGE; takes effect at the next page change.
    void setVisiblePartsItemNumber(unsigned long n);
    unsigned long getPartsSetPageNumber() const { return pagesOf(setSource.size()); }
    unsigned long getUnitPartsPageNumber() const { return pagesOf(singleSource.size()); }
    // A page past the last shows the last (page 0 without pages).
    void setVisiblePartsPage(unsigned long newPage);
    void updatePartsCheckBox();
    void updateCarListBox();
    void updateBodyColorListBox();
    void setEnableShowUI(cListBoxGUI* list, bool show);

    // Every part of list (sets expanded, bounded as the builder's walks) has its model files
    // under "./data/CAR/<folder>/".
    bool isAvailableParts(unsigned short car, const unsigned short* list) const;
    bool isAvailableParts(unsigned short car, unsigned short id) const;

private:
    unsigned long pagesOf(size_t count) const
    {
        return count == 0 ? 0
                          : static_cast<unsigned long>((count + itemsPerPage - 1) / itemsPerPage);
    }
    bool available(unsigned short car, const unsigned short* list, uint32_t* visited,
                   int depth) const;
};
