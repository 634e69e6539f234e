// The layout_modules seeds of the particle, line, tail and belt modules: the fixture seeds play
// their module unrefused, the damaged ones leave it refused or harmless.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layout/VlkBranch.h"
#include "layout/VlkDataInst.h"
#include "layout/VlkLeaf.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkMomServer.h"
#include "layout/VlkTrunk.h"
#include "layout/adaptor/ZrBase.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenTails.h"

namespace effectseedstest {
namespace {

// Each chosen seed is rebuilt as layout data, played for four frames and judged by the first
// momentum of the first leaf on branch 0. A refused module still stands in the chain under the
// seed's type id, so refusal shows as the failed bit, not as a missing entry.
TEST(EffectSeeds, FixtureSeedsPlayTheirModulesAndDamagedOnesAreRefused)
{
    VlkMomServer moms;
    ASSERT_GT(VlkInitializeLibraryMomentums(&moms), 0u);
    layoutgen::AlignedImage resources(layoutgen::writeVlr(layoutgen::moduleResources()));
    const std::set<std::string> running = {"particles_ex", "particles_pv", "sparkling_spline",
                                           "lines_ribbon", "billboard_tail", "blur_belt",
                                           "node_belt"};
    const std::set<std::string> refused = {"particles_ex_empty", "lines_huge_points",
                                           "lines_no_interval", "billboard_tail_huge",
                                           "billboard_tail_empty", "blur_belt_wild",
                                           "node_belt_wild"};
    uint32_t seen = 0;
    for (const layoutgen::Variant& v : layoutgen::effectModuleFuzzSeeds()) {
        const bool runs = running.count(v.name) != 0;
        // Seeds named in neither set are passed over, so a new one is not played here until its
        // name joins a set.
        if (!runs && refused.count(v.name) == 0)
            continue;
        SCOPED_TRACE(v.name);
        layoutgen::ModuleFuzzCase c;
        ASSERT_TRUE(layoutgen::readModuleFuzzInput(v.bytes.data(), v.bytes.size(), &c));
        layoutgen::AlignedImage image(
            layoutgen::moduleFuzzVld(c.id, c.kind, c.flags, c.paramNum, c.words));
        VlkDataInst data(image.chunk(), image.size, false);
        ASSERT_EQ(data.AttachResource(resources.chunk(), resources.size, 0), 1u);
        {
            // The inner scope destroys the trunk before the resource is detached from the data it
            // plays.
            VlkTrunk trunk(1.0f);
            ASSERT_EQ(trunk.Start(&data, 0, nullptr, &moms, nullptr), 1);
            for (int f = 0; f < 4; ++f) {
                trunk.ServerExec(1.0f);
                trunk.ServerPostExec();
            }
            const _vlkBranch* branch = trunk.GetBranchAt(0);
            ASSERT_NE(branch, nullptr);
            // A missing leaf table becomes a null leaf, which the next assertion reports instead
            // of a crash.
            const _vlkLeaf* leaf = branch->status.leafTable ? branch->status.leafTable[0] : nullptr;
            ASSERT_NE(leaf, nullptr);
            ASSERT_NE(leaf->status.momChain, nullptr);
            EXPECT_EQ(leaf->status.momChain->_pMomData->typeId, c.id);
            EXPECT_EQ((leaf->status.momChain->_state & _vlkBase::kSTATE_FAILED) != 0, !runs);
        }
        data.DetachResource(0, 1);
        ++seen;
    }
    // With seven names in each set this expects 14; a listed seed that the generator no longer
    // yields would otherwise be skipped without notice.
    EXPECT_EQ(seen, running.size() + refused.size());
    // An object listed with delay 1 is only counted down by the first check and goes at the
    // second.
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
}

} // namespace
} // namespace effectseedstest
