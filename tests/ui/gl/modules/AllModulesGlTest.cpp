// Every registered game module type played under Xvfb: for each row of the game's module table,
// the layout its first written layout_modules seed describes (a record of zeros when it has
// none: the module on a leaf of the seed's kind, over the modules' resources and the motion
// set's model) played frame by frame through the layout system on the renderer's scene
// manager 12. Each type is made on its leaf, and each type
// that draws changes the picture against the same leaf without a module. Afterwards no GL object
// of the layout and no support object of the modules stays.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <map>
#include <string>
#include <set>
#include <vector>

#include "layout/VldRecords.h"
#include "layout/VlkBranch.h"
#include "layout/VlkLeaf.h"
#include "tests/layout/gl/ModuleViewFixture.h"
#include "tests/ui/gl/modules/GameModuleView.h"
#include "tools/layoutgen/LayoutGenModuleFixtures.h"
#include "tools/layoutgen/LayoutGenMotionSet.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"

namespace allmodulesgltest {
namespace {

// The types whose written fixture puts something on the screen: quads, counters, lists, the
// grid placement and aligned row, layers, particles, drops, ripples and models, and the UV set,
// which gives its leaf the size of the rectangle it picks. The others change values, matrices or
// resources that their leaf (of no size here) would show, or nothing at all; among them the
// turning test module, whose second draw of the leaf's model lies on the leaf's own, and the
// masked quad, whose fixture draws through an empty mask. Types with only the seeds of zeros and
// wild words are checked for being made.
const std::set<uint32_t> kDrawers = {
    2001, 2015, 2025, 2027, 2029, 2030, 2031, 2039, 2040, 2041, 2043, 2044, 2045, 2049, 2061, 2063,
};
// The seeds of zeros and of wild words every type has; a type with a written fixture plays that.
bool isZeroSeed(const std::string& name)
{
    return name.size() > 5 && (name.compare(name.size() - 5, 5, "_zero") == 0
                               || name.compare(name.size() - 5, 5, "_wild") == 0);
}

// Not registered: a leaf with this record makes no module.
constexpr uint32_t kNO_MODULE = 2026;

class AllModulesGl : public gamemodgl::GameModuleView
{
protected:
    AllModulesGl() { sceneIndex = 12; }

    // The whole window after `frames` frames of the seed's layout, with the count of modules of
    // the seed's type on the leaf's chain then; released afterwards.
    std::vector<uint32_t> play(const layoutgen::ModuleFuzzCase& c, int frames, int* made)
    {
        start(layoutgen::moduleFuzzVld(c.id, c.kind, c.flags, c.paramNum, c.words),
              layoutgen::motionSetResources());
        playTo(frames);
        *made = 0;
        _vlkBranch* branch = trunk->GetBranchAt(0);
        _vlkLeaf* leaf = branch && branch->status.leafTable ? branch->status.leafTable[0] : nullptr;
        for (_vlkMomBase* m = leaf ? leaf->status.momChain : nullptr; m; m = m->_pNext)
            if (m->_pMomData && m->_pMomData->typeId == c.id)
                ++*made;
        std::vector<uint32_t> pixels(size_t(gltest::kWindowWidth) * gltest::kWindowHeight);
        glReadPixels(0, 0, GLsizei(gltest::kWindowWidth), GLsizei(gltest::kWindowHeight), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        expectReleased();
        EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "type " << c.id << " left a support object";
        return pixels;
    }
};

TEST_F(AllModulesGl, EveryRegisteredTypeIsMadeOnItsLeafAndEveryDrawerDraws)
{
    // The first seed of each type, a written fixture before a record of zeros.
    std::map<uint32_t, layoutgen::ModuleFuzzCase> firstSeed;
    std::map<uint32_t, std::string> seedName;
    for (const layoutgen::Variant& v : layoutgen::moduleFuzzSeeds()) {
        layoutgen::ModuleFuzzCase c;
        if (!layoutgen::readModuleFuzzInput(v.bytes.data(), v.bytes.size(), &c))
            continue;
        const bool zeros = isZeroSeed(v.name);
        if (!firstSeed.count(c.id) || (isZeroSeed(seedName[c.id]) && !zeros)) {
            firstSeed[c.id] = c;
            seedName[c.id] = v.name;
        }
    }
    uint32_t count = 0;
    const VlkMomentumTableRow* rows = VlmGetGameMomentumTable(&count);
    ASSERT_GT(count, 0u);
    std::map<uint32_t, std::vector<uint32_t>> baseline; // by leaf kind
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = rows[i].id;
        auto seed = firstSeed.find(id);
        if (seed == firstSeed.end()) {
            ADD_FAILURE() << "type " << id << " has no layout_modules seed";
            continue;
        }
        const layoutgen::ModuleFuzzCase& c = seed->second;
        if (!baseline.count(c.kind)) {
            layoutgen::ModuleFuzzCase none = c;
            none.id = kNO_MODULE;
            int unused = 0;
            baseline[c.kind] = play(none, 6, &unused);
        }
        int made = 0;
        const std::vector<uint32_t> picture = play(c, 6, &made);
        EXPECT_EQ(made, 1) << "type " << id << " on a leaf of kind " << c.kind;
        const bool drawn = picture != baseline[c.kind];
        if (isZeroSeed(seedName[id]))
            continue;
        if (kDrawers.count(id))
            EXPECT_TRUE(drawn) << "type " << id << " drew nothing with " << seedName[id];
        else
            EXPECT_FALSE(drawn) << "type " << id << " changed the picture with " << seedName[id];
        if (HasFatalFailure())
            return;
    }
}

TEST_F(AllModulesGl, EverySeedOfTheGameTypesPlaysAndLeavesNothingBehind)
{
    // Damaged records among them: short blocks, offsets out of the chunk, huge counts, NaN and
    // huge floats. Each plays as the fuzz target plays it, and is released whole.
    uint32_t count = 0;
    const VlkMomentumTableRow* rows = VlmGetGameMomentumTable(&count);
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i)
        ids.insert(rows[i].id);
    uint32_t seeds = 0;
    for (const layoutgen::Variant& v : layoutgen::moduleFuzzSeeds()) {
        layoutgen::ModuleFuzzCase c;
        if (!layoutgen::readModuleFuzzInput(v.bytes.data(), v.bytes.size(), &c) || !ids.count(c.id))
            continue;
        SCOPED_TRACE(v.name);
        int made = 0;
        play(c, 4, &made);
        EXPECT_LE(made, 1);
        ++seeds;
        if (HasFatalFailure())
            return;
    }
    EXPECT_GE(seeds, count) << "at least one seed a type";
}

} // namespace
} // namespace allmodulesgltest
