#pragma once
// A named list of texts and of typed default values that a layout carries as a resource: the text
// modules pick a text by index and the text-box modules fill its variables from the defaults, or
// from values the program recorded for the module's trunk. A reflected class of its own library
// "sarith_text_table_morvane" (version 1000 only).
//
// Ownership: every string-typed default value is a heap text owned by the record that holds it;
// copies (getDefaultData, setDefaultData, field copies, resizes) duplicate the text, so no text is
// shared, released twice or lost. Indices outside a table read as an empty text or a type-0
// record and writes to them are ignored.

#include "core/morvane/LibraryBase.h"
#include "core/morvane/Reflection.h"
#include "core/morvane/String.h"
#include "text/Lib_sFontDef.h"

#include <cstdint>
#include <map>

struct _vlkTrunkStatus;

namespace morvane {
class PrimitiveOperator;
} // namespace morvane

namespace sarith_text_table_morvane {

class Libsarith_text_table_morvane : public morvane::LibraryBase
{
    MORVANE_LIBRARY(Libsarith_text_table_morvane)

public:
    static constexpr int kVersion = 1000;
    // Below this object-system version the library refuses to start ("obsolete system!").
    static constexpr int _sysVersion = 0x10000;
};

// One text: stream form u32 id, then the text as a string (u16 length counting the zero).
struct SarithText
{
    uint32_t id = 0;
    morvane::String text;
};

// One default value of a text variable: stream form u32 id, then the variant (s32 type; for 0
// and 1 a 32-bit integer, 2 a float, 3 a string; other types nothing more).
class DefaultData
{
public:
    uint32_t id = 0;
    _sFontDef::Variant value;

    DefaultData() = default;
    DefaultData(const DefaultData& other);
    DefaultData& operator=(const DefaultData& other);
    ~DefaultData();

    // Makes the value a string owning a copy of text (null gives the empty text).
    void setString(const char* text);
    // Drops an owned text; the value becomes type 0, value 0.
    void clear();
};

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const SarithText& entry);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, SarithText& entry);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const DefaultData& entry);
// A type-3 value read becomes an owned text of at least one byte; an unknown type reads as
// kTYPE_MAX and keeps the value word as it was.
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, DefaultData& entry);

// Key of the user-data maps: a trunk's status record, compared by address.
using UserDataMap = std::map<const _vlkTrunkStatus*, _sFontDef::Variant*>;
using UserDataCountMap = std::map<const _vlkTrunkStatus*, uint32_t>;

// clang-format off
#define SarithTextTable_FIELDS(F)                                                                  \
    F(ARRAY, sarith_text_table_morvane::SarithText, _vecText, "SarithText", 1)                     \
    F(ARRAY, sarith_text_table_morvane::DefaultData, _vecDefaultData, "DefaultData", 1)            \
    F(TEXT, _strName, 1)
// clang-format on

class SarithTextTable : public morvane::Object
{
    MORVANE_CLASS(sarith_text_table_morvane, SarithTextTable, morvane::Object,
                  Libsarith_text_table_morvane)

public:
    // Made on first use (setUserData) or by postDeserialize; owned by the table.
    UserDataMap* _mapUserData = nullptr;
    UserDataCountMap* _mapUserDataCount = nullptr;

    // Set by the first postDeserialize of any table, never cleared.
    static bool _bDeserialize;

    int getTextCount() const { return _vecText.getSize(); }
    int getDefaultDataCount() const { return _vecDefaultData.getSize(); }

    // Out of range: out gets id 0 and the empty text.
    void getSarithText(unsigned index, SarithText& out) const;
    // Out of range: ignored.
    void setSarithText(unsigned index, const SarithText& in);
    // out becomes a copy, a string value duplicated; out of range: id 0, type 0, value 0.
    void getDefaultData(int index, DefaultData& out) const;
    // The record becomes a copy of in (a string value duplicated); out of range: ignored.
    void setDefaultData(int index, const DefaultData& in);

    // "int" 0, "uint" 1, "float" 2, "string" 3 (exact case); anything else, null included, 4.
    static int getDefaultDataType(const char* name);

    // Keep the first min(old, n) entries; new entries are empty (id 0).
    void setVectorSize(unsigned n);
    void setDefaultDataVectorSize(unsigned n);

    // Records values (owned by the caller) and count for the trunk status record unless that key
    // is already there; each map decides on its own.
    void setUserData(const _vlkTrunkStatus* status, _sFontDef::Variant* values,
                     unsigned long count);
    // Empties both maps (the layout system binding does this per data instance).
    void clearUserData();

    bool postDeserialize(int version) override;
    void preDestroy() override;
};

} // namespace sarith_text_table_morvane

MORVANE_VALUE_TYPE_EXTERN(sarith_text_table_morvane::SarithText)
MORVANE_VALUE_TYPE_EXTERN(sarith_text_table_morvane::DefaultData)
