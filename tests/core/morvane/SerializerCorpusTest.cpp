// The seeds of the serializer fuzz target (fuzz/corpus/serializer): streams of every reflected test
// class in both byte orders, with forward links, imports, exports and meta texts, every value and
// array type, custom arrays, abstract bases and the global namespace. The test checks that the
// checked-in seeds are what the writer produces today and that each reads back; with
// RC_WRITE_SERIALIZER_CORPUS set it writes them anew.

#include "core/morvane/ArrayField.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/Serializer.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/AllTypes.h"
#include "tests/core/morvane_testlib/GlobalProbe.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/SerialProbe.h"
#include "tests/core/morvane_testlib/Shape.h"
#include "tests/core/morvane_testlib/Vehicle.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using morvane::MemoryStream;
using morvane::Serializer;
using morvane_test::SerialProbe;
using morvanetest::make;
using morvanetest::own;

namespace {

using Bytes = std::vector<unsigned char>;

struct Seed
{
    // Serves both as the name of the corpus file and as the name passed to the serializer, so
    // changing its ending can change the bytes as well.
    std::string name;
    Bytes bytes;
};

// Returns the stream written for root. It uses EXPECT because a fatal assertion cannot stand in a
// function that returns a value; after a failure the caller gets whatever was written so far.
Bytes write(Serializer& serializer, morvane::Object* root, const char* fileName)
{
    MemoryStream stream;
    stream.initializeWriteBuffer(0);
    EXPECT_TRUE(serializer.serialize(root, fileName, nullptr, &stream)) << fileName;
    const auto& buffer = stream.getWriteBuffer();
    // Checks for an empty buffer first, as there is no element 0 to point at then.
    return buffer.getSize() ? Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize())
                            : Bytes();
}

// One seed of a root alone, in each byte order the file names ask for.
void addPlain(std::vector<Seed>& seeds, morvane::Object* root,
              std::initializer_list<const char*> files)
{
    for (const char* file : files) {
        // A fresh serializer for each file, so no database content passes from one seed to the
        // next.
        Serializer serializer;
        seeds.push_back({file, write(serializer, root, file)});
    }
}

// Every value and array type with values other than the defaults; a custom array; an abstract
// base class level; a class in the global namespace; a class that only its registrar knows.
void addValueSeeds(std::vector<Seed>& seeds)
{
    auto all = make<morvane_test::AllTypes>();
    all->vLong = -123456;
    // Above 0x7FFFFFFF, so a path through a signed 32 bit number would turn it negative, while it
    // still fits a 32 bit unsigned long.
    all->vULong = 0x89ABCDEFul;
    all->vInt = 77;
    all->vUInt = 0xFEDCBA98u;
    all->vShort = -2;
    all->vUShort = 65535;
    all->vSChar = -128;
    all->vUChar = 255;
    all->vFloat = -0.125f;
    all->vBool = false;
    all->vString.set("all types");
    const unsigned char blob[4] = {1, 2, 3, 4};
    all->vImage.set(blob, 4);
    all->vPoint = morvane_test::Point2{-3.5f, 8.0f};
    // The arrays are sized through their field objects, looked up by name. This has to come before
    // the loop below, which indexes elements 0 and 1 of each array. An array type added to the
    // class needs its name here and an assignment there.
    const morvane::ClassObject* allClass = morvane_test::AllTypes::getClassObject();
    for (const char* name : {"aLong", "aULong", "aInt", "aUInt", "aShort", "aUShort", "aSChar",
                             "aUChar", "aFloat", "aBool", "aString", "aImage", "aPoint"})
        morvanetest::field<morvane::ArrayFieldAbstract>(allClass, name)->setArraySize(all.get(), 2);
    for (int i = 0; i < 2; ++i) {
        all->aLong[i] = -1 - i;
        // The top bit is set in both elements: 0x80000000 and 0x80000001.
        all->aULong[i] = 0x80000000ul + static_cast<unsigned long>(i);
        all->aInt[i] = -100000 * (i + 1);
        all->aUInt[i] = 0xFFFF0000u + static_cast<uint32_t>(i);
        all->aShort[i] = static_cast<int16_t>(-1000 - i);
        all->aUShort[i] = static_cast<uint16_t>(60000 + i);
        all->aSChar[i] = static_cast<int8_t>(-100 + i);
        all->aUChar[i] = static_cast<uint8_t>(250 + i);
        all->aFloat[i] = 0.25f * static_cast<float>(i + 1);
        all->aBool[i] = i == 0;
        all->aString[i].format("text %d", i);
        // Element 0 gets one byte of the blob and element 1 gets two, so the images differ in
        // length.
        all->aImage[i].set(blob, static_cast<unsigned>(i + 1));
        // The int is negated before the conversion, which keeps element 0 at plus zero; negating
        // the float would store minus zero and change the bytes.
        all->aPoint[i] = morvane_test::Point2{static_cast<float>(i), static_cast<float>(-i)};
    }
    addPlain(seeds, all.get(), {"alltypes.qkl", "alltypes.qkb"});

    auto samples = make<morvane_test::Samples>();
    morvanetest::field<morvane::ArrayFieldAbstract>(morvane_test::Samples::getClassObject(),
                                                    "samples")
        ->setArraySize(samples.get(), 3);
    // Setting the size through the field must have updated the count, or the writes to buffer[0]
    // to buffer[2] have no room. A failure ends this function, and the seeds after this point are
    // not added.
    ASSERT_EQ(samples->count, 3);
    // Both ends of the 16 bit range with zero between them.
    samples->buffer[0] = -32768;
    samples->buffer[1] = 0;
    samples->buffer[2] = 32767;
    addPlain(seeds, samples.get(), {"samples.qkl", "samples.qkb"});

    auto square = make<morvane_test::Square>();
    square->scale = 0.5f;
    square->side = 4.0f;
    square->id = 12;
    addPlain(seeds, square.get(), {"square.qkb"});

    auto global = make<GlobalProbe>();
    global->level = -9;
    addPlain(seeds, global.get(), {"global.qkl"});

    // The class is found by name and created through its class object, as there is no static type
    // to give to make().
    const morvane::ClassObject* isolatedClass =
        morvane::Object::getObjectSystem()->getClassByName("morvane_test::Isolated");
    ASSERT_NE(isolatedClass, nullptr);
    auto isolated = own(isolatedClass->_create());
    ASSERT_NE(isolated, nullptr);
    addPlain(seeds, isolated.get(), {"isolated.qko"});
}

// A vehicle with its parts: a strong and a weak single link, a strong list of subclass objects
// whose weak links point at each other, a weak list and a value array.
void addReferenceSeeds(std::vector<Seed>& seeds)
{
    const morvane::ClassObject* vehicleClass = morvane_test::Vehicle::getClassObject();
    auto vehicle = make<morvane_test::Vehicle>();
    auto engine = make<morvane_test::Part>();
    auto left = make<morvane_test::Wheel>();
    auto right = make<morvane_test::Wheel>();
    vehicle->speed = 88.0f;
    vehicle->label.set("cabinet car");
    engine->id = 1;
    engine->name.set("engine");
    left->id = 2;
    left->radius = 0.4f;
    // The wheels point at each other, so whichever is written first holds a link to an object that
    // comes later in the stream.
    left->partner = right.get();
    right->id = 3;
    right->partner = left.get();
    // The strong links are set through their field objects, while the weak single links partner
    // and spare are assigned directly.
    morvanetest::field<morvane::ObjectFieldAbstract>(vehicleClass, "engine")
        ->set(vehicle.get(), engine.get());
    // The right wheel is also the second entry of the wheel list and the partner of the left one,
    // so the stream has to refer to one object from several places.
    vehicle->spare = right.get();
    const auto* wheels =
        morvanetest::field<morvane::ObjectArrayFieldAbstract>(vehicleClass, "wheels");
    wheels->setArraySize(vehicle.get(), 2);
    wheels->setByIndex(vehicle.get(), 0, left.get());
    wheels->setByIndex(vehicle.get(), 1, right.get());
    const auto* favourites =
        morvanetest::field<morvane::ObjectArrayFieldAbstract>(vehicleClass, "favourites");
    favourites->setArraySize(vehicle.get(), 2);
    favourites->setByIndex(vehicle.get(), 0, engine.get());
    favourites->setByIndex(vehicle.get(), 1, left.get());
    morvanetest::field<morvane::ArrayFieldAbstract>(vehicleClass, "codes")
        ->setArraySize(vehicle.get(), 3);
    vehicle->codes[0] = 7;
    vehicle->codes[1] = 0;
    vehicle->codes[2] = 65535;
    for (const char* file : {"vehicle.qkl", "vehicle.qkb"}) {
        Serializer serializer;
        serializer.getDatabase()->setMetaInfo("author", "seed");
        // Enters the vehicle and what it refers to into the database before writing, next to the
        // meta text set above.
        serializer.getDatabase()->addObjectRecursive(vehicle.get());
        seeds.push_back({file, write(serializer, vehicle.get(), file)});
    }
}

// Builds the seeds in memory. The result has to be the same on each run, so nothing random or
// dependent on time may go in, and a changed value here means that the stored files have to be
// written anew.
std::vector<Seed> makeSeeds()
{
    std::vector<Seed> seeds;
    auto root = make<SerialProbe>();
    auto a = make<SerialProbe>();
    auto b = make<SerialProbe>();
    root->code = 5;
    a->title.set("left");
    const unsigned char pixels[3] = {9, 8, 7};
    a->picture.set(pixels, 3);
    const auto* children = morvanetest::field<morvane::ObjectArrayFieldAbstract>(
        SerialProbe::getClassObject(), "children");
    const auto* next =
        morvanetest::field<morvane::ObjectFieldAbstract>(SerialProbe::getClassObject(), "next");
    children->setArraySize(root.get(), 2);
    children->setByIndex(root.get(), 0, a.get());
    children->setByIndex(root.get(), 1, b.get());
    // The second child is also the target of next and points back to the root through peer, which
    // gives the reader a shared object and a cycle.
    next->set(root.get(), b.get());
    b->peer = root.get();
    for (const char* file : {"probe.qkl", "probe.qkb"}) {
        Serializer serializer;
        serializer.getDatabase()->setMetaInfo("comment", "seed");
        serializer.getDatabase()->addObjectRecursive(root.get());
        // Marks the first child, already in the database through the root, as an export.
        serializer.getDatabase()->setExportSymbol(a.get(), "left");
        seeds.push_back({file, write(serializer, root.get(), file)});
    }
    auto foreign = make<SerialProbe>();
    auto user = make<SerialProbe>();
    // The field object holds no link itself; it takes the object to change as its first argument
    // and so serves a second graph here.
    next->set(user.get(), foreign.get());
    Serializer importing;
    // Turns the target of next into a symbol to be looked up on reading, so this seed alone cannot
    // be resolved.
    importing.getDatabase()->setImportSymbol(foreign.get(), "hub", "lib");
    seeds.push_back({"import.qko", write(importing, user.get(), "import.qko")});
    auto part = make<morvane_test::Part>();
    part->id = 3;
    Serializer plain;
    seeds.push_back({"part.qko", write(plain, part.get(), "part.qko")});
    // A fatal assertion in there ends only that function. This one goes on and returns a shorter
    // list.
    addValueSeeds(seeds);
    addReferenceSeeds(seeds);
    return seeds;
}

} // namespace

TEST(SerializerCorpus, SeedsAreTheWritersOutputAndReadBack)
{
    const std::vector<Seed> seeds = makeSeeds();
    // The seeds of other writers and the reproducers fuzzing found share the folder.
    corpustest::expectCorpus(
        corpustest::fuzzCorpus("serializer"), seeds,
        {.rewriteVariable = "RC_WRITE_SERIALIZER_CORPUS", .othersAllowed = true});
    // Reads the freshly made bytes, not the stored files, and leaves it to the reader to detect
    // the format.
    for (const Seed& seed : seeds) {
        Serializer reader;
        auto object = own(reader.deserializeFromMemory(seed.bytes.data(),
                                                       static_cast<unsigned>(seed.bytes.size()),
                                                       Serializer::BUFFER_TYPE_AUTO));
        // Nothing supplies the symbol "hub", so the one link stays open and the root is not
        // returned. The database is still there to report the count, and the null check guards its
        // use.
        if (seed.name == "import.qko") {
            EXPECT_EQ(object, nullptr) << "an unresolved import keeps the root back";
            ASSERT_NE(reader.getDatabase(), nullptr);
            EXPECT_EQ(reader.getDatabase()->getNumUnsolvedSymbols(), 1);
        } else {
            EXPECT_NE(object, nullptr) << seed.name;
        }
    }
}
