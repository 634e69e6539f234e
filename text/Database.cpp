#include "text/Database.h"

#include "core/morvane/MemoryStream.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/StreamAdapterLZW.h"
#include "core/nuvoset/Allocate.h"
#include "text/CodeUtils.h"
#include "text/Glyph.h"
#include "text/Libsarith.h"
#include "text/TextureResource.h"

#include <cstring>

namespace sarith {

MORVANE_CLASS_IMPLEMENT(Database)

namespace {

// The serializer takes a 32-bit length.
constexpr unsigned long kMaxImage = 0xFFFFFFFFul;

bool isCompressedImage(const unsigned char* bytes, unsigned long size)
{
    return size > 3 && bytes[0] == 'Y' && bytes[1] == 'S';
}

} // namespace

Database* Database::accept(morvane::Object* root)
{
    if (!root)
        return nullptr;
    Database* database = dynamicCast(root);
    if (!database) {
        root->unlink();
        return nullptr;
    }
    const char* stored = database->id.getText();
    if (std::strcmp(stored ? stored : "", kID) != 0 || !database->createLookupTable()) {
        database->unlink();
        return nullptr;
    }
    return database;
}

Database* Database::createFromFile(const char* path)
{
    if (!path)
        return nullptr;
    morvane::Object* root = nullptr;
    {
        morvane::Serializer serializer;
        root = serializer.deserialize(path, nullptr);
    }
    return accept(root);
}

Database* Database::createFromMemory(const void* image, unsigned long size)
{
    if (!image || size == 0 || size > kMaxImage)
        return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(image);
    morvane::Object* root = nullptr;
    if (isCompressedImage(bytes, size)) {
        // A wrapper of another version is not ours to guess at.
        if (bytes[2] != kWRAPPER_VERSION)
            return nullptr;
        morvane::MemoryStream* memory = new morvane::MemoryStream;
        memory->initializeReadBuffer(bytes, static_cast<unsigned>(size));
        // The adapter reads and checks the four header bytes, and owns the memory stream.
        morvane::StreamAdapterLZW* adapter = new morvane::StreamAdapterLZW;
        adapter->attach(memory, true);
        adapter->initializeRead();
        {
            morvane::Serializer serializer;
            root = serializer.deserialize(".sfz", adapter);
        }
        delete adapter;
    } else {
        morvane::Serializer serializer;
        root = serializer.deserializeFromMemory(bytes, static_cast<unsigned>(size),
                                                morvane::Serializer::BUFFER_TYPE_AUTO);
    }
    return accept(root);
}

void Database::destroy()
{
    nuvo::destroyArray(lookup_table);
    lookup_table = nullptr;
    unlink();
}

void Database::preDestroy()
{
    // A database whose last reference went without destroy (another holder dropped it last)
    // would otherwise keep its table for ever.
    nuvo::destroyArray(lookup_table);
    lookup_table = nullptr;
}

bool Database::createLookupTable()
{
    const int records = glyph.getSize();
    if (glyph_cnt == 0 || glyph_cnt > records || !glyph.getItems())
        return false;
    // Ascending codes without a gap in the records: every look-up then lands inside the table
    // and the table's index is a record that exists.
    for (int i = 0; i < glyph_cnt; ++i) {
        if (!glyph[i])
            return false;
        if (i > 0 && glyph[i]->code < glyph[i - 1]->code)
            return false;
    }
    const uint16_t first = glyph[0]->code;
    const uint16_t last = glyph[glyph_cnt - 1]->code;
    // All 65,536 codes would need a size that 16 bits cannot hold.
    if (first == 0 && last == 0xFFFF)
        return false;
    const uint16_t size = static_cast<uint16_t>(last - first + 1);
    uint16_t* table = nuvo::createZeroedArray<uint16_t>(size);
    if (!table)
        return false;
    for (int i = 0; i < glyph_cnt; ++i)
        table[glyph[i]->code - first] = static_cast<uint16_t>(i);
    first_code = first;
    last_code = last;
    lookup_size = size;
    lookup_table = table;
    return true;
}

Glyph* Database::getGlyphByUNICODE(uint16_t code) const
{
    if (!lookup_table || code < first_code || code > last_code)
        return nullptr;
    const uint16_t index = lookup_table[code - first_code];
    if (index >= glyph.getSize())
        return nullptr;
    Glyph* record = glyph[index];
    return record && record->code == code ? record : nullptr;
}

Glyph* Database::getGlyphBySJIS(uint16_t code) const
{
    return getGlyphByUNICODE(CodeUtils::convertCharSJIStoUCS2(code));
}

int32_t Database::getKerningAmount(uint16_t first, uint16_t second) const
{
    if (!(flags & kFLAG_KERNING))
        return 0;
    const Glyph* record = getGlyphByUNICODE(first);
    if (!record || record->kerning_info_cnt == 0)
        return 0;
    return record->getKerningAmount(second);
}

} // namespace sarith
