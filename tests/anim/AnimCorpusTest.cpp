// The animation seeds of the serializer fuzz target (fuzz/corpus/serializer/anim_*): a database
// of model-node properties with a camera, custom parameters and material and texture records
// (little-endian), one of baked node records (big-endian), and one of baked node records with
// material and texture records (little-endian); the animation playback target (anim_play)
// carries them behind its header. The test checks that the checked-in seeds are what the writer
// produces today and that each reads back as an animation database; with
// RC_WRITE_SERIALIZER_CORPUS set it writes them anew.
#include "AnimTestSupport.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace animtest;

namespace {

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
    // Baked records with the material-colour and texture records they drive on a model node.
    DatabaseSpec bakedMaterials;
    bakedMaterials.name = "seed_baked_materials";
    bakedMaterials.frameNumber = 10;
    bakedMaterials.primitives = 2;
    bakedMaterials.materialAndTexture = true;
    return {{"anim_nodes.pelo", "seed.qkl", nodes},
            {"anim_baked_be.pelo", "seed.qkb", baked},
            {"anim_baked_materials.pelo", "seed.qkl", bakedMaterials}};
}

} // namespace

TEST(AnimCorpus, SeedsAreTheWritersOutputAndReadBack)
{
    std::vector<std::pair<std::string, Bytes>> made;
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(seed.name);
        const Bytes bytes = serializeDatabase(seed.spec, seed.fileName);
        ASSERT_GT(bytes.size(), 4u);
        const bool big = std::strstr(seed.fileName, ".qkb") != nullptr;
        EXPECT_EQ(std::memcmp(bytes.data(), big ? "XRKQ" : "QKRX", 4), 0);
        made.emplace_back(seed.name, bytes);

        morvane::Serializer reader;
        Owned<morvane::Object> root(
            reader.deserializeFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()),
                                         morvane::Serializer::BUFFER_TYPE_AUTO));
        const pelo::AnimDatabase* db = pelo::AnimDatabase::dynamicCast(root.get());
        ASSERT_NE(db, nullptr);
        EXPECT_STREQ(db->getName(), seed.spec.name.c_str());
        EXPECT_EQ(db->_sceneNodePropertyVector.getSize(),
                  static_cast<int>(seed.spec.nodeNames.size()));
        EXPECT_EQ(db->_sceneNodePrimitiveVector.getSize(), seed.spec.primitives);
        EXPECT_EQ(db->_cameraPropertyVector.getSize(), seed.spec.cameras);
    }
    // The serializer's and the vertex arrays' seeds share the folder.
    corpustest::expectCorpus(
        corpustest::fuzzCorpus("serializer"), made,
        {.rewriteVariable = "RC_WRITE_SERIALIZER_CORPUS", .othersAllowed = true});
}
