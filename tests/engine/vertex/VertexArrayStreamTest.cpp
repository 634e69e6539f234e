// Vertex arrays through the object stream, in both byte orders and in the three scene file kinds.

#include "VertexTestSupport.h"
#include "engine/vertex/sVertexArray.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/Serializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using morvane::MemoryStream;
using morvane::Object;
using morvane::Serializer;
using namespace _sSerial;
using namespace vertextest;

namespace {

// The block size is derived from code, so code must name the format original was created with. The
// ASSERT macros leave only this helper on failure, and the calling test goes on.
void expectSameVertices(Object* read, const _sVertexArray* original, const char* code)
{
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRTTI(), original->getRTTI());
    _sVertexArray* back = _sVertexArray::dynamicCast(read);
    ASSERT_NE(back, nullptr);
    _sVertexArray* source = const_cast<_sVertexArray*>(original);
    // The memcmp below takes its length from the source alone, so unequal counts have to stop
    // here; a shorter block read back would otherwise be read past its end.
    ASSERT_EQ(back->getVertexNumber(), source->getVertexNumber());
    const size_t size =
        source->getVertexNumber() * static_cast<size_t>(findVertexFormatInfo(code)->recordSize);
    EXPECT_EQ(std::memcmp(back->getBuffer(), source->getBuffer(), size), 0);
}

TEST(VertexArrayStream, RoundTripInBothByteOrders)
{
    ASSERT_NE(Serializer::getHandlerByExtension("efo"), nullptr);
    for (const char* code : {"P", "PnCT", "PbCT2W4", "PBCT2W4", "F4x2"}) {
        SCOPED_TRACE(code);
        Owned source(createFilled(code, 7));
        ASSERT_NE(source.object, nullptr);
        const _sVertexArray* original = _sVertexArray::dynamicCast(source.object);
        const Bytes little = writeToMemory(source.object, "mesh.efo");
        const Bytes big = writeToMemory(source.object, "mesh.qkb");
        ASSERT_GT(little.size(), 4u);
        ASSERT_GT(big.size(), 4u);
        EXPECT_EQ(std::memcmp(little.data(), "QKRX", 4), 0);
        EXPECT_EQ(std::memcmp(big.data(), "XRKQ", 4), 0);
        // Byte order moves bytes inside a value and adds none, so both streams have one length.
        EXPECT_EQ(little.size(), big.size());
        // Neither pass names a byte order: the reader has to find it from the stream itself.
        for (const Bytes* bytes : {&little, &big}) {
            Serializer serializer;
            Owned back(serializer.deserializeFromMemory(
                bytes->data(), static_cast<unsigned>(bytes->size()), Serializer::BUFFER_TYPE_AUTO));
            expectSameVertices(back.object, original, code);
        }
    }
}

TEST(VertexArrayStream, SceneFileKinds)
{
    Owned source(createFilled("PnCT", 50));
    ASSERT_NE(source.object, nullptr);
    const _sVertexArray* original = _sVertexArray::dynamicCast(source.object);
    EXPECT_EQ(writeToMemory(source.object, "scene.efo"), writeToMemory(source.object, "scene.efs"));

    for (const char* extension : {"efo", "efs", "efz"}) {
        SCOPED_TRACE(extension);
        // The process id keeps test processes that run at the same time from writing to one file.
        const std::string path = std::string(::testing::TempDir()) + "vertex_"
                                 + std::to_string(::getpid()) + "." + extension;
        // With no stream passed, the output goes to the file at path, which is opened again below
        // to look at its first four bytes.
        Serializer writer;
        ASSERT_TRUE(writer.serialize(source.object, path.c_str(), nullptr, nullptr));
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        unsigned char magic[4] = {};
        const size_t got = std::fread(magic, 1, 4, file);
        std::fclose(file);
        ASSERT_EQ(got, 4u);
        // Only the LZW kind hides the stream magic.
        EXPECT_EQ(std::memcmp(magic, "QKRX", 4) == 0, std::string(extension) != "efz");
        Serializer reader;
        Owned back(reader.deserialize(path.c_str(), nullptr));
        expectSameVertices(back.object, original, "PnCT");
        std::remove(path.c_str());
    }
}

// A count from a stream that the block cannot hold fails the read instead of sizing a block.
TEST(VertexArrayStream, OversizedCountFailsTheRead)
{
    Owned source(createFilled("PnCT", 2));
    ASSERT_NE(source.object, nullptr);
    Bytes bytes = writeToMemory(source.object, "mesh.efo");
    // The count is the 32-bit little-endian 2 directly before the 64 record bytes.
    ASSERT_GT(bytes.size(), 68u);
    // The size serves as the "not found" mark, since the loop below can never store it.
    size_t at = bytes.size();
    // The bound keeps the four count bytes and the 64 record bytes inside the buffer. There is no
    // break, so the last match is the one kept.
    for (size_t i = 0; i + 4 + 64 <= bytes.size(); ++i) {
        if (bytes[i] == 2 && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 0
            && std::memcmp(&bytes[i + 4], _sVertexArray::dynamicCast(source.object)->getBuffer(),
                           64)
                   == 0)
            at = i;
    }
    ASSERT_NE(at, bytes.size()) << "count not found";
    // Each count fails in its own way: 0x08000000 records of 32 bytes make 2^32, which wraps to 0
    // in 32 bits; 0x7FFFFFFF is the largest positive int; 0xFFFFFFFF is -1 when taken as signed; 3
    // is a plausible count, but asks for 96 bytes where two records give 64.
    for (uint32_t count : {0x08000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 3u}) {
        SCOPED_TRACE(count);
        Bytes bad = bytes;
        // Low byte first, as the stream is little-endian: 3 becomes 03 00 00 00.
        for (int k = 0; k < 4; ++k)
            bad[at + static_cast<size_t>(k)] = static_cast<unsigned char>(count >> (8 * k));
        Serializer serializer;
        Object* back = serializer.deserializeFromMemory(
            bad.data(), static_cast<unsigned>(bad.size()), Serializer::BUFFER_TYPE_AUTO);
        EXPECT_EQ(back, nullptr);
        // An object returned against expectation is still released, so a failing case does not
        // leak as well.
        if (back)
            back->unlink();
    }
}

} // namespace
