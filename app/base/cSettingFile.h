#pragma once
// The game's INI-style text files: the settings file named on the command line and the data
// tables under ./data/. A loaded file is an array of fixed-width (section, key, value) entries,
// always kept sorted by section, then key (byte order, case-sensitive), so that one section's
// entries are contiguous. Repeats of a pair are entries of their own; the sort is stable, so a
// lookup finds the first of them in file order.
//
// Lines (LF or CR LF, at most 510 characters, a longer line going on as a new one):
//     ;; comment                 only after blanks (0x20); a single ';' is no comment
//     [ Name ]                   the name is the run of non-white characters after the bracket:
//                                "[Graphics]" names "Graphics]"; a header without a name is ignored.
//                                Such headers, whose brackets do not hold just the name read, are
//                                noted (untakenHeaders) for the caller to report.
//     Key = value                the key is the first run of non-white characters; the first '='
//                                after it starts the value (blanks and tabs after it skipped);
//                                "Key=1" is one run with no '=' after it, so no entry
// The value keeps its trailing blanks and loses trailing CR and LF, but never its first
// character. Names and values are cut at 255 characters. Entries before a header go to "Default".
//
// The entries live in storage that is wiped whenever it is given up, since a key file's entries
// hold secrets (see tWipedAllocator.h).
#include <cstdint>
#include <vector>

#include "app/base/cFileUtil.h"
#include "app/base/tWipedAllocator.h"

struct settingKeyData
{
    static constexpr int kFIELD_SIZE = 256;

    char section[kFIELD_SIZE];
    char key[kFIELD_SIZE];
    char value[kFIELD_SIZE];
};

// A walk over one section's entries, made by openList and the category walkers and deleted by
// the caller (or by openNextCategory). The caller moves `current` on until it reaches `end`.
// Any change of the file's entries invalidates it.
struct SETTING_ENTRY
{
    settingKeyData* current;
    settingKeyData* first;
    settingKeyData* end;
    int32_t count;
};

// A section header the reader takes otherwise than its brackets say, by its line (from 1) and the
// section name read ("Graphics]"; empty for a header without a name, which is ignored).
struct settingHeaderNote
{
    uint32_t line;
    char name[settingKeyData::kFIELD_SIZE];
};

class cSettingFile
{
public:
    static constexpr int kLINE_CHARACTERS = 510;
    // Real files hold a few hundred entries, tens of kilobytes (a table of the most rivals about
    // 230 KB). A file above this bound, eight times the car tables' large buffer, is no settings
    // file (a wrong path, a log): it is refused, not parsed into hundreds of megabytes of entries.
    static constexpr size_t kMAX_FILE_BYTES = size_t(1) << 20;
    // Notes kept per load; the count goes on past them.
    static constexpr int kMAX_HEADER_NOTES = 16;

    using EntryList = std::vector<settingKeyData, tWipedAllocator<settingKeyData>>;

    EntryList entries;
    int32_t sectionCount = 0;
    // The headers of the last load that the reader takes otherwise than written, in file order:
    // the first kMAX_HEADER_NOTES of untakenHeaderCount.
    std::vector<settingHeaderNote> untakenHeaders;
    int32_t untakenHeaderCount = 0;

    cSettingFile() = default;
    virtual ~cSettingFile() = default;

    // ---- Files ----
    // The file's entries, true; false, entries kept, when the file is no regular file of at most
    // kMAX_FILE_BYTES that can be read (a folder, a pipe or a device is refused without waiting
    // and without reading). *result, when given, says which.
    bool load(const char* path, cFileUtil::ReadResult* result = nullptr);
    // The same from a memory image of a file.
    void loadFromMemory(const char* text, uint64_t size);
    // The canonical layout, put in place in one step (nuvo::HostFile::replace): a process killed
    // during a save leaves the old file or the whole new one. False, and the file as it was, when
    // path names something other than a regular file or the write, flush or rename fails.
    bool save(const char* path);

    // ---- Lookups (null for an absent pair or a null name) ----
    const char* getValue(const char* section, const char* key) const;
    settingKeyData* findKey(const char* section, const char* key);
    const settingKeyData* findKey(const char* section, const char* key) const;
    // A whole number in [minimum, maximum]; false, *out untouched, when the pair is absent, the
    // value is no number (digits after an optional sign, blanks around) or is out of the range.
    bool getIntValue(const char* section, const char* key, int64_t minimum, int64_t maximum,
                     int32_t* out) const;
    // 1 when the pair existed (value replaced), 0 when a new entry was added. A null section is
    // "Default", a null key "Unknown", a null value empty. sectionCount is left as it is.
    int setValue(const char* section, const char* key, const char* value);
    bool searchCategory(const char* section) const;
    void countCategories();

    // ---- Walks (null when there is nothing to walk) ----
    SETTING_ENTRY* openList(const char* section);
    SETTING_ENTRY* openFirstCategory();
    // Deletes the walker and returns one over the next section.
    SETTING_ENTRY* openNextCategory(SETTING_ENTRY* walker);
    // The end of the run of entries sharing first's section, and their count; false when first is
    // the end of the entries or no entry of this file.
    bool findLastCategoryIterator(settingKeyData* first, settingKeyData** end, int32_t* count);

    void doSort();
    void debugPrintArray() {}

private:
    // The first entry not ordered before (section, key); key null: the section's first entry.
    EntryList::iterator lowerBound(const char* section, const char* key);
    EntryList::const_iterator lowerBound(const char* section, const char* key) const;
    SETTING_ENTRY* walkerAt(settingKeyData* first);
};
