#include "engine/system/sRegistry.h"

#include <cstring>

// Record layouts in the pool (all words 32-bit, offsets from the pool start, 0 = none):
//   section: next section, first key, name (terminated)
//   key:     next key, offset of the value text, key name (terminated), value (terminated)
// Each record takes its header, its texts and 3 spare bytes, placed at the used count rounded up
// to a multiple of 4. The root section, with an empty name, is the first record.
namespace {

const uint32_t kHeaderSize = 8;
const uint32_t kSpare = 3;
const uint32_t kRootSize = kHeaderSize + 1 + kSpare; // 12: the first bytes used

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

_sRegistry _sRegistry::_globalRegistry;

_sRegistry::Tokenizer::Tokenizer(const char* text) : pText(text ? text : "")
{
    strToken[0] = '\0';
}

_sRegistry::Tokenizer::TOKEN _sRegistry::Tokenizer::next()
{
    strToken[0] = '\0';
    for (;;) {
        char c = *pText;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pText;
        } else if (c == '#') {
            while (*pText && *pText != '\n')
                ++pText;
        } else {
            break;
        }
    }
    char c = *pText;
    if (c == '\0')
        return TOKEN_END;
    if (c == '[' || c == ']' || c == '=') {
        ++pText;
        return c == '[' ? TOKEN_OPEN : c == ']' ? TOKEN_CLOSE : TOKEN_EQUAL;
    }
    if (isWordChar(c)) {
        size_t n = 0;
        while (isWordChar(*pText)) {
            if (n < kMAX_TOKEN)
                strToken[n++] = *pText;
            ++pText;
        }
        strToken[n] = '\0';
        return TOKEN_WORD;
    }
    if (c == '"') {
        const char* p = pText + 1;
        size_t n = 0;
        while (*p && *p != '"') {
            if (n < kMAX_TOKEN)
                strToken[n++] = *p;
            ++p;
        }
        strToken[n] = '\0';
        if (*p != '"')
            return TOKEN_ERROR;
        pText = p + 1;
        return TOKEN_STRING;
    }
    return TOKEN_ERROR;
}

_sRegistry::Parser::Parser() : slState(0), pRegistry(nullptr), pSection(nullptr)
{
    strKey[0] = '\0';
}

void _sRegistry::Parser::step(Tokenizer::TOKEN token, const char* text)
{
    enum { START, DEF_SECTION1, DEF_SECTION2, SECTION, DEF_KEY1, DEF_KEY2, END, ERROR };
    if (token == Tokenizer::TOKEN_ERROR) {
        slState = ERROR;
        return;
    }
    switch (slState) {
    case START:
        slState = token == Tokenizer::TOKEN_OPEN  ? DEF_SECTION1
                  : token == Tokenizer::TOKEN_END ? END
                                                  : ERROR;
        return;
    case DEF_SECTION1:
        if (token != Tokenizer::TOKEN_WORD) {
            slState = ERROR;
            return;
        }
        pSection = pRegistry->getSection(text);
        slState = DEF_SECTION2;
        return;
    case DEF_SECTION2:
        slState = token == Tokenizer::TOKEN_CLOSE ? SECTION : ERROR;
        return;
    case SECTION:
        if (token == Tokenizer::TOKEN_OPEN) {
            slState = DEF_SECTION1;
        } else if (token == Tokenizer::TOKEN_WORD) {
            std::strncpy(strKey, text, kMAX_KEY_NAME);
            strKey[kMAX_KEY_NAME] = '\0';
            slState = DEF_KEY1;
        } else {
            slState = token == Tokenizer::TOKEN_END ? END : ERROR;
        }
        return;
    case DEF_KEY1:
        slState = token == Tokenizer::TOKEN_EQUAL ? DEF_KEY2 : ERROR;
        return;
    case DEF_KEY2:
        if (token != Tokenizer::TOKEN_WORD && token != Tokenizer::TOKEN_STRING) {
            slState = ERROR;
            return;
        }
        // A repeated key keeps its first value; a full pool skips the key.
        if (pSection && !pRegistry->findKeyValue(pSection, strKey))
            pRegistry->addKeyValue(pSection, strKey, text);
        slState = SECTION;
        return;
    default:
        return;
    }
}

bool _sRegistry::Parser::parse(_sRegistry* registry, Tokenizer* tokenizer)
{
    enum { END = 6, ERROR = 7 };
    pRegistry = registry;
    slState = 0;
    pSection = nullptr;
    while (slState != END && slState != ERROR) {
        Tokenizer::TOKEN token = tokenizer->next();
        if (token == Tokenizer::TOKEN_END)
            break;
        step(token, tokenizer->getToken());
    }
    return slState != ERROR;
}

_sRegistry::_sRegistry() : pPool(pool), ulCapacity(kPOOL_SIZE), ulUsed(kRootSize)
{
    std::memset(pool, 0, sizeof(pool));
}

bool _sRegistry::_parse(const char* text)
{
    enum { END = 6, ERROR = 7 };
    Tokenizer tokenizer(text);
    Parser parser;
    parser.parse(this, &tokenizer);
    // Here the end token, which Parser::parse keeps from the handlers, reaches the current state:
    // a text that ends in the middle of a header or a key is an error.
    if (parser.getState() != END && parser.getState() != ERROR)
        parser.step(Tokenizer::TOKEN_END, "");
    return parser.getState() != ERROR;
}

uint32_t _sRegistry::place(uint32_t size)
{
    uint32_t offset = (ulUsed + 3u) & ~3u;
    if (offset > ulCapacity || ulCapacity - offset < size)
        return 0;
    ulUsed = offset + size;
    return offset;
}

uint32_t _sRegistry::offsetOf(const void* record) const
{
    return uint32_t(static_cast<const unsigned char*>(record) - pPool);
}

uint32_t _sRegistry::readWord(uint32_t offset) const
{
    uint32_t v;
    std::memcpy(&v, pPool + offset, sizeof(v));
    return v;
}

void _sRegistry::writeWord(uint32_t offset, uint32_t value)
{
    std::memcpy(pPool + offset, &value, sizeof(value));
}

const char* _sRegistry::getSectionName(const Section* section) const
{
    return reinterpret_cast<const char*>(section) + kHeaderSize;
}

const char* _sRegistry::getKeyName(const Key* key) const
{
    return reinterpret_cast<const char*>(key) + kHeaderSize;
}

const char* _sRegistry::getKeyValue(const Key* key) const
{
    return reinterpret_cast<const char*>(pPool) + readWord(offsetOf(key) + 4);
}

_sRegistry::Section* _sRegistry::findSection(const char* name)
{
    if (!name)
        return nullptr;
    // The root section (offset 0) comes first, then the others in its next chain.
    uint32_t offset = 0;
    do {
        if (std::strcmp(reinterpret_cast<const char*>(pPool) + offset + kHeaderSize, name) == 0)
            return reinterpret_cast<Section*>(pPool + offset);
        offset = readWord(offset);
    } while (offset != 0);
    return nullptr;
}

_sRegistry::Section* _sRegistry::getSection(const char* name)
{
    if (!name)
        return nullptr;
    if (Section* found = findSection(name))
        return found;
    const uint32_t length = uint32_t(std::strlen(name));
    if (length > ulCapacity)
        return nullptr;
    const uint32_t offset = place(kHeaderSize + length + 1 + kSpare);
    if (offset == 0)
        return nullptr;
    // Linked right after the root section.
    writeWord(offset, readWord(0));
    writeWord(offset + 4, 0);
    std::memcpy(pPool + offset + kHeaderSize, name, length + 1);
    writeWord(0, offset);
    return reinterpret_cast<Section*>(pPool + offset);
}

_sRegistry::Key* _sRegistry::findKeyValue(Section* section, const char* key)
{
    if (!section || !key)
        return nullptr;
    for (uint32_t offset = readWord(offsetOf(section) + 4); offset != 0; offset = readWord(offset))
        if (std::strcmp(reinterpret_cast<const char*>(pPool) + offset + kHeaderSize, key) == 0)
            return reinterpret_cast<Key*>(pPool + offset);
    return nullptr;
}

bool _sRegistry::addKeyValue(Section* section, const char* key, const char* value)
{
    if (!section || !key || !value)
        return false;
    if (findKeyValue(section, key))
        return false;
    const size_t keyLength = std::strlen(key);
    const size_t valueLength = std::strlen(value);
    if (keyLength > ulCapacity || valueLength > ulCapacity)
        return false;
    const uint32_t size = uint32_t(kHeaderSize + keyLength + 1 + valueLength + 1 + kSpare);
    const uint32_t offset = place(size);
    if (offset == 0)
        return false;
    const uint32_t sectionOffset = offsetOf(section);
    const uint32_t valueOffset = uint32_t(offset + kHeaderSize + keyLength + 1);
    // New keys go to the head of their section's list.
    writeWord(offset, readWord(sectionOffset + 4));
    writeWord(offset + 4, valueOffset);
    std::memcpy(pPool + offset + kHeaderSize, key, keyLength + 1);
    std::memcpy(pPool + valueOffset, value, valueLength + 1);
    writeWord(sectionOffset + 4, offset);
    return true;
}

const char* _sRegistry::_getValue(const char* section, const char* key)
{
    Key* found = findKeyValue(findSection(section), key);
    return found ? getKeyValue(found) : nullptr;
}
