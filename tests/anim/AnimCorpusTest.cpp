// The animation seeds of the serializer fuzz target (fuzz/corpus/serializer/anim_*): a database
// of model-node properties with a camera, custom parameters and material and texture records
// (little-endian), and one of baked node records (big-endian). The test checks that the
// checked-in seeds are what the writer produces today and that each reads back as an animation
// database; with RC_WRITE_SERIALIZER_CORPUS set it writes them anew.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace animtest;

namespace {

std::string corpusDir()
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/') + 1);
    return path + "../../fuzz/corpus/serializer/";
}

struct Seed
{
    const char* name;
    const char* fileName; // its extension picks the byte order
    DatabaseSpec spec;
};

std::vector<Seed> seeds()
{
    // Few entries each: the seeds stay small, and a fuzzer still meets every kind of entry.
    DatabaseSpec nodes;
    nodes.name = "seed_nodes";
    nodes.frameNumber = 10;
    nodes.nodeNames = {"root", "arm_L", "arm_R"};
    nodes.modelNodes = true;
    nodes.cameras = 1;
    nodes.customParameters = true;
    nodes.materialAndTexture = true;
    DatabaseSpec baked;
    baked.name = "seed_baked";
    baked.frameNumber = 10;
    baked.primitives = 2;
    baked.cameras = 1;
    baked.animatedCamera = false;
    return {{"anim_nodes.pelo", "seed.qkl", nodes}, {"anim_baked_be.pelo", "seed.qkb", baked}};
}

} // namespace

TEST(AnimCorpus, SeedsAreTheWritersOutputAndReadBack)
{
    const bool rewrite = std::getenv("RC_WRITE_SERIALIZER_CORPUS") != nullptr;
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(seed.name);
        const Bytes bytes = serializeDatabase(seed.spec, seed.fileName);
        ASSERT_GT(bytes.size(), 4u);
        const bool big = std::strstr(seed.fileName, ".qkb") != nullptr;
        EXPECT_EQ(std::memcmp(bytes.data(), big ? "XRKQ" : "QKRX", 4), 0);
        const std::string path = corpusDir() + seed.name;
        if (rewrite) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        std::ifstream in(path, std::ios::binary);
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes);

        morvane::Serializer reader;
        Owned<morvane::Object> root(
            reader.deserializeFromMemory(stored.data(), static_cast<unsigned>(stored.size()),
                                         morvane::Serializer::BUFFER_TYPE_AUTO));
        const pelo::AnimDatabase* db = pelo::AnimDatabase::dynamicCast(root.get());
        ASSERT_NE(db, nullptr);
        EXPECT_STREQ(db->getName(), seed.spec.name.c_str());
        EXPECT_EQ(db->_sceneNodePropertyVector.getSize(),
                  static_cast<int>(seed.spec.nodeNames.size()));
        EXPECT_EQ(db->_sceneNodePrimitiveVector.getSize(), seed.spec.primitives);
        EXPECT_EQ(db->_cameraPropertyVector.getSize(), seed.spec.cameras);
    }
}
