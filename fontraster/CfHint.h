#pragma once
// The root of hint records: a table, a four-character tag naming the kind of hints (most
// significant byte first: "STEM" is 0x5354454D) and a status where producers record failures.
#include <cstdint>

struct tagCfHint;

struct sfHintTable
{
    void (*dt)(tagCfHint* hint);    // 0
    void (*Clear)(tagCfHint* hint); // 1
};
extern const sfHintTable sfHint;

struct tagCfHint
{
    const sfHintTable* vt;
    uint32_t tag;
    int32_t status;
};

enum : uint32_t { kHintTagStem = 0x5354454D };

int32_t ffHint_ct(tagCfHint* hint, uint32_t tag);
void ffHint_dt(tagCfHint* hint);
void ffHintClear(tagCfHint* hint);
