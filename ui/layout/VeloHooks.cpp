/*
 * Connects six function slots of the global g_sequenceHooks to the two layout managers. The pack
 * entries fetch their manager on every call and skip a null one; the others forward to static
 * functions of cVeloManager with no test here.
 */
#include "ui/layout/VeloHooks.h"

#include "app/cSequenceHooks.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"

namespace velo_hooks {
namespace {

void packUpdate()
{
    if (cVeloPackManager* packs = cVeloPackManager::get())
        packs->update();
}

void packDraw()
{
    if (cVeloPackManager* packs = cVeloPackManager::get())
        packs->draw();
}

void update()
{
    cVeloManager::update();
}

void begin()
{
    cVeloManager::begin();
}

void draw()
{
    cVeloManager::draw();
}

void end()
{
    cVeloManager::end();
}

} // namespace

void install()
{
    g_sequenceHooks.pLayoutPackUpdate = &packUpdate;
    g_sequenceHooks.pLayoutUpdate = &update;
    g_sequenceHooks.pLayoutBegin = &begin;
    g_sequenceHooks.pLayoutPackDraw = &packDraw;
    g_sequenceHooks.pLayoutDraw = &draw;
    g_sequenceHooks.pLayoutEnd = &end;
}

void uninstall()
{
    // Every slot is cleared without looking at what it holds, so a function stored there after
    // install() goes too.
    g_sequenceHooks.pLayoutPackUpdate = nullptr;
    g_sequenceHooks.pLayoutUpdate = nullptr;
    g_sequenceHooks.pLayoutBegin = nullptr;
    g_sequenceHooks.pLayoutPackDraw = nullptr;
    g_sequenceHooks.pLayoutDraw = nullptr;
    g_sequenceHooks.pLayoutEnd = nullptr;
}

} // namespace velo_hooks
