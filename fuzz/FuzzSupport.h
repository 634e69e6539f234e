#pragma once
// What the fuzz targets share: the failure check, and the start of the object system before the
// first input. The start keeps diagnoses quiet (initializeSystem installs its own handler, so the
// quiet one is set again after it); a fuzzing run has no use for them, and they would drown a
// finding's report.
#include "core/morvane/ClassObject.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzsupport {

// A failed check is a finding: the fuzzer stops on the trap and keeps the input.
inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline void quiet(nuvo::ErrorLevel, const char*) {}

// Starts the object system with diagnoses quiet. Each target calls it once, from its own one-time
// set-up, since one driver program links every target.
inline void startObjectSystem()
{
    nuvo::Platform::setDiagnosisHandler(&quiet);
    morvane::System::initializeSystem(0, nullptr);
    nuvo::Platform::setDiagnosisHandler(&quiet);
}

// Traps unless every class is registered: without them every input would be a plain refusal,
// and the target would fuzz nothing.
inline void requireClasses(std::initializer_list<const morvane::ClassObject*> classes)
{
    for (const morvane::ClassObject* classObject : classes)
        check(morvane::ClassObject::isReady(classObject));
}

// Sends what the code under test prints (its refusals and their reasons) nowhere.
inline void silenceOutput()
{
    static FILE* sink = std::fopen("/dev/null", "w");
    if (sink)
        nuvo::Platform::setOutputStream(sink);
}

// A new folder "<stem>_XXXXXX" under TMPDIR (else /tmp), removed with all it holds when the run
// ends: a fuzzing run writes its inputs there, and run after run they would pile up. Empty when
// no folder could be made.
inline std::string scratchFolder(const char* stem)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + stem + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    // Never destroyed, so the removal at exit finds it whatever ran down before.
    static std::vector<std::string>* const made = [] {
        std::atexit([] {
            for (const std::string& folder : *made) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
        return new std::vector<std::string>;
    }();
    made->push_back(pattern);
    return pattern;
}

// An input read front to back, little-endian. Past its end every byte reads as the fill, so a
// short input still runs to the end of what the target does with it.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size, uint8_t fill = 0) : _data(data), _size(size), _fill(fill)
    {
    }

    bool more() const { return _at < _size; }
    size_t offset() const { return _at; }
    void skip(size_t n) { _at += n < _size - _at ? n : _size - _at; }

    uint8_t byte() { return _at < _size ? _data[_at++] : _fill; }
    uint16_t u16()
    {
        const uint16_t low = byte();
        return uint16_t(low | uint16_t(byte()) << 8);
    }
    uint32_t u32()
    {
        // Shifts rather than a byte array: g++ 12 at -O3 took the array's range loop for a write
        // past its end.
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= uint32_t(byte()) << (8 * i);
        return w;
    }
    float f32()
    {
        const uint32_t w = u32();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    // n bytes into out, the fill past the end.
    void fill(char* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = char(byte());
    }
    // Up to n bytes, fewer where the input ends.
    std::string take(size_t n)
    {
        const size_t count = n < _size - _at ? n : _size - _at;
        std::string out(reinterpret_cast<const char*>(_data + _at), count);
        _at += count;
        return out;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
    uint8_t _fill;
};

} // namespace fuzzsupport
