// The stored form of scene classes pinned byte for byte. The expected bytes are put together here
// field by field, independently of the object system's writer: one _sPrimitiveList alone in a
// stream (also kept as data/primitive_list.efo), and a _sBone stream whose class table lacks most
// of the live class's fields. With RC_WRITE_SCENE_GOLDEN set the data file is written anew from
// the bytes built here.

#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/sBone.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/Serializer.h"
#include "tests/core/morvane/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using _sSerial::_sBone;
using _sSerial::_sPrimitiveList;
using morvanetest::own;

namespace {

using Bytes = std::vector<unsigned char>;

std::string dataPath(const char* name)
{
    std::string path = __FILE__;
    return path.substr(0, path.find_last_of('/') + 1) + "data/" + name;
}

// CRC-32 with the polynomial 0x04C11DB7, most significant bit first, initial value and final
// complement all ones: the check value of the stream body.
uint32_t crc32msb(const unsigned char* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A little-endian stream put together by hand.
class Hand
{
public:
    Hand& u8(unsigned v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Hand& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Hand& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Hand& f32(float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return u32(w);
    }
    // A name of the class table: a length byte counting the zero, the text and the zero.
    Hand& name(const char* text)
    {
        u8(unsigned(std::strlen(text) + 1));
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    // A text as a value: 16-bit length counting the zero (0 when empty), then the bytes.
    Hand& text(const char* t)
    {
        const size_t n = std::strlen(t);
        u16(n ? unsigned(n + 1) : 0u);
        if (n)
            bytes.insert(bytes.end(), t, t + n + 1);
        return *this;
    }
    // A text field: its byte length, then the text.
    Hand& textField(const char* t)
    {
        const size_t n = std::strlen(t);
        u32(uint32_t(2 + (n ? n + 1 : 0)));
        return text(t);
    }
    size_t size() const { return bytes.size(); }
    void put32At(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    }

    // Magic, version 1.0, body size and check value (filled by finish), meta texts, name,
    // libraries.
    void header(const char* rootClass, const char* database)
    {
        bytes.insert(bytes.end(), {'Q', 'K', 'R', 'X'});
        u16(1).u16(0);
        u32(0).u32(0);
        u8(7).text(rootClass); // the root class meta text
        u8(0);
        name(database);
        name("morvane").u32(1005);
        name("_sSerial").u32(0x20061117);
        u8(0);
    }
    // The zero-padded end at a multiple of 32 bytes, then size and check value of the body.
    Bytes finish()
    {
        while (bytes.size() % 32)
            u8(0);
        put32At(8, uint32_t(bytes.size() - 16));
        put32At(12, crc32msb(bytes.data() + 16, bytes.size() - 16));
        return bytes;
    }

    Bytes bytes;
};

struct Field
{
    const char* name;
    unsigned required;
    unsigned size;
};

void classEntry(Hand& h, const char* name, unsigned super, std::initializer_list<Field> fields)
{
    h.name(name).u8(1).u16(super);
    for (const Field& f : fields)
        h.name(f.name).u8(f.required).u16(f.size);
    h.u8(0);
}

void baseClasses(Hand& h)
{
    classEntry(h, "morvane::Object", 0, {});
    classEntry(h, "_sSerial::_sResource", 1, {{"name", 0, 0}, {"fullName", 0, 0}});
}

Bytes primitiveListByHand()
{
    Hand h;
    h.header("_sSerial::_sPrimitiveList", "prim");
    baseClasses(h);
    classEntry(h, "_sSerial::_sPrimitiveList", 2,
               {{"primitiveType", 0, 4},
                {"primitiveNumber", 0, 4},
                {"indexStart", 0, 4},
                {"indexNumber", 0, 4},
                {"startNumber", 0, 4},
                {"endNumber", 0, 4},
                {"vertexNumber", 0, 4}});
    h.u8(0);       // end of the class table
    h.u8(0).u8(0); // no exports, no imports
    h.u16(1);      // one object
    h.u16(3);      // of class 3
    const size_t sizeAt = h.size();
    h.u32(0);
    h.u32(4).u32(2).u32(10).u32(6).u32(3).u32(9).u32(7); // the values, own class first
    h.textField("strip");
    h.textField("");
    h.put32At(sizeAt, uint32_t(h.size() - sizeAt - 4));
    return h.finish();
}

Bytes written(morvane::Object* root, const char* database)
{
    morvane::Serializer serializer;
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    EXPECT_TRUE(serializer.serialize(root, "golden.efo", database, &stream));
    const auto& buffer = stream.getWriteBuffer();
    return buffer.getSize() ? Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize())
                            : Bytes();
}

} // namespace

TEST(SceneGolden, PrimitiveListAloneInAStream)
{
    const Bytes expected = primitiveListByHand();
    ASSERT_EQ(expected.size() % 32, 0u);

    auto list = morvanetest::make<_sPrimitiveList>();
    list->primitiveType = _sPrimitiveList::kTRIANGLE_STRIP;
    list->primitiveNumber = 2;
    list->indexStart = 10;
    list->indexNumber = 6;
    list->startNumber = 3;
    list->endNumber = 9;
    list->vertexNumber = 7;
    list->name.set("strip");
    EXPECT_EQ(written(list.get(), "prim"), expected)
        << "the writer's bytes differ from the stored form";

    const std::string path = dataPath("primitive_list.efo");
    if (std::getenv("RC_WRITE_SCENE_GOLDEN")) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(expected.data()), std::streamsize(expected.size()));
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, expected) << path;

    morvane::Serializer reader;
    auto read = own(_sPrimitiveList::dynamicCast(reader.deserializeFromMemory(
        stored.data(), unsigned(stored.size()), morvane::Serializer::BUFFER_TYPE_AUTO)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->primitiveType, uint32_t(_sPrimitiveList::kTRIANGLE_STRIP));
    EXPECT_EQ(read->primitiveNumber, 2u);
    EXPECT_EQ(read->indexStart, 10u);
    EXPECT_EQ(read->indexNumber, 6u);
    EXPECT_EQ(read->startNumber, 3u);
    EXPECT_EQ(read->endNumber, 9u);
    EXPECT_EQ(read->vertexNumber, 7u);
    EXPECT_STREQ(read->name.getText(), "strip");
    EXPECT_TRUE(read->fullName.isEmpty());
}

// A stream of an older bone class: only "parentIndex", "mtxLocal" and an unknown optional field.
TEST(SceneGolden, BoneFieldsTheStreamLacksKeepTheirDefaults)
{
    struct Case
    {
        const char* what;
        unsigned extraRequired;   // requirement bit of the field the live class lacks
        unsigned parentIndexSize; // storage size recorded for "parentIndex"
        bool accepted;
    };
    const Case cases[] = {
        {"lacking fields keep defaults, unknown optional field skipped", 0, 4, true},
        {"unknown field marked required", 1, 4, false},
        {"known field with another storage size", 0, 2, false},
    };
    for (const Case& c : cases) {
        Hand h;
        h.header("_sSerial::_sBone", "bone");
        baseClasses(h);
        classEntry(h, "_sSerial::_sBone", 2,
                   {{"parentIndex", 0, c.parentIndexSize},
                    {"oldFlags", c.extraRequired, 4},
                    {"mtxLocal", 0, 48}});
        h.u8(0).u8(0).u8(0);
        h.u16(1).u16(3);
        const size_t sizeAt = h.size();
        h.u32(0);
        if (c.parentIndexSize == 4)
            h.u32(0xFFFFFFFFu); // parentIndex -1
        else
            h.u16(0xFFFF);
        h.u32(0xABCD); // oldFlags, unknown to the live class
        for (int i = 0; i < 12; ++i)
            h.f32(float(i + 1));
        h.textField("arm");
        h.textField("");
        h.put32At(sizeAt, uint32_t(h.size() - sizeAt - 4));
        const Bytes bytes = h.finish();

        morvanetest::PrintCapture quiet;
        morvane::Serializer reader;
        auto read = own(_sBone::dynamicCast(reader.deserializeFromMemory(
            bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO)));
        if (!c.accepted) {
            EXPECT_EQ(read, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(read, nullptr) << c.what << ": " << quiet.text();
        EXPECT_EQ(read->parentIndex, -1);
        EXPECT_EQ(read->mtxLocal.m[0][0], 1.0f);
        EXPECT_EQ(read->mtxLocal.m[2][3], 12.0f);
        EXPECT_STREQ(read->name.getText(), "arm");
        EXPECT_EQ(read->blendIndex, 0) << "a stream without blendIndex keeps the default 0";
        EXPECT_EQ(read->shapeHeader, nullptr);
        EXPECT_EQ(read->scale.y, 1.0f);
        EXPECT_EQ(read->quaternion.w, 1.0f);
        EXPECT_EQ(std::memcmp(&read->mtxDefault, &_sSerial::_sMatrix34::unit,
                              sizeof(_sSerial::_sMatrix34)),
                  0);
    }
}
