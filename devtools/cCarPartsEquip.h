#pragma once
// The car viewer's parts bookkeeping: the shown car's default parts, the parts the developer
// equipped, and the build list the car model is made from, with the pages of the parts menu.
// Equipping takes out every equipped part of the same category (sets: of any member's category);
// the default parts fill every category no equipped part covers while the default set is on (a
// default entry that is a set gives way when any of its parts is covered); a full set
// (0xFEF0-0xFEFF) clears every other choice.
//
// Set records come from the car database and may name themselves or each other: every walk
// into sets stops at kMAX_DEPTH levels and enters each set once. Each list holds 31 ids and the
// end mark; an append past that is refused with a message.
#include <cstdint>
#include <vector>

#include "app/base/tSelecter.h"

class cCarParts;

// One page of the parts menu: the selecter's item flag marks the part as equipped; beside the
// items, each part's integer value and whether its model file exists.
class partsSelecter : public tSelecter<cCarParts>
{
public:
    std::vector<long> values;
    std::vector<bool> rests;

    long addWithRest(const char* label, cCarParts* part, bool equipped, bool rest);
};

class cCarPartsEquip
{
public:
    static constexpr int kLIST_SLOTS = 32;
    static constexpr uint16_t kLIST_END = 0xFF00;
    static constexpr int kMAX_DEPTH = 8;
    static constexpr int kDETAIL_LINES = 32;
    static constexpr int kDETAIL_CHARS = 128;
    static constexpr int kPARTS_PER_PAGE = 20;

    uint16_t defaultList[kLIST_SLOTS] = {kLIST_END};
    uint16_t equippedList[kLIST_SLOTS] = {kLIST_END};
    uint16_t buildList[kLIST_SLOTS] = {kLIST_END};
    uint16_t carId = 0xFFFF;
    bool defaultsOn = true;
    int32_t currentPage = 0;
    int32_t pageCount = 0;
    std::vector<partsSelecter*> pages; // owned
    char detailLines[kDETAIL_LINES][kDETAIL_CHARS] = {};
    int32_t detailCount = 0;

    cCarPartsEquip() = default;
    ~cCarPartsEquip() { freePages(); }
    cCarPartsEquip(const cCarPartsEquip&) = delete;
    cCarPartsEquip& operator=(const cCarPartsEquip&) = delete;

    // ---- Lists ----
    void setDefaultPartsList(const unsigned short* list);
    // False (nothing added, a message) when the equipped list holds 31 ids.
    bool addValidPartsList(unsigned short id);
    void removeValidPartsList(unsigned short id);
    void addDispPartsListFromValidPartsList(unsigned long start);
    // The default parts no equipped entry competes with, written to the front of the build list
    // (no end mark); their number. 0 with the defaults off.
    int evalDefaultPartsInstall();

    // ---- Rules ----
    // True when some part of list (sets expanded) has the category of *part.
    bool checkDuplicatePartsRecursive(const unsigned short* part, const unsigned short* list) const;
    void removeValidPartsListFromSelectPartsRecursive(unsigned short id);
    // The current page's cursor item, whose part is id, has been toggled by the caller.
    void changeEquipParts(unsigned short id);

    // ---- Menu pages ----
    void allocatePartsSelecter(int count, int perPage);
    void freePages();
    // Fills car id, lists and pages from the car database record of the car: page 0 its parts
    // sets (the default set equipped), the next pages its single parts, 20 a page.
    void setupForCar(uint16_t car);

    // ---- Set details ----
    void setDispPartsSetDetailCharaList(unsigned short id);
    void dispPartsSetDetail() const;

    static const char* getPartsMakerName(unsigned short index);
    static const char* getPartsMakerAbbr(unsigned short index);

    static bool isListEnd(uint16_t id) { return (id & 0xFF00) == 0xFF00; }
    static bool isSet(uint16_t id) { return (id & 0xFE00) == 0xFE00 && !isListEnd(id); }
    static bool isDefaultSet(uint16_t id) { return (id & 0xFEFF) == 0xFE00; }
    static bool isFullSet(uint16_t id) { return id >= 0xFEF0 && id <= 0xFEFF; }
    static int listLength(const uint16_t* list);
    // The parts below 0xFE00 of list, sets flattened depth first (bounded as above).
    std::vector<uint16_t> flattenSets(const uint16_t* list) const;

private:
    const uint16_t* setMembers(uint16_t setId) const;
    bool competesWithEquipped(uint16_t part) const;
    // Toggles the equipped flag of every item whose part id is id, moving each page's cursor as
    // the menu does: the current page's cursor comes back, the others stay on their last item.
    void toggleItems(uint16_t id);
};
