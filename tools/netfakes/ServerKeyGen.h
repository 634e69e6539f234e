#pragma once
// Server key files for the network tests, the fake servers and the fuzz seeds: fresh RSA-512
// records made by OpenSSL and random key-hash constants, in the settings-file form the cabinet's
// cServerKeys reads. Written and read here without any of the game's net/ code, so that a fault
// shared by both sides cannot pass.
#include <cstdint>
#include <string>

#include "tools/netfakes/FakeDbServer.h"

namespace netfakes {

constexpr int kSERVER_KEY_RECORDS = 10;

// Fresh keys: `count` (at most 10) 512-bit records from record 0 on, the rest absent (empty
// texts), and random constants. False when OpenSSL fails.
bool generateKeySet(DbKeySet& keys, int count = kSERVER_KEY_RECORDS);
// The file image; records with an empty modulus are left out.
std::string formatKeyFile(const DbKeySet& keys);
// Writes the image with mode 0600 (created so: never readable by others in between).
bool writeKeyFile(const std::string& path, const DbKeySet& keys);
// Reads a file image in that form: the ten records (absent ones empty) and the constants. False,
// with the reason, when a constant or a present record's modulus or exponent is missing.
bool parseKeyFile(const std::string& text, DbKeySet& keys, std::string& error);
// The RSA block a server sends for a 64-byte little-endian plain block under record `index`:
// plain ^ e mod n, 64 bytes little-endian. False for an absent record or a block not below n.
bool encryptServerBlock(const DbKeySet& keys, int index, const uint8_t plain[64],
                        uint8_t block[64]);

// `netfakes keygen FILE`: writes a fresh key file. `netfakes keygen --corpus DIR`: writes the
// fuzz seeds of the key-file reader (valid files and damaged ones) into DIR.
int runKeygenMode(int argc, char** argv);

} // namespace netfakes
