// The layout_modules fuzz target's input as the writer makes it: a block flattened behind its
// module record reads back as the nested blocks it was made of, and the corpus is the writer's
// output (rewritten with RC_WRITE_LAYOUT_CORPUS set).
#include <gtest/gtest.h>

#include <vector>

#include "layout/VldRecords.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkBranch.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkMomServer.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/momentum/VlmList.h"
#include "tests/CorpusCheck.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"

namespace moduleseedstest {
namespace {

// The expected values are read through a loaded layout and not from the block itself, so a wrong
// offset written during flattening fails here even when the header fields survive.
TEST(ModuleSeeds, AFlattenedBlockReadsBackThroughItsOffsets)
{
    layoutgen::ThunderParams p;
    p.segments = 6;
    p.width = 1.5f;
    p.widthRange = 0.25f;
    p.startSection = 2;
    layoutgen::ThunderKey a, b;
    a.position[0] = -3.0f;
    b.time = 1.0f;
    b.position[0] = 4.0f;
    // Two keys that differ in time and position let the list checks below tell an item step error
    // from a correct read, since key a would give other numbers.
    p.keys = {a, b};
    const layoutgen::ParamBlock block = layoutgen::thunderBlock(p);
    // The first two arguments come back as c.id and c.kind, 600 and 8, and the block's own length
    // comes back as paramNum.
    const layoutgen::Bytes input = layoutgen::moduleFuzzInput(600, 8, 0, block);
    layoutgen::ModuleFuzzCase c;
    ASSERT_TRUE(layoutgen::readModuleFuzzInput(input.data(), input.size(), &c));
    EXPECT_EQ(c.id, 600u);
    EXPECT_EQ(c.kind, 8u);
    EXPECT_EQ(c.paramNum, block.size());
    ASSERT_GT(c.words.size(), block.size()) << "the nested blocks lie behind the block";
    // Fifteen bytes are too few for an input. The refused read is handed the same c the layout is
    // built from next, so it has to leave the fields of the good read as they are.
    EXPECT_FALSE(layoutgen::readModuleFuzzInput(input.data(), 15, &c));

    // The data instance gets a pointer into this image. Declaring the image first means that it is
    // destroyed last.
    layoutgen::AlignedImage image(layoutgen::moduleFuzzVld(c.id, c.kind, c.flags, c.paramNum,
                                                           c.words));
    VlkDataInst data(image.chunk(), image.size, false);
    // CurrentParam works on the selected module record, so trunk, branch, leaf and module are
    // chosen in that order first. The && chain stops at the first level that is not there.
    ASSERT_TRUE(data.SetCurrentTrunkData(0) && data.SetCurrentBranchData(0)
                && data.SetCurrentLeafData(0) && data.SetCurrentMomData(uint32_t(-1), 0));
    _vlkTrunkStatus trunk;
    trunk.dataInst = &data;
    const VlkMomParamView view = _vlkMomBase::CurrentParam(&trunk);
    ASSERT_EQ(view.size(), block.size());
    EXPECT_EQ(view.u32(0), 6u);
    // Word 6 holds an offset, and as<float>(2) asks for two floats behind it. The result is null
    // when they cannot be read, hence the assertion before the indexing.
    const float* width = VlmRef::at(view, 6).data().as<float>(2);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width[0], 1.5f);
    EXPECT_EQ(width[1], 0.25f);
    const uint32_t* sections = VlmRef::at(view, 11).data().as<uint32_t>(2);
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(sections[0], 2u);
    const VlmList keys = VlmList::at(view, 12);
    ASSERT_EQ(keys.count(), 2u);
    // Item 1 is key b, asked for as 14 floats. Float 0 is its time, 1.0, and float 3 is
    // position[0], 4.0.
    const float* second = keys.item<float>(1, 14);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(second[3], 4.0f);
    EXPECT_EQ(keys.item<float>(2), nullptr) << "past the count";
}

TEST(ModuleSeeds, ListsThatDoNotLieInTheChunkReadAsEmpty)
{
    layoutgen::ParamBlock block;
    layoutgen::ParamBlock huge;
    huge.u(0x7FFFFFFFu).u(4); // a count far past the chunk, its array at a wild offset
    // The block is four words: a plain 1, the offset of the huge list, an offset near the top of
    // the 32-bit range, and 3, which is no multiple of four.
    block.u(1).ptr(huge).u(0xFFFFFFF0u).u(3);
    const layoutgen::Bytes input = layoutgen::moduleFuzzInput(9000, 8, 0, block);
    layoutgen::ModuleFuzzCase c;
    ASSERT_TRUE(layoutgen::readModuleFuzzInput(input.data(), input.size(), &c));
    layoutgen::AlignedImage image(layoutgen::moduleFuzzVld(c.id, c.kind, c.flags, c.paramNum,
                                                           c.words));
    VlkDataInst data(image.chunk(), image.size, false);
    // The selection has to succeed although the block is bad, because the offsets are judged when
    // they are followed and not when the record is chosen.
    ASSERT_TRUE(data.SetCurrentTrunkData(0) && data.SetCurrentBranchData(0)
                && data.SetCurrentLeafData(0) && data.SetCurrentMomData(uint32_t(-1), 0));
    _vlkTrunkStatus trunk;
    trunk.dataInst = &data;
    const VlkMomParamView view = _vlkMomBase::CurrentParam(&trunk);
    EXPECT_EQ(VlmList::at(view, 1).count(), 0u);
    EXPECT_FALSE(VlmRef::at(view, 2).valid()) << "an offset past the end";
    EXPECT_FALSE(VlmRef::at(view, 3).valid()) << "a misaligned offset";
    // Reading through an invalid reference gives 0, so a module that skips valid() still gets a
    // defined value.
    EXPECT_EQ(VlmRef::at(view, 3).word(0), 0u);
    EXPECT_EQ(VlmList::at(view, 9).count(), 0u) << "a word past the block";
}

// The seeds' layouts play: the trunk makes the module's leaf, whose chain holds the module.
TEST(ModuleSeeds, TheSeedLayoutsMakeTheirModulesLeaf)
{
    VlkMomServer moms;
    ASSERT_GT(VlkInitializeLibraryMomentums(&moms), 0u);
    layoutgen::AlignedImage resources(layoutgen::writeVlr(layoutgen::moduleResources()));
    // Counts the seeds that ran. A renamed or dropped seed would otherwise skip the whole loop
    // body and let the test pass without playing anything.
    int played = 0;
    for (const layoutgen::Variant& v : layoutgen::moduleFuzzSeeds()) {
        if (v.name != "thunder" && v.name != "screen_quad" && v.name != "particles_wind")
            continue;
        layoutgen::ModuleFuzzCase c;
        ASSERT_TRUE(layoutgen::readModuleFuzzInput(v.bytes.data(), v.bytes.size(), &c));
        layoutgen::AlignedImage image(
            layoutgen::moduleFuzzVld(c.id, c.kind, c.flags, c.paramNum, c.words));
        VlkDataInst data(image.chunk(), image.size, false);
        // The resource image is shared by the rounds while the data instance is new in each, so
        // each round attaches it to slot 0 and detaches it at its end.
        ASSERT_EQ(data.AttachResource(resources.chunk(), resources.size, 0), 1u);
        VlkTrunk trunk(1.0f);
        ASSERT_EQ(trunk.Start(&data, 0, nullptr, &moms, nullptr), 1) << v.name;
        // One exec and its post step run before the branch and leaf are looked up, since the leaf
        // is expected only after the trunk has run.
        trunk.ServerExec(1.0f);
        trunk.ServerPostExec();
        const _vlkBranch* branch = trunk.GetBranchAt(0);
        ASSERT_NE(branch, nullptr) << v.name;
        // The table is tested for null before its first entry is read, so a branch without leaves
        // fails the assertion and does not crash.
        const _vlkLeaf* leaf = branch->status.leafTable ? branch->status.leafTable[0] : nullptr;
        ASSERT_NE(leaf, nullptr) << v.name;
        ASSERT_NE(leaf->status.momChain, nullptr) << v.name;
        EXPECT_EQ(leaf->status.momChain->_pMomData->typeId, c.id) << v.name;
        EXPECT_EQ(leaf->status.momChain->_state & _vlkBase::kSTATE_FAILED, 0u) << v.name;
        ++played;
        data.DetachResource(0, 1);
    }
    EXPECT_EQ(played, 3);
    // By this point the trunk and data instance of each round are gone, as both live inside the
    // loop body.
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
}

TEST(ModuleSeeds, TheCorpusIsTheWritersOutput)
{
    // A change in the bytes the seeds come to shows up here as a mismatch until the corpus is
    // rewritten.
    corpustest::expectCorpus(corpustest::fuzzCorpus("layout_modules"),
                             layoutgen::moduleFuzzSeeds(),
                             {.rewriteVariable = "RC_WRITE_LAYOUT_CORPUS", .othersAllowed = true});
}

} // namespace
} // namespace moduleseedstest
