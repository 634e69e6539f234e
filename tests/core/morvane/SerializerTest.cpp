/*
 * Exercises saving object graphs to the binary stream format and loading them back, through memory
 * and through files. Helpers build a small graph of probes, write it with a serializer picked by
 * file extension, and check a loaded copy value by value and link by link. Other tests assemble
 * streams by hand, table by table (meta data, name, libraries, classes, exports, imports, object
 * records), so that reader and writer are held to the byte layout and not merely to each other.
 * Damaged input must give a null root, often with an exact diagnosis text. Checks that depend on
 * static processor flags set them for a scope.
 */
#include "core/morvane/Serializer.h"

#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/Stream.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane/SerializerTestSupport.h"
#include "tests/core/morvane_testlib/AllTypes.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/SerialProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

using morvane::ChunkProcessorBinary;
using morvane::MemoryStream;
using morvane::Object;
using morvane::ObjectDatabase;
using morvane::Serializer;
using morvane_test::Part;
using morvane_test::SerialProbe;
using morvanetest::DiagnosisLog;
using morvanetest::make;
using morvanetest::own;
using serialtest::allMessages;
using serialtest::Bytes;
using serialtest::FlagScope;
using serialtest::StreamBuilder;

namespace {

// Copies the written bytes out, so the result outlives the stream. An empty buffer is answered
// first, because the address of element 0 is only asked for when there is one.
Bytes bytesOf(const MemoryStream& stream)
{
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// Writes root through a serializer into memory, as the handler of fileName would.
Bytes writeToMemory(Object* root, const char* fileName, const char* databaseName = nullptr)
{
    MemoryStream stream;
    // Puts the stream into writing mode before the serializer gets it. Because a stream is passed,
    // fileName serves only to choose the handler by its extension and, when databaseName is null,
    // to name the database: "car.qkl" gives little-endian bytes and the name "car".
    stream.initializeWriteBuffer(0);
    Serializer serializer;
    // An EXPECT, not an ASSERT, since this function returns a value and gtest's fatal assertions
    // need a void function. After a failure the caller still gets whatever bytes were written.
    EXPECT_TRUE(serializer.serialize(root, fileName, databaseName, &stream)) << fileName;
    return bytesOf(stream);
}

// Fills the list through the class's field description instead of touching the member. The size
// has to be set before the elements, since setByIndex addresses slots that must already exist.
void setChildren(SerialProbe* probe, std::initializer_list<SerialProbe*> children)
{
    const auto* field = morvanetest::field<morvane::ObjectArrayFieldAbstract>(
        SerialProbe::getClassObject(), "children");
    field->setArraySize(probe, static_cast<int>(children.size()));
    int i = 0;
    for (SerialProbe* child : children)
        field->setByIndex(probe, i++, child);
}

// Sets the link through its field description, as setChildren does for the list. Passing an
// imported or shared target is fine; the import test links an object that belongs to another
// database.
void setNext(SerialProbe* probe, SerialProbe* target)
{
    morvanetest::field<morvane::ObjectFieldAbstract>(SerialProbe::getClassObject(), "next")
        ->set(probe, target);
}

// A probe graph: root -> children {a, b}; root.next = b (strong, forward); b.peer = root
// (backward); a carries text and picture.
struct ProbeGraph
{
    // The fixture keeps its own hold on each of the three probes, so the graph stays alive for as
    // long as the fixture does, whatever the serializers do with their databases.
    morvanetest::Owned<SerialProbe> root = make<SerialProbe>();
    morvanetest::Owned<SerialProbe> a = make<SerialProbe>();
    morvanetest::Owned<SerialProbe> b = make<SerialProbe>();
    ProbeGraph()
    {
        root->code = 1;
        root->weight = -2.5f;
        // Does not fit in 16 bits: cut to a short it would come back as 70000 - 65536 = 4464.
        a->code = 70000;
        a->title.set("wheel");
        // The 250 would turn negative if bytes were handled as signed, and the final 0 shows that
        // the length comes from the stored size and not from a terminator.
        const unsigned char pixels[5] = {1, 2, 3, 250, 0};
        a->picture.set(pixels, 5);
        b->code = -3;
        b->weight = 1e-3f;
        setChildren(root.get(), {a.get(), b.get()});
        setNext(root.get(), b.get());
        // A plain assignment, for this link does not count as a reference. Root already holds b
        // twice, through the list and through next, so a counted link back would close a cycle
        // that reference counting could not free.
        b->peer = root.get();
    }
};

// Checks a loaded copy against the values set in ProbeGraph; name labels the failures. A failed
// ASSERT leaves only this helper, and the calling test runs on.
void expectProbeGraph(Object* object, const std::string& name)
{
    SerialProbe* root = dynamic_cast<SerialProbe*>(object);
    ASSERT_NE(root, nullptr) << name;
    EXPECT_EQ(root->code, 1) << name;
    // Exact comparison is right for the floats: their bits are stored and read back without any
    // conversion through text, so even 1e-3f, which binary cannot hold exactly, must return
    // unchanged.
    EXPECT_EQ(root->weight, -2.5f) << name;
    ASSERT_EQ(root->children.getSize(), 2) << name;
    SerialProbe* a = root->children.getItems()[0];
    SerialProbe* b = root->children.getItems()[1];
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(a->code, 70000) << name;
    EXPECT_STREQ(a->title.getText(), "wheel") << name;
    ASSERT_EQ(a->picture.getSize(), 5u) << name;
    EXPECT_EQ(a->picture.getData()[3], 250) << name;
    EXPECT_EQ(b->code, -3) << name;
    EXPECT_EQ(b->weight, 1e-3f) << name;
    // Root's record comes before b's, so when next is read its target is still to come. The loader
    // has to tie such links to the finished object, and to the same one that the list holds, not a
    // second copy.
    EXPECT_EQ(root->next, b) << name << ": forward reference";
    EXPECT_EQ(b->peer, root) << name << ": backward reference";
    EXPECT_EQ(a->next, nullptr) << name;
    EXPECT_EQ(root->versionSeen, 0) << name << ": no library recorded while class checking is off";
}

// Leaves the buffer type to be detected from the data. The result is null on failure; otherwise it
// carries a reference that the caller must give up, by wrapping it in own() or calling unlink().
Object* readMemory(Serializer& serializer, const Bytes& bytes)
{
    return serializer.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                            Serializer::BUFFER_TYPE_AUTO);
}

std::string tempPath(const char* name)
{
    // The process id keeps test processes that run side by side from overwriting each other's
    // files.
    return std::string(::testing::TempDir()) + "serializer_" + std::to_string(::getpid()) + "_"
           + name;
}

} // namespace

TEST(ChunkProcessorCrc, MatchesTheStandardCheckValues)
{
    EXPECT_EQ(morvane::calc_crc("123456789", 9), 0xFC891918u);
    // With no input the initial and the final inversion of this CRC cancel out, so the result is
    // 0.
    EXPECT_EQ(morvane::calc_crc("", 0), 0u);
    // These 16 bytes are the body of the empty database in the next test, so its stored checksum
    // is covered by an independent bit-by-bit calculation too.
    const unsigned char body[16] = {0, 1};
    EXPECT_EQ(morvane::calc_crc(body, 16), serialtest::bitwiseCrc(body, 16));
}

TEST(ChunkProcessorBinary, EmptyDatabaseWritesTheGoldenBytes)
{
    // Hand-checked: header, no meta, empty name (01 00), no libraries, classes, exports,
    // imports, zero objects, seven bytes of padding; CRC-32/BZIP2 of bytes 16..31 is 77DD3C45.
    const Bytes little = {'Q',  'K',  'R',  'X',  0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                          0x00, 0x45, 0x3C, 0xDD, 0x77, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0,    0,    0,    0,    0,    0,    0};
    // Only numbers wider than a byte change places: the body size 16 is 10 00 00 00 above and 00
    // 00 00 10 here. The body is the same in both orders, its only wide number being the object
    // count of zero, so the CRC value is the same as well and just its byte order differs.
    const Bytes big = {'X',  'R',  'K',  'Q',  0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x10, 0x77, 0xDD, 0x3C, 0x45, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0,    0,    0,    0,    0,    0,    0};
    // The expected bytes are held by reference, so the two arrays above must outlive this table.
    // Format 0 has to give the same bytes as format 1.
    struct Case
    {
        const char* name;
        int format;
        const Bytes& expected;
    } cases[] = {{"default", 0, little}, {"little", 1, little}, {"big", 2, big}};
    for (const Case& c : cases) {
        ObjectDatabase db;
        MemoryStream stream;
        stream.initializeWriteBuffer(0);
        ChunkProcessorBinary processor(c.format);
        ASSERT_TRUE(processor.write(&stream, &db)) << c.name;
        EXPECT_EQ(bytesOf(stream), c.expected) << c.name;

        MemoryStream input;
        input.initializeReadBuffer(c.expected.data(), static_cast<unsigned>(c.expected.size()));
        // Always created with format 0, also for the big-endian bytes: the reader must take the
        // byte order from the stream's magic and not from the format it was built with.
        ChunkProcessorBinary reader(0);
        // parse() hands the new database to the caller, who has to free it.
        std::unique_ptr<ObjectDatabase> back(reader.parse(&input));
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->getNumObjects(), 0) << c.name;
        EXPECT_STREQ(back->getName().getText(), "") << c.name;
    }
    ChunkProcessorBinary processor(0);
    ObjectDatabase db;
    EXPECT_FALSE(processor.write(nullptr, &db));
}

TEST(ChunkProcessorBinary, OnePartMatchesTheHandBuiltStream)
{
    auto part = make<Part>();
    part->id = 42;
    part->name.set("ab");
    const morvane::LibraryBase* library = Part::getClassObject()->getLibrary();
    ASSERT_NE(library, nullptr);
    const morvane::LibraryBase* objectLibrary = Object::getClassObject()->getLibrary();
    // The extension alone selects the order here, qkb for big-endian and qkl for little-endian.
    // The same builder calls then describe both streams.
    for (bool big : {false, true}) {
        const Bytes written = writeToMemory(part.get(), big ? "x.qkb" : "x.qkl", "db");
        // Written out by hand: meta 7 (root class), the name, the libraries of the classes in
        // class order, the classes with their own fields, no symbols, one record.
        StreamBuilder b(big);
        b.u8(7).text("morvane_test::Part").end();
        b.name("db");
        // The base class may belong to no library, and then it has no entry. If it has one, it
        // comes first, because a superclass precedes its subclasses in the class table.
        if (objectLibrary)
            b.name(objectLibrary->getLibraryName())
                .u32(static_cast<uint32_t>(objectLibrary->getVersion()));
        b.name(library->getLibraryName()).u32(static_cast<uint32_t>(library->getVersion())).end();
        b.classHead("morvane::Object", 0).end();
        // Class numbers count from 1 in table order, so the 1 says that the superclass is the
        // first entry; the 0 above means no superclass. For a field, the first number marks it as
        // required and the second is its fixed size, where 0 means that each value is preceded by
        // its own 32-bit size.
        b.classHead("morvane_test::Part", 1).field("id", 1, 4).field("name", 0, 0).end();
        b.end();       // classes
        b.end().end(); // exports, imports
        b.u16(1);
        b.u16(2).u32(4 + 4 + 5); // class 2; record: id, value size, text
        b.u32(42).u32(5).text("ab");
        EXPECT_EQ(written, b.finish()) << (big ? "big" : "little");

        Serializer serializer;
        auto back = own(readMemory(serializer, written));
        Part* read = dynamic_cast<Part*>(back.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->id, 42);
        EXPECT_STREQ(read->name.getText(), "ab");
        // The writer records the root's class in the meta data by itself; the test only set the id
        // and the name.
        EXPECT_STREQ(
            serializer.getDatabase()->getMetaInfo(ObjectDatabase::METAINFO_ROOTCLASS).getText(),
            "morvane_test::Part");
    }
}

TEST(Serializer, RoundTripsInBothByteOrders)
{
    ProbeGraph graph;
    const Bytes little = writeToMemory(graph.root.get(), "car.qkl");
    const Bytes big = writeToMemory(graph.root.get(), "car.qkb");
    ASSERT_GE(little.size(), 32u);
    EXPECT_EQ(std::memcmp(little.data(), "QKRX", 4), 0);
    EXPECT_EQ(std::memcmp(big.data(), "XRKQ", 4), 0);
    // The byte order may move bytes but must not change any width, so the sizes agree. The total
    // is padded to a multiple of 32 with the 16-byte header counted in: the empty database has 16
    // + 16 bytes.
    EXPECT_EQ(little.size(), big.size());
    EXPECT_EQ(little.size() % 32, 0u);
    EXPECT_NE(little, big);
    for (const auto& [name, bytes] :
         {std::pair<const char*, const Bytes&>{"little", little}, {"big", big}}) {
        Serializer serializer;
        auto root = own(readMemory(serializer, bytes));
        expectProbeGraph(root.get(), name);
        EXPECT_STREQ(serializer.getDatabase()->getName().getText(), "car") << name;
        SerialProbe* b = static_cast<SerialProbe*>(root.get())->children.getItems()[1];
        // The database, the list and the strong forward link 'next' hold b; 'peer' is weak.
        EXPECT_EQ(b->getReferenceCount(), 3) << name;
    }
}

// Stored counts are checked against the fewest bytes an element can take in a stream: a long list
// of empty strings (2 bytes each, far smaller than a string in memory) must read back.
TEST(Serializer, ListOfShortVariableElementsReadsBack)
{
    auto source = make<morvane_test::AllTypes>();
    const int count = 300;
    source->aString.setArraySize(count);
    // Gives six strings of "x", at 0, 50, 100 and so on up to 250, and 294 empty ones, which take
    // just 588 bytes in the stream.
    for (int i = 0; i < count; ++i)
        source->aString[i] = morvane::String(i % 50 == 0 ? "x" : "");
    const Bytes bytes = writeToMemory(source.get(), "strings.qkl");
    // Makes sure that the test still bites. A reader that compared the count with the bytes left
    // divided by sizeof(String) would refuse this stream, and that only shows while the stream is
    // smaller than the list in memory.
    ASSERT_LT(bytes.size(), static_cast<size_t>(count) * sizeof(morvane::String));
    Serializer serializer;
    auto back = own(readMemory(serializer, bytes));
    ASSERT_NE(back, nullptr) << allMessages();
    const auto* read = static_cast<morvane_test::AllTypes*>(back.get());
    ASSERT_EQ(read->aString.getSize(), count);
    EXPECT_STREQ(read->aString[50].getText(), "x");
    EXPECT_TRUE(read->aString[51].isEmpty());
}

// Arrays of plain numbers are read in one piece; the values, their byte order and a stream cut
// inside such an array must come out as one value at a time would give them.
TEST(Serializer, NumberArraysReadInOnePieceInBothByteOrders)
{
    auto source = make<morvane_test::AllTypes>();
    // Large enough for block reads, and chosen with the formulas below in mind: the last aInt is
    // -0x123456 * 1000 = -1193046000, which still fits in 32 bits. Raising the count much further
    // would overflow it.
    const int count = 1000;
    source->aUShort.setArraySize(count);
    source->aInt.setArraySize(count);
    source->aFloat.setArraySize(count);
    source->aSChar.setArraySize(count);
    for (int i = 0; i < count; ++i) {
        source->aUShort[i] = static_cast<uint16_t>(0x1234 + 7 * i);
        source->aInt[i] = -0x123456 * (i + 1);
        // Steps of a quarter are exact in binary, so the values can be compared for equality.
        source->aFloat[i] = 0.25f * static_cast<float>(i) - 3.0f;
        // The cast wraps, so the whole signed range occurs: i = 0 gives -500, stored as 12, and i
        // = 999 gives 499, stored as -13.
        source->aSChar[i] = static_cast<int8_t>(i - 500);
    }
    for (const char* name : {"numbers.qkl", "numbers.qkb"}) {
        const Bytes bytes = writeToMemory(source.get(), name);
        Serializer serializer;
        auto back = own(readMemory(serializer, bytes));
        ASSERT_NE(back, nullptr) << name << allMessages();
        const auto* read = static_cast<morvane_test::AllTypes*>(back.get());
        ASSERT_EQ(read->aUShort.getSize(), count);
        ASSERT_EQ(read->aInt.getSize(), count);
        ASSERT_EQ(read->aFloat.getSize(), count);
        ASSERT_EQ(read->aSChar.getSize(), count);
        // ASSERT stops at the first difference; a wrong byte order would otherwise report
        // thousands of them.
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(read->aUShort[i], source->aUShort[i]) << name << " " << i;
            ASSERT_EQ(read->aInt[i], source->aInt[i]) << name << " " << i;
            ASSERT_EQ(read->aFloat[i], source->aFloat[i]) << name << " " << i;
            ASSERT_EQ(read->aSChar[i], source->aSChar[i]) << name << " " << i;
        }
        // Cut in the middle of the data: somewhere inside one of the arrays.
        Serializer cut;
        const Bytes half(bytes.begin(),
                         bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
        EXPECT_EQ(readMemory(cut, half), nullptr) << name;
    }
}

TEST(Serializer, RoundTripsThroughCompressedAndPlainFiles)
{
    ProbeGraph graph;
    Bytes plain;
    // The order matters: qko comes first and leaves its content in plain, which the qkz round is
    // compared with. The three paths differ only in their extension, so the database name taken
    // from the path is the same and cannot make the contents differ.
    for (const char* extension : {"qko", "qkz", "qkb"}) {
        const std::string path = tempPath("probe.") + extension;
        Serializer writer;
        DiagnosisLog log;
        // Without a stream the serializer opens the file itself, through the chain that belongs to
        // the extension.
        ASSERT_TRUE(writer.serialize(graph.root.get(), path.c_str(), nullptr, nullptr))
            << extension << allMessages();
        // The file's content as the format stands, uncompressed by the handler's own chain.
        Bytes content;
        {
            Serializer chain;
            std::unique_ptr<morvane::Stream> stream(
                chain.createStreamChain(path.c_str(), false, nullptr));
            ASSERT_NE(stream, nullptr) << extension;
            unsigned char buffer[512];
            // A read may return less than a full buffer; only 0 ends the loop. The stream is
            // closed at the end of this block, before the file is opened again below.
            for (unsigned got; (got = stream->read(buffer, sizeof(buffer))) > 0;)
                content.insert(content.end(), buffer, buffer + got);
        }
        if (std::strcmp(extension, "qko") == 0)
            plain = content;
        if (std::strcmp(extension, "qkz") == 0) {
            EXPECT_EQ(content, plain) << "the compressed file holds the plain stream";
            // Reads the raw file past the handler, since the comparison above would also hold if
            // nothing had been compressed.
            FILE* file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            unsigned char head[4] = {};
            EXPECT_EQ(std::fread(head, 1, 4, file), 4u);
            std::fclose(file);
            EXPECT_EQ(head[0], 'Y');
            EXPECT_EQ(head[1], 'S');
            EXPECT_EQ(head[2], 2) << "the LZW format number";
        }
        Serializer reader;
        auto root = own(reader.deserialize(path.c_str(), nullptr));
        expectProbeGraph(root.get(), extension);
        std::remove(path.c_str());
    }
    Serializer reader;
    // A file that does not exist must give null like any other failed read.
    EXPECT_EQ(reader.deserialize(tempPath("absent.qko").c_str(), nullptr), nullptr);
}

TEST(Serializer, ClassEvolution)
{
    // Each row declares Part's stored fields in one function and writes the matching record values
    // in another. The two must list the same fields in the same order, because a record holds no
    // names, only values in the order of the class table. The id and text of a row count only when
    // message is null.
    struct Case
    {
        const char* name;
        bool strict;
        const char* message; // expected diagnosis; null for a successful read
        void (*fields)(StreamBuilder&);
        void (*values)(StreamBuilder&);
        int id;
        const char* text;
    } cases[] = {
        {"extra fixed field is skipped", true, nullptr,
         [](StreamBuilder& s) { s.field("id", 1, 4).field("gone", 0, 2).field("name", 0, 0); },
         [](StreamBuilder& s) { s.u32(9).u16(0xBEEF).u32(4).text("xy"); }, 9, "xy"},
        {"extra sized field is skipped", true, nullptr,
         [](StreamBuilder& s) { s.field("gone", 0, 0).field("id", 1, 4).field("name", 0, 0); },
         [](StreamBuilder& s) { s.u32(3).u8(1).u8(2).u8(3).u32(9).u32(4).text("xy"); }, 9, "xy"},
        {"missing live field keeps its default", true, nullptr,
         [](StreamBuilder& s) { s.field("name", 0, 0); },
         [](StreamBuilder& s) { s.u32(4).text("xy"); }, 0, "xy"},
        {"required extra field", true,
         "in class [morvane_test::Part] : required field [gone] missing.\n",
         [](StreamBuilder& s) { s.field("id", 1, 4).field("gone", 1, 2); },
         [](StreamBuilder& s) { s.u32(9).u16(1); }, 0, ""},
        {"resized field, strict", true,
         "in class [morvane_test::Part] : storage size not match.\nfield [morvane_test::idField] : "
         "4 != 2.\n",
         [](StreamBuilder& s) { s.field("id", 1, 2); }, [](StreamBuilder& s) { s.u32(9); }, 0, ""},
        {"resized field, lenient", false, nullptr, [](StreamBuilder& s) { s.field("id", 1, 2); },
         [](StreamBuilder& s) { s.u32(9); }, 9, ""},
        {"fields in another order than the class's", true, nullptr,
         [](StreamBuilder& s) { s.field("name", 0, 0).field("id", 1, 4); },
         [](StreamBuilder& s) { s.u32(4).text("xy").u32(9); }, 9, "xy"},
        {"field stored twice after its neighbour", true,
         "in class [morvane_test::Part] : field [name] stored twice.\n",
         [](StreamBuilder& s) { s.field("name", 0, 0).field("id", 1, 4).field("name", 0, 0); },
         [](StreamBuilder& s) { s.u32(4).text("xy").u32(9).u32(4).text("zw"); }, 0, ""},
    };
    for (const Case& c : cases) {
        StreamBuilder s;
        // An empty meta table, an empty name and an empty library table; the class table follows.
        s.end().name("").end();
        s.classHead("morvane::Object", 0).end();
        s.classHead("morvane_test::Part", 1);
        c.fields(s);
        // Closes, in turn, Part's fields, the class table, the exports and the imports.
        s.end().end().end().end();
        s.u16(1).u16(2);
        // The record's size is known only after its values are written, so a zero holds its place.
        // For the row "required extra field" the values take 4 + 2 bytes: the stream has grown by
        // 10 since sizeAt, and 10 - 4 = 6 is patched in, as the size does not count itself.
        const size_t sizeAt = s.size();
        s.u32(0);
        c.values(s);
        s.patch32(sizeAt, static_cast<uint32_t>(s.size() - sizeAt - 4));
        const Bytes bytes = s.finish();

        // Set anew for each row, as only the row with the lenient resize turns the check off. With
        // it on, the same field table is refused, and the diagnosis names the live size 4 before
        // the stored size 2.
        FlagScope strict(ChunkProcessorBinary::_strictFieldSize, c.strict);
        DiagnosisLog log;
        Serializer serializer;
        auto root = own(readMemory(serializer, bytes));
        if (c.message) {
            EXPECT_EQ(root, nullptr) << c.name;
            EXPECT_TRUE(log.contains(c.message)) << c.name << allMessages();
            continue;
        }
        Part* part = dynamic_cast<Part*>(root.get());
        ASSERT_NE(part, nullptr) << c.name;
        EXPECT_EQ(part->id, c.id) << c.name;
        EXPECT_STREQ(part->name.getText(), c.text) << c.name;
    }
}

TEST(Serializer, DamagedBodyIsCaughtOnlyWhenCrcCheckingIsOn)
{
    ProbeGraph graph;
    // An explicit database name puts known bytes into the body. Changing one of them alters no
    // length or count, so nothing but the checksum in the header can reveal the damage.
    Bytes bytes = writeToMemory(graph.root.get(), "x.qko", "abcdef");
    // A character of the database name: the stream stays well-formed.
    const auto at =
        std::search(bytes.begin() + 16, bytes.end(), std::begin("abcdef"), std::end("abcdef") - 1);
    ASSERT_NE(at, bytes.end());
    *at = 'z';
    {
        FlagScope crc(ChunkProcessorBinary::_verifyCRC, true);
        DiagnosisLog log;
        Serializer serializer;
        EXPECT_EQ(readMemory(serializer, bytes), nullptr);
        EXPECT_TRUE(log.contains("Broken CRC"));
        // A read refused by its checksum leaves no half-filled database in the serializer.
        EXPECT_EQ(serializer.getDatabase(), nullptr);
    }
    {
        // The game's setting: checks off, the damage goes unnoticed.
        FlagScope crc(ChunkProcessorBinary::_verifyCRC, false);
        Serializer serializer;
        auto root = own(readMemory(serializer, bytes));
        expectProbeGraph(root.get(), "crc off");
        EXPECT_STREQ(serializer.getDatabase()->getName().getText(), "zbcdef");
    }
    {
        FlagScope crc(ChunkProcessorBinary::_verifyCRC, true);
        Serializer serializer;
        auto root = own(readMemory(serializer, writeToMemory(graph.root.get(), "x.qko")));
        expectProbeGraph(root.get(), "crc on, intact");
    }
}

TEST(Serializer, TruncatedStreamsFail)
{
    ProbeGraph graph;
    const Bytes bytes = writeToMemory(graph.root.get(), "x.qko");
    // The padding may go; anything shorter than the objects must fail.
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    // With the checksum off, the parser itself has to notice each cut, whichever table or record
    // it falls in.
    for (bool crc : {false, true}) {
        FlagScope check(ChunkProcessorBinary::_verifyCRC, crc);
        // Trimming zeros may also have removed zero bytes of the last record, so end never lies
        // behind the real data. The loop stops at end - 2, which means that each length tried
        // really cuts into content: with end = 100 the last one is 98.
        for (size_t length = 5; length + 1 < end; ++length) {
            DiagnosisLog log;
            Serializer serializer;
            Object* root = serializer.deserializeFromMemory(
                bytes.data(), static_cast<unsigned>(length), Serializer::BUFFER_TYPE_BINARY);
            EXPECT_EQ(root, nullptr) << "length " << length << " crc " << crc;
            // Reached only if a cut stream was accepted after all; the unexpected object is
            // released so that the loop can go on without a leak.
            if (root)
                root->unlink();
        }
    }
}

TEST(Serializer, MalformedStreamsAreRefused)
{
    auto base = [](StreamBuilder& s) {
        s.end().name("").end();
        s.classHead("morvane::Object", 0).end();
        s.classHead("morvane_test::SerialProbe", 1).field("next", 0, 2).end();
    };
    // Each row builds a whole body by itself, and finish() supplies the rest. An empty message
    // means that the read must fail without any diagnosis.
    struct Case
    {
        const char* name;
        void (*build)(StreamBuilder&);
        const char* message;
    } cases[] = {
        {"meta tag out of range", [](StreamBuilder& s) { s.u8(9).text("x").end(); },
         "meta tag is out of range"},
        {"unknown required class",
         [](StreamBuilder& s) { s.end().name("").end().classHead("no::Such", 0).end().end(); },
         "missing required class [no::Such].\n"},
        {"superclass not below the class",
         [](StreamBuilder& s) {
             // The only class has number 1 and names 1 as its superclass, which is itself. A
             // superclass must have a lower number than its subclass, so that it is already known
             // when the subclass is read.
             s.end().name("").end().classHead("morvane::Object", 1).end().end();
         },
         "class dependency has a probrem."},
        {"hierarchy mismatch",
         [](StreamBuilder& s) {
             // Here the numbers are valid and both classes exist, but the live SerialProbe does
             // not derive from Part.
             s.end().name("").end().classHead("morvane_test::Part", 0).end();
             s.classHead("morvane_test::SerialProbe", 1).end().end();
         },
         "class hierarchy not match between [morvane_test::SerialProbe] and "
         "[morvane_test::Part].\n"},
        {"field named twice",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane_test::SerialProbe", 0);
             s.field("children", 0, 0).field("children", 0, 0).end().end();
         },
         "in class [morvane_test::SerialProbe] : field [children] stored twice.\n"},
        {"class named twice",
         [](StreamBuilder& s) {
             // The second entry names class 1 as its superclass, a legal number, so that the
             // repeated name is what gets reported.
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane::Object", 1).end().end();
         },
         "class stored twice"},
        {"class number out of range",
         [](StreamBuilder& s) { s.end().name("").end().end().end().end().u16(1).u16(5).u32(0); },
         "class number is out of range"},
        {"object count too large",
         [](StreamBuilder& s) { s.end().name("").end().end().end().end().u16(22767); },
         "object count is out of range"},
        {"local reference out of range",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane_test::SerialProbe", 1)
                 .field("next", 0, 2)
                 .end()
                 .end()
                 .end()
                 .end();
             // A local reference is stored as 10001 plus the object's index. This one points at
             // index 7 in a stream with a single object, whose only valid index is 0.
             s.u16(1).u16(2).u32(2).u16(10001 + 7);
         },
         "ChunkProcessor : get-id(7) is out of range."},
        {"reference in the invalid range",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane_test::SerialProbe", 1)
                 .field("next", 0, 2)
                 .end()
                 .end()
                 .end()
                 .end();
             // The value 5 lies below 10001, where local references start, and is no import number
             // either.
             s.u16(1).u16(2).u32(2).u16(5);
         },
         "is out of range."},
        {"import index out of range",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane_test::SerialProbe", 1)
                 .field("next", 0, 2)
                 .end()
                 .end()
                 .end()
                 .end();
             // Imports count down from the top of the 16-bit range, so 0xFFFF is import #0. The
             // import table is empty, and even the first index is out of range.
             s.u16(1).u16(2).u32(2).u16(0xFFFF);
         },
         "ChunkProcessor : import #0 is out of range."},
        {"record without a class and no body copy to skip it in",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane_test::SerialProbe", 1)
                 .field("next", 0, 2)
                 .end()
                 .end()
                 .end()
                 .end();
             // Two records: the first has class 2 and links to index 1 (10002 - 10001); the second
             // has class number 0, which is no class, and no data. The read has to give up at that
             // second record.
             s.u16(2).u16(2).u32(2).u16(10002).u16(0).u32(0);
         },
         ""},
        {"export out of range",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end().end();
             // The export points at index 3 while the stream holds one object, so the symbol table
             // needs the same range check as the links in records.
             s.name("e").u16(10001 + 3).end().end().u16(1).u16(1).u32(0);
         },
         "ChunkProcessor : get-id(3) is out of range."},
        {"array count beyond the stream",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane_test::SerialProbe", 1)
                 .field("children", 0, 0)
                 .end()
                 .end()
                 .end()
                 .end();
             // The record's 8 bytes are the field's size, 4, and the count, which claims
             // 1073741824 children with no byte left behind it. The count must be tested against
             // the remaining data before the list is sized by it.
             s.u16(1).u16(2).u32(8).u32(4).u32(0x40000000);
         },
         "array count is out of range"},
        {"object refuses in postDeserialize",
         [](StreamBuilder& s) {
             s.end().name("").end().classHead("morvane::Object", 0).end();
             s.classHead("morvane_test::SerialProbe", 1)
                 .field("code", 1, 4)
                 .end()
                 .end()
                 .end()
                 .end();
             // Read as a signed number this is -1, which the probe refuses. Negative codes as such
             // are accepted: ProbeGraph stores -3 and loads it again.
             s.u16(1).u16(2).u32(4).u32(0xFFFFFFFFu);
         },
         "postDeserialize rejected by morvane_test::SerialProbe.\n"},
    };
    (void)base;
    for (const Case& c : cases) {
        StreamBuilder s;
        c.build(s);
        const Bytes bytes = s.finish();
        DiagnosisLog log;
        Serializer serializer;
        Object* root = readMemory(serializer, bytes);
        EXPECT_EQ(root, nullptr) << c.name;
        if (root)
            root->unlink();
        // With no text to look for, the log must stay empty, so the silence is tested as well.
        if (*c.message)
            EXPECT_TRUE(log.contains(c.message)) << c.name << allMessages();
        else
            EXPECT_TRUE(DiagnosisLog::messages().empty()) << c.name << allMessages();
    }
    {
        // With the body copy the record is skipped, and its slot stays empty.
        StreamBuilder s;
        // Nearly the stream of the row "record without a class", but the classless record now has
        // three bytes of data, so skipping it must really use its size. Checksum checking is what
        // makes the body copy available. Index 1 then passes the range check, yet no object stands
        // there when the first record's link is resolved.
        s.end().name("").end().classHead("morvane::Object", 0).end();
        s.classHead("morvane_test::SerialProbe", 1).field("next", 0, 2).end().end().end().end();
        s.u16(2).u16(2).u32(2).u16(10002).u16(0).u32(3).u8(1).u8(2).u8(3);
        const Bytes bytes = s.finish();
        FlagScope crc(ChunkProcessorBinary::_verifyCRC, true);
        DiagnosisLog log;
        Serializer serializer;
        EXPECT_EQ(readMemory(serializer, bytes), nullptr);
        EXPECT_TRUE(log.contains("ChunkProcessor : local object #1 missing.\n")) << allMessages();
    }
    DiagnosisLog log;
    Serializer serializer;
    // The magic is reported as a little-endian number: J is 4A, U is 55, N is 4E and K is 4B,
    // which reads 4b4e554a from the last byte to the first.
    const Bytes junk = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
    EXPECT_EQ(serializer.deserializeFromMemory(junk.data(), 8, Serializer::BUFFER_TYPE_BINARY),
              nullptr);
    EXPECT_TRUE(log.contains("Invalid magic-number 0x4b4e554a.\nThis stream is not acceptable."));
    EXPECT_EQ(serializer.deserializeFromMemory("QKRX", 4, Serializer::BUFFER_TYPE_AUTO), nullptr)
        << "four bytes are too short to test";
}

TEST(Serializer, ImportsResolveAgainstReferenceDatabases)
{
    auto shared = make<SerialProbe>();
    shared->code = 77;
    Serializer first;
    // The object is entered first, so that the database knows it when the export symbol is set.
    // The following serialize works on this same database and keeps the symbol.
    first.getDatabase()->addObjectRecursive(shared.get());
    ASSERT_TRUE(first.getDatabase()->setExportSymbol(shared.get(), "hub"));
    MemoryStream libraryStream;
    libraryStream.initializeWriteBuffer(0);
    ASSERT_TRUE(first.serialize(shared.get(), "lib.qko", nullptr, &libraryStream));
    const Bytes libraryBytes = bytesOf(libraryStream);

    // A symbol can be tied to a database by name or, with null, be left open to any; the stored
    // dependency is then "lib" or "*". Both kinds must resolve in the same way.
    for (const char* database : {"lib", static_cast<const char*>(nullptr)}) {
        auto user = make<SerialProbe>();
        // Two links to the same object, one from a single field and one from a list, so that both
        // kinds of field have to deal with imports.
        setNext(user.get(), shared.get());
        setChildren(user.get(), {shared.get()});
        Serializer second;
        second.getDatabase()->setImportSymbol(shared.get(), "hub", database);
        MemoryStream userStream;
        userStream.initializeWriteBuffer(0);
        ASSERT_TRUE(second.serialize(user.get(), "user.qko", nullptr, &userStream));
        const Bytes userBytes = bytesOf(userStream);
        EXPECT_STREQ(second.getDatabase()->getMetaInfo(ObjectDatabase::METAINFO_DEPEND).getText(),
                     database ? "lib" : "*");

        Serializer loadLibrary;
        // A fresh load gives another object than shared, so the comparisons with hub below prove
        // that the links go to the loaded library and not to the object used for writing.
        auto hub = own(readMemory(loadLibrary, libraryBytes));
        ASSERT_NE(hub, nullptr);
        EXPECT_STREQ(loadLibrary.getDatabase()->getName().getText(), "lib");
        EXPECT_EQ(loadLibrary.getDatabase()->getExportObject("hub"), hub.get());

        Serializer unresolved;
        EXPECT_EQ(readMemory(unresolved, userBytes), nullptr) << "no reference databases";
        ASSERT_NE(unresolved.getDatabase(), nullptr);
        // Counts the links left open, not the names: there is one symbol, "hub", but next and the
        // list element both wait for it. Unlike after a bad checksum, the database is kept here,
        // so the open symbols can be examined.
        EXPECT_EQ(unresolved.getDatabase()->getNumUnsolvedSymbols(), 2);

        Serializer loadUser;
        // A null entry and a repeated one must do no harm. The database is held once even after
        // being appended twice, which is why the first removal below succeeds and the second finds
        // nothing.
        loadUser.appendReferenceDatabase(nullptr);
        loadUser.appendReferenceDatabase(loadLibrary.getDatabase());
        loadUser.appendReferenceDatabase(loadLibrary.getDatabase());
        auto root = own(readMemory(loadUser, userBytes));
        SerialProbe* probe = dynamic_cast<SerialProbe*>(root.get());
        ASSERT_NE(probe, nullptr) << (database ? database : "*");
        EXPECT_EQ(probe->next, hub.get());
        ASSERT_EQ(probe->children.getSize(), 1);
        EXPECT_EQ(probe->children.getItems()[0], hub.get());
        EXPECT_TRUE(loadUser.removeReferenceDatabase(loadLibrary.getDatabase()));
        EXPECT_FALSE(loadUser.removeReferenceDatabase(loadLibrary.getDatabase()));
    }
}

TEST(Serializer, HeaderOnlyReadThenTheRest)
{
    ProbeGraph graph;
    Serializer writer;
    // Set by name here and read back below by the tag number, so the two ways must lead to the
    // same entry.
    writer.getDatabase()->setMetaInfo("author", "someone");
    MemoryStream stream;
    stream.initializeWriteBuffer(0);
    ASSERT_TRUE(writer.serialize(graph.root.get(), "a/b/track.qko", nullptr, &stream));
    const Bytes bytes = bytesOf(stream);

    Serializer reader;
    ObjectDatabase* header = reader.deserializeFromMemoryHeaderOnly(
        bytes.data(), static_cast<unsigned>(bytes.size()), Serializer::BUFFER_TYPE_AUTO);
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->getName().getText(), "track");
    EXPECT_STREQ(header->getMetaInfo(ObjectDatabase::METAINFO_AUTHOR).getText(), "someone");
    // The name and the meta data are filled in, but no object exists until the read is continued.
    EXPECT_EQ(header->getNumObjects(), 0);
    // With no buffer given, the call continues the read that the header left pending. The objects
    // go into the database handed out before, so the header pointer stays valid.
    auto root = own(reader.deserializeFromMemory(nullptr, 0, 0));
    expectProbeGraph(root.get(), "continued");
    EXPECT_EQ(reader.getDatabase(), header)
        << "the header's database is the one the read ends with";
    EXPECT_STREQ(header->getMetaInfo(ObjectDatabase::METAINFO_AUTHOR).getText(), "someone");
    EXPECT_STREQ(header->getName().getText(), "track");
    EXPECT_EQ(header->getNumObjects(), 3);
    EXPECT_EQ(header->getRootObject(), root.get());

    // The same through a file and its handler.
    const std::string path = tempPath("header.qko");
    {
        Serializer fileWriter;
        ASSERT_TRUE(fileWriter.serialize(graph.root.get(), path.c_str(), nullptr, nullptr));
    }
    Serializer fileReader;
    ObjectDatabase* fileHeader = fileReader.deserializeHeaderOnly(path.c_str(), nullptr);
    ASSERT_NE(fileHeader, nullptr);
    EXPECT_EQ(std::string(fileHeader->getName().getText()),
              "serializer_" + std::to_string(::getpid()) + "_header");
    // The path plays no part while a read is pending. No file of this name was written, so a
    // reader that opened it would fail here.
    auto fileRoot = own(fileReader.deserialize("ignored.qko", nullptr));
    expectProbeGraph(fileRoot.get(), "continued from a file");
    EXPECT_EQ(fileReader.getDatabase(), fileHeader);
    std::remove(path.c_str());

    // A continuation that fails takes the header's database with it and leaves none behind.
    Bytes broken = bytes;
    // Half of the stream still contains the header part but not all the records, so the first step
    // succeeds and only the continuation fails.
    broken.resize(bytes.size() / 2);
    Serializer failing;
    ASSERT_NE(failing.deserializeFromMemoryHeaderOnly(broken.data(),
                                                      static_cast<unsigned>(broken.size()), 1),
              nullptr);
    {
        DiagnosisLog log;
        EXPECT_EQ(failing.deserializeFromMemory(nullptr, 0, 0), nullptr);
    }
    EXPECT_EQ(failing.getDatabase(), nullptr);

    // Replacing the database abandons the read that would have continued it.
    Serializer replaced;
    ASSERT_NE(replaced.deserializeFromMemoryHeaderOnly(bytes.data(),
                                                       static_cast<unsigned>(bytes.size()), 1),
              nullptr);
    ObjectDatabase* replacement = new ObjectDatabase;
    // The replacement is left to the serializer; the test neither deletes it nor expects the later
    // failed read to drop it.
    replaced.setDatabase(replacement);
    EXPECT_EQ(replaced.deserializeFromMemory(nullptr, 0, 0), nullptr);
    EXPECT_EQ(replaced.getDatabase(), replacement);

    Serializer abandoned;
    ASSERT_NE(abandoned.deserializeFromMemoryHeaderOnly(bytes.data(),
                                                        static_cast<unsigned>(bytes.size()), 1),
              nullptr);
    // Ends the pending read without loading objects. The database stays, and its name can still be
    // asked for.
    abandoned.postDeserialize();
    EXPECT_STREQ(abandoned.getDatabase()->getName().getText(), "track");

    Serializer noHandler;
    EXPECT_EQ(noHandler.deserializeHeaderOnly("x.none", nullptr), nullptr);
    EXPECT_EQ(noHandler.deserialize("y.qko", nullptr), nullptr) << "the pending flag is cleared";
}

TEST(Serializer, HandlerListAndExtensions)
{
    EXPECT_NE(Serializer::getHandlerByExtension("qkz"), nullptr);
    EXPECT_NE(
        dynamic_cast<morvane::SerializeHandlerBinaryLZW*>(Serializer::getHandlerByExtension("qkz")),
        nullptr);
    // Extensions are compared with their case, so the upper-case form finds no handler.
    EXPECT_EQ(Serializer::getHandlerByExtension("QKO"), nullptr);
    char text[Serializer::PATH_BUFFER];
    // Only the last dot counts; those in the directory and inside the file name are passed over.
    ASSERT_TRUE(Serializer::getExtension(text, "dir.v2/car.qko.bak"));
    EXPECT_STREQ(text, "bak");
    // Both slashes separate directories, whatever the platform.
    ASSERT_TRUE(Serializer::getBody(text, "data\\cars/car.qkb"));
    EXPECT_STREQ(text, "car");
    const std::string longPath = std::string(400, 'p') + ".qko";
    // A name too long for the buffer is refused, and the text is left empty instead of cut short,
    // so a caller who ignores the result cannot use half a name.
    EXPECT_FALSE(Serializer::getBody(text, longPath.c_str()));
    EXPECT_STREQ(text, "");
    const std::string longExtension = "a." + std::string(400, 'e');
    EXPECT_FALSE(Serializer::getExtension(text, longExtension.c_str()));
    Serializer serializer;
    auto part = make<Part>();
    EXPECT_FALSE(serializer.serialize(part.get(), longExtension.c_str(), nullptr, nullptr));
    EXPECT_FALSE(serializer.serialize(part.get(), "x.qko.bak", nullptr, nullptr));

    morvane::SerializeHandlerBinaryBE* handler = new morvane::SerializeHandlerBinaryBE;
    // Also the index that the next new handler will get. The refused four-letter extension must
    // not use it up, as the check of getHandlerExtension(before) shows.
    const int before = Serializer::getNumHandler();
    EXPECT_FALSE(Serializer::registerHandler(handler, "long"));
    ASSERT_TRUE(Serializer::registerHandler(handler, "tst"));
    EXPECT_EQ(Serializer::getHandlerByExtension("tst"), handler);
    EXPECT_STREQ(Serializer::getHandlerExtension(before), "tst");
    Serializer::unregisterHandler(handler);
    EXPECT_EQ(Serializer::getHandlerByExtension("tst"), nullptr);
    // Unregistering hides the handler but keeps its place in the list, so the count does not go
    // down. Registering it again must work all the same.
    EXPECT_EQ(Serializer::getNumHandler(), before + 1);
    ASSERT_TRUE(Serializer::registerHandler(handler, "tst"));
    EXPECT_EQ(Serializer::getHandlerByExtension("tst"), handler);
    const Bytes big = writeToMemory(part.get(), "car.tst");
    EXPECT_EQ(std::memcmp(big.data(), "XRKQ", 4), 0);
    // The list is shared by all serializers and outlives this test, so the handler must be taken
    // out before it is deleted.
    Serializer::unregisterHandler(handler);
    delete handler;

    DiagnosisLog log;
    EXPECT_EQ(serializer.createStreamChain("x.nope", false, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Serializer : Don't know how to handle <.nope>.\n"));
}

TEST(ChunkProcessorBinary, TooManyObjectsMakeTheWriteFail)
{
    ObjectDatabase db;
    std::vector<morvanetest::Owned<Part>> parts;
    // The smallest number that is too many, the same count that the reader refuses in the row
    // "object count too large". Each part is entered on its own.
    for (int i = 0; i < 22767; ++i) {
        parts.push_back(make<Part>());
        db.addObjectOne(parts.back().get());
    }
    DiagnosisLog log;
    MemoryStream stream;
    stream.initializeWriteBuffer(0);
    ChunkProcessorBinary processor(0);
    EXPECT_FALSE(processor.write(&stream, &db));
    EXPECT_TRUE(log.contains("localID was overflow."));
    // The limit has to be noticed before any output, or the target would be left with the
    // beginning of a stream.
    EXPECT_EQ(stream.getWriteBuffer().getSize(), 0u) << "nothing reaches the stream";
}

TEST(Serializer, ClassCheckingTestsAndRecordsLibraryVersions)
{
    // Each row is a stream with one entry in its library table; the library need not match the
    // classes that follow for its version to be tested.
    struct Case
    {
        const char* name;
        const char* library;
        uint32_t version;
        const char* message; // null: the read succeeds
    } cases[] = {
        {"accepted older version", "morvane_test", 2, nullptr},
        {"rejected version", "morvane_test", 4, "library <morvane_test> rejects version 4 \n"},
        {"unknown library", "nolib", 1, "library not found <nolib> \n"},
    };
    // Library versions are tested and recorded only with this flag on; the graph checks elsewhere
    // expect a versionSeen of 0 because it is off there.
    FlagScope verify(ChunkProcessorBinary::_verifyClass, true);
    for (const Case& c : cases) {
        StreamBuilder s;
        s.end().name("").name(c.library).u32(c.version).end();
        s.classHead("morvane::Object", 0).end();
        s.classHead("morvane_test::SerialProbe", 1).field("code", 1, 4).end().end();
        // Ends the exports and the imports, then writes one object of class 2 whose 4-byte record
        // is the code 5.
        s.end().end().u16(1).u16(2).u32(4).u32(5);
        const Bytes bytes = s.finish();
        DiagnosisLog log;
        Serializer serializer;
        auto root = own(readMemory(serializer, bytes));
        if (c.message) {
            EXPECT_EQ(root, nullptr) << c.name;
            EXPECT_TRUE(log.contains(c.message)) << c.name << allMessages();
            continue;
        }
        SerialProbe* probe = dynamic_cast<SerialProbe*>(root.get());
        ASSERT_NE(probe, nullptr) << c.name << allMessages();
        EXPECT_EQ(probe->code, 5);
        EXPECT_EQ(probe->versionSeen, 2) << "postDeserialize gets the stored version";
        // The version comes from the stream, not from the running library, and stays available in
        // the database after the load.
        EXPECT_EQ(serializer.getDatabase()->getLocalLibraryVersion(
                      SerialProbe::getClassObject()->getLibrary()),
                  2);
    }
}
