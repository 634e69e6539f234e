#pragma once
// The ghost rewind test's two loading pictures, below "ADVERTISE/" of a data folder:
// "RewindLoading1.efo" (drawn over the whole window) and "RewindLoading2.efo" (drawn at its own
// size, mirrored every other 512 ms), each one 16 x 16 texture. The first is one solid colour;
// the second is split down the middle, so that a read-back tells it from its mirror image.
//
// Needs what scenegen needs (a started object system, the engine linked whole).
#include <cstdint>
#include <string>

namespace scenegen {

constexpr uint32_t kRewindPictureSize = 16;
constexpr uint32_t kRewindPicture1Colour = 0xFF3060C0u;
constexpr uint32_t kRewindPicture2Left = 0xFFD04020u;
constexpr uint32_t kRewindPicture2Right = 0xFF20C040u;

// Both files; false (with a message on stderr) when one could not be written.
bool writeRewindLoadingPictures(const std::string& dataDir);

} // namespace scenegen
