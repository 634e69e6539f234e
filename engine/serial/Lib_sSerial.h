#pragma once
// The class library "_sSerial": every stored scene class and every value type of the engine
// belongs to it. Streams record it as version 0x20061117 and it reads streams of versions
// 0x20050222 to 0x20061117. Scene files come in three kinds, told apart by their extension:
// "efo" and "efs" carry the binary object stream byte for byte, "efz" carries it through the
// LZW stream adapter.

#include "core/morvane/LibraryBase.h"

namespace _sSerial {

class Lib_sSerial : public morvane::LibraryBase
{
    MORVANE_LIBRARY(Lib_sSerial)

public:
    static constexpr int kVersion = 0x20061117;
    static constexpr int kFirstVersion = 0x20050222;
    // The object-system version this library needs at least.
    static constexpr int kSystemVersion = 0x10000;

    // The scene file extensions, in registration order.
    static constexpr const char* kExtensions[3] = {"efo", "efs", "efz"};
};

} // namespace _sSerial
