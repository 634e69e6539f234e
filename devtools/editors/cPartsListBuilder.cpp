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

bool competes(const cPartsListBuilder& builder, uint8_t category, const uint16_t* list,
              SetWalk& walk, int depth)
{
    // Database lists hold at most 32 slots; a list without its end mark stops there.
    for (int i = 0; i < cCarParts::kLIST_SLOTS && !cPartsListBuilder::isListEnd(list[i]); ++i) {
        const uint16_t id = list[i];
        if (cPartsListBuilder::isSet(id)) {
            const uint16_t* members = builder.setMembers(id);
            if (members && walk.enter(id, depth) &&
                competes(builder, category, members, walk, depth + 1))
                return true;
        } else if (cPartsListBuilder::categoryOf(id) == category) {
            return true;
        }
    }
    return false;
}

void flatten(const cPartsListBuilder& builder, const uint16_t* list, size_t slots,
             std::vector<uint16_t>& out, SetWalk& walk, int depth)
{
    for (size_t i = 0; i < slots && !cPartsListBuilder::isListEnd(list[i]); ++i) {
        const uint16_t id = list[i];
        if (!cPartsListBuilder::isSet(id)) {
            out.push_back(id);
            continue;
        }
        const uint16_t* members = builder.setMembers(id);
        if (members && walk.enter(id, depth))
            flatten(builder, members, cCarParts::kLIST_SLOTS, out, walk, depth + 1);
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

const uint16_t* cPartsListBuilder::setMembers(uint16_t setId) const
{
    const cCarDB* db = cCarDB::_pInstance;
    if (!db || !isSet(setId))
        return nullptr;
    const cCarParts* set = db->getPartsByID(carId, setId);
    return set ? set->list : nullptr;
}

bool cPartsListBuilder::isAvailableParts(unsigned short id) const
{
    return std::find(selection.begin(), selection.end(), id) != selection.end();
}

bool cPartsListBuilder::appendParts(unsigned short id)
{
    if (isAvailableParts(id) || isDefaultPartsSet(id))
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
    return competes(*this, categoryOf(id), list, walk, 0);
}

void cPartsListBuilder::getPartsArray(const unsigned short* list, std::vector<uint16_t>& out) const
{
    if (!list)
        return;
    SetWalk walk;
    // A caller's list is read to its end mark; the callers here pass lists they ended.
    flatten(*this, list, SIZE_MAX, out, walk, 0);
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
