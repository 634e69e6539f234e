#pragma once
// The text objects a generated layout's text module shows, whatever its kind (a plain text, a
// laid-out one, an array): each with its font, its text and that text's encoding, for the tests
// that measure where a screen's texts stand.
#include <cstdint>
#include <vector>

#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/modules/vlmOlfArrayTextEx.h"
#include "ui/modules/vlmOlfDraw.h"

class _sOlfFont;
class _vlkMomBase;

namespace shown_texts {

struct Shown
{
    _sOlfFont* font;
    const char* text;
    int32_t encoding;
};

// None for a module that shows no text (or none at all).
inline std::vector<Shown> shownOf(_vlkMomBase* mom)
{
    if (auto* d = dynamic_cast<_vlmOlfDraw*>(mom))
        return {{d->font, d->text, d->encoding}};
    if (auto* d = dynamic_cast<cVlmOlfLaidText*>(mom))
        return {{d->font, d->text, d->encoding}};
    std::vector<Shown> shown;
    // An array of 2052 shows its table texts until the program first writes a literal one.
    if (auto* x = dynamic_cast<_vlmOlfArrayTextEx*>(mom); x && !x->literalMode) {
        for (uint32_t i = 0; i < x->count() && i < x->staticTexts.size(); ++i)
            shown.push_back({x->fonts[i], x->staticTexts[i].text.getText(), x->staticEncodings[i]});
        return shown;
    }
    if (auto* a = dynamic_cast<cVlmOlfArray*>(mom))
        for (uint32_t i = 0; i < a->count() && i < a->entries.size(); ++i)
            shown.push_back({a->fonts[i], a->entries[i].text, a->entries[i].encoding});
    return shown;
}

} // namespace shown_texts
