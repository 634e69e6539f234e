// The outline font engine sits under the text library and converts Shift-JIS and UTF-16 through
// the hook table it declares (fontraster/PIHooks.h); without this table it maps only ASCII and
// the half-width katakana, and every kanji of a font's code tables and names becomes 0. The
// table is installed while the program's statics are made, before anything opens a font.
#include "fontraster/PIHooks.h"
#include "text/CodeUtils.h"

namespace fontenginehooks {

int32_t ucs2ToSjis(char* destination, const uint16_t* source, int32_t capacity)
{
    return sarith::CodeUtils::convertStrUCS2toSJIS(destination, source, capacity);
}

int32_t sjisToUcs2(uint16_t* destination, const char* source, int32_t capacity)
{
    return sarith::CodeUtils::convertStrSJIStoUCS2(destination, source, capacity);
}

// Constant-initialised, so it exists before any dynamic initialiser runs.
constexpr tagPITextHooks kTextHooks = {&ucs2ToSjis, &sjisToUcs2};

[[maybe_unused]] const bool g_installed = [] {
    PISetTextHooks(&kTextHooks);
    return true;
}();

} // namespace fontenginehooks
