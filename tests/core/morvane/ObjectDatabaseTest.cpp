/*
 * Exercises ObjectDatabase, which numbers the objects added to it, holds a count on each, and
 * gives them import and export names. Objects come in one at a time or by following references
 * from a root. A reference that cannot be bound yet is queued as an unsolved symbol; resolve later
 * searches the exports of other databases, writes the object into the waiting field and records it
 * as an import. Until that has succeeded the database reports itself unresolved and gives no root
 * object.
 */
#include "core/morvane/ObjectDatabase.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/LibraryBase.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <string>

using morvane::ObjectArrayFieldAbstract;
using morvane::ObjectDatabase;
using morvane::ObjectFieldAbstract;
using morvane_test::Part;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::DiagnosisLog;
using morvanetest::make;

namespace {

// Serves two purposes here: it builds object graphs, and it tells the database which field an
// unsolved symbol is waiting to fill.
const ObjectFieldAbstract* engineField()
{
    return morvanetest::field<ObjectFieldAbstract>(Vehicle::getClassObject(), "engine");
}

const ObjectArrayFieldAbstract* wheelsField()
{
    return morvanetest::field<ObjectArrayFieldAbstract>(Vehicle::getClassObject(), "wheels");
}

} // namespace

TEST(ObjectDatabase, StartsEmptyAndResolved)
{
    ObjectDatabase db;
    EXPECT_TRUE(db.isResolved());
    EXPECT_EQ(db.getNumObjects(), 0);
    EXPECT_EQ(db.getRootObject(), nullptr);
    EXPECT_STREQ(db.getName().getText(), "");
    EXPECT_TRUE(db.generateDependMetaString().isEmpty());
    const ObjectDatabase* none[] = {nullptr};
    EXPECT_TRUE(db.resolve(none, 1)) << "no unsolved entries";
}

TEST(ObjectDatabase, RecursiveAddIsDepthFirstAndVisitsCyclesOnce)
{
    auto vehicle = make<Vehicle>();
    auto engine = make<Part>();
    auto left = make<Wheel>();
    auto right = make<Wheel>();
    engineField()->set(vehicle.get(), engine.get());
    wheelsField()->setArraySize(vehicle.get(), 2);
    wheelsField()->setByIndex(vehicle.get(), 0, left.get());
    wheelsField()->setByIndex(vehicle.get(), 1, right.get());
    // The two wheels point at each other, a cycle that a walk would never leave if it did not skip
    // objects already added.
    left->partner = right.get();
    right->partner = left.get();
    const ObjectFieldAbstract* spare =
        morvanetest::field<ObjectFieldAbstract>(Vehicle::getClassObject(), "spare");
    // The weak field is followed as well, so right is reached here, before the wheels list, and
    // brings left in behind it. When the walk gets to the list, both wheels are already present.
    spare->set(vehicle.get(), right.get());
    // Read after the graph is built, so any later difference is due to the database alone.
    const int before = right->getReferenceCount();
    {
        // The inner scope ends the database before the last check, which looks for its count to be
        // gone.
        ObjectDatabase db;
        db.addObjectRecursive(vehicle.get());
        ASSERT_EQ(db.getNumObjects(), 4);
        // vehicle, engine (field 'engine'), then 'spare' -> right, whose partner left follows.
        EXPECT_EQ(db.getObject(0), vehicle.get());
        EXPECT_EQ(db.getObject(1), engine.get());
        EXPECT_EQ(db.getObject(2), right.get());
        EXPECT_EQ(db.getObject(3), left.get());
        EXPECT_EQ(db.getObjectId(left.get()), 3);
        EXPECT_EQ(db.getRootObject(), vehicle.get());
        EXPECT_EQ(right->getReferenceCount(), before + 1);
        // Base classes come before the classes derived from them.
        EXPECT_LT(db.getClassId(Part::getClassObject()), db.getClassId(Wheel::getClassObject()));
        EXPECT_LT(db.getClassId(morvane::Object::getClassObject()),
                  db.getClassId(Part::getClassObject()));
        // The four are Object, Part, Wheel and Vehicle. Object is listed as a base class although
        // no plain Object was added.
        EXPECT_EQ(db.getNumClasses(), 4);
        EXPECT_FALSE(db.addObjectOne(left.get())) << "already present";
        EXPECT_FALSE(db.addObjectOne(nullptr));
    }
    EXPECT_EQ(right->getReferenceCount(), before) << "the database's reference is dropped";
}

TEST(ObjectDatabase, OwnAndImportedObjectsExcludeEachOther)
{
    auto own = make<Part>();
    auto foreign = make<Part>();
    ObjectDatabase db;
    ASSERT_TRUE(db.addObjectOne(own.get()));
    // An object is either the database's own or imported. Whichever comes first blocks the other:
    // here the import is refused, and below adding the imported object is.
    EXPECT_FALSE(db.setImportSymbol(own.get(), "x", "a"));
    const int before = foreign->getReferenceCount();
    EXPECT_TRUE(db.setImportSymbol(foreign.get(), "x", "a"));
    EXPECT_TRUE(db.setImportSymbol(foreign.get(), "y", nullptr));
    EXPECT_EQ(foreign->getReferenceCount(), before + 1) << "a second import only replaces the text";
    ASSERT_EQ(db.getNumImportSymbols(), 1);
    EXPECT_STREQ(db.getImportSymbol(0), "*/y");
    // Imports have their own numbering, so 0 is valid here, and -1 means the object is not an
    // import.
    EXPECT_EQ(db.getImportObjectId(foreign.get()), 0);
    EXPECT_EQ(db.getImportObjectId(own.get()), -1);
    EXPECT_FALSE(db.addObjectOne(foreign.get()));
    EXPECT_TRUE(db.setImportSymbol(foreign.get(), nullptr, "a")) << "a null name does nothing";
    // A text that does not fit the 256-byte symbol buffer is refused, not cut.
    const std::string longName(300, 'n');
    auto other = make<Part>();
    // The refusal must leave no half-made entry behind, which is why the number of imports is
    // checked again.
    EXPECT_FALSE(db.setImportSymbol(other.get(), longName.c_str(), "a"));
    EXPECT_EQ(db.getNumImportSymbols(), 1);
}

TEST(ObjectDatabase, ExportNamesRebindWithoutGrowing)
{
    auto first = make<Part>();
    auto second = make<Part>();
    auto stranger = make<Part>();
    ObjectDatabase db;
    db.addObjectOne(first.get());
    db.addObjectOne(second.get());
    EXPECT_TRUE(db.setExportSymbol(first.get(), "body"));
    // The name is the key. Binding body to the second object takes it from the first and adds no
    // entry, so with alias there are two entries and alias sits at index 1.
    EXPECT_TRUE(db.setExportSymbol(second.get(), "body"));
    EXPECT_TRUE(db.setExportSymbol(first.get(), "alias"));
    // Only an object held by this database can be exported. The null name on the next line returns
    // true even for the stranger, because there is nothing to bind.
    EXPECT_FALSE(db.setExportSymbol(stranger.get(), "other"));
    EXPECT_TRUE(db.setExportSymbol(stranger.get(), nullptr));
    EXPECT_EQ(db.getNumExportSymbols(), 2);
    EXPECT_EQ(db.getExportObject("body"), second.get());
    EXPECT_EQ(db.getExportObject("alias"), first.get());
    EXPECT_EQ(db.getExportObject("none"), nullptr);
    EXPECT_EQ(db.getExportObject(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_STREQ(db.getExportSymbol(1), "alias");
}

TEST(ObjectDatabase, ResolveFindsExportsByDatabaseName)
{
    auto inA = make<Part>();
    auto inB = make<Part>();
    ObjectDatabase a;
    ObjectDatabase b;
    a.setName("a");
    b.setName("b");
    a.addObjectOne(inA.get());
    b.addObjectOne(inB.get());
    // Both databases export the same name for different parts, so the part that ends up in the
    // field shows which database was used.
    a.setExportSymbol(inA.get(), "motor");
    b.setExportSymbol(inB.get(), "motor");

    struct Case
    {
        const char* name;
        const char* symbol;
        // The search order passed to resolve, which may contain null entries.
        const ObjectDatabase* order[2];
        Part* expected;
        const char* importText;
    } cases[] = {
        {"any database, first in order", "motor", {&b, &a}, inB.get(), "*/motor"},
        {"star part", "*/motor", {&a, &b}, inA.get(), "*/motor"},
        {"named database", "b/motor", {&a, &b}, inB.get(), "b/motor"},
        {"null entries skipped", "a/motor", {nullptr, &a}, inA.get(), "a/motor"},
    };
    for (const Case& c : cases) {
        auto vehicle = make<Vehicle>();
        ObjectDatabase db;
        db.addObjectOne(vehicle.get());
        // Only queues the request: the engine field is filled by resolve. One waiting entry is
        // enough to make the database unresolved and to hide its root object.
        db.appendUnsolvedSymbol(c.symbol, vehicle.get(), engineField());
        EXPECT_FALSE(db.isResolved()) << c.name;
        EXPECT_EQ(db.getRootObject(), nullptr) << c.name;
        const ObjectDatabase* order[2] = {c.order[0], c.order[1]};
        EXPECT_TRUE(db.resolve(order, 2)) << c.name;
        EXPECT_EQ(vehicle->engine, c.expected) << c.name;
        ASSERT_EQ(db.getNumImportSymbols(), 1) << c.name;
        EXPECT_STREQ(db.getImportSymbol(0), c.importText) << c.name;
        EXPECT_EQ(db.getRootObject(), vehicle.get()) << c.name;
    }
}

TEST(ObjectDatabase, ResolveFailuresAndTypeMismatch)
{
    auto part = make<Part>();
    ObjectDatabase source;
    source.setName("src");
    source.addObjectOne(part.get());
    source.setExportSymbol(part.get(), "p");
    const ObjectDatabase* list[] = {&source};

    auto vehicle = make<Vehicle>();
    ObjectDatabase db;
    db.addObjectOne(vehicle.get());
    // A matching p does exist, in src, but a symbol that names a database is looked up in that one
    // only, so the entry stays unsolved.
    db.appendUnsolvedSymbol("other/p", vehicle.get(), engineField());
    EXPECT_FALSE(db.resolve(list, 1)) << "no database named other";
    EXPECT_FALSE(db.isResolved());
    const morvane::ClassObject* expected = nullptr;
    // Besides the text, the call reports the class that the waiting field accepts, here Part for
    // engine.
    EXPECT_STREQ(db.getUnsolvedSymbol(0, &expected), "other/p");
    EXPECT_EQ(expected, Part::getClassObject());

    ObjectDatabase typed;
    auto holder = make<Vehicle>();
    typed.addObjectOne(holder.get());
    // Slot 0 must exist before a symbol can wait for it, as the last argument below is an index
    // into this array.
    wheelsField()->setArraySize(holder.get(), 1);
    typed.appendUnsolvedSymbol("src/p", holder.get(), wheelsField(), 0);
    DiagnosisLog log;
    // The symbol leads to a Part while the list takes only wheels. The mismatch is logged and the
    // slot stays null, yet the result is true, so a true result does not prove that every field
    // was filled.
    EXPECT_TRUE(typed.resolve(list, 1)) << "a mismatch counts as handled";
    EXPECT_TRUE(
        log.contains("ObjectDatabase : type mismatch src/p = class <morvane_test::Part>, expected "
                     "<morvane_test::Wheel>"));
    EXPECT_EQ(holder->wheels.getItems()[0], nullptr);
    // A symbol part beyond the 255-byte buffers names nothing.
    ObjectDatabase overlong;
    const std::string symbol = std::string(300, 'd') + "/p";
    // The holder and field can be null because this symbol finds no object to store.
    overlong.appendUnsolvedSymbol(symbol.c_str(), nullptr,
                                  static_cast<const ObjectFieldAbstract*>(nullptr));
    EXPECT_FALSE(overlong.resolve(list, 1));
}

TEST(ObjectDatabase, DependTextListsDatabasesOnce)
{
    auto x = make<Part>();
    auto y = make<Part>();
    auto z = make<Part>();
    auto w = make<Part>();
    ObjectDatabase db;
    db.setImportSymbol(x.get(), "1", "a");
    db.setImportSymbol(y.get(), "2", "b");
    db.setImportSymbol(z.get(), "3", "a");
    // Database a is imported from twice but named once, and names keep the order of their first
    // import.
    EXPECT_STREQ(db.generateDependMetaString().getText(), "a;b");
    db.setImportSymbol(w.get(), "4", nullptr);
    EXPECT_STREQ(db.generateDependMetaString().getText(), "a;b;*");
}

TEST(ObjectDatabase, MetaInfoKeysAndLibraries)
{
    ObjectDatabase db;
    db.setMetaInfo("author", "me");
    // Neither an unknown key nor a null one may disturb the author stored just before.
    db.setMetaInfo("nonsense", "x");
    db.setMetaInfo(nullptr, "x");
    EXPECT_STREQ(db.getMetaInfo(ObjectDatabase::METAINFO_AUTHOR).getText(), "me");
    EXPECT_STREQ(ObjectDatabase::getMetaInfoName(ObjectDatabase::METAINFO_ROOTCLASS), "rootclass");
    EXPECT_STREQ(ObjectDatabase::getMetaInfoName(ObjectDatabase::METAINFO_NONE), "");

    auto part = make<Part>();
    db.addObjectOne(part.get());
    const morvane::LibraryBase* library = Part::getClassObject()->getLibrary();
    ASSERT_NE(library, nullptr);
    // With no version set for this database, the library's own current version is given.
    EXPECT_EQ(db.getLocalLibraryVersion(library), library->getVersion());
    // The value belongs to this database only; the library itself still reports its own version.
    db.setLocalLibraryVersion(library, 77);
    EXPECT_EQ(db.getLocalLibraryVersion(library), 77);
    db.clear();
    EXPECT_EQ(db.getNumObjects(), 0);
    EXPECT_EQ(db.getLocalLibraryVersion(library), 77) << "clear keeps the libraries";
    EXPECT_STREQ(db.getMetaInfo(ObjectDatabase::METAINFO_AUTHOR).getText(), "me");
}

// Two limits apply: writing is refused from 22767 objects on, while adding goes on up to 32768. A
// database can therefore hold more objects than it is able to write.
TEST(ObjectDatabase, ObjectLimitsForAddingAndWriting)
{
    ObjectDatabase db;
    // Declared after the database and so destroyed before it. The parts then live on the
    // database's counts until it goes too.
    std::vector<morvanetest::Owned<Part>> parts;
    for (int i = 0; i < 22767; ++i) {
        parts.push_back(make<Part>());
        db.addObjectOne(parts.back().get());
        // The index starts at 0, so at 22765 the database holds 22766 objects, the largest number
        // it can write.
        if (i == 22765) {
            EXPECT_TRUE(db.canSerialize()) << "22766 objects";
        }
    }
    EXPECT_FALSE(db.canSerialize()) << "22767 objects";
    // Adds 10001 more parts to the 22767 present, filling the database exactly, with ids 0 to
    // 32767.
    for (int i = 22767; i < 32768; ++i) {
        parts.push_back(make<Part>());
        ASSERT_TRUE(db.addObjectOne(parts.back().get()));
    }
    auto extra = make<Vehicle>();
    auto engine = make<Part>();
    // Gives the object that will be refused a reference of its own, to show whether the walk goes
    // on past the refusal.
    engineField()->set(extra.get(), engine.get());
    DiagnosisLog log;
    db.addObjectRecursive(extra.get());
    EXPECT_TRUE(log.contains("ObjectId is overflow \n"));
    EXPECT_EQ(db.getNumObjects(), 32768);
    EXPECT_EQ(db.getObjectId(engine.get()), -1) << "what the refused object refers to stays out";
}
