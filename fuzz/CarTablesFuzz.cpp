// Fuzz target: the car database's parsing over tables served from memory, in the order prepare
// asks for them (the input's pieces, separated by form feeds; a piece "!" is a table that cannot
// be read), each joined as a table file is. Checked: makers and cars fit their id bytes, no id is
// 0xFFFF, every id is its car's position, parts-set lists hold at most 31 ids and their end
// mark, and every lookup stays inside the records. With the developer tools linked, every car's
// records go on through the parts list builder and the car parts equip (sets naming themselves,
// each other and unknown ids, 0xFDxx ids): every walk ends, and every list holds at most 31 ids
// and its end mark; through the simple car selector, worked with the scripted mouse as a developer
// does (its maker, car and colour lists; a spec of 32 ids without an end mark handed to its pages;
// every page stepped through both ways, each box clicked; the items per page changed under a page;
// null and unknown cars): the lists name the tables' makers, cars and colours, a colour index is
// one of the car's or 0, the shown page is a page of the car's sets or single parts with its
// entries' ids, each box is checked exactly when its part is chosen, and a list not full holds a
// part of every category of the default set; and the cars go through the all-courses-and-cars
// loop's cycle on one course: each cycle's car is a car of the tables, in maker order, or car 0
// when no maker has any.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCarDB.h"
#include "tools/gamedbgen/GameDbGen.h"
#if RC_FUZZ_DEVTOOLS
#include <algorithm>
#include <bitset>
#include <climits>

#include "cabinet/sInterface.h"
#include "devtools/cCarPartsEquip.h"
#include "devtools/editors/cPartsListBuilder.h"
#include "devtools/editors/cSimpleCarSelector.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/seqLoopAllCourseAndCar.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#endif

namespace {

using fuzzsupport::check;

class MemoryTables : public cCarDB_External
{
public:
    explicit MemoryTables(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

    int readDatabase(CAR_DYN_DB_CMD, const void*, char* buffer, int capacity) override
    {
        if (next_ >= pieces_.size())
            return -1;
        const std::string& piece = pieces_[next_++];
        if (piece == "!")
            return -1;
        return cCarDB_CSV::joinTableText(piece.data(), piece.size(), buffer, capacity);
    }

private:
    std::vector<std::string> pieces_;
    size_t next_ = 0;
};

#if RC_FUZZ_DEVTOOLS
void checkEndedList(const uint16_t* list)
{
    check(cCarPartsEquip::listLength(list) <= 31);
    check(list[cCarPartsEquip::listLength(list)] == 0xFF00);
}

// The car's records as the tools' parts rules take them.
void throughPartsRules(const cCarData& car, uint16_t id)
{
    std::vector<uint16_t> ids;
    for (const cCarParts& set : car.partsSets)
        ids.push_back(uint16_t(set.id));
    for (const cCarParts& part : car.parts)
        ids.push_back(uint16_t(part.id));
    for (uint16_t extra : {0xFD01, 0xFE7F, 0xFF00, 0x12FF, 0xFEF3})
        ids.push_back(uint16_t(extra));

    cPartsListBuilder builder;
    builder.initialize(id);
    for (size_t i = 0; i < ids.size() && i < 200; ++i) {
        builder.appendParts(ids[i]);
        builder.fillWithDefaultParts();
        check(builder.selection.size() <= cPartsListBuilder::kMAX_SELECTION);
        if (i % 3 == 2)
            builder.removeParts(ids[i - 1]);
    }
    unsigned short* list = builder.getSelectedPartsList();
    check(list[builder.selection.size()] == 0xFF00);
    std::vector<uint16_t> flat;
    builder.getPartsArray(list, flat);
    // Each of the 256 sets is expanded at most once per walk, each with at most 31 members.
    check(flat.size() <= builder.selection.size() + 256 * 31);
    delete[] list;
    for (const cCarParts& set : car.partsSets)
        builder.isCompetingParts(0x1001, set.list);

    cCarPartsEquip equip;
    equip.setupForCar(id);
    checkEndedList(equip.defaultList);
    for (size_t p = 0; p < equip.pages.size(); ++p) {
        partsSelecter* page = equip.pages[p];
        for (long i = 0; i < page->getSize() && i < 64; ++i) {
            equip.currentPage = int32_t(p);
            page->setCursor(i);
            page->getCurrent()->enable = !page->getCurrent()->enable;
            equip.changeEquipParts(uint16_t(page->getCurrent()->data->id));
            checkEndedList(equip.equippedList);
            checkEndedList(equip.buildList);
            check(equip.detailCount >= 0 && equip.detailCount <= cCarPartsEquip::kDETAIL_LINES);
            equip.dispPartsSetDetail();
        }
    }
}

// The development mouse of port 1, scripted: a click is a press and a release on a control's
// corner, the selector updated once with each, as the owning tool runs it a frame.
class ScriptedMouse
{
public:
    ScriptedMouse()
    {
        savedFlags_ = _sSystem::ulFlags;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        _sSystem::g_isUse_Mouse = true;
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        _sInterface::setPointerQuery(&ScriptedMouse::pointer);
        _sInterface::reset();
    }
    ~ScriptedMouse()
    {
        _sSystem::g_ucX11ButtonTrgList[0] = 0;
        _sInterface::setPointerQuery(nullptr);
        _sInterface::reset();
        _sSystem::g_isUse_Mouse = false;
        _sSystem::ulFlags = savedFlags_;
    }
    ScriptedMouse(const ScriptedMouse&) = delete;
    ScriptedMouse& operator=(const ScriptedMouse&) = delete;

    void click(cSimpleCarSelector& selector, const cGUIControl* control)
    {
        float x = 0, y = 0;
        control->getScreenPosition(x, y);
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        s_x = int32_t(ox + long(x) + 4);
        s_y = int32_t(oy + long(y) + 4);
        for (unsigned char down : {1, 0}) {
            _sSystem::g_ucX11ButtonTrgList[0] = down;
            time_ += 16;
            _sInterface::execute(time_);
            selector.update();
        }
    }

private:
    static bool pointer(int32_t* x, int32_t* y)
    {
        *x = s_x;
        *y = s_y;
        return true;
    }
    static inline int32_t s_x = 0, s_y = 0;
    uint32_t savedFlags_ = 0;
    uint32_t time_ = 1000;
};

// The shown page: one of the car's pages (when it has any), its boxes the entries at the page's
// place of the source it belongs to, each checked exactly when the builder holds its part (the
// default set always, and disabled).
void checkShownPage(const cSimpleCarSelector& sel)
{
    const unsigned long setPages = sel.getPartsSetPageNumber();
    const unsigned long pages = setPages + sel.getUnitPartsPageNumber();
    check(sel.itemsPerPage >= 1 && sel.itemsPerPage <= cSimpleCarSelector::kMAX_ITEMS_PER_PAGE);
    check(sel.visibleBoxes.size() <= sel.itemsPerPage);
    if (pages == 0) {
        check(sel.visibleBoxes.empty());
        return;
    }
    check(sel.page < pages);
    const bool sets = sel.page < setPages;
    const std::vector<const cCarParts*>& source = sets ? sel.setSource : sel.singleSource;
    const size_t first = size_t(sets ? sel.page : sel.page - setPages) * sel.itemsPerPage;
    check(first < source.size());
    check(sel.visibleBoxes.size() == std::min(size_t(sel.itemsPerPage), source.size() - first));
    for (size_t i = 0; i < sel.visibleBoxes.size(); ++i) {
        const cCheckBoxGUI* box = sel.visibleBoxes[i];
        const uint16_t id = uint16_t(box->getUserData());
        check(id == uint16_t(source[first + i]->id));
        if (id == 0xFE00)
            check(box->isChecked() && !box->isEnableCheck());
        else
            check(box->isChecked() == sel.builder->isAvailableParts(id) && box->isEnableCheck());
    }
}

// The default set's parts, flattened, as the default fill takes them: none unless the car's
// first set record is a set.
std::vector<uint16_t> defaultParts(const cSimpleCarSelector& sel, const cCarData& car)
{
    std::vector<uint16_t> out;
    if (car.partsSets.empty() || !cPartsListBuilder::isSet(uint16_t(car.partsSets.front().id)))
        return out;
    const uint16_t defaultSet[2] = {uint16_t(car.partsSets.front().id), 0xFF00};
    sel.builder->getPartsArray(defaultSet, out);
    return out;
}

// The builder's list: at most 31 ids, no end mark nor default set among them (an id may stand
// twice: the default fill adds every default part whose category the choice lacks, as the
// default set lists them); after a fill, when it is not full, no category of the default set is
// left without a part.
void checkSelection(const cSimpleCarSelector& sel, const cCarData* car, bool filled)
{
    const cPartsListBuilder& builder = *sel.builder;
    check(builder.selection.size() <= cPartsListBuilder::kMAX_SELECTION);
    for (uint16_t id : builder.selection)
        check(!cPartsListBuilder::isListEnd(id) && !cPartsListBuilder::isDefaultPartsSet(id));
    unsigned short* list = sel.getSelectedPartsList();
    checkEndedList(list);
    if (car && filled && builder.selection.size() < cPartsListBuilder::kMAX_SELECTION) {
        const std::vector<uint16_t> defaults = defaultParts(sel, *car);
        std::vector<uint16_t> chosen;
        builder.getPartsArray(list, chosen);
        std::bitset<256> covered;
        for (uint16_t id : chosen)
            covered.set(cPartsListBuilder::categoryOf(id));
        for (uint16_t id : defaults)
            check(covered.test(cPartsListBuilder::categoryOf(id)));
    }
    delete[] list;
}

// A car of the tables through the selector: chosen in the lists, its parts pages made from a
// spec of 32 ids without an end mark (its own sets and parts, ids no table has, 0xFDxx) or from
// its default spec, stepped through both ways with every box clicked, and shown again at fewer
// pages.
void throughSelector(cSimpleCarSelector& sel, ScriptedMouse& mouse, const cCarDB& db,
                     const cCarData& car, size_t maker, size_t index)
{
    constexpr size_t kMOST_STEPS = 40, kMOST_CLICKS = 48, kMOST_COLOURS = 40;
    const uint16_t id = uint16_t(maker << 8 | index);
    sel.makerList->setSelectedItemByIndex(maker);
    sel.update();
    check(sel.getMakerID() == int32_t(maker));
    check(sel.carList->getItemNumber() == db.makers[maker].cars.size());
    sel.carList->setSelectedItemByIndex(index);
    sel.update();
    check(sel.getCarIndex() == int32_t(index));
    check(sel.colorList->getItemNumber() == car.colors.size());
    for (size_t c = 0; c <= car.colors.size() && c < kMOST_COLOURS; ++c) {
        sel.colorList->setSelectedItemByIndex(c);
        check(sel.getBodyColorIndex() == (c < car.colors.size() ? int32_t(c) : 0));
    }

    std::vector<uint16_t> ids;
    for (const cCarParts& set : car.partsSets)
        ids.push_back(uint16_t(set.id));
    for (const cCarParts& part : car.parts)
        ids.push_back(uint16_t(part.id));
    for (uint16_t extra : {0xFD01, 0xFDFF, 0xFE7F, 0xFEF3, 0x12FF, 0x0001})
        ids.push_back(extra);
    cCarSpec spec;
    spec.init();
    spec.carId = id;
    size_t n = 0;
    for (size_t i = 0; i < ids.size() && n < size_t(cCarSpec::kLIST_SLOTS); ++i)
        if (!cPartsListBuilder::isListEnd(ids[i]))
            spec.parts[n++] = ids[i];
    // Categories of their own for the rest: the 32 slots hold no end mark. Every other car
    // starts from its default spec's list instead, as the race test hands it over.
    for (uint16_t k = 0; n < size_t(cCarSpec::kLIST_SLOTS); ++k)
        spec.parts[n++] = uint16_t(0x2001 + (k << 8));
    if (index % 2 == 1 && car.defaultSpec)
        std::copy(std::begin(car.defaultSpec->parts), std::end(car.defaultSpec->parts), spec.parts);
    // Special ids have no model file to miss; the walks of sets and of a list without its end
    // mark stop (their answers depend on files the tables name).
    check(sel.isAvailableParts(id, uint16_t(0xFD01)) && sel.isAvailableParts(id, uint16_t(0xFF00)));
    sel.isAvailableParts(id, spec.parts);
    for (const cCarParts& set : car.partsSets)
        sel.isAvailableParts(id, set.list);

    const unsigned long perPage[] = {cSimpleCarSelector::kDEFAULT_ITEMS_PER_PAGE, 1, 0, 5, 1000};
    sel.setVisiblePartsItemNumber(perPage[index % 5]);
    sel.initializePartsList(&spec);
    check(sel.carId == id);
    check(sel.setSource.size() == car.partsSets.size() && sel.singleSource.size() == car.parts.size());
    check(sel.page == 0);
    checkShownPage(sel);
    // The pages are made without the default fill; each box's change runs it.
    checkSelection(sel, &car, false);
    bool filled = false;

    const unsigned long pages = sel.getPartsSetPageNumber() + sel.getUnitPartsPageNumber();
    size_t clicks = 0;
    for (size_t step = 0; step < kMOST_STEPS && step <= pages; ++step) {
        for (size_t b = 0; b < sel.visibleBoxes.size() && clicks < kMOST_CLICKS; ++b, ++clicks) {
            const uint16_t boxId = uint16_t(sel.visibleBoxes[b]->getUserData());
            const bool was = sel.builder->isAvailableParts(boxId);
            const size_t held = sel.builder->selection.size();
            mouse.click(sel, sel.visibleBoxes[b]);
            const bool now = sel.builder->isAvailableParts(boxId);
            // Checked: chosen, unless the list was full or the id is one the rule never adds
            // (the default set, an end mark); unchecked: gone, unless the default fill brought
            // it back for its category.
            if (!was && !cPartsListBuilder::isDefaultPartsSet(boxId) && !cPartsListBuilder::isListEnd(boxId)
                && held < cPartsListBuilder::kMAX_SELECTION)
                check(now);
            if (was && now) {
                const std::vector<uint16_t> defaults = defaultParts(sel, car);
                check(std::find(defaults.begin(), defaults.end(), boxId) != defaults.end());
            }
            filled = filled || !cPartsListBuilder::isDefaultPartsSet(boxId);
            checkShownPage(sel);
            checkSelection(sel, &car, filled);
        }
        const unsigned long before = sel.page;
        mouse.click(sel, sel.nextPage);
        check(sel.page == (pages == 0 || before + 1 >= pages ? 0 : before + 1));
        checkShownPage(sel);
    }
    sel.setVisiblePartsPage(0);
    mouse.click(sel, sel.previousPage);
    check(sel.page == (pages == 0 ? 0 : pages - 1));
    checkShownPage(sel);
    // Fewer pages under the shown one: a step back lands on a page the car has.
    sel.setVisiblePartsItemNumber(cSimpleCarSelector::kMAX_ITEMS_PER_PAGE);
    mouse.click(sel, sel.previousPage);
    checkShownPage(sel);
    sel.setVisiblePartsPage(ULONG_MAX);
    checkShownPage(sel);
    mouse.click(sel, sel.changeButton);
    check(sel.isOnChangeParts() && !sel.isOnLoadCar());
    checkSelection(sel, &car, filled);
}

// Cars the tables do not have, and a null car set-up: no pages, no boxes, nothing chosen but the
// ids the set-up names.
void throughSelectorWithoutCar(cSimpleCarSelector& sel, ScriptedMouse& mouse, const cCarDB& db)
{
    sel.initializePartsList(nullptr);
    for (uint16_t id : {uint16_t(0xFFFF), uint16_t(db.makers.size() << 8), uint16_t(0x00FF)}) {
        if (db.getCar(id))
            continue;
        cCarSpec spec;
        spec.init();
        spec.carId = id;
        spec.parts[0] = 0xFE01;
        spec.parts[1] = 0x1001;
        sel.initializePartsList(&spec);
        check(sel.setSource.empty() && sel.singleSource.empty() && sel.visibleBoxes.empty());
        check(sel.builder->selection == std::vector<uint16_t>({0xFE01, 0x1001}));
        mouse.click(sel, sel.nextPage);
        mouse.click(sel, sel.previousPage);
        check(sel.page == 0 && sel.visibleBoxes.empty());
        checkSelection(sel, nullptr, false);
    }
}

// The loop's first cycles over the tables with one course (its eight conditions a cycle): the car
// each cycle takes, against the tables' cars in maker order.
void throughLoopCycles(cCarDB& db, int32_t total)
{
    constexpr int32_t kMOST_CYCLES = 24;
    std::vector<uint16_t> order;
    for (size_t m = 0; m < db.makers.size(); ++m)
        for (size_t c = 0; c < db.makers[m].cars.size(); ++c)
            order.push_back(uint16_t(m << 8 | c));
    check(int32_t(order.size()) == total);
    cCourseDB courses;
    courses.records.emplace_back();
    cCarDB* savedCars = cCarDB::_pInstance;
    cCourseDB* savedCourses = cCourseDB::_pInstance;
    cCarDB::_pInstance = &db;
    cCourseDB::_pInstance = &courses;
    seqLoopAllCourseAndCar loop;
    loop.onCreate(nullptr);
    const int32_t cycles = total + 2 < kMOST_CYCLES ? total + 2 : kMOST_CYCLES;
    for (int32_t k = 0; k < cycles; ++k) {
        for (int32_t n = 0; n < 8; ++n) {
            loop.state = seqLoopAllCourseAndCar::STATE_INIT;
            loop.tick(false);
            check(loop.nextState == seqLoopAllCourseAndCar::STATE_COURSE_LOAD_START);
            check(loop.courseCode == seqLoopAllCourseAndCar::codeOf(n));
        }
        // The first car runs two cycles; then each cycle takes the next.
        const uint16_t expected = order.empty() ? 0x0000 : order[size_t(k == 0 ? 0 : k - 1) % order.size()];
        check(loop.carId == expected);
        check(order.empty() || db.getCar(loop.carId) != nullptr);
    }
    loop.onExit(nullptr);
    cCourseDB::_pInstance = savedCourses;
    cCarDB::_pInstance = savedCars;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryTables db(gamedbgen::splitPieces(data, size));
    check(db.prepare() == 0);
    check(db.makerCount == int32_t(db.makers.size()) && db.makerCount <= cCarDB::kMAX_MAKERS);
    check(db.partsMakerCount == int32_t(db.partsMakers.size()));
    int32_t total = 0;
    for (size_t k = 0; k < db.makers.size(); ++k) {
        const sCarMaker& maker = db.makers[k];
        check(maker.cars.size() <= size_t(cCarDB::kMAX_CARS));
        for (size_t i = 0; i < maker.cars.size(); ++i, ++total) {
            const cCarData& car = maker.cars[i];
            const uint16_t id = uint16_t(k << 8 | i);
            check(car.defaultSpec && car.defaultSpec->carId == id && id != 0xFFFF);
            check(car.carIndex == total);
            check(db.getCar(id) == &car);
            check(db.isValidCarID(id) == !car.isDisabled());
            check(db.find(car.prefix.c_str()) <= id);
            for (const cCarParts& set : car.partsSets) {
                check(set.count <= cCarParts::kLIST_SLOTS - 1);
                check(set.list[set.count] == cCarParts::kLIST_END);
                for (uint16_t m = 0; m < set.count; ++m)
                    check(set.list[m] < cCarParts::kLIST_END);
            }
            for (const cCarParts& part : car.parts) {
                check(std::memchr(part.name, '\0', sizeof(part.name)) != nullptr);
                check(std::memchr(part.stem, '\0', sizeof(part.stem)) != nullptr);
                const uint16_t partId = uint16_t(part.id);
                const cCarParts* found = db.getPartsByID(id, partId);
                if (found)
                    check(found->id == int32_t(partId));
                if (db.isValidCarID(id) && part.id >= 0 && part.id < 0xFC00)
                    check(found != nullptr);
            }
            for (const cCarColor& color : car.colors)
                for (float c : color.chip)
                    check(c >= 0.0f && c <= 1.0f);
#if RC_FUZZ_DEVTOOLS
            cCarDB* saved = cCarDB::_pInstance;
            cCarDB::_pInstance = &db;
            throughPartsRules(car, id);
            cCarDB::_pInstance = saved;
#endif
            const uint16_t* members = nullptr;
            cCarDBLink::findPart(id, cCarDBLink::kFIRST_SET, &members);
            if (members) {
                int n = 0;
                while (members[n] != cCarParts::kLIST_END)
                    check(++n < cCarParts::kLIST_SLOTS);
            }
        }
    }
    check(total == db.carTotal);
#if RC_FUZZ_DEVTOOLS
    {
        cCarDB* saved = cCarDB::_pInstance;
        cCarDB::_pInstance = &db;
        ScriptedMouse mouse;
        cSimpleCarSelector selector;
        selector.initialize(true);
        check(selector.makerList->getItemNumber() == db.makers.size());
        for (size_t k = 0; k < db.makers.size(); ++k)
            for (size_t i = 0; i < db.makers[k].cars.size(); ++i)
                throughSelector(selector, mouse, db, db.makers[k].cars[i], k, i);
        throughSelectorWithoutCar(selector, mouse, db);
        selector.destroy();
        cCarDB::_pInstance = saved;
    }
    throughLoopCycles(db, total);
#endif
    check(db.getCar(0xFFFF) == nullptr && !db.isValidCarID(0xFFFF));
    return 0;
}
