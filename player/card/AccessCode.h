#pragma once
// Card access codes: a 20-character code made from a card id, by which the operator picks a card
// image of the save-failure store to restore. Characters 0-4 are the caller's prefix, 5-12 the
// card id's 8 digits enciphered with a deck cipher (a 22-card Solitaire keystream over decimal
// digits), 13-19 the 7-digit check value that keys the cipher: the XOR of 23-bit pieces of the
// id's MD5 digest after the key string's byte selection.
//
// The key string (16 hexadecimal digits) is a secret of the installation ([Device]
// ACCESS_CODE_KEY): it is never logged, and there is no built-in one. A key that is not 16
// hexadecimal digits, or a prefix shorter than 5 characters, is refused.
#include <cstdint>

namespace accesscode {

constexpr int kCODE_LENGTH = 20;
constexpr int kPREFIX_LENGTH = 5;
constexpr int kKEY_LENGTH = 16;
constexpr int kDECK_SIZE = 22;
constexpr uint8_t kJOKER_A = 21;
constexpr uint8_t kJOKER_B = 22;

// MD5 (RFC 1321) of `size` bytes.
void md5(const void* data, uint64_t size, uint8_t digest[16]);
// The fixed-width decimal text of v (its last `width` digits, zero-padded), terminated.
void ac_itoa(uint64_t v, int width, char* out);
// A hexadecimal digit's value, or -1.
int hex2int(char c);
// projected[i] = digest[value of key digit i]; false on a key that is not 16 hex digits.
bool project_hash(const uint8_t digest[16], const char* key, uint8_t projected[16]);

// The deck cipher.
struct Deck
{
    uint8_t card[kDECK_SIZE]; // position 0 is the top
};
void init_deck(Deck& deck);
void move_card(Deck& deck, uint8_t joker);
void cut_deck(Deck& deck, int n);
void swap_outside_joker(Deck& deck);
void cut_by_bottom_card_num(Deck& deck);
int get_num_of_top_card_num(const Deck& deck);
// One keystream card (1 to 20).
int hash_deck(Deck& deck);
// Keyed by a text of decimal digits.
void create_deck(Deck& deck, const char* keyDigits);
// Enciphers (or deciphers) `length` decimal digits; false on a character that is not a digit.
bool encode(const char* keyDigits, const char* in, int length, char* out);
bool decode(const char* keyDigits, const char* in, int length, char* out);

} // namespace accesscode

// 0 and the code (21 bytes with the terminator); 1 (nothing written) for a bad key or prefix.
int ACKEY_EncodeAccessCode(int number, const char* prefix, const char* key, char* code);
// 0 and the card id when the code is genuine; 2 otherwise (also for a bad key or prefix).
int ACKEY_DecodeAccessCode(const char* code, const char* prefix, const char* key, int* number);
// The IC key of a card id: 0 and the value; 1 for a bad key. `constant` is [Device]
// IC_KEY_CONSTANT.
int ACKEY_CreateIcKey(int number, uint32_t constant, const char* key, int* value);
