#include "course/cPathModelIndexer.h"

#include "app/base/cFileUtil.h"
#include "core/nuvoset/Platform.h"

#include <algorithm>
#include <string>

cPathModelIndexer::~cPathModelIndexer() = default;

void cPathModelIndexer::destroy()
{
    _blocks.clear();
}

std::vector<uint32_t> cPathModelIndexer::readNumbers(const char* text, size_t size)
{
    std::vector<uint32_t> numbers;
    size_t at = 0;
    while (text && at < size) {
        // One piece: up to and with its '\n', at most kPIECE_BYTES bytes.
        const size_t end = std::min(size, at + kPIECE_BYTES);
        uint32_t value = 0;
        bool digits = false;
        for (; at < end; ++at) {
            const char c = text[at];
            if (c >= '0' && c <= '9') {
                value = value * 10u + uint32_t(c - '0'); // wraps, as unsigned 32-bit does
                digits = true;
            }
            if (c == '\n') {
                ++at;
                break;
            }
        }
        if (digits)
            numbers.push_back(value);
        // The caller refuses more than kMAX_NUMBERS; one more tells it so.
        if (numbers.size() > kMAX_NUMBERS)
            break;
    }
    return numbers;
}

bool cPathModelIndexer::initialize(unsigned long pointCount, const char* fileName)
{
    std::string text;
    const cFileUtil::ReadResult read = fileName
                                           ? cFileUtil::readFile(fileName, kMAX_FILE_BYTES, &text)
                                           : cFileUtil::READ_CANNOT_OPEN;
    if (read != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cPathModelIndexer] %s not read (%s); no model stretches\n",
                               fileName ? fileName : "(null)", cFileUtil::describe(read));
        return false;
    }
    return initializeFromMemory(pointCount, text.data(), text.size(), fileName);
}

bool cPathModelIndexer::initializeFromMemory(unsigned long pointCount, const char* text,
                                             size_t size, const char* what)
{
    // Too large a text is not even scanned.
    const std::vector<uint32_t> a =
        size <= kMAX_FILE_BYTES ? readNumbers(text, size) : std::vector<uint32_t>();
    const size_t n = a.size();
    const bool reversed = n > 1 && a[1] < a[0];
    const char* why = nullptr;
    if (size > kMAX_FILE_BYTES)
        why = "too large";
    else if (n < 2)
        why = "fewer than two numbers";
    else if (n > kMAX_NUMBERS)
        why = "too many numbers";
    else if (pointCount > UINT32_MAX)
        why = "path longer than 32-bit indices reach";
    // Equal neighbours would make an empty stretch, whose position divides by zero; a turn of
    // direction, stretches that overlap.
    for (size_t i = 0; !why && i + 1 < n; ++i) {
        if (reversed ? a[i + 1] >= a[i] : a[i + 1] <= a[i])
            why = "numbers not strictly ascending or descending";
    }
    if (why) {
        nuvo::Platform::printf("[cPathModelIndexer] %s: %s; no model stretches added\n", what,
                               why);
        return false;
    }

    _bReversed = reversed;
    const size_t before = _blocks.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const uint32_t model = uint32_t(i);
        // Strict monotony keeps last >= first.
        _blocks.push_back(reversed ? Block{model, a[i + 1], a[i] - 1}
                                   : Block{model, a[i], a[i + 1] - 1});
    }
    std::stable_sort(_blocks.begin(), _blocks.end(), sortWithPathIndex);
    // The path's tail joins the stretch at the end of the path: the last for an ascending file,
    // stretch 0 for a descending one.
    const uint32_t lastPoint = pointCount > 0 ? uint32_t(pointCount - 1) : 0;
    if (pointCount > 0 && _blocks.size() > before && _blocks.back().last < lastPoint) {
        const uint32_t model = reversed ? 0 : uint32_t(n - 1);
        _blocks.push_back(Block{model, _blocks.back().last + 1, lastPoint});
    }
    return true;
}

void cPathModelIndexer::getModelIndex(unsigned long pathIndex, unsigned long& modelIndex,
                                      float& position) const
{
    modelIndex = 0;
    position = 0.0f;
    if (pathIndex > UINT32_MAX)
        return;
    const uint32_t index = uint32_t(pathIndex);
    // The last block starting at or before index is the only one that can hold it.
    auto after = std::upper_bound(_blocks.begin(), _blocks.end(), index,
                                  [](uint32_t i, const Block& b) { return i < b.first; });
    if (after == _blocks.begin())
        return;
    const Block& block = *(after - 1);
    if (index > block.last)
        return;
    modelIndex = block.modelIndex;
    // In 64 bits: a block may span the whole 32-bit range.
    const uint64_t length = uint64_t(block.last) - block.first + 1;
    const float through = float(index - block.first) / float(length);
    position = _bReversed ? 1.0f - through : through;
}
