// The seeds of the serializer fuzz target (fuzz/corpus/serializer): streams of the reflected test
// classes in both byte orders, with forward links, imports, exports and meta texts. The test
// checks that the checked-in seeds are what the writer produces today and that each reads back;
// with RC_WRITE_SERIALIZER_CORPUS set it writes them anew.

#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/Serializer.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/SerialProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using morvane::MemoryStream;
using morvane::Serializer;
using morvane_test::SerialProbe;
using morvanetest::make;
using morvanetest::own;

namespace {

using Bytes = std::vector<unsigned char>;

struct Seed {
    std::string name;
    Bytes bytes;
};

std::string corpusDir()
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1);
    return path + "../../../fuzz/corpus/serializer/";
}

Bytes write(Serializer& serializer, morvane::Object* root, const char* fileName)
{
    MemoryStream stream;
    stream.initializeWriteBuffer(0);
    EXPECT_TRUE(serializer.serialize(root, fileName, nullptr, &stream)) << fileName;
    const auto& buffer = stream.getWriteBuffer();
    return buffer.getSize() ? Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize()) : Bytes();
}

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
    const auto* children = morvanetest::field<morvane::ObjectArrayFieldAbstract>(SerialProbe::getClassObject(), "children");
    const auto* next = morvanetest::field<morvane::ObjectFieldAbstract>(SerialProbe::getClassObject(), "next");
    children->setArraySize(root.get(), 2);
    children->setByIndex(root.get(), 0, a.get());
    children->setByIndex(root.get(), 1, b.get());
    next->set(root.get(), b.get());
    b->peer = root.get();
    for (const char* file : {"probe.qkl", "probe.qkb"}) {
        Serializer serializer;
        serializer.getDatabase()->setMetaInfo("comment", "seed");
        serializer.getDatabase()->addObjectRecursive(root.get());
        serializer.getDatabase()->setExportSymbol(a.get(), "left");
        seeds.push_back({file, write(serializer, root.get(), file)});
    }
    auto foreign = make<SerialProbe>();
    auto user = make<SerialProbe>();
    next->set(user.get(), foreign.get());
    Serializer importing;
    importing.getDatabase()->setImportSymbol(foreign.get(), "hub", "lib");
    seeds.push_back({"import.qko", write(importing, user.get(), "import.qko")});
    auto part = make<morvane_test::Part>();
    part->id = 3;
    Serializer plain;
    seeds.push_back({"part.qko", write(plain, part.get(), "part.qko")});
    return seeds;
}

} // namespace

TEST(SerializerCorpus, SeedsAreTheWritersOutputAndReadBack)
{
    const std::vector<Seed> seeds = makeSeeds();
    const bool rewrite = std::getenv("RC_WRITE_SERIALIZER_CORPUS") != nullptr;
    for (const Seed& seed : seeds) {
        const std::string path = corpusDir() + seed.name;
        if (rewrite) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        }
        std::ifstream in(path, std::ios::binary);
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, seed.bytes) << seed.name;
        Serializer reader;
        auto object = own(reader.deserializeFromMemory(stored.data(), static_cast<unsigned>(stored.size()),
                                                       Serializer::BUFFER_TYPE_AUTO));
        if (seed.name == "import.qko") {
            EXPECT_EQ(object, nullptr) << "an unresolved import keeps the root back";
            ASSERT_NE(reader.getDatabase(), nullptr);
            EXPECT_EQ(reader.getDatabase()->getNumUnsolvedSymbols(), 1);
        } else {
            EXPECT_NE(object, nullptr) << seed.name;
        }
    }
}
