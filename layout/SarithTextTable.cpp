/*
 * Implements the stored records of the text table: how they own their strings, how they are
 * written to and read from a stream, and how the table reads, writes and resizes its entries. A
 * string default value always passes through setString, which gives each record its own heap text,
 * and clear releases it, so copying, reading and destroying records all rest on that pair. Each
 * stream reader takes its words in the order the matching writer puts them out. Beside the stored
 * entries, the table keeps two maps keyed by trunk status, holding the caller's value arrays and
 * their counts.
 */
#include "layout/SarithTextTable.h"

#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/ValueFieldTemplates.h"
#include "core/nuvoset/Platform.h"

#include <cstdlib>
#include <cstring>

// In a stream's class table a text entry records 20 bytes and a default record 12 (the sizes of
// the original's members); the elements carry their own lengths. The fewest bytes an element
// takes: an id and an empty string (6), an id and a type word (8).
MORVANE_VALUE_TYPE_STORED(sarith_text_table_morvane::SarithText,
                          "sarith_text_table_morvane::SarithText",
                          sarith_text_table_morvane::Libsarith_text_table_morvane, 20, 20, 6)
MORVANE_VALUE_TYPE_STORED(sarith_text_table_morvane::DefaultData,
                          "sarith_text_table_morvane::DefaultData",
                          sarith_text_table_morvane::Libsarith_text_table_morvane, 12, 12, 8)

namespace sarith_text_table_morvane {

MORVANE_LIBRARY_IMPLEMENT(Libsarith_text_table_morvane, "sarith_text_table_morvane",
                          Libsarith_text_table_morvane::kVersion,
                          Libsarith_text_table_morvane::kVersion,
                          Libsarith_text_table_morvane::kVersion,
                          Libsarith_text_table_morvane::_sysVersion)

// The binary handler of the table files belongs to the layout system binding, not here.
void Libsarith_text_table_morvane::registerExtensions(bool) {}

MORVANE_CLASS_IMPLEMENT(SarithTextTable)

bool SarithTextTable::_bDeserialize = false;

namespace {

// A heap copy of text with its terminating zero, at least one byte.
char* duplicateText(const char* text, size_t length)
{
    // The extra byte holds the terminating zero, so an empty text still gets a real allocation:
    // length 0 asks for 1 byte, length 5 for 6.
    char* copy = static_cast<char*>(nuvo::Platform::raw_malloc(length + 1));
    // Running out of memory ends the program here, so callers use the result without testing it.
    if (!copy) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL, "out of memory: text of %zu bytes.\n", length);
        std::abort();
    }
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace

// ---- DefaultData ----

DefaultData::DefaultData(const DefaultData& other) : id(other.id)
{
    // A plain copy of a string variant would leave two records holding one pointer, and both
    // destructors would free it. The other types own nothing and are copied as they are.
    if (other.value.type == _sFontDef::kTYPE_STRING)
        setString(other.value.pString);
    else
        value = other.value;
}

DefaultData& DefaultData::operator=(const DefaultData& other)
{
    // Without this test, assigning a record to itself would clear the value before copying it: an
    // integer 7 would become 0.
    if (this == &other)
        return *this;
    id = other.id;
    if (other.value.type == _sFontDef::kTYPE_STRING) {
        setString(other.value.pString);
        return *this;
    }
    // The old text must be released while the type still marks it as a string; overwriting the
    // value first would lose the pointer.
    clear();
    value = other.value;
    return *this;
}

DefaultData::~DefaultData()
{
    clear();
}

void DefaultData::setString(const char* text)
{
    // Copy first: text may be the string this record holds.
    char* copy = duplicateText(text ? text : "", text ? std::strlen(text) : 0);
    // Frees the previous text, if there was one, now that the new copy no longer depends on it.
    clear();
    value.type = _sFontDef::kTYPE_STRING;
    value.pString = copy;
}

void DefaultData::clear()
{
    if (value.type == _sFontDef::kTYPE_STRING && value.pString)
        nuvo::Platform::raw_free(const_cast<char*>(value.pString));
    // Resetting the type along with the value drops the freed pointer, so a second clear, or the
    // destructor after a clear, frees nothing.
    value.type = _sFontDef::kTYPE_SIGNED_INTEGER;
    value.iValue = 0;
}

// ---- stream forms ----

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const SarithText& entry)
{
    const unsigned int id = entry.id;
    op << id;
    op << entry.text;
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, SarithText& entry)
{
    unsigned int id = 0;
    op >> id;
    entry.id = id;
    op >> entry.text;
    return op;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const DefaultData& entry)
{
    const unsigned int id = entry.id;
    op << id;
    const int type = static_cast<int>(entry.value.type);
    op << type;
    switch (entry.value.type) {
    case _sFontDef::kTYPE_SIGNED_INTEGER:
        op << entry.value.iValue;
        break;
    case _sFontDef::kTYPE_UNSIGNED_INTEGER:
        op << entry.value.uValue;
        break;
    case _sFontDef::kTYPE_FLOAT:
        op << entry.value.fValue;
        break;
    case _sFontDef::kTYPE_STRING: {
        // A null or empty text goes out as the length 0.
        const morvane::String text(entry.value.pString);
        op << text;
        break;
    }
    // Other types send no value after the type word. The reader takes none for them either, which
    // keeps the following records aligned.
    default:
        break;
    }
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, DefaultData& entry)
{
    unsigned int id = 0;
    op >> id;
    entry.id = id;
    // The type goes into a local first: entry must keep its old type until clear has seen whether
    // there is a text to free.
    int type = 0;
    op >> type;
    switch (type) {
    case _sFontDef::kTYPE_SIGNED_INTEGER:
    // Both integer types travel as one 32-bit word and are read the same way; the type set at the
    // end tells them apart.
    case _sFontDef::kTYPE_UNSIGNED_INTEGER: {
        int word = 0;
        op >> word;
        entry.clear();
        entry.value.iValue = word;
        break;
    }
    case _sFontDef::kTYPE_FLOAT: {
        float number = 0;
        op >> number;
        entry.clear();
        entry.value.fValue = number;
        break;
    }
    case _sFontDef::kTYPE_STRING: {
        morvane::String text;
        op >> text;
        entry.setString(text.getText());
        break;
    }
    default:
        // Only the type word travels; the value word stays as it was.
        if (entry.value.type == _sFontDef::kTYPE_STRING)
            entry.clear();
        break;
    }
    // Types past the enumeration read as kTYPE_MAX: the enumeration holds no other values.
    entry.value.type = type >= 0 && type < _sFontDef::kTYPE_MAX
                           ? static_cast<_sFontDef::VariantTypeID>(type)
                           : _sFontDef::kTYPE_MAX;
    return op;
}

// ---- SarithTextTable ----

void SarithTextTable::getSarithText(unsigned index, SarithText& out) const
{
    // The index is unsigned, so a negative number passed in becomes a huge one and fails this
    // single test.
    if (index >= static_cast<unsigned>(_vecText.getSize())) {
        out.id = 0;
        out.text.set(nullptr);
        return;
    }
    const SarithText& entry = _vecText[static_cast<int>(index)];
    out.id = entry.id;
    out.text = entry.text;
}

void SarithTextTable::setSarithText(unsigned index, const SarithText& in)
{
    if (index >= static_cast<unsigned>(_vecText.getSize()))
        return;
    SarithText& entry = _vecText[static_cast<int>(index)];
    entry.id = in.id;
    entry.text = in.text;
}

void SarithTextTable::getDefaultData(int index, DefaultData& out) const
{
    if (index < 0 || index >= _vecDefaultData.getSize()) {
        out.id = 0;
        out.clear();
        return;
    }
    // The assignment frees any text out held before and gives it a duplicate, so out stays valid
    // after the table changes.
    out = _vecDefaultData[index];
}

void SarithTextTable::setDefaultData(int index, const DefaultData& in)
{
    if (index < 0 || index >= _vecDefaultData.getSize())
        return;
    _vecDefaultData[index] = in;
}

int SarithTextTable::getDefaultDataType(const char* name)
{
    // The position of a name is the type number returned, so the order must follow the variant
    // type values 0 to 3.
    static const char* const kNames[] = {"int", "uint", "float", "string"};
    if (!name)
        return _sFontDef::kTYPE_MAX;
    for (int type = 0; type < 4; ++type)
        if (std::strcmp(name, kNames[type]) == 0)
            return type;
    return _sFontDef::kTYPE_MAX;
}

void SarithTextTable::setVectorSize(unsigned n)
{
    // The entries are saved before the resize and copied back afterwards, so keeping them does not
    // depend on what setArraySize does with old elements.
    const morvane::Vector<SarithText> old = _vecText;
    // A refused size turns into 0, which leaves the table empty instead of at its old length.
    if (!Fields::_vecTextField::checkArraySize(static_cast<int>(n), sizeof(SarithText), "_vecText"))
        n = 0;
    _vecText.setArraySize(static_cast<int>(n));
    // Growing from 3 to 5 copies 3 entries back; shrinking from 5 to 3 also copies 3 and drops the
    // last two.
    const int keep = old.getSize() < static_cast<int>(n) ? old.getSize() : static_cast<int>(n);
    for (int i = 0; i < keep; ++i)
        _vecText[i] = old[i];
}

void SarithTextTable::setDefaultDataVectorSize(unsigned n)
{
    const morvane::Vector<DefaultData> old = _vecDefaultData;
    if (!Fields::_vecDefaultDataField::checkArraySize(static_cast<int>(n), sizeof(DefaultData),
                                                      "_vecDefaultData"))
        n = 0;
    _vecDefaultData.setArraySize(static_cast<int>(n));
    const int keep = old.getSize() < static_cast<int>(n) ? old.getSize() : static_cast<int>(n);
    // Each string is duplicated again here, so the saved records can free their own texts when old
    // goes out of scope.
    for (int i = 0; i < keep; ++i)
        _vecDefaultData[i] = old[i];
}

void SarithTextTable::setUserData(const _vlkTrunkStatus* status, _sFontDef::Variant* values,
                                  unsigned long count)
{
    if (!_mapUserData)
        _mapUserData = nuvo::create<UserDataMap>();
    if (!_mapUserDataCount)
        _mapUserDataCount = nuvo::create<UserDataCountMap>();
    // emplace leaves an existing key alone: a second call for the same status keeps the first
    // array until clearUserData runs. Only the pointer is stored, so the array must outlive its
    // entry.
    if (_mapUserData)
        _mapUserData->emplace(status, values);
    if (_mapUserDataCount)
        _mapUserDataCount->emplace(status, static_cast<uint32_t>(count));
}

void SarithTextTable::clearUserData()
{
    // Only the entries go; the value arrays belong to the caller, and the maps stay allocated for
    // the next setUserData.
    if (_mapUserData)
        _mapUserData->clear();
    if (_mapUserDataCount)
        _mapUserDataCount->clear();
}

bool SarithTextTable::postDeserialize(int)
{
    _bDeserialize = true;
    // Maps that setUserData already made are kept, together with their entries.
    if (!_mapUserData)
        _mapUserData = nuvo::create<UserDataMap>();
    if (!_mapUserDataCount)
        _mapUserDataCount = nuvo::create<UserDataCountMap>();
    return true;
}

// The maps go whatever the class-wide flag says (they may have been made on first use); the
// string values go with their records, which own them.
void SarithTextTable::preDestroy()
{
    nuvo::destroy(_mapUserData);
    // With the pointers null again, a later setUserData would make new maps instead of using
    // destroyed ones.
    _mapUserData = nullptr;
    nuvo::destroy(_mapUserDataCount);
    _mapUserDataCount = nullptr;
}

} // namespace sarith_text_table_morvane
