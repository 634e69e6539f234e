// The writer's playing layouts: the leaf controls it sets to make leaves, the benchmark's leaf
// field played headless, and the layout_play fuzz corpus as the writer's output (rewritten with
// RC_WRITE_LAYOUT_CORPUS set).
#include "layout/VldRecords.h"
#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomServer.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/ZrBase.h"
#include "tools/layoutgen/LayoutGen.h"
#include "tools/layoutgen/LayoutGenModules.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"

#include "core/nuvoset/ByteOrder.h"
#include "engine/scene/math/sRandom.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace playseedstest {
namespace {

using layoutgen::Bytes;

// A native-data image in word-aligned memory with its data instance.
struct Loaded
{
    // Rounds the byte count up to whole 32-bit words, so 5 bytes take 2 words, and the zero fill
    // gives the unused tail of the last word a defined value.
    explicit Loaded(const Bytes& bytes) : words((bytes.size() + 3) / 4, 0)
    {
        std::memcpy(words.data(), bytes.data(), bytes.size());
        // Built only after the copy, because the constructor is handed this memory and not the
        // caller's bytes. The caller may therefore pass a temporary.
        data = std::make_unique<VlkDataInst>(reinterpret_cast<ZrChunk*>(words.data()), bytes.size(),
                                             false);
    }
    // Collects the leaf controls by moving the instance's current trunk, branch and leaf, so a
    // call changes whatever selection was there before.
    std::vector<_vldLeafControl*> leaves()
    {
        std::vector<_vldLeafControl*> out;
        for (uint32_t t = 0; t < data->GetTrunkDataNum(); ++t) {
            // A trunk that cannot be selected is skipped, since branchNum is read through
            // _pCurrentTrunk next.
            if (!data->SetCurrentTrunkData(t) || data->_pCurrentTrunk == nullptr)
                continue;
            for (uint32_t b = 0; b < data->_pCurrentTrunk->branchNum; ++b) {
                if (!data->SetCurrentBranchData(b))
                    continue;
                // leafNum belongs to the branch selected just above, so the order trunk, branch,
                // leaf must hold.
                for (uint32_t l = 0; l < data->_pCurrentBranch->leafNum; ++l)
                    if (data->SetCurrentLeafData(l))
                        out.push_back(data->_pCurrentLeaf);
            }
        }
        return out;
    }

    // Declared before data so that it is destroyed after it: the instance was given a pointer into
    // this buffer, which must not be resized either.
    std::vector<uint32_t> words;
    std::unique_ptr<VlkDataInst> data;
};

// Writes one description twice, with and without the controls, then compares the two images byte
// by byte.
TEST(LayoutPlaySeeds, PlayingLayoutSetsEveryLeafControlAndNothingElse)
{
    const layoutgen::VldDesc desc = layoutgen::basicVld();
    const Bytes plain = layoutgen::writeVld(desc);
    layoutgen::LeafMaking making;
    making.interval = 7.0f;
    making.nearDistance = -1.0f;
    making.farDistance = 25.0f;
    const Bytes playing = layoutgen::writePlayingVld(desc, making);
    // Stops the test on a mismatch, because the loop below indexes both images by the plain one's
    // size.
    ASSERT_EQ(playing.size(), plain.size());

    Loaded loaded(playing);
    const std::vector<_vldLeafControl*> leaves = loaded.leaves();
    ASSERT_EQ(leaves.size(), 4u) << "the basic layout's leaf controls over both trunks";
    size_t changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        changed += plain[i] != playing[i] ? 1 : 0;
    for (const _vldLeafControl* leaf : leaves) {
        EXPECT_EQ(leaf->interval, 7.0f);
        EXPECT_EQ(leaf->nearDistance, -1.0f);
        EXPECT_EQ(leaf->farDistance, 25.0f);
    }
    // Three words per control at most; the rest of the image is the writer's.
    EXPECT_GT(changed, 0u);
    // The count is in bytes: 4 leaves of 3 words of 4 bytes allow 48. Fewer may differ where old
    // and new values share a byte.
    EXPECT_LE(changed, leaves.size() * 3 * 4);
}

TEST(LayoutPlaySeeds, LeafFieldMakesEveryLeafWithBothModules)
{
    for (uint32_t count : {1u, 40u}) {
        SCOPED_TRACE(count);
        Loaded loaded(layoutgen::leafFieldVld(count));
        VlkMomServer server;
        ASSERT_TRUE(layoutgen::registerTestModules(&server));
        // Recording starts and the list is emptied before the trunk exists, so the Created count
        // below covers this pass alone.
        layoutgen::setCallRecording(true);
        layoutgen::recordedCalls().clear();
        // A fixed seed makes the random draws the same in each pass.
        _sRandom::initRandMT(5489);
        {
            VlkTrunk trunk(1.0f);
            ASSERT_EQ(trunk.Start(loaded.data.get(), 0, nullptr, &server, nullptr), 1);
            // The living count is taken after three frames, so it would also show a second batch
            // or leaves that ended early.
            for (int f = 0; f < 3; ++f) {
                trunk.ServerExec(1.0f);
                trunk.ServerPostExec();
            }
            ASSERT_GE(trunk.GetBranchNum(), 1u);
            ASSERT_NE(trunk.GetBranchAt(0), nullptr);
            uint32_t living = 0;
            for (_vlkLeaf* l = trunk.GetBranchAt(0)->status.leafTable[0]; l != nullptr;
                 l = l->status.next)
                ++living;
            EXPECT_EQ(living, count) << "one batch at the start, endless leaves";
            const std::vector<layoutgen::MomHook> hooks = layoutgen::recordedHooks(1);
            uint32_t created = 0;
            // Other hooks recorded for a leaf are passed over; one Created per leaf is expected.
            for (layoutgen::MomHook h : hooks)
                created += h == layoutgen::MomHook::Created ? 1 : 0;
            EXPECT_EQ(created, count) << "a recording module on every leaf";
            // The moving module ahead of it ran on every leaf, so none failed.
            for (_vlkLeaf* l = trunk.GetBranchAt(0)->status.leafTable[0]; l != nullptr;
                 l = l->status.next)
                EXPECT_FALSE(l->IsFailed());
        }
        // Runs after the inner scope has destroyed the trunk, so anything recorded during its
        // destruction is dropped too.
        layoutgen::recordedCalls().clear();
    }
}

TEST(LayoutPlaySeeds, SeedsAreFuzzInputsOfLayoutsThatLoad)
{
    for (const layoutgen::Variant& seed : layoutgen::playSeeds()) {
        SCOPED_TRACE(seed.name);
        // Must come first: the length prefix needs 4 bytes, and the unsigned size() - 4 would wrap
        // on a shorter seed.
        ASSERT_GE(seed.bytes.size(), 4u);
        const uint32_t split = nuvo::loadLE<uint32_t>(seed.bytes.data());
        ASSERT_LE(split, seed.bytes.size() - 4);
        // The prefix gives the layout's length: with split 100 the layout is bytes 4 to 103, and
        // the rest of the input is not loaded here.
        Loaded loaded(Bytes(seed.bytes.begin() + 4, seed.bytes.begin() + 4 + split));
        ASSERT_GE(loaded.data->GetTrunkDataNum(), 1u);
        const std::vector<_vldLeafControl*> leaves = loaded.leaves();
        // With no leaves the loop below would pass without checking anything.
        ASSERT_FALSE(leaves.empty());
        for (const _vldLeafControl* leaf : leaves)
            EXPECT_LT(leaf->nearDistance, 0.0f) << "the distance test is off: leaves are made";
    }
}

// Compares the stored corpus with a fresh playSeeds() list, so a change in the writer's output
// fails here until the corpus is rewritten.
TEST(LayoutPlaySeeds, CorpusSeedsAreTheWritersOutput)
{
    // Inputs the fuzzer found live beside these; only the writer's are checked.
    corpustest::expectCorpus(corpustest::fuzzCorpus("layout_play"), layoutgen::playSeeds(),
                             {.rewriteVariable = "RC_WRITE_LAYOUT_CORPUS", .othersAllowed = true});
}

} // namespace
} // namespace playseedstest
