#include "net/Torv_Database.h"

namespace {

struct sCommandSize
{
    uint16_t type;
    int16_t size;
};

// Type, size, use (request or reply).
constexpr sCommandSize kCOMMAND_SIZES[] = {
    {1, 32},     // reply: acknowledgement of a create, update, reissue, inherit, version, report
    {2, 264},    // no user
    {8, 192},    // request: create a player record
    {9, 20},     // request: get a player record
    {10, 1440},  // reply to 9: the player record
    {11, 944},   // request: update a player record
    {13, 16},    // request: second step of an update
    {14, 616},   // request: time-attack ranking check
    {15, 12},    // reply to 14 and to 99: ranking result
    {16, 196},   // request: ten-best table
    {17, 1252},  // reply to 16
    {18, 196},   // request: car-best table
    {19, 1360},  // reply to 18
    {22, 2000},  // reply to 9: the player record in its second form
    {23, 8},     // request: a rival's record
    {24, 956},   // reply to 23
    {25, 32},    // request: inherit a card
    {26, 32},    // request: card reissue
    {27, 32},    // request: card reissue check
    {28, 2004},  // reply to 27
    {29, 576},   // request: garage car update
    {30, 32},    // request: data recovery
    {31, 2004},  // reply to 30
    {32, 32},    // request: configuration
    {33, 128},   // reply to 32: configuration values
    {34, 1304},  // request: SLS report
    {35, 4096},  // request: binary image upload
    {36, 32},    // request: user-version update
    {99, 56},    // request to the shop's record server: local time-attack rank check
    {100, 1780}, // request and reply with the shop's record server: local ranking tables
};

} // namespace

uint16_t Torv_Database::get_com_type(const unsigned char* block)
{
    return uint16_t(block[0] | (block[1] << 8));
}

int32_t Torv_Database::get_com_size(long type)
{
    for (const sCommandSize& row : kCOMMAND_SIZES) {
        if (row.type == type)
            return row.size;
    }
    return 0;
}
