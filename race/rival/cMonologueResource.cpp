// Lines files: loading, checking, the offer order.
#include "race/rival/cMonologueResource.h"

#include <cstring>
#include <utility>

#include "app/base/cFileUtil.h"
#include "engine/scene/math/sRandom.h"

using MONOLOGUE::CONDITION;
using MONOLOGUE::VOICEHEADER;
using MONOLOGUE::VOICEPART;

namespace {

// Offsets are checked in 64 bits, so that no sum of file words can wrap.
bool inside(int64_t offset, int64_t length, size_t size)
{
    // Callers pass 32-bit file words, or such a word times 4, so the sum stays far from the 64-bit
    // limit.
    return offset >= 0 && length >= 0 && offset + length <= int64_t(size);
}

bool aligned(int64_t offset)
{
    return offset % 4 == 0;
}

// What each word of a lines file was checked as: nothing, data that is only read, or an
// entry's flags word. A flags word that is also anything else is a clash.
struct WordRoles
{
    enum : uint8_t { FREE, READ, FLAGS };
    std::vector<uint8_t> role;
    bool clash = false;

    // One role for each word of the buffer, a last partial word included.
    explicit WordRoles(size_t words) : role(words, FREE) {}
    // Offsets and lengths were checked inside the file and aligned before they come here.
    void read(int64_t offset, int64_t length)
    {
        // The end is rounded up, so a partly covered word counts as read: offset 8 with length 5
        // covers words 2 and 3. Reading a word twice is allowed; reading a flags word sets the
        // clash, which stays set even though the role is overwritten.
        for (int64_t w = offset / 4; w < (offset + length + 3) / 4; ++w) {
            clash |= role[size_t(w)] == FLAGS;
            role[size_t(w)] = READ;
        }
    }
    void mark(int64_t offset)
    {
        // The word must be untouched so far, so an offset table that lists the same entry twice
        // clashes here.
        clash |= role[size_t(offset / 4)] != FREE;
        role[size_t(offset / 4)] = FLAGS;
    }
};

} // namespace

// The previous set is dropped first, so a failed load leaves an empty set and the reason in
// _error. The file's bytes are copied, and the local string may go afterwards.
bool cMonologueResource::initialize(const char* path, bool shuffleOrder)
{
    terminate();
    std::string bytes;
    const cFileUtil::ReadResult result =
        path != nullptr ? cFileUtil::readFile(path, kMAX_FILE_BYTES, &bytes)
                        : cFileUtil::READ_CANNOT_OPEN;
    if (result != cFileUtil::READ_OK) {
        _error = std::string("cannot read the lines file: ") + cFileUtil::describe(result);
        return false;
    }
    return initializeFromMemory(bytes.data(), bytes.size(), shuffleOrder);
}

bool cMonologueResource::initializeFromMemory(const void* data, size_t size, bool shuffleOrder)
{
    terminate();
    // The lower bound matters to check, which reads the size and count words before it tests
    // anything else.
    if (data == nullptr || size < size_t(kHEADER_BYTES) || size > kMAX_FILE_BYTES) {
        _error = "the lines file is shorter than its header or too large";
        return false;
    }
    // Word storage keeps the entries, parts and conditions aligned for their structures.
    std::vector<uint32_t> words((size + 3) / 4, 0u);
    // A length that is not a multiple of 4 leaves the last word padded with zeros: 10 bytes fill
    // three words.
    std::memcpy(words.data(), data, size);
    return adopt(std::move(words), size, shuffleOrder);
}

// The offer order is built only after check has accepted the buffer. On failure the buffer is
// emptied and _error keeps check's message.
bool cMonologueResource::adopt(std::vector<uint32_t> words, size_t size, bool shuffleOrder)
{
    _buffer = std::move(words);
    if (!check(size)) {
        _buffer.clear();
        _nCount = 0;
        return false;
    }
    _error.clear();
    shuffle(shuffleOrder);
    return true;
}

// Tests every offset that entryAt, partOf and conditionOf later follow without testing it again,
// so a new offset in the format needs its test here. The count is taken over only at the end.
bool cMonologueResource::check(size_t size)
{
    if (_buffer[0] != size) {
        _error = "the size word differs from the file's length";
        return false;
    }
    // Read as signed, so a count word with its top bit set is negative and gives an empty set.
    const int32_t count = int32_t(_buffer[1]);
    if (count <= 0) {
        _nCount = 0; // a set without lines
        return true;
    }
    if (!inside(kHEADER_BYTES, int64_t(count) * 4, size)) {
        _error = "the offset table runs past the file";
        return false;
    }
    // The used mark is written into each entry's flags word at run time, so no flags word may
    // share its place with anything else that was checked: setting a mark would rewrite an
    // offset, a count or another entry's mark. Parts and conditions may be shared.
    WordRoles roles(_buffer.size());
    roles.read(0, kHEADER_BYTES + int64_t(count) * 4);
    for (int32_t i = 0; i < count; ++i) {
        // Entry offsets count from the start of the file, while part and condition offsets count
        // from their entry.
        const int64_t entry = _buffer[2 + i];
        if (!aligned(entry) || !inside(entry, sizeof(VOICEHEADER), size)) {
            _error = "an entry lies outside the file";
            return false;
        }
        const auto* header = reinterpret_cast<const VOICEHEADER*>(bytes() + entry);
        // The part table follows the header directly. A negative count is refused first, as it
        // would make the length meaningless.
        if (header->partCount < 0
            || !inside(entry + int64_t(sizeof(VOICEHEADER)), int64_t(header->partCount) * 4, size)) {
            _error = "an entry's part table lies outside the file";
            return false;
        }
        // The entry's second word holds the flags and is marked; the words on both sides of it and
        // the part table are only read.
        roles.read(entry, 4);
        roles.mark(entry + 4);
        roles.read(entry + 8, 4 + int64_t(header->partCount) * 4);
        const uint32_t* parts = reinterpret_cast<const uint32_t*>(header + 1);
        for (int32_t k = 0; k < header->partCount; ++k) {
            // An entry at 64 with a part offset of 32 has that part at byte 96. An offset of 0
            // would lay the part over the entry's own flags word and end as a clash.
            const int64_t part = entry + int64_t(parts[k]);
            if (!aligned(part) || !inside(part, sizeof(VOICEPART), size)) {
                _error = "a part lies outside the file";
                return false;
            }
            roles.read(part, sizeof(VOICEPART));
            const auto* record = reinterpret_cast<const VOICEPART*>(bytes() + part);
            // Guarantees that reading the cue as a C string stops inside its record.
            if (std::memchr(record->cue, '\0', sizeof record->cue) == nullptr) {
                _error = "a cue name is not terminated within its 64 bytes";
                return false;
            }
        }
        const int64_t condition = entry + int64_t(header->conditionOffset);
        if (!aligned(condition) || !inside(condition, sizeof(CONDITION), size)) {
            _error = "a condition lies outside the file";
            return false;
        }
        // The count may be read only now that the condition's fixed part is known to lie inside
        // the file.
        const int32_t c = reinterpret_cast<const CONDITION*>(bytes() + condition)->count;
        roles.read(condition, sizeof(CONDITION));
        if (c <= 0)
            continue; // holds; no word is read
        // Terms of three words with a connective between them make 3, 7, 11 and so on up to 63
        // words, which is 16 terms and 15 connectives. A count of 5 is refused.
        if (c > CONDITION::kMAX_WORDS || (c + 1) % 4 != 0
            || !inside(condition + int64_t(sizeof(CONDITION)), int64_t(c) * 4, size)) {
            _error = "a condition is not a whole number of terms inside the file";
            return false;
        }
        roles.read(condition + int64_t(sizeof(CONDITION)), int64_t(c) * 4);
    }
    // Judged after the loop, because a later entry can overlap the flags word of an earlier one.
    if (roles.clash) {
        _error = "an entry's flags word overlaps other data or another entry";
        return false;
    }
    _nCount = count;
    return true;
}

// _order holds positions in the offset table, so shuffling changes the order of offer and leaves
// the file's data as it is.
void cMonologueResource::shuffle(bool really)
{
    _order.clear();
    if (_nCount <= 0)
        return;
    _order.resize(size_t(_nCount));
    for (int32_t i = 0; i < _nCount; ++i)
        _order[size_t(i)] = i;
    if (!really)
        return;
    const uint32_t n = uint32_t(_nCount);
    for (uint32_t i = 0; i < n; ++i) {
        // Two statements fix which draw comes first. Only the low 15 bits are used: with n = 5, a
        // draw of 0x8007 gives 7 % 5 = 2. Swaps keep each entry in the order exactly once, even
        // when both positions are equal.
        const uint32_t a = _sRandom::getRandMT_U32();
        const uint32_t b = _sRandom::getRandMT_U32();
        std::swap(_order[(a & 0x7FFF) % n], _order[(b & 0x7FFF) % n]);
    }
}

// With the order {2, 0, 1}, position 0 leads to table slot 2, the word _buffer[4]. The pointer
// leads into the buffer, so marks set through it last as long as the set, and it must not be used
// after terminate or another load.
VOICEHEADER* cMonologueResource::entryAt(long position)
{
    if (position < 0 || position >= long(_order.size()))
        return nullptr;
    const uint32_t offset = _buffer[2 + size_t(_order[size_t(position)])];
    return reinterpret_cast<VOICEHEADER*>(reinterpret_cast<uint8_t*>(_buffer.data()) + offset);
}

// Start with a cursor of -1; each hit moves it to the entry found, so the next call goes on behind
// that one. With nothing left it returns null and the cursor stays. The used mark is only tested
// here; setting it is the caller's part.
VOICEHEADER* cMonologueResource::findNextUnused(long& cursor)
{
    const long first = cursor < -1 ? 0 : cursor + 1;
    for (long i = first; i < long(_order.size()); ++i) {
        VOICEHEADER* entry = entryAt(i);
        if ((entry->flags & VOICEHEADER::FLAG_USED) == 0) {
            cursor = i;
            return entry;
        }
    }
    return nullptr;
}

// Leaves _error alone, so the message of a failed load survives until a later load succeeds or
// fails.
void cMonologueResource::terminate()
{
    _buffer.clear();
    _buffer.shrink_to_fit();
    _order.clear();
    _order.shrink_to_fit();
    _nCount = 0;
}

// Knows nothing of the buffer's size, so the entry must come from a set that passed check.
const VOICEPART* cMonologueResource::partOf(const VOICEHEADER* entry, long part)
{
    if (entry == nullptr || part < 0 || part >= entry->partCount)
        return nullptr;
    const uint32_t* parts = reinterpret_cast<const uint32_t*>(entry + 1);
    return reinterpret_cast<const VOICEPART*>(reinterpret_cast<const uint8_t*>(entry)
                                              + parts[part]);
}

// An entry whose condition has a count of 0 still gets a pointer, and testCondition takes that as
// true.
const CONDITION* cMonologueResource::conditionOf(const VOICEHEADER* entry)
{
    if (entry == nullptr)
        return nullptr;
    return reinterpret_cast<const CONDITION*>(reinterpret_cast<const uint8_t*>(entry)
                                              + entry->conditionOffset);
}
