#pragma once
// An INI-like settings registry: section headers in square brackets, each followed by lines of a
// key, an equals sign and a value, parsed into a fixed 4096-byte pool of section and key records.
// Records link to each other by their offset in the pool, so the pool holds the same number of
// records whatever the width of a pointer.
#include <cstdint>

class _sRegistry
{
public:
    enum { kPOOL_SIZE = 4096, kMAX_TOKEN = 255, kMAX_KEY_NAME = 63 };

    // Records inside the pool; handles only, never dereferenced.
    struct Section;
    struct Key;

    class Tokenizer
    {
    public:
        enum TOKEN {
            TOKEN_OPEN = 1,   // [
            TOKEN_CLOSE = 2,  // ]
            TOKEN_EQUAL = 3,  // =
            TOKEN_WORD = 4,   // a run of ASCII letters and digits
            TOKEN_STRING = 5, // text between double quotes
            TOKEN_END = 6,
            TOKEN_ERROR = 7,
        };

        explicit Tokenizer(const char* text);
        TOKEN next();
        // The text of the last word or string (at most 255 characters kept).
        const char* getToken() const { return strToken; }

    private:
        const char* pText;
        char strToken[kMAX_TOKEN + 1];
    };

    class Parser
    {
    public:
        Parser();
        // Runs the state machine over the tokenizer; the end token stops it without reaching a
        // state handler. True unless it ended in the error state.
        bool parse(_sRegistry* registry, Tokenizer* tokenizer);
        // One token through the handler of the current state.
        void step(Tokenizer::TOKEN token, const char* text);
        int getState() const { return slState; }

    private:
        int slState; // 0 start ... 6 end, 7 error
        _sRegistry* pRegistry;
        Section* pSection;
        char strKey[kMAX_KEY_NAME + 1];
    };

    _sRegistry();

    // Parses a terminated text; true unless the parse ended in the error state. Records added
    // before an error stay.
    bool _parse(const char* text);

    Section* findSection(const char* name);
    // The existing section of that name, or a new one; null for a null name or a full pool.
    Section* getSection(const char* name);
    Key* findKeyValue(Section* section, const char* key);
    // False when the key exists in the section already, or the pool is full.
    bool addKeyValue(Section* section, const char* key, const char* value);
    // The value text, or null when the section or the key does not exist.
    const char* _getValue(const char* section, const char* key);

    const char* getSectionName(const Section* section) const;
    const char* getKeyName(const Key* key) const;
    const char* getKeyValue(const Key* key) const;
    uint32_t getUsedSize() const { return ulUsed; }
    uint32_t getCapacity() const { return ulCapacity; }

    static _sRegistry _globalRegistry;

private:
    // Places a record of size bytes at the used count rounded up to 4; 0 when it does not fit (the
    // root section owns offset 0, so 0 never names a placed record).
    uint32_t place(uint32_t size);
    uint32_t offsetOf(const void* record) const;
    uint32_t readWord(uint32_t offset) const;
    void writeWord(uint32_t offset, uint32_t value);

    unsigned char* pPool;
    uint32_t ulCapacity;
    uint32_t ulUsed;
    alignas(8) unsigned char pool[kPOOL_SIZE];
};
