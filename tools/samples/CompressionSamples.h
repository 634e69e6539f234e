#pragma once
// Deterministic sample data for the compression tests and benchmarks: a text-like mix (words of
// skewed frequency, numbers, punctuation and line breaks, as in settings files and tables) and a
// mesh-like float array (interleaved position, normal and texture coordinate of a smooth
// surface). Same seed, same bytes, on every machine.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace samples {

// Small xorshift generator: the data must not depend on the standard library's engines.
struct Random
{
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // 0 to n - 1.
    uint32_t below(uint32_t n)
    {
        return static_cast<uint32_t>((static_cast<uint64_t>(next()) * n) >> 32);
    }
};

inline std::vector<uint8_t> makeTextLike(size_t size, uint32_t seed = 1)
{
    static const char* const kWords[] = {
        "the",          "car",    "course",   "node",     "scene",   "time",     "race",
        "rival",        "of",     "and",      "to",       "in",      "texture",  "shader",
        "camera",       "light",  "position", "rotation", "speed",   "gear",     "engine",
        "player",       "card",   "record",   "data",     "file",    "archive",  "stream",
        "object",       "class",  "field",    "value",    "index",   "count",    "name",
        "type",         "width",  "height",   "format",   "version", "left",     "right",
        "front",        "rear",   "wheel",    "tyre",     "brake",   "steering", "mountain",
        "road",         "night",  "wet",      "reverse",  "ghost",   "replay",   "attract",
        "shop",         "tuning", "parts",    "colour",   "is",      "a",        "with",
        "for",          "on",     "at",       "from",     "by",      "Graphics", "Network",
        "DebugSetting",
    };
    constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
    static const char kPunctuation[] = {' ', ' ', ' ', ' ',  ' ',  ',',
                                        '.', '=', ';', '\n', '\t', '_'};
    Random random(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 32);
    while (out.size() < size) {
        // Squaring a uniform value skews toward the first words, as natural text does.
        const uint32_t u = random.below(kWordCount);
        const uint32_t pick = (u * u) / kWordCount;
        const char* word = kWords[pick];
        out.insert(out.end(), word, word + std::strlen(word));
        if (random.below(8) == 0) {
            const uint32_t number = random.below(random.below(3) == 0 ? 100000 : 100);
            char text[16];
            int n = 0;
            uint32_t v = number;
            do {
                text[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v != 0);
            while (n > 0) {
                out.push_back(static_cast<uint8_t>(text[--n]));
            }
        }
        out.push_back(static_cast<uint8_t>(kPunctuation[random.below(sizeof kPunctuation)]));
    }
    out.resize(size);
    return out;
}

// Vertices of 8 floats (position, normal, texture coordinate) over a gently rolling grid.
inline std::vector<uint8_t> makeMeshLike(size_t size, uint32_t seed = 1)
{
    Random random(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 64);
    const unsigned columns = 256;
    unsigned vertex = 0;
    const float phase = static_cast<float>(random.below(1000)) * 0.001f;
    while (out.size() < size) {
        const float u = static_cast<float>(vertex % columns);
        const float v = static_cast<float>(vertex / columns);
        const float height = 4.0f * std::sin(u * 0.05f + phase) * std::cos(v * 0.03f);
        const float dx = 0.2f * std::cos(u * 0.05f + phase) * std::cos(v * 0.03f);
        const float dz = -0.12f * std::sin(u * 0.05f + phase) * std::sin(v * 0.03f);
        const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
        const float values[8] = {
            u * 0.5f,
            height,
            v * 0.5f,
            -dx / length,
            1.0f / length,
            -dz / length,
            u / static_cast<float>(columns),
            v / static_cast<float>(columns),
        };
        uint8_t bytes[sizeof values];
        std::memcpy(bytes, values, sizeof values);
        out.insert(out.end(), bytes, bytes + sizeof bytes);
        ++vertex;
    }
    out.resize(size);
    return out;
}

inline std::vector<uint8_t> makeRandomBytes(size_t size, uint32_t seed = 1)
{
    Random random(seed);
    std::vector<uint8_t> out(size);
    for (auto& b : out) {
        b = static_cast<uint8_t>(random.next() >> 24);
    }
    return out;
}

} // namespace samples
