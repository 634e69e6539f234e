#include "ui/race/cVeloResult.h"

#include <cstdio>

#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloObject.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVeloResultVIRA.h"
#include "ui/screens/cVeloBackGround.h"

namespace {

// createPointString writes into the last bytes of a buffer of at least 12.
constexpr unsigned int kPOINT_BUFFER = 16;

} // namespace

cVeloResult::~cVeloResult()
{
    destroy();
}

cVeloResultLayout* cVeloResult::layout() const
{
    if (vira)
        return vira;
    return net;
}

void cVeloResult::initialize(long mode)
{
    destroy();
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(kMAIN_FRAME);
    background->setCarMode();
    background->visible = 1;
    background->active = 1;
    if (mode == hud::kMODE_STORY || mode == hud::kMODE_SHOP_VERSUS) {
        vira = new cVeloResultVIRA(VELO_GAMEPATH(cVeloResultLayout::kSTEM));
        vira->initialize();
        vira->start();
    } else if (mode == hud::kMODE_ONLINE) {
        net = new cVeloResultNET(VELO_GAMEPATH(cVeloResultLayout::kSTEM));
        net->initialize();
        net->start();
    }
}

void cVeloResult::destroy()
{
    for (cVeloEffect* e : {static_cast<cVeloEffect*>(vira), static_cast<cVeloEffect*>(net),
                           static_cast<cVeloEffect*>(background)}) {
        if (!e)
            continue;
        e->destroy();
        delete e;
    }
    vira = nullptr;
    net = nullptr;
    background = nullptr;
}

void cVeloResult::end()
{
    if (vira)
        vira->end();
    if (net)
        net->end();
}

void cVeloResult::setTotalPoint(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setPointSum(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setWinPoint1(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setWinPoint1(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setWinPoint2(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setWinPoint2(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setAdvantageBonus(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setAdvantageBonus(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setBattlePoint(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setBattlePoint(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setTotalTime(const char* text)
{
    if (cVeloResultLayout* l = layout())
        l->setTotalTime(text);
}

void cVeloResult::setTime(long i, const char* text)
{
    if (cVeloResultLayout* l = layout())
        l->setTime(i, text);
}

void cVeloResult::setAdvantage(const char* text)
{
    if (cVeloResultLayout* l = layout())
        l->setAdvantage(text);
}

void cVeloResult::formatAdvantage(float metres, char* buffer, unsigned int size)
{
    if (size == 0)
        return;
    std::snprintf(buffer, size, "%8.1f m", double(metres));
}

void cVeloResult::setAdvantage(float metres)
{
    char buffer[32];
    formatAdvantage(metres, buffer, sizeof buffer);
    setAdvantage(buffer);
}

void cVeloResult::setTimeMode(long value)
{
    if (vira)
        vira->timeMode = int32_t(value != 0);
    if (net)
        net->setTimeMode(value);
}

void cVeloResult::setResult(long value)
{
    if (vira)
        vira->result = value == 0 || value == 1 ? int32_t(value) : 2;
    if (net)
        net->setResult(value);
}

void cVeloResult::setNowAvatorPoint(long value)
{
    if (net)
        net->setNowAvatorPoint(value);
}

void cVeloResult::setTgtAvatorPoint(long value)
{
    if (net)
        net->setTgtAvatorPoint(value);
}

void cVeloResult::setEnableBackGround(bool on)
{
    if (!background)
        return;
    background->visible = on ? 1 : 0;
    background->active = on ? 1 : 0;
}
