/*
 * Works out which parts a car shows when parts are fitted or tried on. The fitted parts are kept
 * apart from the car's defaults; a trial works on a copy of them, a committed change on the list
 * itself. A new part first pushes out fitted parts of its category, optionally into stock, and is
 * then appended. The display list is derived: after each change it is rebuilt from the defaults
 * whose category is still free, followed by the fitted or trial parts. The car's id and defaults
 * have to be set before changes are made, since sets are looked up by that id.
 */
#include "carmodel/spec/cCarPartsChangeManager.h"

#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kEND = cCarSpec::kLIST_END;
constexpr int kMAX_PARTS = cCarSpec::kLIST_MAX;

bool isSet(uint16_t id)
{
    return id >= 0xFE00 && id < kEND;
}

// A list without an end mark counts as kSLOTS long, so callers that copy cap the result at
// kMAX_PARTS to keep the last slot for the mark.
int lengthOf(const uint16_t* list)
{
    int n = 0;
    while (n < cCarPartsChangeManager::kSLOTS && !cCarSpec::isListEnd(list[n])) {
        ++n;
    }
    return n;
}

void fill(uint16_t* list, int slots)
{
    for (int i = 0; i < slots; ++i) {
        list[i] = kEND;
    }
}

// Appends to a 32-slot list at *n, never beyond the 31 parts that leave room for the terminator.
void append(uint16_t* list, int* n, uint16_t part)
{
    if (*n < kMAX_PARTS) {
        list[(*n)++] = part;
    }
}

} // namespace

cCarPartsChangeManager::cCarPartsChangeManager()
{
    fill(defaultList, kSLOTS);
    fill(testList, kSLOTS);
    fill(dispList, kSLOTS);
    fill(customList, kSLOTS);
    fill(stockList, kSTOCK_SLOTS);
}

// Splits the given parts into defaults and extras: with defaults {A, B} and parts {A, C}, only C
// becomes a fitted part. Without a car database the defaults stay empty and each given part counts
// as fitted. The stock is emptied too.
void cCarPartsChangeManager::initialize(uint16_t car, const uint16_t* specParts,
                                        uint16_t optionFlags)
{
    fill(defaultList, kSLOTS);
    fill(testList, kSLOTS);
    fill(dispList, kSLOTS);
    fill(customList, kSLOTS);
    fill(stockList, kSTOCK_SLOTS);
    stockFull_ = false;
    carId = car;
    option = optionFlags;

    const uint16_t* defaults = cCarDBLink::setMembers(carId, cCarDBLink::kFIRST_SET);
    if (defaults != nullptr) {
        const int n = std::min(lengthOf(defaults), kMAX_PARTS);
        std::memcpy(defaultList, defaults, size_t(n) * sizeof(uint16_t));
        std::memcpy(dispList, defaults, size_t(n) * sizeof(uint16_t));
    }
    int custom = 0;
    if (specParts != nullptr) {
        for (int i = 0; i < kSLOTS && specParts[i] != kEND; ++i) {
            bool isDefault = false;
            for (int d = 0; d < kSLOTS && !cCarSpec::isListEnd(defaultList[d]); ++d) {
                isDefault = isDefault || defaultList[d] == specParts[i];
            }
            if (!isDefault) {
                append(customList, &custom, specParts[i]);
            }
        }
    }
    std::memcpy(testList, customList, sizeof(testList));
    rebuildDispList(testList);
}

// A set has a category when one of its members does, at any level down to kMAX_SET_DEPTH. That
// limit also ends the recursion for a set that contains itself. An unknown set has no category.
bool cCarPartsChangeManager::hasCategory(uint16_t part, uint8_t category, int depth) const
{
    if (!isSet(part)) {
        return cCarSpec::categoryOf(part) == category;
    }
    if (depth >= kMAX_SET_DEPTH) {
        return false;
    }
    const uint16_t* members = cCarDBLink::setMembers(carId, part);
    if (members == nullptr) {
        return false;
    }
    for (int i = 0; i < kSLOTS && !cCarSpec::isListEnd(members[i]); ++i) {
        if (hasCategory(members[i], category, depth + 1)) {
            return true;
        }
    }
    return false;
}

bool cCarPartsChangeManager::checkDuplicatePartsRecursive(const uint16_t* part,
                                                          const uint16_t* list) const
{
    if (part == nullptr || list == nullptr) {
        return false;
    }
    const uint8_t category = cCarSpec::categoryOf(*part);
    for (int i = 0; i < kSLOTS && !cCarSpec::isListEnd(list[i]); ++i) {
        if (hasCategory(list[i], category, 0)) {
            return true;
        }
    }
    return false;
}

// Removes from list whatever shares a category with part, handling a set member by member. A
// fitted set goes as a whole as soon as one of its members conflicts. For a single part the result
// is 1 for a removal plus 2 when the stock is marked full; a set folds its members' results into 0
// or 1.
int cCarPartsChangeManager::removeConflicts(uint16_t part, uint16_t* list, bool keepInStock,
                                            int depth)
{
    if (isSet(part)) {
        const uint16_t* members =
            depth < kMAX_SET_DEPTH ? cCarDBLink::setMembers(carId, part) : nullptr;
        if (members == nullptr) {
            return 0;
        }
        bool any = false;
        for (int i = 0; i < kSLOTS && !cCarSpec::isListEnd(members[i]); ++i) {
            // The call stands before the || so that it runs for each member; the other way round,
            // the first hit would skip the rest.
            any = removeConflicts(members[i], list, keepInStock, depth + 1) != 0 || any;
        }
        return any ? 1 : 0;
    }
    const uint8_t category = cCarSpec::categoryOf(part);
    bool removed = false;
    int i = 0;
    while (i < kSLOTS && !cCarSpec::isListEnd(list[i])) {
        // The id is copied out because the removal below shifts the list under position i.
        const uint16_t e = list[i];
        if (!hasCategory(e, category, 0)) {
            ++i;
            continue;
        }
        if (keepInStock) {
            stockFull_ = addStockPartsList(e) != 0;
        }
        removeCustomPartsList(e, list);
        removed = true; // the next element has moved to position i
    }
    return (removed ? 1 : 0) + (stockFull_ ? 2 : 0);
}

int cCarPartsChangeManager::removeCustomPartsListFromSelectPartsRecursive(uint16_t part,
                                                                          uint16_t* list,
                                                                          bool /*commit*/,
                                                                          bool keepInStock)
{
    if (list == nullptr) {
        return 0;
    }
    return removeConflicts(part, list, keepInStock, 0);
}

// A trial starts again from the fitted parts, so trying B after A shows B without A. kSET_DEFAULT
// and the end mark change no part: the display list is just rebuilt and the result is 1. Otherwise
// the result is that of removeConflicts.
int cCarPartsChangeManager::changeEquipParts(uint16_t part, bool commit, bool keepInStock)
{
    uint16_t* work = customList;
    if (!commit) {
        std::memcpy(testList, customList, sizeof(testList));
        rebuildDispList(testList);
        work = testList;
    }
    int r = 1;
    if (part != cCarSpec::kSET_DEFAULT && part != kEND) {
        // Conflicts go first; if the part were added before this, it would match its own category
        // and be removed again.
        r = removeCustomPartsListFromSelectPartsRecursive(part, work, commit, keepInStock);
        addCustomPartsList(part, work);
    }
    // The trial list follows the commit, so an abandoned trial does not survive it.
    if (commit) {
        std::memcpy(testList, customList, sizeof(testList));
    }
    rebuildDispList(work);
    return r;
}

// Drops the trial and shows the fitted parts again.
cCarPartsChangeManager* cCarPartsChangeManager::resetTestPartsList()
{
    std::memcpy(testList, customList, sizeof(testList));
    rebuildDispList(testList);
    return this;
}

bool cCarPartsChangeManager::evalSamePartsList(const uint16_t* a, const uint16_t* b)
{
    uint32_t sumA = 0;
    uint32_t sumB = 0;
    for (int i = 0; i < kSLOTS; ++i) {
        sumA += a[i];
        sumB += b[i];
    }
    return sumA == sumB;
}

// Writes the first half of the display list, from slot 0 and without an end mark; the count
// returned is where addDispPartsListFromCustomPartsList continues. With defaults {A, B, C} and a
// fitted D of B's category, this leaves A and C and returns 2, and the finished list is A, C, D.
int cCarPartsChangeManager::evalDefaultPartsInstall(const uint16_t* list)
{
    int n = 0;
    for (int d = 0; d < kSLOTS && !cCarSpec::isListEnd(defaultList[d]); ++d) {
        if (lengthOf(list) > 0 && checkDuplicatePartsRecursive(&defaultList[d], list)) {
            continue;
        }
        append(dispList, &n, defaultList[d]);
    }
    return n;
}

void cCarPartsChangeManager::addDispPartsListFromCustomPartsList(unsigned long start,
                                                                 const uint16_t* list)
{
    // The cap keeps the end mark written at dispList[n] inside the list.
    int n = start < static_cast<unsigned long>(kMAX_PARTS) ? int(start) : kMAX_PARTS;
    // Bit 3 of option hides stickers from the list, and the low three bits decide whether the team
    // sticker replaces them. Option 9 drops them and adds kTEAM_STICKER; option 8 drops them and
    // adds nothing.
    const bool teamSticker = (option & 8) != 0;
    for (int i = 0; i < kSLOTS && !cCarSpec::isListEnd(list[i]); ++i) {
        if (teamSticker && cCarSpec::categoryOf(list[i]) == cCarSpec::kSTICKER_CATEGORY) {
            continue;
        }
        append(dispList, &n, list[i]);
    }
    if (teamSticker && (option & 7) != 0) {
        append(dispList, &n, cCarSpec::kTEAM_STICKER);
    }
    // Also cuts off entries left over from a longer display list.
    dispList[n] = kEND;
}

void cCarPartsChangeManager::rebuildDispList(const uint16_t* list)
{
    // list is the fitted or the trial list, never the display list being written.
    const int n = evalDefaultPartsInstall(list);
    addDispPartsListFromCustomPartsList(static_cast<unsigned long>(n), list);
}

// Applies the same split as initialize but leaves the manager's lists alone. out needs room for
// kMAX_PARTS ids and the end mark.
void cCarPartsChangeManager::extractCustomParts(const uint16_t* parts, uint16_t* out) const
{
    int n = 0;
    for (int i = 0; i < kSLOTS && parts[i] != kEND; ++i) {
        bool isDefault = false;
        for (int d = 0; d < kSLOTS && !cCarSpec::isListEnd(defaultList[d]); ++d) {
            isDefault = isDefault || defaultList[d] == parts[i];
        }
        if (!isDefault) {
            append(out, &n, parts[i]);
        }
    }
    out[n] = kEND;
}

// Forgets fitted and trial parts along with the old defaults; stock and option stay. parts must
// not be null or point into defaultList or dispList, which are overwritten before it is read.
void cCarPartsChangeManager::setDefaultPartsList(const uint16_t* parts)
{
    fill(defaultList, kSLOTS);
    fill(dispList, kSLOTS);
    const int n = std::min(lengthOf(parts), kMAX_PARTS);
    std::memcpy(defaultList, parts, size_t(n) * sizeof(uint16_t));
    std::memcpy(dispList, parts, size_t(n) * sizeof(uint16_t));
    fill(testList, kSLOTS);
    fill(customList, kSLOTS);
}

// Removes each copy of part and closes the gaps in order: taking 5 from {5, 7, 5, 9} leaves {7, 9}
// and two end marks. The result tells whether parts remain, not whether one was removed.
bool cCarPartsChangeManager::removeCustomPartsList(uint16_t part, uint16_t* list)
{
    const int n = lengthOf(list);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] != part) {
            list[kept++] = list[i];
        }
    }
    for (int i = kept; i < n; ++i) {
        list[i] = kEND;
    }
    return kept > 0;
}

// A full list refuses the part and returns 1. The last part that fits goes to slot 30, with the
// end mark in slot 31.
int cCarPartsChangeManager::addCustomPartsList(uint16_t part, uint16_t* list)
{
    const int n = lengthOf(list);
    if (n >= kMAX_PARTS) {
        list[kMAX_PARTS] = kEND;
        return 1;
    }
    list[n] = part;
    list[n + 1] = kEND;
    return 0;
}

// Takes the first free slot and moves the end mark behind it. A completely full stock has no end
// mark, so readers must stop at kSTOCK_SLOTS; a further part is then not stored and 1 is returned.
int cCarPartsChangeManager::addStockPartsList(uint16_t part)
{
    for (int i = 0; i < kSTOCK_SLOTS; ++i) {
        if (cCarSpec::isListEnd(stockList[i])) {
            stockList[i] = part;
            if (i + 1 < kSTOCK_SLOTS) {
                stockList[i + 1] = kEND;
            }
            return 0;
        }
    }
    return 1;
}
