#pragma once
// What the tests of the shared screens stand on: the game's own layouts written by layoutgen
// --game into a folder of their own, which becomes the working folder (the layouts' stems are
// relative to it); a timer pool on a clock the test moves; the layout manager with its effect
// handles. Effects then start on the generated layouts as in the game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"

namespace screentest {

class GameLayoutScope
{
public:
    GameLayoutScope()
    {
        char pattern[] = "/tmp/ui_screens_XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "";
        EXPECT_FALSE(folder.empty());
        EXPECT_EQ(layoutgen::writeGameLayouts(folder + "/data"), 0);
        char here[4096] = {};
        if (getcwd(here, sizeof here))
            previous = here;
        EXPECT_EQ(chdir(folder.c_str()), 0);

        cTimer::advanceFrame(500000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + 16u);
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
    }
    ~GameLayoutScope()
    {
        cVeloManager::destroy();
        cVeloManager::setResidentSteps(nullptr);
        cVeloEffectManager::destroy();
        if (cTimer::_bIsPaused)
            cTimer::resume();
        delete pool;
        cTimer::_pInstance = nullptr;
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
        if (!folder.empty()) {
            EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
        }
    }
    GameLayoutScope(const GameLayoutScope&) = delete;
    GameLayoutScope& operator=(const GameLayoutScope&) = delete;

    // One frame of the game: the clock moved by ms, the manager's update and draw.
    static void frame(uint32_t ms = 16)
    {
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms);
        cVeloManager::update();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
    }
    // Frames until ms have passed.
    static void frames(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 16)
            frame(16);
    }

    std::string folder;
    std::string previous;
    cTimer* pool = nullptr;
};

// The machine services in a language while the object lives (isLanguageJapanese asks them).
class Language
{
public:
    explicit Language(bool japanese) : saved(cSystem::_pInstance)
    {
        machine._config._nLanguage =
            japanese ? cSystem::LANGUAGE_JAPANESE : cSystem::LANGUAGE_ENGLISH;
        cSystem::_pInstance = &machine;
    }
    ~Language() { cSystem::_pInstance = saved; }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    cSystem machine;
    cSystem* saved;
};

// The setters' misses since the last reset, one "<layout> <code> <setter>" a line, for a
// failure's message.
inline std::string setterMisses()
{
    std::string list;
    for (const std::string& m : cVeloEffect::getSetterMisses())
        list += "\n  " + m;
    return list;
}

// A fixture's first member: the setters' misses from the fixture's start to its end (after its
// screens are gone) must be none, so a test that plays a screen on the generated layouts also
// fails on a setter that no module of them takes.
class NoSetterMiss
{
public:
    NoSetterMiss() { cVeloEffect::resetSetterMisses(); }
    ~NoSetterMiss()
    {
        EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0)
            << "setter misses (layout, code, setter):" << setterMisses();
        cVeloEffect::resetSetterMisses();
    }
    NoSetterMiss(const NoSetterMiss&) = delete;
    NoSetterMiss& operator=(const NoSetterMiss&) = delete;
};

// The packet an effect's setter stored for a code and an index (a free packet when none).
inline const sSoftCtrlPacket* packet(const cVeloEffect* effect, long code, long index = 0)
{
    if (!effect || !effect->getStatus())
        return nullptr;
    const sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(effect->getStatus(), index, code);
    return p && p->inUse() ? p : nullptr;
}

// The text of that packet, or "" when none.
inline std::string packetText(const cVeloEffect* effect, long code, long index = 0)
{
    const sSoftCtrlPacket* p = packet(effect, code, index);
    if (!p || !p->buffer)
        return "";
    return std::string(reinterpret_cast<const char*>(p->buffer),
                       strnlen(reinterpret_cast<const char*>(p->buffer), p->bufferLength));
}

} // namespace screentest
