// The reader's local object table: links to objects not read yet wait in the slots they will
// fill, strong ones are counted, a slot never keeps a queue link once the read is over, and a
// stream whose strong links form a cycle is refused.

#include "core/morvane/ChunkProcessor.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/Serializer.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane/SerializerTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/SerialProbe.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using morvane::ChunkProcessorBinary;
using morvane::Object;
using morvane::ObjectArrayFieldAbstract;
using morvane::ObjectDatabase;
using morvane::ObjectFieldAbstract;
using morvane::Serializer;
using morvane_test::SerialProbe;
using morvane_test::Vehicle;
using morvane_test::Wheel;
using morvanetest::DiagnosisLog;
using morvanetest::make;
using morvanetest::own;
using serialtest::allMessages;
using serialtest::Bytes;
using serialtest::FlagScope;
using serialtest::StreamBuilder;

namespace {

// The stored reference of local object i.
unsigned local(int i)
{
    return static_cast<unsigned>(ObjectDatabase::REFERENCE_BASE + i);
}

const unsigned NONE = 0;

// One SerialProbe record: its strong next, weak peer and strong children, as stored references.
struct Probe
{
    unsigned next = NONE;
    unsigned peer = NONE;
    std::vector<unsigned> children;
};

void probeRecord(StreamBuilder& s, const Probe& p, unsigned classNumber)
{
    const uint32_t listSize = 4 + 2 * static_cast<uint32_t>(p.children.size());
    s.u16(classNumber).u32(2 + 2 + 4 + listSize);
    s.u16(p.next).u16(p.peer).u32(listSize).u32(static_cast<uint32_t>(p.children.size()));
    for (unsigned child : p.children)
        s.u16(child);
}

// Classes 1 morvane::Object, 2 SerialProbe with next, peer and children.
void probeClasses(StreamBuilder& s)
{
    s.classHead("morvane::Object", 0).end();
    s.classHead("morvane_test::SerialProbe", 1)
        .field("next", 0, 2)
        .field("peer", 0, 2)
        .field("children", 0, 0)
        .end();
}

Bytes probeStream(const std::vector<Probe>& probes)
{
    StreamBuilder s;
    s.end().name("").end();
    probeClasses(s);
    s.end().end().end(); // classes, exports, imports
    s.u16(static_cast<unsigned>(probes.size()));
    for (const Probe& p : probes)
        probeRecord(s, p, 2);
    return s.finish();
}

Object* readMemory(Serializer& serializer, const Bytes& bytes)
{
    return serializer.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                            Serializer::BUFFER_TYPE_AUTO);
}

SerialProbe* probeAt(const Serializer& serializer, int id)
{
    return SerialProbe::dynamicCast(serializer.getDatabase()->getObject(id));
}

const ObjectFieldAbstract* probeField(const char* name)
{
    return morvanetest::field<ObjectFieldAbstract>(SerialProbe::getClassObject(), name);
}

const ObjectArrayFieldAbstract* probeList()
{
    return morvanetest::field<ObjectArrayFieldAbstract>(SerialProbe::getClassObject(), "children");
}

} // namespace

TEST(ChunkProcessorLinks, ForwardLinksAreFilledAfterTheLastRecord)
{
    struct Case
    {
        const char* name;
        std::vector<Probe> probes;
        // Expected per object: reference count, and the objects next, peer and children name.
        std::vector<int> counts;
        std::vector<int> next;
        std::vector<int> peer;
        std::vector<std::vector<int>> children;
    } cases[] = {
        {"two strong forward links to one object raise its count by two",
         {{local(2), NONE, {}}, {NONE, NONE, {local(2)}}, {}},
         {1, 1, 3},
         {2, -1, -1},
         {-1, -1, -1},
         {{}, {2}, {}}},
        {"a weak forward link takes no count",
         {{NONE, local(1), {}}, {}},
         {1, 1},
         {-1, -1},
         {1, -1},
         {{}, {}}},
        {"forward and backward links to one object",
         {{local(1), NONE, {}}, {NONE, local(0), {}}, {local(1), NONE, {}}},
         {1, 3, 1},
         {1, -1, 1},
         {-1, 0, -1},
         {{}, {}, {}}},
        {"a list waiting for the same object twice",
         {{NONE, NONE, {local(1), NONE, local(1)}}, {}},
         {1, 3},
         {-1, -1},
         {-1, -1},
         {{1, -1, 1}, {}}},
    };
    for (const Case& c : cases) {
        DiagnosisLog log;
        Serializer serializer;
        auto root = own(readMemory(serializer, probeStream(c.probes)));
        ASSERT_NE(root, nullptr) << c.name << allMessages();
        const ObjectDatabase* db = serializer.getDatabase();
        ASSERT_EQ(db->getNumObjects(), static_cast<int>(c.probes.size())) << c.name;
        auto expected = [&](int id) -> Object* { return id < 0 ? nullptr : db->getObject(id); };
        for (int i = 0; i < db->getNumObjects(); ++i) {
            SerialProbe* probe = probeAt(serializer, i);
            ASSERT_NE(probe, nullptr) << c.name << " #" << i;
            // The root also holds the caller's reference.
            EXPECT_EQ(probe->getReferenceCount(), c.counts[size_t(i)] + (i == 0 ? 1 : 0))
                << c.name << " #" << i;
            EXPECT_EQ(probe->next, expected(c.next[size_t(i)])) << c.name << " #" << i;
            EXPECT_EQ(probe->peer, expected(c.peer[size_t(i)])) << c.name << " #" << i;
            const std::vector<int>& children = c.children[size_t(i)];
            ASSERT_EQ(probe->children.getSize(), static_cast<int>(children.size()))
                << c.name << " #" << i;
            for (size_t k = 0; k < children.size(); ++k)
                EXPECT_EQ(probe->children.getItems()[k], expected(children[k]))
                    << c.name << " #" << i << "[" << k << "]";
        }
        EXPECT_TRUE(DiagnosisLog::messages().empty()) << c.name << allMessages();
    }
}

TEST(ChunkProcessorLinks, TheSlotsThemselvesHoldTheQueue)
{
    auto a = make<SerialProbe>();
    auto b = make<SerialProbe>();
    auto target = make<SerialProbe>();
    const ObjectArrayFieldAbstract* list = probeList();
    list->setArraySize(b.get(), 2);
    Object** slots[] = {
        probeField("next")->getFieldPointer(a.get()), probeField("peer")->getFieldPointer(a.get()),
        list->getFieldPointerByIndex(b.get(), 0), list->getFieldPointerByIndex(b.get(), 1)};
    const bool strong[] = {true, false, true, true};
    const morvane::ClassObject* probeClass = SerialProbe::getClassObject();

    for (bool resolve : {false, true}) {
        ChunkProcessorBinary processor(0);
        processor.allocLocalObjectList(2);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(processor.chainUnresolvedLocalObject(1, slots[i], strong[i], probeClass));
        // The last slot queued is the head; each slot names the one queued before it.
        EXPECT_EQ(*slots[0], nullptr) << "the first slot queued ends the queue";
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(reinterpret_cast<void*>(*slots[i]), static_cast<void*>(slots[i - 1])) << i;
        if (!resolve) {
            processor.clearLocalObjectChains();
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(*slots[i], nullptr) << "cleared slot " << i;
            EXPECT_EQ(target->getReferenceCount(), 1);
            continue;
        }
        ASSERT_TRUE(processor.setLocalObject(0, a.get()));
        ASSERT_TRUE(processor.setLocalObject(1, target.get()));
        ASSERT_TRUE(processor.resolveLocalObjectChain());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(*slots[i], target.get()) << "filled slot " << i;
        EXPECT_EQ(target->getReferenceCount(), 4) << "one link per strong slot";
        processor.clearLocalObjectChains();
        EXPECT_EQ(a->next, target.get()) << "a resolved slot is not touched again";
    }
}

// Classes 1 Object, 2 SerialProbe (next), 3 Part, 4 Wheel (below Part), 5 Vehicle (engine: a
// strong part, spare: a weak part, wheels: a strong list of wheels).
StreamBuilder mixedClasses(unsigned objects)
{
    StreamBuilder s;
    s.end().name("").end();
    s.classHead("morvane::Object", 0).end();
    s.classHead("morvane_test::SerialProbe", 1).field("next", 0, 2).end();
    s.classHead("morvane_test::Part", 1).end();
    s.classHead("morvane_test::Wheel", 3).end();
    s.classHead("morvane_test::Vehicle", 1)
        .field("engine", 1, 2)
        .field("spare", 0, 2)
        .field("wheels", 1, 0)
        .end();
    s.end().end().end();
    s.u16(objects);
    return s;
}

void vehicleRecord(StreamBuilder& s, unsigned engine, unsigned spare, unsigned wheel)
{
    s.u16(5).u32(2 + 2 + 4 + 4 + 2).u16(engine).u16(spare).u32(6).u32(1).u16(wheel);
}

TEST(ChunkProcessorLinks, ForwardLinksToObjectsOfAnotherClassAreRefused)
{
    struct Case
    {
        const char* name;
        unsigned objects;
        void (*records)(StreamBuilder&);
        const char* message;
    } cases[] = {
        {"a part where a probe is awaited", 2,
         [](StreamBuilder& s) {
             s.u16(2).u32(2).u16(local(1));
             s.u16(3).u32(0);
         },
         "ChunkProcessor : local object #1 of class <morvane_test::Part> refused, expected "
         "<morvane_test::SerialProbe>.\n"},
        {"a part where a part and a wheel are awaited", 2,
         [](StreamBuilder& s) {
             vehicleRecord(s, NONE, local(1), local(1));
             s.u16(3).u32(0);
         },
         "ChunkProcessor : local object #1 of class <morvane_test::Part> refused, expected "
         "<morvane_test::Wheel>.\n"},
        {"one object awaited as a part and as a probe", 3,
         [](StreamBuilder& s) {
             vehicleRecord(s, local(2), NONE, NONE);
             s.u16(2).u32(2).u16(local(2));
             s.u16(3).u32(0);
         },
         "ChunkProcessor : local object #2 is linked as <morvane_test::Part> and as "
         "<morvane_test::SerialProbe>.\n"},
    };
    for (const Case& c : cases) {
        StreamBuilder s = mixedClasses(c.objects);
        c.records(s);
        DiagnosisLog log;
        Serializer serializer;
        auto root = own(readMemory(serializer, s.finish()));
        EXPECT_EQ(root, nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name << allMessages();
        EXPECT_EQ(serializer.getDatabase(), nullptr) << c.name;
    }

    // A wheel is a part: awaited as both, it fills all three links.
    StreamBuilder s = mixedClasses(2);
    vehicleRecord(s, local(1), local(1), local(1));
    s.u16(4).u32(0);
    DiagnosisLog log;
    Serializer serializer;
    auto root = own(readMemory(serializer, s.finish()));
    Vehicle* read = Vehicle::dynamicCast(root.get());
    ASSERT_NE(read, nullptr) << allMessages();
    Object* wheel = serializer.getDatabase()->getObject(1);
    ASSERT_NE(Wheel::dynamicCast(wheel), nullptr);
    EXPECT_EQ(read->engine, wheel);
    EXPECT_EQ(read->spare, wheel);
    ASSERT_EQ(read->wheels.getSize(), 1);
    EXPECT_EQ(read->wheels.getItems()[0], wheel);
    EXPECT_EQ(wheel->getReferenceCount(), 3) << "database, engine and wheels";
}

// A failed read releases its objects: a slot still holding a queue link would be released as an
// object (the sanitizers catch that), so every queued slot must be null by then.
TEST(ChunkProcessorLinks, LinksThatNeverResolveLeaveNothingInTheirSlots)
{
    const Probe waiting{local(1), local(1), {local(1), NONE, local(1)}};
    struct Case
    {
        const char* name;
        bool crc;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"the awaited record is skipped", true,
         [&] {
             StreamBuilder s;
             s.end().name("").end();
             probeClasses(s);
             s.name("no::Such").u8(0).u16(0).end(); // an optional class this system lacks
             s.end().end().end().u16(2);
             probeRecord(s, waiting, 2);
             s.u16(3).u32(3).u8(1).u8(2).u8(3);
             return s.finish();
         }(),
         "ChunkProcessor : local object #1 missing.\n"},
        {"the awaited record is cut short", false,
         [&] {
             StreamBuilder s;
             s.end().name("").end();
             probeClasses(s);
             s.end().end().end().u16(2);
             probeRecord(s, waiting, 2);
             s.u16(2).u32(12).u16(NONE);
             Bytes bytes = s.finish();
             bytes.resize(16 + s.size()); // no padding: the stream ends inside the record
             return bytes;
         }(),
         "object size is beyond the stream"},
        {"the awaited record names a class out of range", false,
         [&] {
             StreamBuilder s;
             s.end().name("").end();
             probeClasses(s);
             s.end().end().end().u16(2);
             probeRecord(s, waiting, 2);
             s.u16(9).u32(0);
             return s.finish();
         }(),
         "class number is out of range"},
    };
    for (const Case& c : cases) {
        FlagScope crc(ChunkProcessorBinary::_verifyCRC, c.crc);
        DiagnosisLog log;
        Serializer serializer;
        Object* root = readMemory(serializer, c.bytes);
        EXPECT_EQ(root, nullptr) << c.name;
        if (root)
            root->unlink();
        EXPECT_TRUE(log.contains(c.message)) << c.name << allMessages();
    }
}

TEST(ChunkProcessorLinks, StrongCyclesAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<Probe> probes;
        const char* message; // null: the read succeeds
    } cases[] = {
        {"strong next holds itself",
         {{local(0), NONE, {}}},
         "ChunkProcessor : strong link of local object #0 to #0 closes a cycle.\n"},
        {"strong list holds itself",
         {{NONE, NONE, {NONE, local(0)}}},
         "ChunkProcessor : strong link of local object #0 to #0 closes a cycle.\n"},
        {"partners, forward then backward",
         {{local(1), NONE, {}}, {NONE, NONE, {local(0)}}},
         "ChunkProcessor : strong link of local object #1 to #0 closes a cycle.\n"},
        {"three objects around",
         {{local(1), NONE, {}}, {local(2), NONE, {}}, {local(0), NONE, {}}},
         "ChunkProcessor : strong link of local object #2 to #0 closes a cycle.\n"},
        {"a cycle below an acyclic root",
         {{NONE, NONE, {local(1)}}, {local(2), NONE, {}}, {local(1), NONE, {}}},
         "ChunkProcessor : strong link of local object #2 to #1 closes a cycle.\n"},
        {"two cycles",
         {{local(0), NONE, {local(1)}}, {local(1), NONE, {}}},
         "ChunkProcessor : strong link of local object #1 to #1 closes a cycle.\n"},
        {"one target shared by strong links",
         {{local(2), NONE, {local(1), local(2)}}, {local(2), NONE, {}}, {}},
         nullptr},
        {"a weak link back to the owner", {{local(1), NONE, {}}, {NONE, local(0), {}}}, nullptr},
        {"a list holding one object twice", {{NONE, NONE, {local(1), local(1)}}, {}}, nullptr},
    };
    for (const Case& c : cases) {
        DiagnosisLog log;
        Serializer serializer;
        auto root = own(readMemory(serializer, probeStream(c.probes)));
        if (c.message) {
            EXPECT_EQ(root, nullptr) << c.name;
            EXPECT_TRUE(log.contains(c.message)) << c.name << allMessages();
            EXPECT_EQ(serializer.getDatabase(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(root, nullptr) << c.name << allMessages();
        EXPECT_TRUE(DiagnosisLog::messages().empty()) << c.name << allMessages();
        EXPECT_EQ(serializer.getDatabase()->getNumObjects(), static_cast<int>(c.probes.size()))
            << c.name;
    }
}

// The reproducer found by fuzzing with the leak checker, in the serializer corpus: one probe
// whose strong next is itself. Its objects must be gone with the refused read; the leak checker
// tells if they are not.
TEST(ChunkProcessorLinks, TheSelfOwningProbeOfTheCorpusIsRefused)
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1)
           + "../../../fuzz/corpus/serializer/strong_self_cycle.qko";
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    Bytes bytes(512);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    for (bool crc : {false, true}) {
        FlagScope check(ChunkProcessorBinary::_verifyCRC, crc);
        DiagnosisLog log;
        Serializer serializer;
        EXPECT_EQ(serializer.deserializeFromMemory(bytes.data(),
                                                   static_cast<unsigned>(bytes.size()),
                                                   Serializer::BUFFER_TYPE_BINARY),
                  nullptr)
            << "crc " << crc;
        EXPECT_TRUE(
            log.contains("ChunkProcessor : strong link of local object #0 to #0 closes a cycle.\n"))
            << "crc " << crc << allMessages();
    }
}

// A read that fails after some objects are built: a strong cycle among those must not outlive
// the refused database (the leak checker tells if it does).
TEST(ChunkProcessorLinks, ACycleBuiltBeforeTheReadFailsIsBroken)
{
    const struct Case
    {
        const char* name;
        std::vector<Probe> probes;
    } cases[] = {
        {"self-owning probe", {{local(0), NONE, {}}}},
        {"probe listing itself after a sound one", {{}, {NONE, NONE, {local(0), local(1)}}}},
    };
    for (const Case& c : cases) {
        StreamBuilder s;
        s.end().name("").end();
        probeClasses(s);
        s.end().end().end();
        s.u16(static_cast<unsigned>(c.probes.size() + 1));
        for (const Probe& p : c.probes)
            probeRecord(s, p, 2);
        s.u16(9).u32(0); // a class number past the class list
        DiagnosisLog log;
        Serializer serializer;
        EXPECT_EQ(readMemory(serializer, s.finish()), nullptr) << c.name;
        EXPECT_TRUE(log.contains("closes a cycle")) << c.name << allMessages();
        EXPECT_EQ(serializer.getDatabase(), nullptr) << c.name;
    }
}

namespace {

// Bytes from memory behind a stream that cannot tell how many are left, as a decompressing
// adapter cannot.
class UnsizedStream : public morvane::MemoryStream
{
public:
    explicit UnsizedStream(const Bytes& bytes)
    {
        initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    uint64_t _getRemainingSize() const override { return SIZE_UNKNOWN; }
};

// One probe whose children list says `count` and whose value says `valueSize` bytes, followed by
// `held` null references.
Bytes unsizedListStream(uint32_t count, uint32_t valueSize, uint32_t held)
{
    StreamBuilder s;
    s.end().name("").end();
    probeClasses(s);
    s.end().end().end();
    s.u16(1);
    s.u16(2).u32(2 + 2 + 4 + valueSize);
    s.u16(NONE).u16(NONE).u32(valueSize).u32(count);
    for (uint32_t i = 0; i < held; ++i)
        s.u16(NONE);
    return s.finish();
}

} // namespace

// A count that a stream of unknown length cannot bound is bounded by its value's size, and a
// value beyond the direct-read size is read whole before its count is believed: a short stream
// claiming a vast list is refused without allocating it, a long list whose bytes are there reads.
TEST(ChunkProcessorUnsizedStream, ListCountsAreBoundByTheBytesOfTheirValue)
{
    const uint32_t large = 40000; // 80,004 value bytes: read whole first
    const struct Case
    {
        const char* name;
        uint32_t count, valueSize, held;
        int children;        // -1: refused
        const char* message; // part of the diagnosis of a refusal
    } cases[] = {
        {"small list", 3, 4 + 6, 3, 3, nullptr},
        {"list beyond the direct-read size", large, 4 + 2 * large, large, int(large), nullptr},
        {"vast count in a small value", 50000000, 4 + 4, 2, -1, "array count is out of range"},
        {"count one past a large value", large + 1, 4 + 2 * large, large, -1,
         "array count is out of range"},
        {"large value the stream does not hold", 50000000, 100000000, 10, -1, "stream ended early"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = unsizedListStream(c.count, c.valueSize, c.held);
        DiagnosisLog log;
        Serializer serializer;
        UnsizedStream stream(bytes);
        auto root = own(serializer.deserialize(".qko", &stream));
        if (c.children < 0) {
            EXPECT_EQ(root, nullptr) << c.name;
            EXPECT_NE(allMessages().find(c.message), std::string::npos) << c.name << allMessages();
            continue;
        }
        ASSERT_NE(root, nullptr) << c.name << allMessages();
        SerialProbe* probe = SerialProbe::dynamicCast(root.get());
        ASSERT_NE(probe, nullptr) << c.name;
        EXPECT_EQ(probeList()->getArraySize(probe), c.children) << c.name;
    }
}
