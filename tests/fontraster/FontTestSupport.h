#pragma once
// Helpers of the font engine's tests: an allocator that fails on demand through the engine's
// memory hooks, and fonts built by the writer and opened as the callers open them.
#include "fontraster/CfAccessor.h"
#include "fontraster/OlfFont.h"
#include "fontraster/PIHooks.h"
#include "tools/olfgen/OlfGen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fonttest {

// Counts allocations and fails the n-th one and every later one (failFrom 0: never), or every
// allocation of one size (failSize 0: none). Installed for the lifetime of the object.
class FailingAllocator
{
public:
    explicit FailingAllocator(uint32_t failFrom = 0, size_t failSize = 0)
        : failFrom_(failFrom), failSize_(failSize)
    {
        hooks_ = {alloc, realloc, free, this};
        PISetMemoryHooks(&hooks_);
    }
    ~FailingAllocator() { PISetMemoryHooks(nullptr); }
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    uint32_t calls() const { return calls_; }
    int32_t live() const { return live_; }
    void failFrom(uint32_t n) { failFrom_ = n; }

private:
    bool fails(size_t size)
    {
        ++calls_;
        return (failFrom_ != 0 && calls_ >= failFrom_) || (failSize_ != 0 && size == failSize_);
    }
    static void* alloc(void* user, size_t size)
    {
        FailingAllocator* self = static_cast<FailingAllocator*>(user);
        if (self->fails(size))
            return nullptr;
        void* block = std::malloc(size == 0 ? 1 : size);
        if (block)
            ++self->live_;
        return block;
    }
    static void* realloc(void* user, size_t size, void* block)
    {
        FailingAllocator* self = static_cast<FailingAllocator*>(user);
        if (self->fails(size))
            return nullptr;
        if (!block)
            ++self->live_;
        return std::realloc(block, size == 0 ? 1 : size);
    }
    static void free(void* user, void* block)
    {
        --static_cast<FailingAllocator*>(user)->live_;
        std::free(block);
    }

    tagPIMemoryHooks hooks_;
    uint32_t failFrom_;
    size_t failSize_;
    uint32_t calls_ = 0;
    int32_t live_ = 0;
};

inline std::vector<uint8_t> buildFont(const olfgen::FontSpec& spec,
                                      olfgen::Layout* layout = nullptr)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(olfgen::build(spec, &bytes, &error, layout)) << error;
    return bytes;
}

// A font opened the way the text layer opens one: a memory accessor over the image, the tag,
// the variant's constructor and parse.
struct OpenFont
{
    tagCfMemoryAccessor accessor{};
    fOlfFont* font = nullptr;
    int32_t result = kFgErrGeneral;

    explicit OpenFont(const std::vector<uint8_t>& image)
    {
        ffMemAc_ct(&accessor, image.data(), static_cast<int32_t>(image.size()));
        uint32_t tag = 0;
        ffAcOpen(&accessor.base, 0);
        int32_t count = 4;
        ffAcRead(&accessor.base, &count, &tag);
        ffAcSeek(&accessor.base, 0);
        ffAcClose(&accessor.base);
        font = static_cast<fOlfFont*>(PIAlloc(sizeof(fOlfFont)));
        if (!font) {
            result = kFgErrNoMemory;
            return;
        }
        if (tag == kOlfTag1K) {
            result = fOlf1KFont_ct(font, &accessor.base);
            if (result == kFgErrNone)
                result = fOlf1KFontParse(font, &accessor.base);
        } else if (tag == kOlfTagNormal) {
            result = fOlfFont_ct(font, &accessor.base);
            if (result == kFgErrNone)
                result = fOlfFontParse(font, &accessor.base);
        } else {
            PIFree(font);
            font = nullptr;
        }
    }
    ~OpenFont()
    {
        if (font) {
            font->base.vt->dt(&font->base);
            PIFree(font);
        }
    }
    OpenFont(const OpenFont&) = delete;
    OpenFont& operator=(const OpenFont&) = delete;

    tagCfFont* operator->() { return &font->base; }
};

} // namespace fonttest
