#pragma once
// Operating-system network information of the cabinet, inert on this machine: every answer comes
// from a configured script, and the two calls that would reconfigure the host (a fixed address,
// a DHCP restart) are only recorded. Nothing here opens a socket, issues an ioctl or runs a
// command.
//
// The default configuration takes the offline road of the boot: the network property read fails
// (-1) every time, so the boot's one DHCP retry fails too and the cabinet goes on offline.
#include <cstddef>
#include <cstdint>

// A network property: flags (bit 0: DHCP in use), IPv4 address, net mask, gateway and two name
// servers, all numbers in host order (0x0A000001 is 10.0.0.1).
struct amOsinfoNetworkProperty
{
    uint32_t flags;
    uint32_t address;
    uint32_t mask;
    uint32_t gateway;
    uint32_t dns[2];
};
constexpr uint32_t AM_OSINFO_FLAG_DHCP = 0x1;

// Results of amOsinfoGetNetworkProperty: 0 address obtained, -1 failure, -2 pending; any other
// value means the DHCP client is still working.
enum : int {
    AM_OSINFO_OK = 0,
    AM_OSINFO_ERR_FAILED = -1,
    AM_OSINFO_PENDING = -2,
    AM_OSINFO_ERR_PARAM = -3, // a null pointer, or a script that is empty or too long
};

// Fills the first interface's property and returns the DHCP status (the script's next step).
// The property is filled on every result, as far as the stand-in knows it.
int amOsinfoGetNetworkProperty(amOsinfoNetworkProperty* property);
// eth0's current property: the configured one; after a recorded amOsinfoModifyNetworkAdr its
// address and mask with DHCP off, after a recorded DHCP restart DHCP on again. Returns its
// script's next step (0 by default).
int amOsinfoGetNetworkPropertyEth0(amOsinfoNetworkProperty* property);
// Records a DHCP restart request; returns the configured result (0 by default).
int amOsinfoGetParamByDhcp(int mode);
// Records a fixed address and mask for eth0; returns the configured result (0 by default).
int amOsinfoModifyNetworkAdr(uint32_t address, uint32_t mask);

// One step of a script: `result` answered `repeat` times (at least once). The last step of a
// script repeats for ever.
struct amOsinfoStep
{
    int result;
    uint32_t repeat;
};
constexpr size_t AM_OSINFO_SCRIPT_MAX = 16;

struct amOsinfoConfig
{
    amOsinfoStep property[AM_OSINFO_SCRIPT_MAX]; // amOsinfoGetNetworkProperty's answers
    size_t propertySteps;
    amOsinfoStep eth0[AM_OSINFO_SCRIPT_MAX]; // amOsinfoGetNetworkPropertyEth0's answers
    size_t eth0Steps;
    amOsinfoNetworkProperty reported; // what both reads fill in
    int dhcpResult;                   // amOsinfoGetParamByDhcp's answer
    int modifyResult;                 // amOsinfoModifyNetworkAdr's answer
};

// The offline road (the configuration in force at start): property -1 for ever, eth0 0 with an
// empty property that has DHCP on, both requests answered 0.
void amOsinfoDefaultConfig(amOsinfoConfig* config);
// A shop network: the property read is pending for `pendingPolls` polls, then gives 0 with
// `reported` (an address the boot accepts when it lies in the shop's /24 and the gateway and
// name server are its router).
void amOsinfoShopConfig(amOsinfoConfig* config, const amOsinfoNetworkProperty& reported,
                        uint32_t pendingPolls);
// Installs a configuration and starts its scripts and the record afresh.
int amOsinfoConfigure(const amOsinfoConfig* config);

// What the cabinet asked of the network so far.
struct amOsinfoRequests
{
    uint32_t dhcpRestarts;  // amOsinfoGetParamByDhcp calls
    int lastDhcpMode;       // -1 before the first
    uint32_t modifications; // amOsinfoModifyNetworkAdr calls
    uint32_t lastAddress;   // their last arguments, 0 before the first
    uint32_t lastMask;
    uint32_t propertyReads; // amOsinfoGetNetworkProperty calls
    uint32_t eth0Reads;     // amOsinfoGetNetworkPropertyEth0 calls
};
void amOsinfoGetRequests(amOsinfoRequests* requests);
