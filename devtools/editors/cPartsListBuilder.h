#pragma once
// The parts chosen for one car, kept by the car database's parts rules: one part per category
// (the id's high byte), parts sets (0xFE00-0xFEFF) standing for their members, and the default
// set's members filling every category the chosen parts leave empty. No user interface; reads the
// car database (cCarDB) and never changes it.
//
// The database's set records are outside input: a set may name itself, another set that names
// it back, or an id the car does not have. Every walk into sets therefore stops at kMAX_DEPTH
// levels and expands each set at most once (a visited set of the 256 set ids), and an unknown set
// stands for no parts.
//
// The walks find a set's records through an index of the car's set table by the low byte of the
// set id rather than a search of the table per set. The index follows the database: it is made
// again when the database, its contents stamp (cCarDB::revision), the car record or the place
// and length of its set table differ from what it was made from (checked once per operation), a
// set found through it must still carry its id, and a set it does not know is searched for
// before it counts as unknown. The index is the builder's own, made by its const operations too:
// a builder is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

class cCarDB;
class cCarData;
class cCarParts;

class cPartsListBuilder
{
public:
    static constexpr uint16_t kNO_CAR = 0xFFFF;
    static constexpr uint16_t kLIST_END = 0xFF00;
    // A list handed on to a car spec holds 31 ids and its end mark.
    static constexpr size_t kMAX_SELECTION = 31;
    static constexpr int kMAX_DEPTH = 8;

    uint16_t carId = kNO_CAR;
    std::vector<uint16_t> selection; // in order of addition, no end mark

    void initialize(unsigned short car);
    void destroy();

    bool isAvailableParts(unsigned short id) const;
    static bool isDefaultPartsSet(unsigned short id) { return (id & 0xFEFF) == 0xFE00; }
    // The append rule: nothing for an id already chosen, the default set or an end mark (0xFFxx);
    // else the competitors go first and the id is added at the end. False when the selection is full (the id is not
    // added, a message says so) or the id was not added for the rule's reasons.
    bool appendParts(unsigned short id);
    void removeParts(unsigned short id);
    void removeCompetingParts(unsigned short id);
    // True when some part of list (sets expanded) has the category of id.
    bool isCompetingParts(unsigned short id, const unsigned short* list) const;
    // Every entry below 0xFE00 of list, sets flattened depth first in place.
    void getPartsArray(const unsigned short* list, std::vector<uint16_t>& out) const;
    // Adds each flattened default part whose category the flattened selection lacks.
    void fillWithDefaultParts();
    // The selection followed by 0xFF00; the caller frees it with delete[].
    unsigned short* getSelectedPartsList() const;

    // Id classes of the parts lists.
    static bool isListEnd(uint16_t id) { return (id & 0xFF00) == 0xFF00; }
    static bool isSet(uint16_t id) { return (id & 0xFE00) == 0xFE00 && !isListEnd(id); }
    static uint8_t categoryOf(uint16_t id) { return uint8_t(id >> 8); }

    // The member list of a set of this car, ended by its end mark; null for an unknown set.
    const uint16_t* setMembers(uint16_t setId) const;

    // The car's sets by the low byte of their id: the first record of each exact set id, as
    // cCarDB::getPartsByID finds it. Valid within the operation that checked it.
    class SetIndex
    {
    public:
        // Made again unless db, its stamp, car and car's set table are those it was made from.
        void check(const cCarDB* db, const cCarData* car);
        // The set's record; null for an unknown set.
        const cCarParts* find(uint16_t setId);

    private:
        void make(const cCarDB* db, const cCarData* car);

        const cCarDB* db_ = nullptr;
        uint64_t revision_ = 0;
        const cCarData* car_ = nullptr; // null: no car, or a disabled one, which has no sets
        const cCarParts* records_ = nullptr;
        size_t count_ = 0;
        const cCarParts* sets_[256] = {};
    };

private:
    // The index checked against the database for the operation that asks.
    SetIndex& checkedSetIndex() const;

    mutable SetIndex index_;
};
