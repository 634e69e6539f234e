// Fuzz target: Serializer::deserializeFromMemory over arbitrary bytes, with the reflected test
// classes, the engine's classes (every vertex array among them) and the animation library's
// registered. Each input is read with the CRC check off (the game's setting), then once more
// with the check on after the harness has put the right CRC into a copy, so that the checked path
// (body read whole, then parsed from memory) sees mutated bodies instead of stopping at the
// check. A stored CRC that is wrong must make the checked read fail. A read either yields a root
// object or fails; it never crashes, overruns or leaks, and a root that was read writes out again.
#include "anim/AnimCurve.h"
#include "anim/AnimDatabase.h"
#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/StreamHeader.h"
#include "core/morvane/System.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "engine/vertex/sVertexArray.h"
#include "fuzz/FuzzSupport.h"
#include "tests/core/morvane_testlib/SerialProbe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void requireRegistered(const morvane::ClassObject* classObject)
{
    fuzzsupport::requireClasses({classObject});
}

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
    if (!morvane_test::SerialProbe::getClassObject())
        __builtin_trap();
        // A vertex array class missing from the link would turn its seeds into plain rejections.
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT)                                           \
    requireRegistered(_sSerial::_sVertexArray##CODE::__pClassObject);
#define SVERTEX_FORMAT_F4(CODE, COUNT)                                                             \
    requireRegistered(_sSerial::_sVertexArray##CODE::__pClassObject);
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
    // Likewise the animation classes for the animation seeds (anim_*).
    requireRegistered(pelo::AnimDatabase::__pClassObject);
    requireRegistered(pelo::AnimCurveFloat::__pClassObject);
}

// Reads the bytes with the CRC check on or off; true when a root object came out.
bool readOnce(const uint8_t* data, size_t size, bool verifyCRC)
{
    morvane::ChunkProcessorBinary::_verifyCRC = verifyCRC;
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(
        data, static_cast<unsigned>(size), morvane::Serializer::BUFFER_TYPE_BINARY);
    morvane::ChunkProcessorBinary::_verifyCRC = false;
    if (!root)
        return false;
    morvane::MemoryStream out;
    out.initializeWriteBuffer(0);
    morvane::Serializer writer;
    writer.serialize(root, "fuzz.qko", nullptr, &out);
    root->unlink();
    return true;
}

// Where the body's CRC stands in the 16-byte header, in the stream's byte order.
constexpr size_t kCRC_AT = 12;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size > (1u << 20))
        return 0;
    readOnce(data, size, false);
    morvane::StreamHeader header;
    if (morvane::parseStreamHeader(data, size, &header) != morvane::StreamHeader::RESULT_OK)
        return 0;
    const uint32_t bodySize = header.bodySize;
    // A body size beyond the data fails before the check either way.
    if (bodySize > size - morvane::StreamHeader::SIZE)
        return 0;
    const uint32_t crc = morvane::calc_crc(data + morvane::StreamHeader::SIZE, bodySize);
    if (header.bodyCrc == crc) {
        readOnce(data, size, true);
        return 0;
    }
    if (readOnce(data, size, true))
        __builtin_trap();
    std::vector<uint8_t> fixed(data, data + size);
    nuvo::store<uint32_t>(fixed.data() + kCRC_AT, crc, header.bigEndian);
    readOnce(fixed.data(), fixed.size(), true);
    return 0;
}
