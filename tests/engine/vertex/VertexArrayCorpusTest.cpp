// The vertex-array seeds of the serializer fuzz target (fuzz/corpus/serializer/vertex_*): scene
// streams ("efo", little-endian) and big-endian streams of arrays of several formats, skinned ones
// among them, and one stream holding arrays of three formats. The test checks that the checked-in
// seeds are what the writer produces today and that each reads back to the same records; with
// RC_WRITE_SERIALIZER_CORPUS set it writes them anew.

#include "VertexTestSupport.h"
#include "engine/vertex/sVertexArray.h"
#include "engine/vertex/sVertex.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/Serializer.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using morvane::Serializer;
using namespace vertextest;

namespace {

struct Seed
{
    std::string name;
    std::vector<std::string> codes; // the formats of the stream's arrays, root first
    Bytes bytes;
};

// Few records each: the seeds stay small, and a fuzzer still meets every part of a record.
const unsigned kRecords = 3;

Bytes writeArrays(const std::vector<std::string>& codes, const char* fileName)
{
    std::vector<morvane::Object*> arrays;
    for (const std::string& code : codes) {
        morvane::Object* array = createFilled(code.c_str(), kRecords);
        EXPECT_NE(array, nullptr) << code;
        if (array)
            arrays.push_back(array);
    }
    Bytes bytes;
    if (arrays.size() == codes.size()) {
        morvane::MemoryStream stream;
        stream.initializeWriteBuffer(0);
        Serializer serializer;
        for (morvane::Object* array : arrays)
            serializer.getDatabase()->addObjectRecursive(array);
        EXPECT_TRUE(serializer.serialize(arrays[0], fileName, nullptr, &stream)) << fileName;
        const auto& buffer = stream.getWriteBuffer();
        if (buffer.getSize() > 0)
            bytes.assign(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
    }
    for (morvane::Object* array : arrays)
        array->unlink();
    return bytes;
}

std::vector<Seed> makeSeeds()
{
    struct Row
    {
        const char* name;
        const char* fileName; // its extension picks the byte order
        std::vector<std::string> codes;
    };
    const Row rows[] = {
        {"vertex_PnCT.efo", "mesh.efo", {"PnCT"}},
        {"vertex_PnCT.qkb", "mesh.qkb", {"PnCT"}},
        {"vertex_PNTW2.efo", "mesh.efo", {"PNTW2"}},
        {"vertex_PbCT2W4.efo", "mesh.efo", {"PbCT2W4"}},
        {"vertex_PbCT2W4.qkb", "mesh.qkb", {"PbCT2W4"}},
        {"vertex_mixed.efo", "mesh.efo", {"PnCT", "PBCT2W4", "F4x2"}},
        {"vertex_mixed.qkb", "mesh.qkb", {"PnCT", "PBCT2W4", "F4x2"}},
    };
    std::vector<Seed> seeds;
    for (const Row& row : rows)
        seeds.push_back({row.name, row.codes, writeArrays(row.codes, row.fileName)});
    return seeds;
}

// The records an array of that format and length was filled with by createFilled.
Bytes expectedRecords(const std::string& code)
{
    Owned filled(createFilled(code.c_str(), kRecords));
    auto* array = _sSerial::_sVertexArray::dynamicCast(filled.object);
    if (!array)
        return Bytes();
    const unsigned char* data = static_cast<const unsigned char*>(array->getBuffer());
    const size_t size =
        kRecords * static_cast<size_t>(_sSerial::findVertexFormatInfo(code.c_str())->recordSize);
    return Bytes(data, data + size);
}

} // namespace

TEST(VertexArrayCorpus, SeedsAreTheWritersOutputAndReadBack)
{
    const std::vector<Seed> seeds = makeSeeds();
    // The serializer's and the animations' seeds share the folder.
    corpustest::expectCorpus(
        corpustest::fuzzCorpus("serializer"), seeds,
        {.rewriteVariable = "RC_WRITE_SERIALIZER_CORPUS", .othersAllowed = true});
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        ASSERT_GT(seed.bytes.size(), 4u);
        const bool big = seed.name.ends_with(".qkb");
        EXPECT_EQ(std::memcmp(seed.bytes.data(), big ? "XRKQ" : "QKRX", 4), 0);

        Serializer reader;
        Owned root(reader.deserializeFromMemory(seed.bytes.data(),
                                                static_cast<unsigned>(seed.bytes.size()),
                                                Serializer::BUFFER_TYPE_AUTO));
        ASSERT_NE(root.object, nullptr);
        const morvane::ObjectDatabase* database = reader.getDatabase();
        ASSERT_NE(database, nullptr);
        ASSERT_EQ(database->getNumObjects(), static_cast<int>(seed.codes.size()));
        for (size_t i = 0; i < seed.codes.size(); ++i) {
            const std::string& code = seed.codes[i];
            SCOPED_TRACE(code);
            auto* array =
                _sSerial::_sVertexArray::dynamicCast(database->getObject(static_cast<int>(i)));
            ASSERT_NE(array, nullptr);
            EXPECT_STREQ(array->getRTTI()->getClassName(),
                         ("_sSerial::_sVertexArray" + code).c_str());
            ASSERT_EQ(array->getVertexNumber(), kRecords);
            const Bytes expected = expectedRecords(code);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(std::memcmp(array->getBuffer(), expected.data(), expected.size()), 0);
        }
    }
}
