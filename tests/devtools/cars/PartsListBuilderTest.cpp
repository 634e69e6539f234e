// The parts rules of cPartsListBuilder on the in-memory cars: competition through nested,
// cyclic and unknown sets, the append rule, removal and default refill, the list bound; its set
// lookups following the database through edits, replacements and reloads.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devtools/editors/cPartsListBuilder.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/cars/FullSetCarDB.h"

namespace {

using List = std::vector<uint16_t>;

// Closes the list with 0xFF00, since getPartsArray gets a bare pointer and has no length to stop
// at, and returns the parts with each set opened where it stands. The list is taken by value
// because the mark is pushed onto it.
List flattened(const cPartsListBuilder& b, List list)
{
    list.push_back(0xFF00);
    List out;
    b.getPartsArray(list.data(), out);
    return out;
}

// One action on the builder's list. FILL ignores id, so the tables write 0 there.
struct Step
{
    enum Kind { APPEND, REMOVE, FILL } kind;
    uint16_t id;
};

// A fresh builder on the given car runs the steps in order, and its selection must then equal
// expected. The order of ids counts, and a chosen set stays in it as one id, not as its parts.
struct RuleCase
{
    const char* name;
    uint16_t car;
    std::vector<Step> steps;
    List expected;
};

TEST(PartsListBuilder, RulesKeepOnePartPerCategoryAndRefillDefaults)
{
    carsfixture::ScopedCarDB db;
    using S = Step;
    // Parts compete when their ids share the high byte: 0x1201 and 0x1202 do, 0x1001 and 0x1201 do
    // not. In the case two sets deep, 0xFE10 and the fill give {0xFE10, 0x1001, 0x1201}, as the
    // set already covers 0x21 and 0x40. Appending 0x4001 drops 0xFE10, and the last fill adds only
    // 0x2101. New and refilled parts go to the back, so the expected orders differ from the
    // default set's.
    const RuleCase cases[] = {
        {"same category: the new part replaces the old",
         0x0000,
         {{S::APPEND, 0x1201}, {S::APPEND, 0x1202}},
         {0x1202}},
        {"competition plus default fill of the others",
         0x0000,
         {{S::APPEND, 0x1201}, {S::APPEND, 0x1202}, {S::FILL, 0}},
         {0x1202, 0x1001, 0x2101, 0x4001}},
        {"a part two sets deep removes the set; its other categories are refilled",
         0x0000,
         {{S::APPEND, 0xFE10}, {S::FILL, 0}, {S::APPEND, 0x4001}, {S::FILL, 0}},
         {0x1001, 0x1201, 0x4001, 0x2101}},
        {"a set removes every competitor of its members and is added as one entry",
         0x0000,
         {{S::APPEND, 0x1001}, {S::APPEND, 0x1201}, {S::APPEND, 0x2101}, {S::APPEND, 0xFE20}},
         {0x1001, 0xFE20}},
        {"a set removes a set that competes with one of its members",
         0x0000,
         {{S::APPEND, 0xFE20}, {S::APPEND, 0xFEF0}},
         {0xFEF0}},
        {"an id already chosen is not added twice; the fill still runs",
         0x0000,
         {{S::APPEND, 0x1002}, {S::APPEND, 0x1002}, {S::FILL, 0}},
         {0x1002, 0x1201, 0x2101, 0x4001}},
        {"the default set and the end mark are never added",
         0x0000,
         {{S::APPEND, 0xFE00}, {S::APPEND, 0xFF00}},
         {}},
        {"no id of the end marks' range is added: it would cut the list after it",
         0x0000,
         {{S::APPEND, 0x1001}, {S::APPEND, 0xFF2D}, {S::APPEND, 0xFFFF}, {S::APPEND, 0x2101}},
         {0x1001, 0x2101}},
        {"unchecking brings back the default of the category",
         0x0000,
         {{S::APPEND, 0x1002}, {S::FILL, 0}, {S::REMOVE, 0x1002}, {S::FILL, 0}},
         {0x1201, 0x2101, 0x4001, 0x1001}},
        {"unchecking a category the defaults lack leaves it empty",
         0x0000,
         {{S::APPEND, 0x5001}, {S::FILL, 0}, {S::REMOVE, 0x5001}, {S::FILL, 0}},
         {0x1001, 0x1201, 0x2101, 0x4001}},
        {"remove takes out every occurrence and nothing else",
         0x0000,
         {{S::APPEND, 0x1001}, {S::APPEND, 0x2103}, {S::REMOVE, 0x1001}},
         {0x2103}},
        {"a set naming itself is added and competes through its member",
         0x0000,
         {{S::APPEND, 0xFE30}, {S::APPEND, 0x4101}},
         {0x4101}},
        {"sets naming each other compete through their part",
         0x0000,
         {{S::APPEND, 0xFE31}, {S::APPEND, 0x5001}},
         {0x5001}},
        {"an unknown set inside a set stands for no parts",
         0x0000,
         {{S::APPEND, 0xFE33}, {S::APPEND, 0x1001}},
         {0x1001}},
        {"a car without sets gets no defaults",
         0x0002,
         {{S::APPEND, 0x1001}, {S::FILL, 0}},
         {0x1001}},
        {"a car that does not exist gets no defaults", 0x0700, {{S::FILL, 0}}, {}},
    };
    for (const RuleCase& c : cases) {
        cPartsListBuilder b;
        b.initialize(c.car);
        for (const Step& s : c.steps) {
            if (s.kind == Step::APPEND)
                b.appendParts(s.id);
            else if (s.kind == Step::REMOVE)
                b.removeParts(s.id);
            else
                b.fillWithDefaultParts();
        }
        EXPECT_EQ(b.selection, c.expected) << c.name;
    }
}

TEST(PartsListBuilder, CompetitionAndFlatteningFollowSetsBoundedByDepthAndVisits)
{
    carsfixture::ScopedCarDB db;
    cPartsListBuilder b;
    b.initialize(0x0000);
    struct Compete
    {
        const char* name;
        uint16_t id;
        List list;
        bool expected;
    };
    // The id asked about need not be in the list, as only its category matters. The self-naming
    // set is asked with and without a match because a match can end the walk early; a search that
    // finds nothing must go round the cycle and still end.
    const Compete competes[] = {
        {"plain category match", 0x1205, {0x1201}, true},
        {"no match", 0x1305, {0x1201, 0x2101}, false},
        {"three levels down", 0x4005, {0xFE00}, true},
        {"removed variant has its category", 0x21FF, {0xFE10}, true},
        {"self-naming set", 0x4105, {0xFE30}, true},
        {"self-naming set without a match ends", 0x7705, {0xFE30}, false},
        {"mutual sets end", 0x7705, {0xFE31}, false},
        {"unknown set", 0x1002, {0xFE40}, false},
        {"the end mark stops the walk", 0x1001, {}, false},
    };
    for (const Compete& c : competes) {
        List list = c.list;
        list.push_back(0xFF00);
        // The row with the empty list asks for this very id and must get false, so a walk running
        // past 0xFF00 would be caught.
        list.push_back(0x1001); // past the end mark: never read
        EXPECT_EQ(b.isCompetingParts(c.id, list.data()), c.expected) << c.name;
    }
    EXPECT_FALSE(b.isCompetingParts(0x1001, nullptr));

    EXPECT_EQ(flattened(b, {0xFE00}), (List{0x1001, 0x1201, 0x2101, 0x4001}));
    // Flattening does not drop competitors: 0xFE20 opens to 0x1202 and 0x2103, and 0x2103 stays
    // beside 0x21FF although both are of category 0x21. Keeping one part per category is the work
    // of appendParts.
    EXPECT_EQ(flattened(b, {0x21FF, 0xFE20, 0x1001}), (List{0x21FF, 0x1202, 0x2103, 0x1001}));
    EXPECT_EQ(flattened(b, {0xFE31}), (List{0x5001}));
    EXPECT_EQ(flattened(b, {0xFE30}), (List{0x4101}));
    EXPECT_EQ(flattened(b, {0xFE33}), (List{0x1002}));
    // The same set twice is expanded once per walk.
    EXPECT_EQ(flattened(b, {0xFE11, 0xFE11}), (List{0x4001}));

    // The chain of ten sets yields the parts of the eight sets within the depth.
    b.initialize(0x0003);
    EXPECT_EQ(flattened(b, {0xFE01}),
              (List{0x1001, 0x2001, 0x3001, 0x4001, 0x5001, 0x6001, 0x7001, 0x8001}));
    // The competition test has the same depth bound: category 0x80 lies in the eighth set and is
    // found, while 0x90 is not. The temporary List lives until the end of the full expression, so
    // data() stays valid during the call.
    EXPECT_TRUE(b.isCompetingParts(0x8005, List{0xFE01, 0xFF00}.data()));
    EXPECT_FALSE(b.isCompetingParts(0x9005, List{0xFE01, 0xFF00}.data()));
}

// The same rules on the generated full set's fixture cars, read through the car tables: the
// car of 40 sets nested three deep (0xFE01 -> 0xFE02 -> 0xFE03, 0xFE04 -> 0xFE05 -> 0xFE06) and
// "KR16T" with its works bumpers, removed bumper and sport set.
TEST(PartsListBuilder, TheGeneratedFixtureCarsFollowTheRules)
{
    carsfixture::FullSetCarDB db;
    const uint16_t many = gamedbgen::kFIXTURE_MANY_SETS, works = gamedbgen::kFIXTURE_KR16T;
    // Set ids start at 0xFE00, so 0xFE27 is the fortieth. If it were absent, the rows for this car
    // would fail for lack of data and not for a broken rule, hence the ASSERT.
    ASSERT_NE(db.getPartsByID(many, 0xFE27), nullptr) << "40 sets";
    using S = Step;
    const List worksDefaults = {0x0101, 0x4001, 0x5001, 0x7C01, 0x8501,
                                0x8880, 0x9401, 0xA501, 0x4400};
    // On the 40-set car, 0xFE01 and the fill give {0xFE01, 0x6000}. Appending 0x6300 drops the
    // whole set, and the second fill adds nothing: 0x6000 is already there, and the default set
    // has no part for 0x61 or 0x62. Set ids belong to a car, so 0xFE01 on the works car is another
    // set; it drives out 0x4001 and 0x7C01.
    const RuleCase cases[] = {
        {"the default set of one part", many, {{S::FILL, 0}}, {0x6000}},
        {"a nested set is one entry; the default fills the other category",
         many,
         {{S::APPEND, 0xFE01}, {S::FILL, 0}},
         {0xFE01, 0x6000}},
        {"a part two sets down removes the set",
         many,
         {{S::APPEND, 0xFE01}, {S::FILL, 0}, {S::APPEND, 0x6300}, {S::FILL, 0}},
         {0x6000, 0x6300}},
        {"a set competing through its nested member replaces the other set",
         many,
         {{S::APPEND, 0xFE01}, {S::APPEND, 0xFE0C}},
         {0xFE0C}},
        {"sets without a shared category stand together",
         many,
         {{S::APPEND, 0xFE01}, {S::APPEND, 0xFE04}},
         {0xFE01, 0xFE04}},
        {"the works car's defaults, flattened", works, {{S::FILL, 0}}, worksDefaults},
        {"a works bumper replaces the genuine one, the removed variant the works one",
         works,
         {{S::FILL, 0}, {S::APPEND, 0x4402}, {S::APPEND, 0x44FF}},
         {0x0101, 0x4001, 0x5001, 0x7C01, 0x8501, 0x8880, 0x9401, 0xA501, 0x44FF}},
        {"the sport set replaces body and muffler",
         works,
         {{S::FILL, 0}, {S::APPEND, 0xFE01}},
         {0x0101, 0x5001, 0x8501, 0x8880, 0x9401, 0xA501, 0x4400, 0xFE01}},
    };
    for (const RuleCase& c : cases) {
        cPartsListBuilder b;
        b.initialize(c.car);
        for (const Step& s : c.steps) {
            if (s.kind == Step::APPEND)
                b.appendParts(s.id);
            else if (s.kind == Step::REMOVE)
                b.removeParts(s.id);
            else
                b.fillWithDefaultParts();
        }
        EXPECT_EQ(b.selection, c.expected) << c.name;
    }
    cPartsListBuilder b;
    b.initialize(many);
    EXPECT_EQ(flattened(b, {0xFE01}), (List{0x6100, 0x6200, 0x6300}));
    EXPECT_EQ(flattened(b, {0xFE04, 0xFE27}), (List{0x6400, 0x6500, 0x6600, 0x6900}));
    EXPECT_TRUE(b.isCompetingParts(0x6305, List{0xFE01, 0xFF00}.data())) << "three levels down";
    EXPECT_FALSE(b.isCompetingParts(0x6405, List{0xFE01, 0xFF00}.data()));
}

TEST(PartsListBuilder, ListsEndWithTheEndMarkAndHoldThirtyOneIds)
{
    carsfixture::ScopedCarDB db;
    cPartsListBuilder b;
    EXPECT_EQ(b.carId, 0xFFFF);
    b.initialize(0x0000);
    // The caller owns the returned array and must free it with delete[]. An empty selection gets
    // one too, holding just the end mark.
    unsigned short* empty = b.getSelectedPartsList();
    EXPECT_EQ(empty[0], 0xFF00);
    delete[] empty;

    // Shifting k by 8 steps the category, so the ids run 0x4001, 0x4101 up to 0x5E01 and no two
    // compete. That fills indices 0 to 30 of the returned array and leaves index 31 for the end
    // mark.
    for (uint16_t k = 0; k < 31; ++k)
        EXPECT_TRUE(b.appendParts(uint16_t(0x4000 + (k << 8) + 1))) << k;
    EXPECT_FALSE(b.appendParts(0x7F01)) << "the 32nd id is refused";
    ASSERT_EQ(b.selection.size(), 31u);
    // A competitor still replaces its category's part in a full list.
    EXPECT_TRUE(b.appendParts(0x4002));
    EXPECT_EQ(b.selection.back(), 0x4002);
    unsigned short* list = b.getSelectedPartsList();
    // The competitor leaves before the new id is added: 0x4001 goes from the front, 0x4101 moves
    // up to index 0, and 0x4002 takes index 30.
    EXPECT_EQ(list[0], 0x4101);
    EXPECT_EQ(list[30], 0x4002);
    EXPECT_EQ(list[31], 0xFF00);
    delete[] list;
    EXPECT_TRUE(b.isAvailableParts(0x4002));
    EXPECT_FALSE(b.isAvailableParts(0x4001));

    b.destroy();
    EXPECT_EQ(b.carId, 0xFFFF);
    EXPECT_TRUE(b.selection.empty());
}

// Every set id's members through the builder are the very list the database's own search finds.
void expectSetsAsTheDatabaseFindsThem(const cPartsListBuilder& b, const std::string& step)
{
    const cCarDB* db = cCarDB::_pInstance;
    for (uint32_t id = 0xFE00; id <= 0xFEFF; ++id) {
        const cCarParts* set = db ? db->getPartsByID(b.carId, uint16_t(id)) : nullptr;
        // Compares pointers, not contents, so an equal copy or a member list left from a replaced
        // table fails here.
        EXPECT_EQ(b.setMembers(uint16_t(id)), set ? set->list : nullptr)
            << step << ": set " << std::hex << id;
    }
}

// Car 0x0001 of the in-memory database (sets 0xFE00-0xFE27 at positions 0-39, 0xFE01 = {0x6100,
// 0xFE02}, 0xFE02 = {0x6200, 0xFE03}, 0xFE03 = {0x6300}), changed step by step under one builder
// that has made its index: each answer is the database's of the moment.
TEST(PartsListBuilder, SetLookupsFollowEditsAndReplacementsOfTheDatabase)
{
    // The optional keeps the database inside itself, so reset and emplace later build a new one at
    // the same address. A lookup that knew its database by pointer alone would miss that change.
    std::optional<carsfixture::MemoryCarDB> storage(std::in_place);
    carsfixture::fill(*storage);
    cCarDB* const saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &*storage;
    carsfixture::MemoryCarDB other;
    carsfixture::fill(other);
    other.makers[0].cars[1].partsSets[1].list[0] = 0x6700;
    auto sets = [&]() -> std::vector<cCarParts>& { return storage->makers[0].cars[1].partsSets; };

    cPartsListBuilder b;
    b.initialize(0x0001);
    ASSERT_EQ(flattened(b, {0xFE01}), (List{0x6100, 0x6200, 0x6300}));
    struct Edit
    {
        const char* name;
        std::function<void()> apply;
        List list;     // flattened after the edit
        List expected; // its parts
    };
    // The rows build on each other and cannot be reordered. Once 0xFE02 is renamed to 0xFE50,
    // 0xFE01 still names 0xFE02 and yields 0x6900 alone, which lasts until another database is
    // installed.
    const Edit edits[] = {
        {"a member rewritten in place",
         [&] { sets()[1].list[0] = 0x6900; },
         {0xFE01},
         {0x6900, 0x6200, 0x6300}},
        {"a set renamed in place, unnoted: the old id is unknown",
         [&] { sets()[2].id = 0xFE50; },
         {0xFE01},
         {0x6900}},
        {"a set renamed in place, unnoted: the new id is found", [] {}, {0xFE50}, {0x6200, 0x6300}},
        {"an earlier record takes a set's id, noted: the first record wins",
         [&] {
             // The record at position 5 keeps the id 0xFE05 as well, so a position remembered from
             // before would still show the right id. The change is therefore announced through
             // noteEdited, and the record at position 0 with 0x6000 must win.
             sets()[0].id = 0xFE05;
             storage->noteEdited();
         },
         {0xFE05},
         {0x6000}},
        {"the set table grown",
         [&] { sets().push_back(carsfixture::set(0xFE60, "NEW", {0x6800})); },
         {0xFE60, 0xFE01},
         {0x6800, 0x6900}},
        {"the car disabled: no sets",
         [&] { storage->makers[0].cars[1].carFlags |= cCarData::kFLAG_DISABLED; },
         {0xFE01},
         {}},
        {"the car enabled again",
         [&] { storage->makers[0].cars[1].carFlags &= ~cCarData::kFLAG_DISABLED; },
         {0xFE01},
         {0x6900}},
        {"another database installed",
         [&] { cCarDB::_pInstance = &other; },
         {0xFE01},
         {0x6700, 0x6200, 0x6300}},
        {"a database made again in the first one's place",
         [&] {
             // The other database stays installed during the rebuild, so _pInstance does not point
             // at a destroyed object meanwhile. The end mark written over 0xFE02 cuts 0xFE01 to
             // 0x6100, which tells the new contents from the old.
             storage.reset();
             storage.emplace();
             carsfixture::fill(*storage);
             sets()[1].list[1] = 0xFF00;
             cCarDB::_pInstance = &*storage;
         },
         {0xFE01},
         {0x6100}},
        {"no database", [] { cCarDB::_pInstance = nullptr; }, {0xFE01}, {}},
    };
    for (const Edit& e : edits) {
        e.apply();
        EXPECT_EQ(flattened(b, e.list), e.expected) << e.name;
        expectSetsAsTheDatabaseFindsThem(b, e.name);
    }
    // Put back before storage and other leave scope, or the global pointer would dangle.
    cCarDB::_pInstance = saved;
}

// The full set's tables read again after the 40-set car's table changed: the default set's
// record now carries 0xFE05, ahead of the record of that id.
TEST(PartsListBuilder, SetLookupsFollowAReloadOfTheTables)
{
    class Reloadable : public cCarDB_CSV
    {
    public:
        std::vector<gamedbgen::Table> tables =
            gamedbgen::carTables(gamedbgen::makeModel(gamedbgen::SetSize::Full), true);
        int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                         int capacity) override
        {
            const std::string path = tablePath(command, context);
            for (const gamedbgen::Table& t : tables)
                if ("mem/" + t.file == path)
                    return joinTableText(t.bytes.data(), t.bytes.size(), buffer, capacity);
            return -1;
        }
    } db;
    db.setTableFolder("mem");
    db.prepare();
    cCarDB* const saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &db;
    const uint16_t many = gamedbgen::kFIXTURE_MANY_SETS;
    cPartsListBuilder b;
    b.initialize(many);
    const List defaults = flattened(b, {0xFE00});
    ASSERT_FALSE(defaults.empty());
    // The two sets must differ beforehand, or their equality after the reload would prove nothing.
    ASSERT_NE(flattened(b, {0xFE05}), defaults);
    expectSetsAsTheDatabaseFindsThem(b, "as generated");

    const std::string table = db.tablePath(CAR_DYN_DB_PARTS_SET, db.getCar(many));
    bool edited = false;
    for (gamedbgen::Table& t : db.tables) {
        // The leading newline ties the match to the start of a record, so 65024 as a member
        // further along a line is not taken. Tables of another path get npos and stay unchanged.
        const size_t at = "mem/" + t.file == table ? t.bytes.find("\n65024,") : std::string::npos;
        if (at != std::string::npos) {
            t.bytes.replace(at, 7, "\n65029,"); // 0xFE00 -> 0xFE05
            edited = true;
        }
    }
    ASSERT_TRUE(edited) << table;
    // The builder is not initialized again, so its lookups have to notice the reload themselves.
    // 0xFE00 has no record afterwards and opens to nothing.
    db.prepare();
    EXPECT_EQ(flattened(b, {0xFE05}), defaults);
    EXPECT_EQ(flattened(b, {0xFE00}), List{});
    expectSetsAsTheDatabaseFindsThem(b, "read again");
    cCarDB::_pInstance = saved;
}

TEST(PartsListBuilder, DefaultSetTestCoversTheEndMark)
{
    // Neither byte decides alone: 0xFE01 and 0xFF01 share a high byte with the accepted ids,
    // 0x1000 has their zero low byte, and all three are refused.
    const struct
    {
        uint16_t id;
        bool isDefault;
    } rows[] = {{0xFE00, true},  {0xFF00, true},  {0xFE01, false},
                {0xFEF0, false}, {0x1000, false}, {0xFF01, false}};
    for (const auto& r : rows)
        EXPECT_EQ(cPartsListBuilder::isDefaultPartsSet(r.id), r.isDefault) << std::hex << r.id;
}

} // namespace
