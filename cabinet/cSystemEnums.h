#pragma once
// The machine services' shared enumerations: the kinds of network error and the game modes the
// bookkeeping counts, and the ranking tables' network kind. The credit mode is cCredit's, the
// JVS node and input port numbers are their managers'.
#include <cstdint>

#include "cabinet/cCredit.h"

// Kinds of network error in the bookkeeping; values outside are clamped to 0..7.
enum TORV_LOGGING_NET_ERROR_TYPE : int32_t {
    TORV_LOGGING_NET_ERROR_LINK_LOST = 0,         // Ethernet link lost
    TORV_LOGGING_NET_ERROR_RACE_NORMAL = 1,       // online race finished normally
    TORV_LOGGING_NET_ERROR_RACE_BROKEN = 2,       // broken off after an early disconnection
    TORV_LOGGING_NET_ERROR_RACE_DISCONNECTED = 3, // finished after a disconnection
    TORV_LOGGING_NET_ERROR_TIMEOUT = 4,       // no answer in time, opponent record missing, or a
                                              // ranking fetch past its deadline
    TORV_LOGGING_NET_ERROR_UPDATE_FAILED = 5, // database update, server update or ranking check
    TORV_LOGGING_NET_ERROR_UNUSED6 = 6,
    TORV_LOGGING_NET_ERROR_UNUSED7 = 7,
    TORV_LOGGING_NET_ERROR_TYPE_COUNT = 8,
};

// Game modes of the bookkeeping's play counts.
enum TORV_LOGGING_GAME_MODE : int32_t {
    TORV_LOGGING_GAME_MODE_STORY = 0, // public-road battle
    TORV_LOGGING_GAME_MODE_TIME_ATTACK = 1,
    TORV_LOGGING_GAME_MODE_ONLINE = 2,   // online battle
    TORV_LOGGING_GAME_MODE_STORE_VS = 3, // in-shop versus
    TORV_LOGGING_GAME_MODE_COUNT = 4,
};

// Which ranking tables: the network's or the shop's.
enum NET_INFRA_MODE : int32_t {
    NET_INFRA_MODE_NETWORK = 0,
    NET_INFRA_MODE_STORE = 1,
    NET_INFRA_MODE_COUNT = 2,
};

using CREDIT_MODE = cCredit::CREDIT_MODE;
