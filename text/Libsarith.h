#pragma once
// The class library "sarith", the font library: the font database, its glyph, kerning and
// texture page objects and the file primitive belong to it. Streams record it as version
// kVersion and it reads streams of kFirstVersion to kVersion. Font database files come in two
// kinds, told apart by their extension: "sfo" carries the binary object stream byte for byte,
// "sfz" carries it through the LZW stream adapter.

#include "core/morvane/LibraryBase.h"

namespace sarith {

class Libsarith : public morvane::LibraryBase
{
    MORVANE_LIBRARY(Libsarith)

public:
    static constexpr int kVersion = 0x20051031;
    static constexpr int kFirstVersion = 0x20050323;
    // Below this object-system version the library refuses to start ("obsolete system!").
    static constexpr int kSystemVersion = 0x10000;

    // The font database extensions, in registration order: plain, then LZW.
    static constexpr const char* kExtensions[2] = {"sfo", "sfz"};

    // True while the serializer lists this library's handler for extension kind (0 "sfo", 1
    // "sfz").
    static bool isHandlerRegistered(int kind);
};

} // namespace sarith
