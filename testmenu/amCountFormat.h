#pragma once
// Counts and durations of the bookkeeping as text. Inputs are unsigned 32-bit; 0xFFFFFFFF
// stands for an overflowed counter. The splitting functions give -1 and zeros for it; the text
// functions write "OVERFLOW" in place of the number. A text function returns -1 for a null
// buffer (nothing written) or when the text needs `size` bytes or more (it is cut, always
// terminated), else 0. Formats go through TclFormat, never to printf.
#include <cstddef>
#include <cstdint>

namespace am {

constexpr uint32_t kCOUNT_OVERFLOW = 0xFFFFFFFFu;

int Uint32Second2MS(uint32_t& minutes, uint32_t& seconds, uint32_t value);
int Uint32Second2HMS(uint32_t& hours, uint32_t& minutes, uint32_t& seconds, uint32_t value);
int Uint32Second2DHMS(uint32_t& days, uint32_t& hours, uint32_t& minutes, uint32_t& seconds,
                      uint32_t value);

int Uint32Count2Str(char* buffer, size_t size, uint32_t value);
// Null format: "%luM%2luS", "%luH%2luM%2luS", "%4luD%2luH%2luM%2luS".
int Uint32Second2strMS(char* buffer, size_t size, uint32_t value, const char* format = nullptr);
int Uint32Second2strHMS(char* buffer, size_t size, uint32_t value, const char* format = nullptr);
int Uint32Second2strDHMS(char* buffer, size_t size, uint32_t value, const char* format = nullptr);

} // namespace am
