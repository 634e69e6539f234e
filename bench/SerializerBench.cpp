// Reading a serialised object stream of about 10 MiB: many small reflected objects, each with
// a short text, a small picture and links to its neighbours, read from memory as the game reads
// a loaded file.
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "tests/core/morvane_testlib/SerialProbe.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using morvane_test::SerialProbe;

std::vector<unsigned char> makeStream()
{
    morvane::System::initializeSystem(0, nullptr);
    const int count = 20000;
    const unsigned pictureSize = 500;
    std::vector<SerialProbe*> probes;
    std::vector<unsigned char> pixels(pictureSize, 0x5A);
    const morvane::ClassObject* probeClass = SerialProbe::getClassObject();
    const auto* next =
        static_cast<const morvane::ObjectFieldAbstract*>(probeClass->getFieldByName("next"));
    const auto* children = static_cast<const morvane::ObjectArrayFieldAbstract*>(
        probeClass->getFieldByName("children"));
    for (int i = 0; i < count; ++i) {
        SerialProbe* probe = SerialProbe::_create();
        probe->code = i;
        probe->weight = static_cast<float>(i) * 0.5f;
        probe->title.set("probe");
        probe->picture.set(pixels.data(), pictureSize);
        probes.push_back(probe);
    }
    // A chain of forward links from the root, and the root listing every 100th object after it
    // (not itself: a strong link to its owner is a cycle, which the reader refuses).
    for (int i = 0; i + 1 < count; ++i)
        next->set(probes[static_cast<size_t>(i)], probes[static_cast<size_t>(i) + 1]);
    children->setArraySize(probes[0], count / 100);
    for (int i = 0; i < count / 100; ++i)
        children->setByIndex(probes[0], i, probes[static_cast<size_t>(i) * 100 + 1]);
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    {
        morvane::Serializer serializer;
        serializer.serialize(probes[0], "bench.qko", nullptr, &stream);
    }
    for (SerialProbe* probe : probes)
        probe->unlink();
    const auto& buffer = stream.getWriteBuffer();
    return std::vector<unsigned char>(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

void BM_ReadManySmallObjects(benchmark::State& state)
{
    static const std::vector<unsigned char> bytes = makeStream();
    if (bytes.size() < (9u << 20)) {
        state.SkipWithError("the stream was not written");
        return;
    }
    for (auto _ : state) {
        morvane::Serializer serializer;
        morvane::Object* root =
            serializer.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                             morvane::Serializer::BUFFER_TYPE_AUTO);
        if (!root) {
            state.SkipWithError("the stream did not read");
            return;
        }
        root->unlink();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadManySmallObjects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
