// Reading a 100,000-vertex PnCT array from a memory stream: through the object stream reader,
// and through the array field alone (in the host's byte order and in big-endian order, which
// swaps every scalar), against copying the same record bytes with memcpy.

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "engine/vertex/sVertexArray.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr unsigned kVertices = 100000;
// The array's size in memory, used as the length of both stream forms too, so the record must have
// no padding that a stream would leave out.
constexpr unsigned kBytes = kVertices * sizeof(_sSerial::_sVertexPnCT);

// Builds the inputs in an order that matters: the system must be up before the array is made, and
// the array filled before its bytes are copied, dumped and serialised.
struct Fixture
{
    _sSerial::_sVertexArrayPnCT* source = nullptr;
    std::vector<unsigned char> objectStream; // the whole serialised array
    std::vector<unsigned char> records;      // the records' stream form alone
    std::vector<unsigned char> bigRecords;   // the same in big-endian order

    Fixture()
    {
        morvane::System::initializeSystem(0, nullptr);
        source = _sSerial::_sVertexArrayPnCT::_create();
        source->setVertexNumber(kVertices);
        unsigned char* bytes = static_cast<unsigned char*>(source->getBuffer());
        // 11 is odd, so the pattern runs through all 256 byte values before it repeats: 0x41,
        // 0x4C, 0x57, and at i = 18 the sum 263 is cut to 0x07.
        for (unsigned i = 0; i < kBytes; ++i)
            bytes[i] = static_cast<unsigned char>(0x41 + 11 * i);
        records.assign(bytes, bytes + kBytes);
        const auto* field =
            morvane::ArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(
                _sSerial::_sVertexArrayPnCT::getClassObject()->getFieldByName("array")));
        morvane::PrimitiveOperatorBE big;
        // Each call appends one record to the operator's output, which leaves them in index order
        // from offset 0.
        for (int i = 0; i < static_cast<int>(kVertices); ++i)
            field->dumpByIndex(source, i, big);
        bigRecords.assign(big.getOutputBuffer().getPtr(0),
                          big.getOutputBuffer().getPtr(0) + kBytes);

        morvane::MemoryStream stream;
        stream.initializeWriteBuffer(kBytes + 4096);
        morvane::Serializer serializer;
        serializer.serialize(source, "bench.efo", nullptr, &stream);
        const auto& buffer = stream.getWriteBuffer();
        objectStream.assign(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
    }
};

// Built on the first call, not at program start, and shared by the benchmarks. They fetch it
// before their timed loop, so its cost stays out of the figures.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ObjectStreamRead(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        morvane::Serializer serializer;
        morvane::Object* back = serializer.deserializeFromMemory(
            f.objectStream.data(), static_cast<unsigned>(f.objectStream.size()),
            morvane::Serializer::BUFFER_TYPE_AUTO);
        if (!back) {
            state.SkipWithError("the stream was not read");
            break;
        }
        benchmark::DoNotOptimize(back);
        // Each pass makes a new array, so it is released here, inside the timed loop; otherwise
        // the arrays would pile up.
        back->unlink();
    }
    // Counts the records' bytes, not those of the whole stream, so the rate compares directly with
    // the other benchmarks'.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_ObjectStreamRead)->Unit(benchmark::kMicrosecond);

// Operator sets the byte order, and bytes must hold kBytes of records in that order. One target
// serves every pass, so making it is not timed.
template <class Operator>
void arrayFieldRead(benchmark::State& state, const std::vector<unsigned char>& bytes)
{
    const morvane::ClassObject* classObject = _sSerial::_sVertexArrayPnCT::getClassObject();
    const auto* field = morvane::ArrayFieldAbstract::dynamicCast(
        static_cast<const morvane::Object*>(classObject->getFieldByName("array")));
    _sSerial::_sVertexArrayPnCT* target = _sSerial::_sVertexArrayPnCT::_create();
    for (auto _ : state) {
        morvane::MemoryStream stream;
        stream.initializeReadBuffer(bytes.data(), kBytes);
        Operator op;
        op.setInputStream(&stream);
        // Sized, then restored whole, as the object stream reader does.
        field->setArraySize(target, static_cast<int>(kVertices));
        if (!field->restoreAll(target, static_cast<int>(kVertices), op)) {
            state.SkipWithError("the records were not read");
            break;
        }
        benchmark::DoNotOptimize(target->getBuffer());
    }
    target->unlink();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

void BM_ArrayFieldRead(benchmark::State& state)
{
    // The records are a plain copy of memory, which is the little-endian form only on a
    // little-endian host.
    arrayFieldRead<morvane::PrimitiveOperatorLE>(state, fixture().records);
}
BENCHMARK(BM_ArrayFieldRead)->Unit(benchmark::kMicrosecond);

void BM_ArrayFieldReadBigEndian(benchmark::State& state)
{
    arrayFieldRead<morvane::PrimitiveOperatorBE>(state, fixture().bigRecords);
}
BENCHMARK(BM_ArrayFieldReadBigEndian)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state)
{
    Fixture& f = fixture();
    // Sized before the loop, so that the allocation and zero fill are not timed.
    std::vector<unsigned char> target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), f.records.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler assume the copied bytes are read; without it the copy could be
        // dropped as a dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
