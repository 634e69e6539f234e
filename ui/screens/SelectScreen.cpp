/*
 * Converts UTF-8 literals to Shift-JIS once and caches the results for later calls.
 */
#include "ui/screens/SelectScreen.h"

#include <map>
#include <string>

#include "carmodel/spec/ShiftJisText.h"

namespace select_screen {

const char* sjis(const char* utf8)
{
    // Keyed by address, not content, so callers must pass literals whose text never changes; map
    // nodes stay put, keeping returned pointers valid.
    static std::map<const char*, std::string> converted;
    if (!utf8)
        return "";
    auto found = converted.find(utf8);
    if (found != converted.end())
        return found->second.c_str();
    std::string out(std::char_traits<char>::length(utf8) + 1, '\0');
    const int written = shiftjis::fromUtf8(out.data(), int(out.size()), utf8);
    out.resize(written < 0 ? 0 : size_t(written));
    if (written < 0)
        out = utf8;
    return converted.emplace(utf8, std::move(out)).first->second.c_str();
}

} // namespace select_screen
