/*
 * Builds a tree of tabs, radio buttons and sliders for browsing a car's shop data, and turns
 * selections into plain ids for the caller. initialize makes the fixed part and calls arrange,
 * which fills the pages that depend on the car. update runs the controls, finds the page in view
 * for the current shop mode, and compares its selection with the last one noted for that page to
 * detect a change. Choosing another car only changes carId here; the pages stay as they are until
 * arrange is called with the new record. destroy takes the tree down and clears the pointers into
 * it.
 */
#include "devtools/editors/cCarPartsShopDataCheckControler.h"

#include <cstdio>

#include "carmodel/spec/cCarSpec.h"
#include "devtools/editors/CutText.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace {

using guibuild::make;

// Indexed by parts category; arrange makes pages for 2 to 12 only, the other names serve
// partsCategoryName.
constexpr const char* kPARTS_CATEGORIES[17] = {
    "engine",     "airintake",   "muffler", "suspension", "wheel",      "aeroset",
    "front",      "side",        "rearbumper", "rearspoiler", "bonnet", "mirror",
    "other",      "body",        "electrical", "transmission", "paint"};
// The index is the tuning category, used for the car's tunings, the pages and the packed item
// value alike.
constexpr const char* kTUNING_NAMES[5] = {"engine", "body", "suspension", "airintake",
                                          "electrical"};
constexpr const char* kSHOP_MODES[4] = {"PARTS", "TUNING", "BODYCOLOR", "NO DISP"};

struct SliderRow
{
    const char* name;
    long row;
    float minimum, maximum, start;
};
// Rows stand in the order of enum Slider, because sliders and sliderValue are indexed by it.
constexpr SliderRow kSLIDER_ROWS[cCarPartsShopDataCheckControler::kSLIDERS] = {
    {"rotX", 32, 0, 360, 0}, {"rotY", 34, 0, 360, 0}, {"rotZ", 36, 0, 360, 0},
    {"sclale", 38, 1, 2, 1}, {"trsX", 40, -5, 5, 0},  {"trsY", 42, -5, 5, 0}};

// The part record of an offer: the last match in the parts list, else the last in the sets.
const cCarParts* offeredPart(const cCarData& car, int32_t id)
{
    const cCarParts* found = nullptr;
    for (const cCarParts& part : car.parts)
        if (part.id == id)
            found = &part;
    if (found)
        return found;
    for (const cCarParts& set : car.partsSets)
        if (set.id == id)
            found = &set;
    return found;
}

} // namespace

const char* cCarPartsShopDataCheckControler::partsCategoryName(int category)
{
    return category >= 0 && category < 17 ? kPARTS_CATEGORIES[category] : "";
}

const char* cCarPartsShopDataCheckControler::tuningCategoryName(int category)
{
    return category >= 0 && category < kTUNING_CATEGORIES ? kTUNING_NAMES[category] : "";
}

void cCarPartsShopDataCheckControler::initialize(unsigned short car)
{
    carId = car;
    root = make<cGUIControl>(nullptr, "ROOT", 0, 0);
    carSelectTab = make<cTabGUI>(nullptr, "Car Select Tab", 1, 1, 300, 700);
    carSelectPage = make<cGUIControl>(nullptr, "Car Select", 1, 1, 300, 700);
    carRadio = make<cRadioButtonGUI>(carSelectPage, "car select", 1, 1);
    const cCarDB* db = cCarDB::_pInstance;
    if (db) {
        // The item's value is the car id of the default spec. A car without one is still listed,
        // with -1, which update does not take over as a choice.
        for (const sCarMaker& maker : db->makers)
            for (const cCarData& data : maker.cars)
                carRadio->appendItem(data.prefix.c_str(),
                                     data.defaultSpec ? int32_t(data.defaultSpec->carId) : -1, true);
    }
    carRadio->setSelectedItem(int32_t(car));
    shopModeRadio = make<cRadioButtonGUI>(carSelectPage, "shop mode select", 0, 28);
    for (int32_t i = 0; i < 4; ++i)
        shopModeRadio->appendItem(kSHOP_MODES[i], i, true);
    shopModeRadio->setSelectedItem(kMODE_PARTS);
    for (int i = 0; i < kSLIDERS; ++i) {
        const SliderRow& r = kSLIDER_ROWS[i];
        sliders[i] = make<cSliderGUI>(carSelectPage, r.name, 0, r.row, 200, 6);
        sliders[i]->setRange(r.minimum, r.maximum);
        sliders[i]->setValue(r.start);
    }
    carSelectTab->appendControl(carSelectPage);
    root->appendControl(carSelectTab);
    // The three tabs share one place on the screen, so update shows the one of the current mode
    // and hides the others.
    tuningTab = make<cTabGUI>(root, "Tuning Tab", 30, 10, 1000, 600);
    partsTab = make<cTabGUI>(root, "Aero Parts Tab", 30, 10, 1000, 600);
    bodyColorTab = make<cTabGUI>(root, "Body Color Tab", 30, 10, 500, 300);
    changedPartsId = kNO_PARTS;
    changedTuningId = kNO_TUNING;
    // Must come after the tabs are made, since arrange empties and refills them. Without a
    // database the pages are built empty.
    arrange(db ? db->getCar(car) : nullptr);
}

void cCarPartsShopDataCheckControler::arrange(const cCarData* car)
{
    if (!root)
        return;
    // The page and radio pointers are cleared together with the tab's contents, then set again as
    // the new pages are made.
    tuningTab->removeControl();
    for (int i = 0; i < kTUNING_CATEGORIES; ++i) {
        tuningPages[i] = nullptr;
        tuningRadios[i] = nullptr;
        // Marks that nothing has been noted for this page, so the first selection update finds
        // there counts as a change.
        lastTuning[i] = 0xFFFF;
    }
    partsTab->removeControl();
    for (int i = 0; i < kPARTS_SLOTS; ++i) {
        partsPages[i] = nullptr;
        partsRadios[i] = nullptr;
        lastParts[i] = 0xFFFF;
    }
    changedPartsId = kNO_PARTS;
    changedTuningId = kNO_TUNING;
    bodyColorTab->removeControl();
    bodyColorPage = nullptr;
    bodyColorRadio = nullptr;

    const cCarDB* db = cCarDB::_pInstance;
    char label[cRadioButtonGUI::kTEXT_SIZE];
    for (int i = 0; i < kTUNING_CATEGORIES; ++i) {
        cGUIControl* page = make<cGUIControl>(tuningTab, kTUNING_NAMES[i], 0, 0);
        // tuningCategory survives the rebuild, so the page last in view is shown again for the
        // next car.
        page->setEnableVisible(i == tuningCategory);
        cRadioButtonGUI* radio = make<cRadioButtonGUI>(nullptr, "tuning data", 2, 1);
        if (car) {
            for (const cCarTuning& t : car->tunings[i]) {
                // Packs category, level and step into one number: category 1, level 2, step 3
                // gives 256 + 32 + 3 = 291, or 0x123. The hex digits stay separate only while
                // level and step are below 16.
                const uint16_t value = uint16_t(t.level * 16 + t.step + i * 256);
                // A text too long for the label is cut and the result ignored; the choice is
                // carried by the item's value, not by its text.
                cuttext::format(label, sizeof label, "%lu:%lu/%s/%s/%s/%s/%s/%lu/%lu/%x",
                              static_cast<unsigned long>(uint32_t(t.level)),
                              static_cast<unsigned long>(uint32_t(t.step)), t.texts[0].c_str(),
                              t.texts[1].c_str(), t.texts[2].c_str(), t.texts[3].c_str(),
                              t.shopModel.c_str(), static_cast<unsigned long>(uint32_t(t.value)),
                              static_cast<unsigned long>(t.partId), unsigned(value));
                radio->appendItem(label, value, true);
            }
        }
        page->appendControl(radio);
        tuningPages[i] = page;
        tuningRadios[i] = radio;
    }
    // Slots outside this range keep null pointers, which is why update tests each page and radio
    // before use.
    for (int c = kFIRST_PARTS_PAGE; c <= kLAST_PARTS_PAGE; ++c) {
        cGUIControl* page = make<cGUIControl>(nullptr, kPARTS_CATEGORIES[c], 0, 0);
        page->setEnableVisible(c == selectedTabNumber);
        cRadioButtonGUI* radio = make<cRadioButtonGUI>(nullptr, "aero parts tab", 1, 1);
        if (car) {
            for (const cCarPartsShop& offer : car->shopOffers) {
                // An offer goes on the page of its shop tab; one with a tab outside the page range
                // appears nowhere.
                if (offer.shopTab != c)
                    continue;
                const cCarParts* part = offeredPart(*car, offer.partId);
                // An offer whose part is not found is still listed, with 0xFFFF as its maker, so
                // the size test below normally fails and the maker shows as "?".
                const uint16_t maker = part ? part->makerIndex() : 0xFFFF;
                const char* makerName = db && maker < db->partsMakers.size()
                                            ? db->partsMakers[maker].name.c_str()
                                            : "?";
                cuttext::format(label, sizeof label, "%s/%s/%lu/(%d)", makerName,
                              part ? part->name : "?",
                              static_cast<unsigned long>(uint32_t(part ? part->value : 0)),
                              int(offer.partId));
                radio->appendItem(label, offer.partId, true);
            }
        }
        page->appendControl(radio);
        partsTab->appendControl(page);
        partsPages[c] = page;
        partsRadios[c] = radio;
    }
    bodyColorPage = make<cGUIControl>(bodyColorTab, "Body Color Select", 0, 0);
    bodyColorRadio = make<cRadioButtonGUI>(nullptr, "BODY COLOR RADIO", 2, 1);
    if (car) {
        // The item's value is the position in the car's colour list, not an id, so it has meaning
        // only for this car.
        for (size_t i = 0; i < car->colors.size(); ++i)
            bodyColorRadio->appendItem(car->colors[i].name.c_str(), int32_t(i), true);
    }
    bodyColorRadio->setSelectedItem(0);
    bodyColorPage->appendControl(bodyColorRadio);
}

void cCarPartsShopDataCheckControler::update()
{
    if (!root)
        return;
    // Runs the controls first, so that the selections and visible pages read below are those of
    // this update.
    root->update();
    const int32_t chosenCar = getCarID();
    // A result of -1, from no selection or a car without a default spec, leaves the former car in
    // place.
    if (chosenCar >= 0 && chosenCar != carId)
        carId = chosenCar;
    // Cleared on each update, so a parts choice is reported for a single update and the caller
    // must read it before the next one.
    changedPartsId = kNO_PARTS;
    const cRadioButtonGUI::Item* mode = shopModeRadio->getSelectedItem();
    // With no mode selected the value -1 falls to the default case, and the tabs stay as they
    // were.
    switch (mode ? mode->value : -1) {
    case kMODE_PARTS: {
        // Searches downwards, so the highest visible page wins; when none is visible the former
        // number stays.
        for (int c = kPARTS_SLOTS - 1; c >= 0; --c) {
            if (partsPages[c] && partsPages[c]->isVisible()) {
                selectedTabNumber = c;
                break;
            }
        }
        const int c = selectedTabNumber;
        const cRadioButtonGUI::Item* item =
            c >= 0 && c < kPARTS_SLOTS && partsRadios[c] ? partsRadios[c]->getSelectedItem()
                                                         : nullptr;
        // Each page notes its own last choice. Choose part 100 on page 3, then 200 on page 4:
        // going back to page 3 finds 100 already noted and reports nothing.
        if (item && uint16_t(item->value) != lastParts[c]) {
            lastParts[c] = uint16_t(item->value);
            changedPartsId = lastParts[c];
        }
        tuningTab->setEnableVisible(false);
        partsTab->setEnableVisible(true);
        bodyColorTab->setEnableVisible(false);
        break;
    }
    case kMODE_TUNING: {
        for (int i = kTUNING_CATEGORIES - 1; i >= 0; --i) {
            if (tuningPages[i] && tuningPages[i]->isVisible()) {
                tuningCategory = i;
                break;
            }
        }
        // Indexes the arrays without a range test, so tuningCategory must stay within 0 to 4.
        const int i = tuningCategory;
        const cRadioButtonGUI::Item* item = tuningRadios[i] ? tuningRadios[i]->getSelectedItem()
                                                            : nullptr;
        if (item && uint16_t(item->value) != lastTuning[i]) {
            lastTuning[i] = uint16_t(item->value);
            // Stays set over later updates, until another tuning choice is made or arrange resets
            // it.
            changedTuningId = lastTuning[i];
        }
        tuningTab->setEnableVisible(true);
        partsTab->setEnableVisible(false);
        bodyColorTab->setEnableVisible(false);
        break;
    }
    case kMODE_BODYCOLOR: {
        const cRadioButtonGUI::Item* item = bodyColorRadio ? bodyColorRadio->getSelectedItem()
                                                           : nullptr;
        // Copied on each update in this mode without a change test; with no selection the former
        // colour stays.
        if (item)
            bodyColor = uint16_t(item->value);
        tuningTab->setEnableVisible(false);
        partsTab->setEnableVisible(false);
        bodyColorTab->setEnableVisible(true);
        break;
    }
    case kMODE_NO_DISP:
        tuningTab->setEnableVisible(false);
        partsTab->setEnableVisible(false);
        bodyColorTab->setEnableVisible(false);
        break;
    default:
        break;
    }
}

void cCarPartsShopDataCheckControler::draw(_sSceneManager* manager)
{
    if (root)
        root->draw(manager);
}

// Must be called before the panel goes away, as the defaulted destructor does not free the tree.
// Afterwards root is null, which turns update, draw and arrange into no-ops.
void cCarPartsShopDataCheckControler::destroy()
{
    if (root) {
        root->destroy();
        delete root;
    }
    root = nullptr;
    // These controls hang in the root's tree and are not deleted one by one; only the pointers are
    // cleared.
    carSelectTab = tuningTab = partsTab = bodyColorTab = nullptr;
    carSelectPage = bodyColorPage = nullptr;
    carRadio = shopModeRadio = bodyColorRadio = nullptr;
    for (cSliderGUI*& s : sliders)
        s = nullptr;
    for (int i = 0; i < kTUNING_CATEGORIES; ++i)
        tuningPages[i] = nullptr, tuningRadios[i] = nullptr;
    for (int i = 0; i < kPARTS_SLOTS; ++i)
        partsPages[i] = nullptr, partsRadios[i] = nullptr;
}

void cCarPartsShopDataCheckControler::setEnableVisible(bool visible)
{
    if (root)
        root->setEnableVisible(visible);
}

bool cCarPartsShopDataCheckControler::isVisible() const
{
    return root && root->isVisible();
}

int32_t cCarPartsShopDataCheckControler::getCarID() const
{
    const cRadioButtonGUI::Item* item = carRadio ? carRadio->getSelectedItem() : nullptr;
    return item ? item->value : -1;
}

float cCarPartsShopDataCheckControler::sliderValue(Slider s) const
{
    // Gives 0 before initialize and after destroy, for the scale too, although that slider starts
    // at 1.
    return sliders[s] ? sliders[s]->getValue() : 0.0f;
}
