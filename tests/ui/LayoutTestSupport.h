#pragma once
// Small helpers of the layout manager's tests: a layout written by tools/layoutgen held in
// 4-aligned memory with its data instance, a module class of the game's kind that registers with
// the global space as the game's modules do, and the global space held for one test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/VlkDataInst.h"
#include "layout/VlkMomBase.h"
#include "layout/VlkStatus.h"
#include "tools/layoutgen/LayoutGen.h"
#include "ui/layout/cVeloGlobalSpace.h"

namespace uitest {

// A module record with a code and a parameter block.
inline layoutgen::MomDesc mom(uint32_t typeId, int32_t code, std::vector<uint32_t> param = {})
{
    layoutgen::MomDesc m;
    m.typeId = typeId;
    m.controlId = code;
    m.param = std::move(param);
    return m;
}

// One trunk, one branch, one leaf whose single module list (id 1) holds the modules.
inline layoutgen::VldDesc oneListLayout(const std::vector<layoutgen::MomDesc>& moms)
{
    layoutgen::MomListDesc list;
    list.listId = 1;
    list.moms = moms;
    layoutgen::LeafDesc leaf;
    leaf.kind = 7;
    leaf.momLists = {list};
    layoutgen::BranchDesc branch;
    branch.leaves = {leaf};
    layoutgen::TrunkDesc trunk;
    trunk.branches = {branch};
    layoutgen::VldDesc desc;
    desc.trunks = {trunk};
    return desc;
}

// A written layout and its data instance (no resources).
struct LoadedLayout
{
    explicit LoadedLayout(const layoutgen::VldDesc& desc)
        : image(layoutgen::writeVld(desc)), inst(image.chunk(), image.size, false)
    {}

    // Positions the data instance on module n of trunk 0, branch 0, leaf 0, first list, as a
    // leaf does before it makes that module.
    bool select(uint32_t n)
    {
        return inst.SetCurrentTrunkData(0) && inst.SetCurrentBranchData(0) &&
               inst.SetCurrentLeafData(0) && inst.SetCurrentMomData(VlkDataInst::kFIRST_MOMLIST, n);
    }

    layoutgen::AlignedImage image;
    VlkDataInst inst;
};

// A module of the game's kind: registers under its trunk at construction, leaves at destruction,
// and replays the trunk's packets when it is made anew.
class RegisteringMom : public _vlkMomBase
{
public:
    RegisteringMom(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
        : _vlkMomBase(t, b, l)
    {
        cVeloGlobalSpace::Insert(t, this);
    }
    ~RegisteringMom() override { cVeloGlobalSpace::Erase(_pTrunkStatus, this); }
    void _swapCallback(uint32_t) override
    {
        cVeloGlobalSpace::callbackMakeMomentum(_pTrunkStatus, this);
    }
};

// The global space for the length of one test.
class GlobalSpaceScope
{
public:
    GlobalSpaceScope() { cVeloGlobalSpace::Initialize(); }
    ~GlobalSpaceScope() { cVeloGlobalSpace::Finalize(); }
    GlobalSpaceScope(const GlobalSpaceScope&) = delete;
    GlobalSpaceScope& operator=(const GlobalSpaceScope&) = delete;
};

} // namespace uitest

// ---- The manager on a stepped clock, with layouts written into a temporary folder ----

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/base/cTimer.h"
#include "tools/layoutgen/LayoutGenParams.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"

namespace uitest {

inline bool writeFile(const std::string& path, const layoutgen::Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// An empty resource chunk: layouts without resources still come as a pair.
inline layoutgen::Bytes emptyVlr()
{
    return layoutgen::writeBareVlr({}, {});
}

// The layout manager with its handle table, a timer pool whose clock the test steps by 1/60 s
// frames, and a folder for the test's layouts (removed with it).
class ManagerRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ui_layout_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        timer = std::make_unique<cTimer>();
        cTimer::_pInstance = timer.get();
        cVeloEffectManager::create();
        cVeloManager::initialize();
        ASSERT_NE(cVeloManager::get(), nullptr);
    }

    void TearDown() override
    {
        cVeloManager::destroy();
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        timer.reset();
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir(folder.c_str());
    }

    // Writes stem.vld and stem.vlr; the stem (a path without extension).
    std::string writeLayout(const std::string& name, const layoutgen::VldDesc& desc)
    {
        return writePair(name, layoutgen::writeVld(desc), emptyVlr());
    }
    std::string writePair(const std::string& name, const layoutgen::Bytes& vld,
                          const layoutgen::Bytes& vlr)
    {
        const std::string stem = folder + "/" + name;
        EXPECT_TRUE(writeFile(stem + ".vld", vld));
        EXPECT_TRUE(writeFile(stem + ".vlr", vlr));
        files.push_back(stem + ".vld");
        files.push_back(stem + ".vlr");
        return stem;
    }

    // One frame of the clock (ms milliseconds), then the manager's update.
    void frame(uint32_t ms = 16)
    {
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms);
        cVeloManager::update();
    }

    std::string folder;
    std::vector<std::string> files;
    std::unique_ptr<cTimer> timer;
};

// A parameter table: [count][-> entry pointers]; each entry [unused][-> record].
inline layoutgen::ParamBlock table(const std::vector<layoutgen::ParamBlock>& records)
{
    return layoutgen::countedList(records);
}

// count zero words.
inline layoutgen::ParamBlock zeros(uint32_t count)
{
    layoutgen::ParamBlock b;
    for (uint32_t i = 0; i < count; ++i)
        b.u(0);
    return b;
}

} // namespace uitest
