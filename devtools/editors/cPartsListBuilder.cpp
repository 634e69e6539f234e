#include "devtools/editors/cPartsListBuilder.h"

#include <algorithm>
#include <bitset>

#include "core/nuvoset/Platform.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"

namespace {

// The state of one walk into sets: which sets were entered already.
struct SetWalk
{
    std::bitset<256> visited;

    // True when the set may be expanded now: within the depth and not entered before.
    bool enter(uint16_t setId, int depth)
    {
        if (depth >= cPartsListBuilder::kMAX_DEPTH || visited.test(setId & 0xFF))
            return false;
        visited.set(setId & 0xFF);
        return true;
    }
};

using SetIndex = cPartsListBuilder::SetIndex;

bool competes(SetIndex& sets, uint8_t category, const uint16_t* list, SetWalk& walk, int depth)
{
    // Database lists hold at most 32 slots; a list without its end mark stops there.
    for (int i = 0; i < cCarParts::kLIST_SLOTS && !cPartsListBuilder::isListEnd(list[i]); ++i) {
        const uint16_t id = list[i];
        if (cPartsListBuilder::isSet(id)) {
            const cCarParts* set = sets.find(id);
            if (set && walk.enter(id, depth)
                && competes(sets, category, set->list, walk, depth + 1))
                return true;
        } else if (cPartsListBuilder::categoryOf(id) == category) {
            return true;
        }
    }
    return false;
}

void flatten(SetIndex& sets, const uint16_t* list, size_t slots, std::vector<uint16_t>& out,
             SetWalk& walk, int depth)
{
    for (size_t i = 0; i < slots && !cPartsListBuilder::isListEnd(list[i]); ++i) {
        const uint16_t id = list[i];
        if (!cPartsListBuilder::isSet(id)) {
            out.push_back(id);
            continue;
        }
        const cCarParts* set = sets.find(id);
        if (set && walk.enter(id, depth))
            flatten(sets, set->list, cCarParts::kLIST_SLOTS, out, walk, depth + 1);
    }
}

} // namespace

void cPartsListBuilder::initialize(unsigned short car)
{
    carId = car;
    selection.clear();
}

void cPartsListBuilder::destroy()
{
    carId = kNO_CAR;
    selection.clear();
}

cPartsListBuilder::SetIndex& cPartsListBuilder::checkedSetIndex() const
{
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    // getPartsByID knows no sets of a disabled car.
    index_.check(db, car && !car->isDisabled() ? car : nullptr);
    return index_;
}

void cPartsListBuilder::SetIndex::check(const cCarDB* db, const cCarData* car)
{
    // Pointers compared only: a table that moved is never read through the old place.
    if (db != db_ || (db && db->revision() != revision_) || car != car_
        || (car && (car->partsSets.data() != records_ || car->partsSets.size() != count_)))
        make(db, car);
}

void cPartsListBuilder::SetIndex::make(const cCarDB* db, const cCarData* car)
{
    db_ = db;
    revision_ = db ? db->revision() : 0;
    car_ = car;
    records_ = car ? car->partsSets.data() : nullptr;
    count_ = car ? car->partsSets.size() : 0;
    std::fill(std::begin(sets_), std::end(sets_), nullptr);
    for (size_t i = 0; i < count_; ++i) {
        const int32_t id = records_[i].id;
        // Exact set ids only, the first record of an id kept, as the search finds them.
        if ((id & ~0xFF) == 0xFE00 && !sets_[id & 0xFF])
            sets_[id & 0xFF] = &records_[i];
    }
}

const cCarParts* cPartsListBuilder::SetIndex::find(uint16_t setId)
{
    if (!isSet(setId))
        return nullptr;
    const cCarParts* set = sets_[setId & 0xFF];
    if (set && set->id == int32_t(setId))
        return set;
    // Not where the index has it, or not in it: an id rewritten in place since it was made
    // without a note to the database. Only unknown sets come here while the table stands still.
    for (size_t i = 0; i < count_; ++i) {
        if (records_[i].id == int32_t(setId)) {
            make(db_, car_);
            return sets_[setId & 0xFF];
        }
    }
    if (set)
        make(db_, car_); // the slot's record lost its id
    return nullptr;
}

const uint16_t* cPartsListBuilder::setMembers(uint16_t setId) const
{
    const cCarParts* set = checkedSetIndex().find(setId);
    return set ? set->list : nullptr;
}

bool cPartsListBuilder::isAvailableParts(unsigned short id) const
{
    return std::find(selection.begin(), selection.end(), id) != selection.end();
}

bool cPartsListBuilder::appendParts(unsigned short id)
{
    // An id of the end marks' range (a record may carry one) would end the list handed out in
    // front of every id chosen after it.
    if (isAvailableParts(id) || isDefaultPartsSet(id) || isListEnd(id))
        return false;
    removeCompetingParts(id);
    if (selection.size() >= kMAX_SELECTION) {
        nuvo::Platform::printf("parts list full: %04x not added\n", id);
        return false;
    }
    selection.push_back(id);
    return true;
}

void cPartsListBuilder::removeParts(unsigned short id)
{
    selection.erase(std::remove(selection.begin(), selection.end(), id), selection.end());
}

void cPartsListBuilder::removeCompetingParts(unsigned short id)
{
    if (isSet(id)) {
        // The members' competitors, over every level of the set, each set expanded once.
        std::vector<uint16_t> members;
        const uint16_t list[2] = {id, kLIST_END};
        getPartsArray(list, members);
        for (uint16_t member : members)
            removeCompetingParts(member);
        return;
    }
    if (isListEnd(id))
        return;
    const uint8_t category = categoryOf(id);
    for (size_t i = 0; i < selection.size();) {
        const uint16_t entry = selection[i];
        bool compete;
        if (isSet(entry)) {
            const uint16_t* members = setMembers(entry);
            compete = members && isCompetingParts(id, members);
        } else {
            compete = categoryOf(entry) == category;
        }
        if (compete)
            selection.erase(selection.begin() + ptrdiff_t(i)); // the next entry moves into i
        else
            ++i;
    }
}

bool cPartsListBuilder::isCompetingParts(unsigned short id, const unsigned short* list) const
{
    if (!list)
        return false;
    SetWalk walk;
    return competes(checkedSetIndex(), categoryOf(id), list, walk, 0);
}

void cPartsListBuilder::getPartsArray(const unsigned short* list, std::vector<uint16_t>& out) const
{
    if (!list)
        return;
    SetWalk walk;
    // A caller's list is read to its end mark; the callers here pass lists they ended.
    flatten(checkedSetIndex(), list, SIZE_MAX, out, walk, 0);
}

void cPartsListBuilder::fillWithDefaultParts()
{
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* car = db ? db->getCar(carId) : nullptr;
    if (!car || car->partsSets.empty() || !isSet(uint16_t(car->partsSets.front().id)))
        return;
    std::vector<uint16_t> defaults;
    const uint16_t defaultSet[2] = {uint16_t(car->partsSets.front().id), kLIST_END};
    getPartsArray(defaultSet, defaults);
    std::vector<uint16_t> chosen;
    unsigned short* list = getSelectedPartsList();
    getPartsArray(list, chosen);
    delete[] list;
    std::bitset<256> covered;
    for (uint16_t id : chosen)
        covered.set(categoryOf(id));
    for (uint16_t id : defaults) {
        if (covered.test(categoryOf(id)))
            continue;
        if (selection.size() >= kMAX_SELECTION) {
            nuvo::Platform::printf("parts list full: default %04x not added\n", id);
            return;
        }
        selection.push_back(id);
    }
}

unsigned short* cPartsListBuilder::getSelectedPartsList() const
{
    unsigned short* list = new unsigned short[selection.size() + 1];
    std::copy(selection.begin(), selection.end(), list);
    list[selection.size()] = kLIST_END;
    return list;
}
