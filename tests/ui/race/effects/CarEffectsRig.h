#pragma once
// The car effects on the layout manager without GL: the generated car effect layouts
// (tools/layoutgen's GAME_EMITTER rows) written under ./data/VELOTRA/EFX of a temporary folder
// the test runs in, the manager stepped frame by frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "filesystem/ostrel/FileManager.h"
#include "layout/VlkDataInst.h"
#include "layout/VldRecords.h"
#include "tests/ui/LayoutTestSupport.h"
#include "tools/layoutgen/LayoutGenCarEffects.h"
#include "ui/layout/cVeloManager.h"

namespace careffects {

class CarEffectsRig : public uitest::ManagerRig
{
protected:
    void SetUp() override
    {
        ManagerRig::SetUp();
        // The resource storages read through the file manager.
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        for (const char* dir : {"data", "data/VELOTRA", "data/VELOTRA/EFX"})
            mkdir(dir, 0755);
        for (const layoutgen::GameLayoutFile& f : layoutgen::carEffectLayouts("./data")) {
            ASSERT_TRUE(uitest::writeFile(f.stem + ".vld", f.vld)) << f.stem;
            ASSERT_TRUE(uitest::writeFile(f.stem + ".vlr", f.vlr)) << f.stem;
            written.push_back(f.stem + ".vld");
            written.push_back(f.stem + ".vlr");
        }
    }
    void TearDown() override
    {
        for (const std::string& f : written)
            std::remove(f.c_str());
        for (const char* dir : {"data/VELOTRA/EFX", "data/VELOTRA", "data"})
            rmdir(dir);
        EXPECT_EQ(chdir(previous), 0);
        ostrel::FileManager::destroy();
        ManagerRig::TearDown();
    }

    // One frame of the clock, then the layouts' update and draw (no scene manager: the trunks
    // draw nothing and advance their clocks).
    void frame()
    {
        files->execute();
        ManagerRig::frame();
        cVeloManager::draw();
    }

    // Word `word` of a record as a float / as a word.
    static float f32(VlkDataInst* inst, const _vldMom* mom, uint32_t word)
    {
        const uint32_t* w = inst->NativeRecord<uint32_t>(mom->param, mom->paramNum);
        float v = -12345.0f;
        if (w != nullptr && word < mom->paramNum)
            std::memcpy(&v, &w[word], sizeof v);
        return v;
    }
    static uint32_t u32(VlkDataInst* inst, const _vldMom* mom, uint32_t word)
    {
        const uint32_t* w = inst->NativeRecord<uint32_t>(mom->param, mom->paramNum);
        return w != nullptr && word < mom->paramNum ? w[word] : 0xDEADBEEFu;
    }

    ostrel::FileManager* files = nullptr;
    char previous[4096] = {};
    std::vector<std::string> written;
};

} // namespace careffects
