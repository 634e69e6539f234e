#pragma once
// The tuning shop's bookkeeping of a car's parts: the car's default parts, the custom parts
// fitted, the one part under trial, the list the car model is to show, and the parts a new part
// displaced (kept to be stocked). Two parts conflict when they share a category; set parts
// stand for their members (which may be sets themselves). All lists are parts lists of 32
// slots ended by a terminator, except the 45-slot stock list, whose free slots hold 0xFF00 or
// more.
#include <cstdint>

class cCarPartsChangeManager
{
public:
    static constexpr int kSLOTS = 32;
    static constexpr int kSTOCK_SLOTS = 45;
    // Set parts nest; a damaged car table could make a set hold itself, so the walk stops here.
    static constexpr int kMAX_SET_DEPTH = 8;

    uint16_t carId = 0xFFFF;
    uint16_t defaultList[kSLOTS];
    uint16_t testList[kSLOTS];
    uint16_t dispList[kSLOTS];
    uint16_t customList[kSLOTS];
    uint16_t stockList[kSTOCK_SLOTS];
    uint16_t option = 0; // the set-up's option flags

    cCarPartsChangeManager();

    void initialize(uint16_t car, const uint16_t* specParts, uint16_t optionFlags);
    // Fits part on trial (commit false) or for real; 1, or what the removal of the conflicting
    // parts returned. 0xFE00 and 0xFF00 fit nothing: the car as delivered.
    int changeEquipParts(uint16_t part, bool commit, bool keepInStock);
    cCarPartsChangeManager* resetTestPartsList();

    // Whether some part of list, sets expanded, has the category of *part (never expanded).
    bool checkDuplicatePartsRecursive(const uint16_t* part, const uint16_t* list) const;
    // Removes from list every part that conflicts with part: 1 when something went, plus 2 when
    // the stock is full at the end.
    int removeCustomPartsListFromSelectPartsRecursive(uint16_t part, uint16_t* list, bool commit,
                                                      bool keepInStock);
    // Sums of all 32 slots compared (not the parts one by one).
    static bool evalSamePartsList(const uint16_t* a, const uint16_t* b);
    // The two halves of the display-list rebuild.
    int evalDefaultPartsInstall(const uint16_t* list);
    void addDispPartsListFromCustomPartsList(unsigned long start, const uint16_t* list);
    void extractCustomParts(const uint16_t* parts, uint16_t* out) const;
    void setDefaultPartsList(const uint16_t* parts);
    static bool removeCustomPartsList(uint16_t part, uint16_t* list);
    // 0, or 1 when the list holds 31 parts already.
    static int addCustomPartsList(uint16_t part, uint16_t* list);
    // 0, or 1 when all 45 stock slots are taken.
    int addStockPartsList(uint16_t part);

private:
    bool stockFull_ = false;

    void rebuildDispList(const uint16_t* list);
    // Whether part, or a member of it at any depth, has the category.
    bool hasCategory(uint16_t part, uint8_t category, int depth) const;
    int removeConflicts(uint16_t part, uint16_t* list, bool keepInStock, int depth);
};
