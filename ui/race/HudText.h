#pragma once
// Texts that come from cards, ghosts and peers (names, teams, shops, comments) as the HUD's text
// modules take them: the outline-font markup must never read them, so a `$` becomes `$$` and
// 0x1A becomes `$U[1A]`, as the parser's wide escape does. Shift-JIS pairs are kept whole: the
// output is cut only between characters. Main thread only.
#include <cstddef>

namespace hud {

// Writes the escaped src into dst (capacity bytes, terminator included; always terminated when
// capacity > 0); the bytes written, or -1 when the text was cut.
long escapeMarkup(char* dst, size_t capacity, const char* src);
// src copied into dst (capacity bytes) without cutting a Shift-JIS pair; -1 when cut.
long copyWhole(char* dst, size_t capacity, const char* src);

} // namespace hud
