/*
 * Keeps three dependent choices and one edited parts list in step. Picking a maker refills the car
 * list, and picking a car refills the colour list, both read straight from the car database. Ticks
 * in the check boxes go to the builder, and the boxes are then set again from the builder, which
 * holds the real state. initialize has to run before initializePartsList, which shows no parts
 * without a builder. The panel can be handed to another owner, after which this class still reads
 * its controls but no longer updates, draws or deletes them.
 */
#include "devtools/editors/cSimpleCarSelector.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/HostFile.h"
#include "devtools/editors/CutText.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace {

using guibuild::make;

// "ﾊﾟｰﾂｾｯﾄ" (parts set) and "単体ﾊﾟｰﾂ" (single parts), Shift-JIS.
constexpr const char* kSET_PAGE = "\xca\xdf\xb0\xc2\xbe\xaf\xc4";
constexpr const char* kSINGLE_PAGE = "\x92\x50\x91\xcc\xca\xdf\xb0\xc2";
constexpr const char* kCAR_FOLDER = "./data/CAR";
constexpr const char* kCORNERS[4] = {"FL", "FR", "RL", "RR"};
constexpr uint16_t kDEFAULT_SET = 0xFE00;

const cCarDB* carDB()
{
    return cCarDB::_pInstance;
}

int32_t selectedValue(const cListBoxGUI* list)
{
    const cListBoxGUI::Item* item = list ? list->getSelectedItem() : nullptr;
    return item ? item->value : -1;
}

// Texts are cut, never overflow: copied into a buffer of n + 1 bytes.
void appendCut(cListBoxGUI* list, const std::string& text, size_t n, int32_t value, bool select)
{
    list->appendItem(text.substr(0, n).c_str(), value, select);
}

} // namespace

void cSimpleCarSelector::initialize(bool withUI)
{
    if (withUI)
        initializeUI();
    delete builder;
    builder = new cPartsListBuilder;
}

void cSimpleCarSelector::initializeUI()
{
    ownsControls = true;
    root = make<cGUIControl>(nullptr, "CAR FACTORY", 0, 0);
    loadButton = make<cButtonGUI>(root, "LOAD CAR", 1, 1, 72, 18);
    make<cStaticGUI>(root, "MAKER", 12, 1);
    makerList = make<cListBoxGUI>(root, "MAKER_NAME", 21, 1, 320, 20);
    make<cStaticGUI>(root, "CAR", 12, 3);
    carList = make<cListBoxGUI>(root, "CAR_NAME", 21, 3, 320, 20);
    make<cStaticGUI>(root, "COLOR", 12, 5);
    colorList = make<cListBoxGUI>(root, "BODY_COLOR_NAME", 21, 5, 320, 20);
    changeButton = make<cButtonGUI>(root, "CHANGE PARTS", 1, 8, 104, 18);
    previousPage = make<cButtonGUI>(root, "<", 17, 8, 16, 18);
    nextPage = make<cButtonGUI>(root, ">", 20, 8, 16, 18);
    pageTitle = make<cStaticGUI>(root, "PARTS SET", 23, 8);
    partsPage = make<cGUIControl>(root, "PARTS_BASE", 1, 10);
    // An opened list covers the controls below it; "<" is left of every list.
    covers[makerList] = {carList, colorList, nextPage, pageTitle, partsPage};
    covers[carList] = {colorList, nextPage, pageTitle, partsPage};
    covers[colorList] = {nextPage, pageTitle, partsPage};

    const cCarDB* db = carDB();
    const size_t makers = db ? db->makers.size() : 0;
    for (size_t i = 0; i < makers; ++i)
        appendCut(makerList, db->makers[i].name, 32, int32_t(i), i == 0);
    updateCarListBox();
    updateBodyColorListBox();
}

// Both sources hold pointers into the car's record in the database, so they are usable only while
// that record's vectors stay unchanged. They are cleared before the checks, so a null spec leaves
// no parts of an earlier car in them.
void cSimpleCarSelector::initializePartsList(const cCarSpec* spec)
{
    setSource.clear();
    singleSource.clear();
    if (!spec || !builder)
        return;
    carId = spec->carId;
    builder->initialize(carId);
    for (int i = 0; i < cCarSpec::kLIST_SLOTS && !cPartsListBuilder::isListEnd(spec->parts[i]); ++i)
        builder->appendParts(spec->parts[i]);
    const cCarDB* db = carDB();
    if (const cCarData* car = db ? db->getCar(carId) : nullptr) {
        for (const cCarParts& set : car->partsSets)
            setSource.push_back(&set);
        for (const cCarParts& part : car->parts)
            singleSource.push_back(&part);
    }
    setVisiblePartsPage(0);
}

void cSimpleCarSelector::setVisiblePartsItemNumber(unsigned long n)
{
    // Zero would make pagesOf divide by zero.
    itemsPerPage = std::clamp(n, 1ul, kMAX_ITEMS_PER_PAGE);
}

void cSimpleCarSelector::setVisiblePartsPage(unsigned long newPage)
{
    if (!partsPage)
        return;
    partsPage->removeControl();
    // update walks these pointers, so they have to go together with the controls they point to.
    visibleBoxes.clear();
    const unsigned long setPages = getPartsSetPageNumber();
    const unsigned long pages = setPages + getUnitPartsPageNumber();
    // A page past the last (a step back after the items per page grew, or any caller's number)
    // would show no boxes under a title such as "(3/1)": the last page is shown instead.
    page = pages == 0 ? 0 : std::min(newPage, pages - 1);
    // Pages are numbered through both sources, sets first. With 20 sets and 40 single parts at 17
    // a page there are 2 + 3 pages; page 3 is then local page 1 of the single parts, titled (2/3),
    // and starts at part 17.
    const bool sets = page + 1 <= setPages;
    const std::vector<const cCarParts*>& source = sets ? setSource : singleSource;
    const unsigned long local = sets ? page : page - setPages;
    char title[64];
    cuttext::format(title, sizeof title, "%s (%lu/%lu)", sets ? kSET_PAGE : kSINGLE_PAGE, local + 1,
                  sets ? setPages : getUnitPartsPageNumber());
    if (pageTitle)
        pageTitle->setName(title);
    const size_t first = size_t(local) * itemsPerPage;
    const size_t shown = first < source.size() ? std::min(size_t(itemsPerPage), source.size() - first)
                                               : 0;
    const cCarDB* db = carDB();
    for (size_t i = 0; i < shown; ++i) {
        const cCarParts* part = source[first + i];
        const uint16_t id = uint16_t(part->id);
        const uint16_t maker = part->makerIndex();
        char label[cGUIControl::kNAME_SIZE];
        cuttext::format(label, sizeof label, "%04x %s/%s", unsigned(id),
                      db && maker < db->partsMakers.size() ? db->partsMakers[maker].name.c_str()
                                                           : "",
                      part->name);
        cCheckBoxGUI* box = make<cCheckBoxGUI>(partsPage, label, 0, long(i));
        box->setUserData(id);
        box->setEnableCheck(isAvailableParts(carId, id));
        visibleBoxes.push_back(box);
    }
    updatePartsCheckBox();
}

void cSimpleCarSelector::updatePartsCheckBox()
{
    for (cCheckBoxGUI* box : visibleBoxes) {
        const uint16_t id = uint16_t(box->getUserData());
        // The default set is shown ticked and locked whatever the builder says.
        if (id == kDEFAULT_SET) {
            box->setCheck(true);
            box->setEnableCheck(false);
            continue;
        }
        box->setCheck(builder && builder->isAvailableParts(id));
        box->setEnableCheck(true);
    }
}

void cSimpleCarSelector::updateCarListBox()
{
    if (!carList)
        return;
    carList->removeItem();
    const cCarDB* db = carDB();
    const int32_t maker = getMakerID();
    if (db && maker >= 0 && size_t(maker) < db->makers.size()) {
        const std::vector<cCarData>& cars = db->makers[size_t(maker)].cars;
        for (size_t i = 0; i < cars.size(); ++i)
            appendCut(carList, cars[i].name + " [" + cars[i].prefix + "]", 63, int32_t(i), false);
    }
    carList->setSelectedItemByIndex(0);
}

void cSimpleCarSelector::updateBodyColorListBox()
{
    if (!colorList)
        return;
    colorList->removeItem();
    const cCarDB* db = carDB();
    const int32_t maker = getMakerID();
    const int32_t car = getCarIndex();
    // A car id is the maker index in the high byte and the car's index in the low byte: maker 3,
    // car 5 gives 0x0305. The sign tests come first because -1 means no selection.
    const cCarData* data =
        db && maker >= 0 && car >= 0 ? db->getCar(uint16_t(maker << 8 | (car & 0xFF))) : nullptr;
    if (data) {
        for (size_t i = 0; i < data->colors.size(); ++i)
            appendCut(colorList, data->colors[i].name, cListBoxGUI::kTEXT_SIZE - 1, int32_t(i),
                      false);
    }
    colorList->setSelectedItemByIndex(0);
}

void cSimpleCarSelector::setEnableShowUI(cListBoxGUI* list, bool show)
{
    const auto found = covers.find(list);
    if (found == covers.end())
        return;
    for (cGUIControl* control : found->second)
        control->setEnableVisible(show);
}

void cSimpleCarSelector::update()
{
    if (!root)
        return;
    // A panel handed out by grabBaseUI has to be updated by its holder before this call, or the
    // events read below are not fresh.
    if (ownsControls)
        root->update();
    const unsigned long pages = getPartsSetPageNumber() + getUnitPartsPageNumber();
    // These branches exclude each other, so a list or page change leaves the check boxes unread in
    // that call. A maker change refills both lists, since the colours belong to the car that the
    // first refill selects.
    if (makerList->isOnSelected()) {
        updateCarListBox();
        updateBodyColorListBox();
    } else if (carList->isOnSelected()) {
        updateBodyColorListBox();
    } else if (previousPage->isOnReleased()) {
        // The pages form a ring: of 5 pages, "<" on page 0 goes to 4 and ">" on page 4 goes to 0.
        // Without pages both ask for page 0.
        setVisiblePartsPage(page == 0 ? (pages > 0 ? pages - 1 : 0) : page - 1);
    } else if (nextPage->isOnReleased()) {
        setVisiblePartsPage(page + 1 >= pages ? 0 : page + 1);
    } else if (builder) {
        for (cCheckBoxGUI* box : visibleBoxes) {
            if (!box->isOnReleased())
                continue;
            const uint16_t id = uint16_t(box->getUserData());
            if (box->isChecked())
                builder->appendParts(id);
            else
                builder->removeParts(id);
            // Filling in defaults can change more than the clicked part, so the visible boxes are
            // all read back. The vector itself is not changed, which keeps the running loop valid.
            builder->fillWithDefaultParts();
            updatePartsCheckBox();
        }
    }
    // An opening wins over a closing in the same frame.
    for (const auto& cover : covers)
        if (cover.first->isOnCloseList())
            setEnableShowUI(cover.first, true);
    // When the car list opens as the maker list closes, the first loop shows the car list and all
    // that lies below it, then this one hides the colour list and the rest again. In the reverse
    // order they would stay visible.
    for (const auto& cover : covers)
        if (cover.first->isOnOpenList())
            setEnableShowUI(cover.first, false);
}

void cSimpleCarSelector::draw(_sSceneManager* manager)
{
    if (ownsControls && root)
        root->draw(manager);
}

// Ownership of the controls passes to the caller here. The pointers to them stay in use by update
// and the getters, so the panel has to live until destroy has cleared them.
cGUIControl* cSimpleCarSelector::grabBaseUI()
{
    ownsControls = false;
    return root;
}

void cSimpleCarSelector::destroy()
{
    delete builder;
    builder = nullptr;
    if (ownsControls && root) {
        root->destroy();
        delete root;
    }
    // The control pointers lead into the tree deleted above or owned by another, so none may
    // outlive this call; a second call, as from the destructor, finds nothing to delete.
    root = nullptr;
    makerList = carList = colorList = nullptr;
    loadButton = previousPage = nextPage = changeButton = nullptr;
    pageTitle = nullptr;
    partsPage = nullptr;
    visibleBoxes.clear();
    covers.clear();
    ownsControls = false;
}

int32_t cSimpleCarSelector::getMakerID() const
{
    return selectedValue(makerList);
}

int32_t cSimpleCarSelector::getCarIndex() const
{
    return selectedValue(carList);
}

int32_t cSimpleCarSelector::getBodyColorIndex() const
{
    // A car without colours is shown in colour 0.
    const int32_t colour = selectedValue(colorList);
    return colour < 0 ? 0 : colour;
}

bool cSimpleCarSelector::isOnLoadCar() const
{
    return loadButton && loadButton->isOnReleased();
}

bool cSimpleCarSelector::isOnChangeParts() const
{
    return changeButton && changeButton->isOnReleased();
}

unsigned short* cSimpleCarSelector::getSelectedPartsList() const
{
    if (builder)
        return builder->getSelectedPartsList();
    return new unsigned short[1]{cPartsListBuilder::kLIST_END};
}

bool cSimpleCarSelector::isAvailableParts(unsigned short car, unsigned short id) const
{
    const unsigned short list[2] = {id, cPartsListBuilder::kLIST_END};
    return isAvailableParts(car, list);
}

bool cSimpleCarSelector::isAvailableParts(unsigned short car, const unsigned short* list) const
{
    // One bit for each low byte of a set id, 256 in all: 0x45 falls in word 2, bit 5.
    uint32_t visited[8] = {};
    return list == nullptr || available(car, list, visited, 0);
}

// Walks the list and, for a set, its own list in turn; the first missing model file ends the whole
// walk with false. The visited bits are shared by all levels and never taken back, so a set
// reached twice is checked once and a set containing itself cannot loop.
bool cSimpleCarSelector::available(unsigned short car, const unsigned short* list,
                                   uint32_t* visited, int depth) const
{
    const cCarDB* db = carDB();
    const cCarData* data = db ? db->getCar(car) : nullptr;
    for (int i = 0; i < cCarParts::kLIST_SLOTS && !cPartsListBuilder::isListEnd(list[i]); ++i) {
        const uint16_t id = list[i];
        if (cPartsListBuilder::isSet(id)) {
            // An unknown set, one entered before or one past the depth stands for no parts.
            const cCarParts* set = db ? db->getPartsByID(car, id) : nullptr;
            const uint32_t bit = 1u << (id & 31);
            uint32_t& word = visited[(id & 0xFF) >> 5];
            if (!set || (word & bit) || depth >= cPartsListBuilder::kMAX_DEPTH)
                continue;
            word |= bit;
            if (!available(car, set->list, visited, depth + 1))
                return false;
            continue;
        }
        // These ids need no model file and pass without a look at the database.
        if ((id >= 0xF800 && id < 0xFE00) || (id & 0xFF) == 0xFF)
            continue;
        const cCarParts* part = db ? db->getPartsByID(car, id) : nullptr;
        // Unlike an unknown set, which is skipped, an unknown single part fails the list.
        if (!part || !data)
            return false;
        const std::string stem = std::string(kCAR_FOLDER) + "/" + data->prefix + "/" + part->stem;
        // From 0x4000 up a part is one file, stem.efo; below that it needs four, stem_FL.efo to
        // stem_RR.efo, and one missing is enough to fail.
        if (id >= 0x4000) {
            if (!nuvo::HostFile::exists((stem + ".efo").c_str()))
                return false;
            continue;
        }
        for (const char* corner : kCORNERS) {
            if (!nuvo::HostFile::exists((stem + "_" + corner + ".efo").c_str()))
                return false;
        }
    }
    return true;
}
