#pragma once
// A dialog message record, as the message catalogue holds them: the dialog kind, whether the
// grey-out layer is wanted, then six Japanese and six English texts (title, lines 1 to 3, two
// the message dialog does not show). A null text is empty. The texts are static; the record
// owns none.
#include <cstdint>

struct sDialogMsg
{
    int32_t kind;
    int32_t greyOut;
    const char* japanese[6];
    const char* english[6];
};

// A card dialog message record: six Japanese texts (title, lines 1 to 5), then six English.
struct sMsgLangSet
{
    const char* japanese[6];
    const char* english[6];
};
