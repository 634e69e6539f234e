// Fuzz target: corner files from memory and the corner look-ups on them, then saved and read again
// from the file. Checked: a read table never holds more records than the input, every corner
// returned is one of the table's, and a saved table reads back record for record.
#include "app/base/cCornerSegment.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCornerSegment segment;
    if (!segment.loadFromMemory(data, size)) {
        check(segment.count == 0 && segment.corners == nullptr);
        return 0;
    }
    check(uint64_t(segment.count) * cCornerSegment::kRECORD_BYTES + cCornerSegment::kHEADER_BYTES
          <= size);
    for (long index : {-40000L, -1L, 0L, 1L, 100L, 32767L, 40000L}) {
        for (COURSE_DIRECTION direction : {0, 1, 2}) {
            const cCornerSegment::CORNER* corner = segment.getNextCorner(index, direction);
            if (corner)
                check(corner >= segment.corners && corner < segment.corners + segment.count);
        }
    }

    char path[] = "/tmp/corner_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    close(fd);
    check(segment.save(path));
    cCornerSegment again;
    check(again.load(path));
    unlink(path);
    check(again.count == segment.count);
    check(segment.count == 0
          || std::memcmp(again.corners, segment.corners,
                         size_t(segment.count) * sizeof(cCornerSegment::CORNER))
                 == 0);
    return 0;
}
