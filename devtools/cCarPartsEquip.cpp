/*
 * Keeps three id lists in step with the parts menu: the car's defaults, what has been equipped,
 * and the build list made from both. setupForCar() loads the defaults and fills the pages; after
 * that each menu toggle goes through changeEquipParts(), which drops competing parts, updates the
 * equipped list and rebuilds the build list. Two parts compete when the high bytes of their ids
 * match, and sets are opened to compare their members. The lists are fixed arrays closed by an end
 * mark, so every change has to leave that mark in place.
 */
#include "devtools/cCarPartsEquip.h"

#include <bitset>
#include <cstdio>

#include "core/nuvoset/Platform.h"
#include "devtools/editors/CutText.h"
#include "engine/render/sFix.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace {

// "取り外し部位パーツ" (part of a removed place), Shift-JIS.
constexpr const char* kREMOVED_PLACE =
    "\x8e\xe6\x82\xe8\x8a\x4f\x82\xb5\x95\x94\x88\xca\x83\x70\x81\x5b\x83\x63";

// Guards one walk through nested sets. Set ids run from 0xFE00 to 0xFEFF, so the low byte alone
// tells them apart and 256 bits are enough. Marks are never taken back during a walk: a set
// reached by two paths is opened on the first only, and a set that contains itself ends there.
struct SetWalk
{
    std::bitset<256> visited;

    bool enter(uint16_t setId, int depth)
    {
        if (depth >= cCarPartsEquip::kMAX_DEPTH || visited.test(setId & 0xFF))
            return false;
        visited.set(setId & 0xFF);
        return true;
    }
};

} // namespace

// Values and rests run parallel to the selecter's items, so an item should be added through here
// to keep the three at the same index.
long partsSelecter::addWithRest(const char* label, cCarParts* part, bool equipped, bool rest)
{
    rests.push_back(rest);
    values.push_back(part ? long(part->value) : 0);
    return addItem(label, part, equipped);
}

// Never returns more than 31, even for a list without an end mark, so callers can write the mark
// at the returned index.
int cCarPartsEquip::listLength(const uint16_t* list)
{
    int n = 0;
    while (n < kLIST_SLOTS - 1 && !isListEnd(list[n]))
        ++n;
    return n;
}

// Gives null for an id that is no set, a set the car does not have, or a missing database. The
// list belongs to the database record and is not copied.
const uint16_t* cCarPartsEquip::setMembers(uint16_t setId) const
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!db || !isSet(setId))
        return nullptr;
    const cCarParts* set = db->getPartsByID(carId, setId);
    return set ? set->list : nullptr;
}

// Starts the car over: the build list equals the defaults and nothing is equipped. A null list
// leaves all three empty.
void cCarPartsEquip::setDefaultPartsList(const unsigned short* list)
{
    const int n = list ? listLength(list) : 0;
    for (int i = 0; i < n; ++i) {
        defaultList[i] = list[i];
        buildList[i] = list[i];
    }
    defaultList[n] = kLIST_END;
    buildList[n] = kLIST_END;
    equippedList[0] = kLIST_END;
}

// Appends without looking for duplicates; changeEquipParts() takes out competing entries, the same
// id included, before it calls this.
bool cCarPartsEquip::addValidPartsList(unsigned short id)
{
    // An id of the end marks' range would end the list where it stands and hide what follows.
    if (isListEnd(id)) {
        nuvo::Platform::printf("equipped list: %04x is an end mark, not added\n", id);
        return false;
    }
    const int n = listLength(equippedList);
    if (n >= kLIST_SLOTS - 1) {
        nuvo::Platform::printf("equipped list full: %04x not added\n", id);
        return false;
    }
    equippedList[n] = id;
    equippedList[n + 1] = kLIST_END;
    return true;
}

void cCarPartsEquip::removeValidPartsList(unsigned short id)
{
    const int n = listLength(equippedList);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Compacts in place and drops every copy of the id: removing 0x0101 from 0x0101, 0x0203,
        // 0x0101 leaves 0x0203 alone.
        if (equippedList[i] != id)
            equippedList[kept++] = equippedList[i];
    }
    equippedList[kept] = kLIST_END;
}

// Start is the number of default entries to keep at the front; whatever the build list held from
// there on is overwritten. It is limited to 31 so that the end mark always has a slot.
void cCarPartsEquip::addDispPartsListFromValidPartsList(unsigned long start)
{
    int at = start < static_cast<unsigned long>(kLIST_SLOTS - 1) ? int(start) : kLIST_SLOTS - 1;
    const int n = listLength(equippedList);
    for (int i = 0; i < n; ++i) {
        if (at >= kLIST_SLOTS - 1) {
            nuvo::Platform::printf("build list full: %04x and later not added\n", equippedList[i]);
            break;
        }
        buildList[at++] = equippedList[i];
    }
    buildList[at] = kLIST_END;
}

namespace {

// Searches depth first and stops at the first part of the category. The walk is shared by all
// levels, so a set already searched is not opened again. The member lookup comes in as a function
// pointer because setMembers() is private and this is a free function.
bool duplicates(const cCarPartsEquip& equip, uint8_t category, const uint16_t* list,
                SetWalk& walk, int depth, const uint16_t* (*members)(const cCarPartsEquip&, uint16_t))
{
    for (int i = 0; i < cCarPartsEquip::kLIST_SLOTS && !cCarPartsEquip::isListEnd(list[i]); ++i) {
        const uint16_t id = list[i];
        if (cCarPartsEquip::isSet(id)) {
            const uint16_t* inner = members(equip, id);
            if (inner && walk.enter(id, depth) &&
                duplicates(equip, category, inner, walk, depth + 1, members))
                return true;
        } else if (uint8_t(id >> 8) == category) {
            return true;
        }
    }
    return false;
}

} // namespace

// Reads only the one id that part points to, not a list, and starts a fresh walk on each call.
bool cCarPartsEquip::checkDuplicatePartsRecursive(const unsigned short* part,
                                                  const unsigned short* list) const
{
    if (!part || !list)
        return false;
    SetWalk walk;
    return duplicates(*this, uint8_t(*part >> 8), list, walk, 0,
                      [](const cCarPartsEquip& e, uint16_t id) { return e.setMembers(id); });
}

// An equipped set counts as covering the category of each part inside it, nested sets included.
bool cCarPartsEquip::competesWithEquipped(uint16_t part) const
{
    const int n = listLength(equippedList);
    for (int i = 0; i < n; ++i) {
        const uint16_t v = equippedList[i];
        if (isSet(v)) {
            const uint16_t* members = setMembers(v);
            if (members && checkDuplicatePartsRecursive(&part, members))
                return true;
        } else if ((v >> 8) == (part >> 8)) {
            return true;
        }
    }
    return false;
}

// The flag is flipped, not cleared, so this expects an id whose items are currently marked as
// equipped; calling it twice would mark them again.
void cCarPartsEquip::toggleItems(uint16_t id)
{
    for (size_t p = 0; p < pages.size(); ++p) {
        partsSelecter* page = pages[p];
        if (!page)
            continue;
        const long keep = page->getCursor();
        const long size = page->getSize();
        for (long i = 0; i < size; ++i) {
            page->setCursor(i);
            tSelecter<cCarParts>::tItem* item = page->getCurrent();
            if (item->data && item->data->id == int32_t(id))
                item->enable = !item->enable;
        }
        if (int32_t(p) == currentPage)
            page->setCursor(keep);
    }
}

void cCarPartsEquip::removeValidPartsListFromSelectPartsRecursive(unsigned short id)
{
    if (isSet(id)) {
        // Each member in order, over every level, each set entered once.
        const uint16_t top[2] = {id, kLIST_END};
        // The flattened list holds neither sets nor end marks, so this recursion goes only one
        // level deep.
        for (uint16_t member : flattenSets(top))
            removeValidPartsListFromSelectPartsRecursive(member);
        return;
    }
    if (isListEnd(id))
        return;
    for (int i = 0; !isListEnd(equippedList[i]) && i < kLIST_SLOTS - 1;) {
        const uint16_t v = equippedList[i];
        bool compete;
        if (isSet(v)) {
            // A set leaves as a whole even when only one member competes. Equipping 0x0305 over
            // 0x0301, 0xFE10 and 0x0702, where 0xFE10 contains 0x0308, removes the first two and
            // keeps 0x0702.
            const uint16_t* members = setMembers(v);
            compete = members && checkDuplicatePartsRecursive(&id, members);
        } else {
            compete = (v >> 8) == (id >> 8);
        }
        if (!compete) {
            ++i;
            continue;
        }
        // The id is read into v beforehand because the removal shifts the list. All copies go at
        // once, so the menu flags are flipped just once for each id.
        toggleItems(v);
        removeValidPartsList(v); // the next entry moves into i
    }
}

// Keeps the order in which parts are met and does not merge duplicates. Sets without a record,
// already opened or too deep add nothing.
std::vector<uint16_t> cCarPartsEquip::flattenSets(const uint16_t* list) const
{
    struct Flatten
    {
        const cCarPartsEquip& equip;
        SetWalk walk;
        std::vector<uint16_t> out;
        void run(const uint16_t* at, int depth)
        {
            for (int i = 0; i < kLIST_SLOTS && !isListEnd(at[i]); ++i) {
                const uint16_t m = at[i];
                if (!isSet(m)) {
                    out.push_back(m);
                    continue;
                }
                const uint16_t* inner = equip.setMembers(m);
                if (inner && walk.enter(m, depth))
                    run(inner, depth + 1);
            }
        }
    } flatten{*this, {}, {}};
    flatten.run(list, 0);
    return flatten.out;
}

// Filters the defaults against the equipped list. With defaults 0x0100, 0x0200, 0x0300 and 0x0205
// equipped, it writes 0x0100 and 0x0300 and returns 2. Since the end mark is not set in that case,
// addDispPartsListFromValidPartsList() has to follow with the returned number.
int cCarPartsEquip::evalDefaultPartsInstall()
{
    if (!defaultsOn) {
        buildList[0] = kLIST_END;
        return 0;
    }
    const int n = listLength(defaultList);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t d = defaultList[i];
        // A default entry that is itself a set gives way when any of its parts is covered, or
        // the car would carry two parts of one category.
        bool covered = false;
        if (isSet(d)) {
            const uint16_t top[2] = {d, kLIST_END};
            for (uint16_t member : flattenSets(top))
                covered = covered || competesWithEquipped(member);
        } else {
            covered = competesWithEquipped(d);
        }
        if (!covered)
            buildList[kept++] = d;
    }
    return kept;
}

// Expects the cursor item's flag to hold the new state already. The equipped list has to be
// settled before the rebuild in the last step, because the defaults are filtered against it.
void cCarPartsEquip::changeEquipParts(unsigned short id)
{
    setDispPartsSetDetailCharaList(id);
    const bool defaultSet = isDefaultSet(id);
    // The default set never enters the equipped list; it only switches the defaults on or off.
    if (defaultSet)
        defaultsOn = !defaultsOn;
    if (isFullSet(id)) {
        // This happens whether the full set was just switched on or off. Its own flag is left
        // alone because it is read below to decide whether the set is added to the emptied list.
        defaultsOn = false;
        for (partsSelecter* page : pages) {
            for (tSelecter<cCarParts>::tItem* item : page->items) {
                if (!item->data || item->data->id != int32_t(id))
                    item->enable = false;
            }
        }
        equippedList[0] = kLIST_END;
    }
    bool equipped = false;
    if (currentPage >= 0 && currentPage < int32_t(pages.size())) {
        partsSelecter* page = pages[size_t(currentPage)];
        if (page->getSize() > 0)
            equipped = page->getCurrent()->enable;
    }
    if (!defaultSet) {
        if (equipped) {
            // Removal must come first: once added, the new id would compete with itself and be
            // taken out again.
            removeValidPartsListFromSelectPartsRecursive(id);
            addValidPartsList(id);
        } else {
            removeValidPartsList(id);
        }
    }
    // The argument is evaluated first, so the kept defaults are in place before the equipped ids
    // are appended behind them.
    addDispPartsListFromValidPartsList(static_cast<unsigned long>(evalDefaultPartsInstall()));
}

// Makes one page for the sets plus enough for the parts: 45 parts at 20 a page give 4 pages, 40
// give 3, and none give 1. Page 0 therefore exists even for a count or page size that is out of
// range. Existing pages are deleted first, so pointers to them become invalid.
void cCarPartsEquip::allocatePartsSelecter(int count, int perPage)
{
    freePages();
    if (count < 0 || perPage <= 0)
        count = 0, perPage = 1;
    pageCount = count / perPage + 1 + (count % perPage != 0 ? 1 : 0);
    for (int i = 0; i < pageCount; ++i)
        pages.push_back(new partsSelecter);
    currentPage = 0;
}

void cCarPartsEquip::freePages()
{
    for (partsSelecter* page : pages)
        delete page;
    // Clearing the vector lets the destructor call this again without deleting a page twice.
    pages.clear();
    pageCount = 0;
}

// An unknown car ends up with empty lists and a single empty page.
void cCarPartsEquip::setupForCar(uint16_t car)
{
    carId = car;
    defaultsOn = true;
    detailCount = 0;
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* data = db ? db->getCar(car) : nullptr;
    const uint16_t none[1] = {kLIST_END};
    // Only the first set can be the default, and only if its id lies in the set range. The same
    // test decides which item starts as equipped, so the menu agrees with the default list.
    const bool hasDefault = data && !data->partsSets.empty() &&
                            data->partsSets.front().id >= 0xFE00;
    setDefaultPartsList(hasDefault ? data->partsSets.front().list : none);
    allocatePartsSelecter(data ? int(data->parts.size()) : 0, kPARTS_PER_PAGE);
    if (!data)
        return;
    char label[kDETAIL_CHARS];
    for (size_t i = 0; i < data->partsSets.size(); ++i) {
        // Menu items take non-const pointers and point straight at the database records, so the
        // pages must not outlive them.
        cCarParts* set = const_cast<cCarParts*>(&data->partsSets[i]);
        cuttext::format(label, sizeof label, "%04x %s", unsigned(set->id) & 0xFFFF, set->name);
        pages[0]->addWithRest(label, set, i == 0 && hasDefault, true);
    }
    for (size_t i = 0; i < data->parts.size(); ++i) {
        cCarParts* part = const_cast<cCarParts*>(&data->parts[i]);
        cuttext::format(label, sizeof label, "%04x %s/%s", unsigned(part->id) & 0xFFFF,
                      getPartsMakerName(part->makerIndex()), part->name);
        // Page 0 belongs to the sets, so part 45 lands on page 3.
        pages[1 + i / kPARTS_PER_PAGE]->addWithRest(label, part, false, true);
    }
}

const char* cCarPartsEquip::getPartsMakerName(unsigned short index)
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!db || index >= db->partsMakers.size())
        return "";
    return db->partsMakers[index].name.c_str();
}

const char* cCarPartsEquip::getPartsMakerAbbr(unsigned short index)
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!db || index >= db->partsMakers.size())
        return "";
    return db->partsMakers[index].abbreviation.c_str();
}

// Lists direct members only; a nested set gets one line and is not opened. The count is reset
// first, so an id that is no set clears the previous details.
void cCarPartsEquip::setDispPartsSetDetailCharaList(unsigned short id)
{
    detailCount = 0;
    if (id < 0xFE00)
        return;
    const uint16_t* members = setMembers(id);
    if (!members)
        return;
    const cCarDB* db = cCarDB::_pInstance;
    for (int i = 0; i < kDETAIL_LINES && !isListEnd(members[i]); ++i) {
        const uint16_t m = members[i];
        char* line = detailLines[detailCount++];
        if ((m & 0xFF) == 0xFF && m < 0xFC00) {
            // The car id is added to the high byte and cut to 16 bits: 0x03FF for car 0x0102
            // prints as 05ff.
            cuttext::format(line, kDETAIL_CHARS, "%04x:%s", unsigned(uint16_t(m + 256 * carId)),
                          kREMOVED_PLACE);
            continue;
        }
        // The database pointer needs no test here, since setMembers() returns null without one.
        const cCarParts* part = db->getPartsByID(carId, m);
        cuttext::format(line, kDETAIL_CHARS, "%04x:%s/%s", unsigned(m),
                      part ? getPartsMakerName(part->makerIndex()) : "",
                      part ? part->name : "");
    }
}

void cCarPartsEquip::dispPartsSetDetail() const
{
    if (detailCount <= 0)
        return;
    _sFix::putPlain(100, 2, _sFix::FIX_COLOR_WHITE, "partsset detail:");
    for (int i = 0; i < detailCount; ++i)
        _sFix::putPlain(100, 3 + i, _sFix::FIX_COLOR_WHITE, detailLines[i]);
}
