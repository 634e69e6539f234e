/*
 * Turns a match progress value into its name, through a table shifted by one because the progress
 * values start at -1.
 */
#include "net/cMatchInterface.h"

// The order must follow PROGRESS; a new value needs its name at the same place and a larger
// kMATCH_STATES.
const char* const cMatchInterface::s_pszMatchState[kMATCH_STATES] = {
    "MATCH_ERROR",              // -1
    "MATCH_DISABLED",           // 0
    "INITIALIZE",               // 1
    "SEARCH_SERVER",            // 2
    "CONNECT_GAMESERVER",       // 3
    "PORT_REGISTRATION",        // 4
    "WAIT_CONNECT",             // 5
    "ENTRY_GAMESERVER",         // 6
    "WAIT_ENTRY",               // 7
    "WAIT_OFFER",               // 8
    "UDP_HOLE_PUNCHING",        // 9
    "P2P_PING",                 // 10
    "WAIT_MATCH",               // 11
    "WAIT_REQ_OPPONENT",        // 12
    "REQUEST_OPPONENT_INFO",    // 13
    "WAIT_GET_OPPONENT",        // 14
    "WAIT_GET_OPPONENT_REPLY",  // 15
    "WAIT_COURSE_SELECT_READY", // 16
    "WAIT_COURSE_SELECTED",     // 17
    "WAIT_RESOURCE_LOAD_READY", // 18
    "WAIT_SYNCHRONIZED",        // 19
    "MATCH_FINISHED",           // 20
};

const char* cMatchInterface::progressName(int32_t progress)
{
    // Tested before indexing: -1 reads entry 0 and 20 reads entry 21, the last.
    if (progress < MATCH_ERROR || progress > MATCH_FINISHED)
        return "?";
    return s_pszMatchState[progress + 1];
}
