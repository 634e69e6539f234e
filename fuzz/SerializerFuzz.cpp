// Fuzz target: Serializer::deserializeFromMemory over arbitrary bytes, with the reflected test
// classes and the engine's classes (every vertex array among them) registered, once with the CRC check off (the game's setting) and once with it on. A
// read either yields a root object or fails; it never crashes, overruns or leaks, and a root
// that was read writes out again.
#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/core/morvane_testlib/SerialProbe.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

void quiet(nuvo::ErrorLevel, const char*) {}

void requireRegistered(const morvane::ClassObject* classObject)
{
    if (!morvane::ClassObject::isReady(classObject))
        __builtin_trap();
}

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    nuvo::Platform::setDiagnosisHandler(&quiet);
    morvane::System::initializeSystem(0, nullptr);
    nuvo::Platform::setDiagnosisHandler(&quiet);
    if (!morvane_test::SerialProbe::getClassObject())
        __builtin_trap();
    // A vertex array class missing from the link would turn its seeds into plain rejections.
#define SVERTEX_FORMAT(CODE, NORMAL, COLOR, TEX, WEIGHT) requireRegistered(_sSerial::_sVertexArray##CODE::__pClassObject);
#define SVERTEX_FORMAT_F4(CODE, COUNT) requireRegistered(_sSerial::_sVertexArray##CODE::__pClassObject);
#include "engine/vertex/VertexFormats.def"
#undef SVERTEX_FORMAT
#undef SVERTEX_FORMAT_F4
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size > (1u << 20))
        return 0;
    for (bool crc : {false, true}) {
        morvane::ChunkProcessorBinary::_verifyCRC = crc;
        morvane::Serializer serializer;
        morvane::Object* root = serializer.deserializeFromMemory(data, static_cast<unsigned>(size),
                                                                 morvane::Serializer::BUFFER_TYPE_BINARY);
        if (root) {
            morvane::MemoryStream out;
            out.initializeWriteBuffer(0);
            morvane::Serializer writer;
            writer.serialize(root, "fuzz.qko", nullptr, &out);
            root->unlink();
        }
    }
    morvane::ChunkProcessorBinary::_verifyCRC = false;
    return 0;
}
