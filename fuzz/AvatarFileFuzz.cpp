// Fuzz target: avatar files of any bytes. The first 14 bytes choose the seven part ids, the rest
// is the file; every build (player and mannequin form) must give an empty portrait or a whole
// canvas, and the card copy is always 256 x 256.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "player/card/AvatarBuilder.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 14)
        return 0;
    long ids[7];
    for (int i = 0; i < 7; ++i)
        ids[i] = long(int16_t(uint16_t(data[2 * i] | data[2 * i + 1] << 8)));
    avatar::sortParts(ids);
    for (bool defaultBody : {false, true}) {
        AVATAR_CATALOGUE catalogue;
        std::memset(&catalogue, 0, sizeof catalogue);
        for (int i = 0; i < 7; ++i)
            catalogue.ids[i] = int32_t(ids[i]);
        const std::vector<uint32_t> portrait =
            avatar::build(data + 14, size - 14, catalogue, avatar::kBACKGROUND, defaultBody);
        check(portrait.empty() || portrait.size() == 65536 || portrait.size() == 16384);
        check(avatar::convert2bw(portrait).size() == 65536);
    }
    return 0;
}
