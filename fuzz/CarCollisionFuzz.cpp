// Fuzz target: car-to-car collision over up to 8 car boxes of any floats. Input: byte 0, bits 0-2
// the record count - 1 and bit 3 the physics car's step on the first two records; then per record
// 40 bytes: id (int32), half extents, position and angles (3 floats each); then 26 floats for the
// physics car's step: its geometry (11), the opponent's (11), the opponent's last x and z and the
// push x and z. Bytes past the end read 0. Checked: the point list and every hit count stay in
// bounds, every hit names a car of the list, a second run gives the same bytes, a hit count out of
// range is never used as an index, and the push stays a number within its limits.
#include "car/CarCollision.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzzsupport::check;

struct Reader : fuzzsupport::ByteReader
{
    using ByteReader::ByteReader;

    Vector vector()
    {
        const float x = f32(), y = f32();
        return {x, y, f32()};
    }
};

constexpr int kMAX_RECORDS = 8;

void run(CC_Param* records, int count)
{
    CC_Param* list[kMAX_RECORDS];
    for (int i = 0; i < count; ++i)
        list[i] = &records[i];
    CarCollision(list, count);
    check(nbXlist >= 0 && nbXlist <= kCC_MAX_XLIST);
    for (int i = 0; i < count; ++i)
    {
        const CC_Param& p = records[i];
        check(p.nbHit >= 0 && p.nbHit <= kCC_MAX_HIT && p.nbHit <= count - 1);
        for (int h = 0; h < p.nbHit; ++h)
        {
            bool named = false;
            for (int j = 0; j < count; ++j)
                named = named || (j != i && records[j].id == p.hit[h].otherId);
            check(named);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is read above.
    Reader in{data + 1, size - 1};
    const int count = (data[0] & 7) + 1;
    const bool physics = (data[0] & 8) != 0;

    CC_Param records[kMAX_RECORDS];
    std::memset(records, 0, sizeof(records));
    for (int i = 0; i < count; ++i)
    {
        records[i].id = static_cast<int32_t>(in.u32());
        records[i].halfSize = in.vector();
        records[i].pos = in.vector();
        records[i].rot = in.vector();
    }

    CC_Param again[kMAX_RECORDS];
    std::memcpy(again, records, sizeof(records));
    run(records, count);
    run(again, count);
    check(std::memcmp(records, again, sizeof(records)) == 0);

    // A pair whose first hit count is whatever the input says.
    if (count >= 2)
    {
        const int32_t before = again[0].id;
        again[0].nbHit = before;
        again[1].nbHit = 0;
        CarCollision1(&again[0], &again[1]);
        if (before >= 0 && before < kCC_MAX_HIT)
            check(again[0].nbHit == before || again[0].nbHit == before + 1);
        else
            check(again[0].nbHit == before);
        check(again[1].nbHit <= 1);
    }

    if (physics && count >= 2)
    {
        float geometry[2][11];
        for (auto& g : geometry)
            for (float& v : g)
                v = in.f32();
        CC_CarContact state{};
        state.opponentLastX = in.f32();
        state.opponentLastZ = in.f32();
        state.pushX = in.f32();
        state.pushZ = in.f32();
        CAR_GEO ownPrev{}, other{};
        ownPrev.id = static_cast<uint8_t>(records[0].id);
        other.id = static_cast<uint8_t>(records[1].id);
        other.pos = records[1].pos;
        other.rot = records[1].rot;
        CC_Param params[2];
        std::memset(params, 0, sizeof(params));
        for (int step = 0; step < 2; ++step)
        {
            CommonCarCollision(params, &state, &ownPrev, records[0].pos, records[0].rot,
                               geometry[0], &other, geometry[1], true);
            check(state.pushX >= -1.5f && state.pushX <= 1.5f);
            check(state.pushZ >= -1.5f && state.pushZ <= 1.5f);
            check(state.contact == 0 || state.contact == 1);
            check(params[0].nbHit == state.contact);
        }
    }
    return 0;
}
