#pragma once
// The network configuration the database server hands the cabinet: a short list of values, of
// which the cabinet uses the server mode (it picks the <n> of the server address keys) and the
// interim-card flag. Until a reply arrives, and after setDefaultSetting, every value is 0.
#include <cstdint>

class cNetConfig
{
public:
    enum : int32_t {
        kVALUE_COUNT = 8,
        kSERVER_MODE_MAX = 5,
    };

    // The values as received (value 1 kept unchanged; nothing of ours reads it).
    int32_t _anValue[kVALUE_COUNT] = {};
    // 0-5: value 0 - 1, clamped.
    int32_t _nServerMode = 0;
    // Value 3 == 1 sets it (another value leaves it); the card purchase sequence also writes it.
    uint8_t _ucInterimCard = 0;

    // Takes the reply's values; `count` of them are read (at most kVALUE_COUNT), the rest count
    // as 0. Null values: no value read.
    void applySetting(const long* values, int32_t count = kVALUE_COUNT);
    // Every value 0; clears the interim-card flag.
    void setDefaultSetting();

    int32_t getServerMode() const { return _nServerMode; }
    bool isInterimCard() const { return _ucInterimCard != 0; }
};
