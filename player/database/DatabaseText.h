#pragma once
// Value readers shared by the game databases: the tables are outside input, so every number is
// clamped into its field and every text is cut to its array without splitting a Shift-JIS pair.
#include <cstddef>
#include <cstdint>

#include "app/base/cSettingFile.h"

namespace dbtext {

// Copies src into a field of `size` bytes (at most size - 1 characters and a terminator). A cut
// that would fall between the two bytes of a Shift-JIS character drops the whole character, so
// that no field ends on a lone lead byte. A null src gives an empty field.
void copyCut(char* field, size_t size, const char* src);
template <size_t N>
inline void copyCut(char (&field)[N], const char* src)
{
    copyCut(field, N, src);
}

// A settings file's value, cut into the field as copyCut does; a missing key gives an empty field.
template <size_t N>
inline void copyValue(char (&field)[N], const cSettingFile& file, const char* section,
                      const char* key)
{
    copyCut(field, N, file.getValue(section, key));
}

// Whole numbers clamped to the 32-bit range. `autoBase`: a leading "0x" means hexadecimal, a
// leading "0" octal, else decimal. Text without a number gives 0, as the C library's readers do.
int32_t toInt(const char* text, bool autoBase);
float toReal(const char* text);
// A flag word, automatic base: the low 32 bits of the number, so that "0x80000001" is that bit
// pattern rather than a clamped value.
uint32_t toBits(const char* text);

// Up to `count` comma-separated decimal numbers into out; returns how many were present. Entries
// beyond the numbers present keep what out held, so a short list keeps its defaults.
int toIntList(const char* text, int32_t* out, int count);
int toRealList(const char* text, float* out, int count);

// A time value in seconds: digits accumulate into a number, each ':' adds 60 times the number so
// far to the total and starts a new number, every other character is skipped. Saturates at the
// 32-bit maximum.
int32_t toSeconds(const char* text);

} // namespace dbtext
