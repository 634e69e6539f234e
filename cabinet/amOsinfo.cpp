// Scripted network information; the requests that would change the host are only counted.
#include "cabinet/amOsinfo.h"

#include <mutex>

namespace {

// A script being answered: the step now and how often it has answered.
struct OsinfoCursor
{
    size_t step = 0;
    uint32_t answered = 0;
};

struct OsinfoState
{
    amOsinfoConfig config;
    amOsinfoNetworkProperty eth0; // eth0 as the recorded requests left it
    OsinfoCursor property;
    OsinfoCursor eth0Cursor;
    amOsinfoRequests requests;
};

std::mutex g_osinfoLock;

amOsinfoRequests freshOsinfoRequests()
{
    amOsinfoRequests requests{};
    requests.lastDhcpMode = -1;
    return requests;
}

OsinfoState& osinfoState()
{
    static OsinfoState instance = [] {
        OsinfoState made{};
        amOsinfoDefaultConfig(&made.config);
        made.eth0 = made.config.reported;
        made.requests = freshOsinfoRequests();
        return made;
    }();
    return instance;
}

bool validOsinfoScript(const amOsinfoStep* steps, size_t count)
{
    return count > 0 && count <= AM_OSINFO_SCRIPT_MAX && steps;
}

// The script's answer to this call; the last step holds for ever.
int nextOsinfoStep(const amOsinfoStep* steps, size_t count, OsinfoCursor& cursor)
{
    const amOsinfoStep& step = steps[cursor.step];
    const int result = step.result;
    const uint32_t times = step.repeat > 0 ? step.repeat : 1;
    if (cursor.step + 1 < count && ++cursor.answered >= times) {
        ++cursor.step;
        cursor.answered = 0;
    }
    return result;
}

} // namespace

void amOsinfoDefaultConfig(amOsinfoConfig* config)
{
    if (!config)
        return;
    *config = amOsinfoConfig{};
    config->property[0] = {AM_OSINFO_ERR_FAILED, 1};
    config->propertySteps = 1;
    config->eth0[0] = {AM_OSINFO_OK, 1};
    config->eth0Steps = 1;
    config->reported.flags = AM_OSINFO_FLAG_DHCP;
}

void amOsinfoShopConfig(amOsinfoConfig* config, const amOsinfoNetworkProperty& reported,
                        uint32_t pendingPolls)
{
    if (!config)
        return;
    amOsinfoDefaultConfig(config);
    size_t steps = 0;
    if (pendingPolls > 0)
        config->property[steps++] = {AM_OSINFO_PENDING, pendingPolls};
    config->property[steps++] = {AM_OSINFO_OK, 1};
    config->propertySteps = steps;
    config->reported = reported;
}

int amOsinfoConfigure(const amOsinfoConfig* config)
{
    if (!config || !validOsinfoScript(config->property, config->propertySteps)
        || !validOsinfoScript(config->eth0, config->eth0Steps))
        return AM_OSINFO_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_osinfoLock);
    OsinfoState& current = osinfoState();
    current.config = *config;
    current.eth0 = config->reported;
    current.property = OsinfoCursor{};
    current.eth0Cursor = OsinfoCursor{};
    current.requests = freshOsinfoRequests();
    return AM_OSINFO_OK;
}

int amOsinfoGetNetworkProperty(amOsinfoNetworkProperty* property)
{
    if (!property)
        return AM_OSINFO_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_osinfoLock);
    OsinfoState& current = osinfoState();
    ++current.requests.propertyReads;
    *property = current.config.reported;
    return nextOsinfoStep(current.config.property, current.config.propertySteps, current.property);
}

int amOsinfoGetNetworkPropertyEth0(amOsinfoNetworkProperty* property)
{
    if (!property)
        return AM_OSINFO_ERR_PARAM;
    std::lock_guard<std::mutex> hold(g_osinfoLock);
    OsinfoState& current = osinfoState();
    ++current.requests.eth0Reads;
    *property = current.eth0;
    return nextOsinfoStep(current.config.eth0, current.config.eth0Steps, current.eth0Cursor);
}

int amOsinfoGetParamByDhcp(int mode)
{
    std::lock_guard<std::mutex> hold(g_osinfoLock);
    OsinfoState& current = osinfoState();
    ++current.requests.dhcpRestarts;
    current.requests.lastDhcpMode = mode;
    if (current.config.dhcpResult == AM_OSINFO_OK)
        current.eth0.flags |= AM_OSINFO_FLAG_DHCP;
    return current.config.dhcpResult;
}

int amOsinfoModifyNetworkAdr(uint32_t address, uint32_t mask)
{
    std::lock_guard<std::mutex> hold(g_osinfoLock);
    OsinfoState& current = osinfoState();
    ++current.requests.modifications;
    current.requests.lastAddress = address;
    current.requests.lastMask = mask;
    if (current.config.modifyResult == AM_OSINFO_OK) {
        current.eth0.address = address;
        current.eth0.mask = mask;
        current.eth0.flags &= ~AM_OSINFO_FLAG_DHCP;
    }
    return current.config.modifyResult;
}

void amOsinfoGetRequests(amOsinfoRequests* requests)
{
    if (!requests)
        return;
    std::lock_guard<std::mutex> hold(g_osinfoLock);
    *requests = osinfoState().requests;
}
