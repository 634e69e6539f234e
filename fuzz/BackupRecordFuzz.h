#pragma once
// The input layout of the backup record fuzz target, shared with the test that writes its seeds.
// An input is one control byte and an image:
//
//   control bits 0-1: what the image is
//     0  one copy file of the eth0 system record
//     1  one copy file of the credit record
//     2  an EEPROM file (both copies)
//     3  copy A of the credit record in a state folder; copy B is the image with its last byte
//        flipped; both read through the credit library's start-up
//   control bit 7: the target puts the right CRC(s) into the image first, so that what lies
//     behind the check (the credit record's own checks) is reached
#include <cstddef>
#include <cstdint>

namespace backupfuzz {

enum Kind : uint8_t {
    kETH0_COPY = 0,
    kCREDIT_COPY = 1,
    kEEPROM_IMAGE = 2,
    kCREDIT_FOLDER = 3,
};
constexpr uint8_t kKIND_MASK = 0x03;
constexpr uint8_t kFIX_CRC = 0x80;
// Larger inputs are no image of any of these records.
constexpr size_t kINPUT_LIMIT = 4096;

} // namespace backupfuzz
