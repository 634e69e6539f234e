// Fuzz target: model index files from memory for paths of several lengths, then look-ups around
// every stretch and beyond the path. Checked: a refused input adds no stretch, stretches are
// sorted, each covers first to last with first <= last, there is never more than one per number,
// and every look-up gives a stretch number below the count of numbers with a position in [0, 1].
#include "course/cPathModelIndexer.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using fuzzsupport::check;

void ask(const cPathModelIndexer& indexer, unsigned long index, size_t numbers)
{
    unsigned long model = 0;
    float position = -1.0f;
    indexer.getModelIndex(index, model, position);
    check(position >= 0.0f && position <= 1.0f);
    check(indexer.getBlocks().empty() ? model == 0 : model < numbers);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const std::vector<uint32_t> numbers = cPathModelIndexer::readNumbers(text, size);
    check(numbers.size() <= size);
    uint32_t largest = 0;
    for (uint32_t n : numbers)
        largest = n > largest ? n : largest;

    for (unsigned long points : {0ul, 1ul, 500ul, (unsigned long)largest + 1, 0xFFFFFFFFul,
                                 0x100000000ul}) {
        cPathModelIndexer indexer;
        if (!indexer.initializeFromMemory(points, text, size)) {
            check(indexer.getBlocks().empty());
            ask(indexer, 0, 1);
            continue;
        }
        const std::vector<cPathModelIndexer::Block>& blocks = indexer.getBlocks();
        check(!blocks.empty() && blocks.size() <= numbers.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            check(blocks[i].first <= blocks[i].last);
            if (i > 0)
                check(blocks[i - 1].last < blocks[i].first);
        }
        for (size_t i = 0; i < blocks.size() && i < 256; ++i) {
            for (uint64_t at : {uint64_t(blocks[i].first) - 1, uint64_t(blocks[i].first),
                                uint64_t(blocks[i].first) + 1, uint64_t(blocks[i].last),
                                uint64_t(blocks[i].last) + 1})
                ask(indexer, (unsigned long)at, numbers.size());
        }
        for (unsigned long at : {0ul, points, points - 1, 0xFFFFFFFFul, 0x100000000ul, ~0ul})
            ask(indexer, at, numbers.size());
    }
    return 0;
}
