/*
 * Builds the two-row list whose cursor tells the card creation which default set to store.
 */
#include "seq/entry/cAvatarSelect.h"

#include "ui/screens/SjisTexts.h"

namespace {

const char* const kLABELS[] = {"男性", "女性"};

} // namespace

cAvatarSelect::cAvatarSelect()
{
    static const SjisTexts<2> labels(kLABELS);
    addItem(labels[kMALE], nullptr, true);
    addItem(labels[kFEMALE], nullptr, true);
}
