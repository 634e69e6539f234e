#pragma once
// Writer of the attract movie in the kit's movie format: moving colour bars and a tone.
#include <cstdint>
#include <string>

namespace moviegen {

// The Y, U and V of bar b (0 to 7: white, yellow, cyan, green, magenta, red, blue, black).
struct Ycc
{
    uint8_t y, u, v;
};
Ycc barColour(int bar);

// Picture i's planes (width x height Y, then U and V of half the width and height): eight bars
// of width / 8 moving right by `shift` pixels per picture, wrapping.
std::string barPlanes(uint32_t width, uint32_t height, uint32_t picture, uint32_t shift);

// A whole movie of `pictures` pictures at `rateMilli` per 1000 s with a tone as long.
std::string barMovie(uint32_t width, uint32_t height, uint32_t pictures, uint32_t rateMilli,
                     uint32_t shift);

// Writes "ADVERTISE/movie45_j.sfd" under dataFolder: 1360 x 768, 4 s at 30 pictures a second;
// false with a reason.
bool writeAdvertise(const std::string& dataFolder, std::string* error);

} // namespace moviegen
