#pragma once
// The network error table: the messages the game-flow sequences show when a network check fails,
// with the severity that says whether the cabinet carries on.
#include <cstdint>

struct sErrorMsg;

struct sNetworkErrorCode
{
    enum enumNetworkErrorCode : int32_t {
        // Shop network set-up.
        DHCP_ERROR = 500,
        IP_ADDRESS_ERROR = 501,
        GATEWAY_ERROR = 502,
        DNS_ERROR = 503,
        ROUTER_ERROR = 504,
        LINE_ERROR = 505,
        HOST_RESOLVE_ERROR = 506,
        ROUTER_ADDRESS_ERROR = 507,
        // The in-shop link.
        SERVER_BOX_ERROR = 6000,
        SEAT_NUMBER_ERROR = 6001,
        PAIR_MACHINE_ERROR = 6002,
        CARRIER_DOWN = 6003,
        VERSION_MISMATCH = 6004,
        // The database server during play.
        NETWORK_DATA_ERROR = 6011,
        SAVED_TO_LICENSE_ONLY = 6012,
        ONLINE_BATTLE_UNAVAILABLE = 6017,
        // The default entry: any code the table does not hold.
        UNKNOWN_ERROR = 599,
    };
    enum Severity : int32_t {
        SEVERITY_UNKNOWN = 0,  // the default entry
        SEVERITY_STOP = 1,     // the cabinet cannot carry on in this state
        SEVERITY_CONTINUE = 2, // it carries on (offline, single or standalone)
    };
};

// Fills `message` with the entry of `code`, or with the default entry (599, "UNKNOWN ERROR")
// for a code the table does not hold, and returns the entry's severity.
int32_t searchNetworkErrorMsg(sErrorMsg& message, sNetworkErrorCode::enumNetworkErrorCode code);
