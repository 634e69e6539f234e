#pragma once
// The built-in ASCII debug font: a compressed font database image in the program (text/builtin/,
// licence beside it), for when no font file exists.
//
//     _sFontDatabase font;
//     font.createFromMemory(sarith::getBuiltinFontImage(), sarith::getBuiltinFontImageSize(), 0);

namespace sarith {

// The ".sfz" image: static data, never freed.
const void* getBuiltinFontImage();
unsigned long getBuiltinFontImageSize();

} // namespace sarith
