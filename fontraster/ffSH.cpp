/*
 * Builds, fills, copies and searches one glyph's store of stems and hint records. Stems sit in a
 * fixed array split by two counts, while mask and counter records go to a growable array with the
 * counters in front. A failed record insert is both returned and kept in the base status, so it
 * can still be seen after a caller drops the result. Code that holds only the generic hint
 * destroys and clears the store through sgStemHint, whose address also proves the type when
 * casting back.
 */
#include "fontraster/ffSH.h"

#include "fontraster/PIHooks.h"

const sfHintTable sgStemHint = {ffSH_dt, ffSHClear};

namespace {

tagCArray* stemGroupsOf(ffSH* store)
{
    return &store->groups.base.base;
}

} // namespace

// Tag and table must both match before the cast, which relies on base being the first member of
// ffSH.
ffSH* ffSHFromHint(tagCfHint* hint)
{
    if (hint == nullptr || hint->tag != kHintTagStem || hint->vt != &sgStemHint)
        return nullptr;
    return reinterpret_cast<ffSH*>(hint);
}

int32_t ffSH_ct(ffSH* store)
{
    const int32_t error = ffHint_ct(&store->base, kHintTagStem);
    if (error != kFgErrNone)
        return error;
    store->base.vt = &sgStemHint;
    store->hintClass = 0;
    // Zero counts make the unset stems array harmless, since they bound every read of it.
    store->horizontalCount = 0;
    store->verticalCount = 0;
    const int32_t arrayError = f_dy_ar_ct(&store->groups, sizeof(fStemGroup), 8, 8, 0);
    if (arrayError != kFgErrNone) {
        // The array was never built, so only the base is released, not through slot 0.
        ffHint_dt(&store->base);
        return arrayError;
    }
    return kFgErrNone;
}

void ffSH_dt(tagCfHint* hint)
{
    ffSH* store = reinterpret_cast<ffSH*>(hint);
    ffSHClear(hint);
    stemGroupsOf(store)->vt->dt(stemGroupsOf(store));
    ffHint_dt(hint);
}

void ffSHClear(tagCfHint* hint)
{
    ffSH* store = reinterpret_cast<ffSH*>(hint);
    // Resetting the counts is enough to drop the stems. The hint class keeps its value until it is
    // set again.
    store->horizontalCount = 0;
    store->verticalCount = 0;
    stemGroupsOf(store)->vt->clear(stemGroupsOf(store));
}

// Constructs store from raw memory; a record array it already holds would be overwritten, not
// released.
int32_t ffSH_cct(ffSH* store, const ffSH* source)
{
    // The table must be in place before the copy loop, whose failure path destroys the store
    // through it.
    store->base.vt = source->base.vt;
    store->base.tag = source->base.tag;
    store->base.status = kFgErrNone;
    store->horizontalCount = 0;
    store->verticalCount = 0;
    store->hintClass = 0;
    int32_t error = f_dy_ar_ct(&store->groups, sizeof(fStemGroup), 8, 8, 0);
    if (error != kFgErrNone)
        return error;
    tagCArray* from = const_cast<tagCArray*>(&source->groups.base.base);
    for (uint32_t i = 0; i < from->count; ++i) {
        fStemGroup record;
        from->vt->at(from, i, &record);
        // Counters go to the front, as the recording functions put them.
        const uint32_t at = record.contour == -1 && record.point == -1 ? 0 : 0xFFFFFFFF;
        error = stemGroupsOf(store)->vt->insert(stemGroupsOf(store), at, &record, nullptr);
        if (error != kFgErrNone) {
            store->base.status = error;
            // Slot 0 destroys the record array with the rest.
            store->base.vt->dt(&store->base);
            return error;
        }
    }
    store->hintClass = source->hintClass;
    return kFgErrNone;
}

// Horizontal stems are kept ahead of vertical ones, so a late horizontal stem raises the index of
// each vertical one. With 2 horizontal and 3 vertical stems, a new horizontal one gets index 2 and
// the vertical ones move from 2..4 to 3..5.
int32_t ffSHAppendStem(ffSH* store, fStem stem, int32_t direction)
{
    const int32_t held = store->horizontalCount + store->verticalCount;
    // The store knows two directions; another one would make the mask bits ambiguous.
    if (held >= kStemMax || (direction != 0 && direction != 1))
        return kFgErrGeneral;
    const int32_t index = direction == 0 ? store->horizontalCount : held;
    // Runs from the top down so that no stem is overwritten before it has moved. For a vertical
    // stem index equals held and nothing moves.
    for (int32_t i = held; i > index; --i)
        store->stems[i] = store->stems[i - 1];
    store->stems[index] = stem;
    if (direction == 0)
        ++store->horizontalCount;
    else
        ++store->verticalCount;
    return index;
}

// A null mask gives a record with every stem bit off.
void fStemGroup_ct(fStemGroup* record, int32_t contour, int32_t point, const uint8_t* mask)
{
    record->contour = contour;
    record->point = point;
    for (int32_t i = 0; i < kStemMaskBytes; ++i)
        record->mask[i] = mask != nullptr ? mask[i] : 0;
}

namespace {

int32_t insertStemGroup(ffSH* store, uint32_t at, int32_t contour, int32_t point,
                        const uint8_t* mask)
{
    fStemGroup record;
    fStemGroup_ct(&record, contour, point, mask);
    const int32_t error =
        stemGroupsOf(store)->vt->insert(stemGroupsOf(store), at, &record, nullptr);
    if (error != kFgErrNone)
        store->base.status = error;
    return error;
}

} // namespace

int32_t ffSHRecordMask(ffSH* store, int32_t contour, int32_t point, const uint8_t* mask)
{
    return insertStemGroup(store, 0xFFFFFFFF, contour, point, mask);
}

// The pair -1, -1 is what ffSH_cct recognises a counter by, so the two must change together.
int32_t ffSHRecordCounter(ffSH* store, const uint8_t* mask)
{
    return insertStemGroup(store, 0, -1, -1, mask);
}

// A stored stem at 6400 with width 3200 also matches a query at 9600 with width -3200, because
// 6400 + 3200 = 9600.
int32_t ffSHGetHintIdx(const ffSH* store, fStem stem, int32_t direction)
{
    const int32_t first = direction == 0 ? 0 : store->horizontalCount;
    const int32_t count = direction == 0 ? store->horizontalCount : store->verticalCount;
    for (int32_t i = first; i < first + count; ++i) {
        const fStem& s = store->stems[i];
        if (s.position == stem.position && s.width == stem.width)
            return i;
        // The same span stated from its other end. Wide arithmetic: widths come from a file.
        if (int64_t(s.position) + s.width == stem.position
            && int64_t(s.width) == -int64_t(stem.width))
            return i;
    }
    return kFgErrGeneral;
}
