#pragma once
// The command blocks exchanged with the game's database server and the shop's record server: a
// fixed-size record whose first field is its type (u16, little-endian). Nothing on the wire
// carries a length: a block's size follows from its type alone, for requests and replies alike.
#include <cstdint>

class Torv_Database
{
public:
    // The largest block of the table (the binary image upload).
    static constexpr int32_t kMAX_BLOCK_BYTES = 4096;

    // The block's first 16-bit field.
    static uint16_t get_com_type(const unsigned char* block);
    // The size of a block of `type`; 0 for a type the table does not know.
    static int32_t get_com_size(long type);
};
