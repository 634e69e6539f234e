/*
 * Fills in the root of a hint record, whose own destructor and Clear do nothing.
 */
#include "fontraster/CfHint.h"

#include "fontraster/PIHooks.h"

const sfHintTable sfHint = {ffHint_dt, ffHintClear};

int32_t ffHint_ct(tagCfHint* hint, uint32_t tag)
{
    hint->vt = &sfHint;
    hint->tag = tag;
    hint->status = kFgErrNone;
    return kFgErrNone;
}

void ffHint_dt(tagCfHint*) {}

// Tag and status stay as they are, so a recorded failure outlasts this call.
void ffHintClear(tagCfHint*) {}
