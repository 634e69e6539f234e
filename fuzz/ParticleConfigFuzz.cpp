// Fuzz target: any bytes as ParticleConfig.dat. Checked: the smoke records stay enabled, the
// tables keep their defaults unless a whole element of the right size was read, and a second
// read of the same bytes gives the same tables.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "ui/race/particles/cParticleConfig.h"

namespace {

using fuzzsupport::check;

bool same(const cParticleConfig& a, const cParticleConfig& b)
{
    for (uint32_t i = 0; i < cParticleConfig::SMOKE_CONFIG_NUMBER; ++i)
        if (std::memcmp(&a.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i)),
                        &b.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i)),
                        sizeof(cParticleConfig::sSmokeConfig)))
            return false;
    for (uint32_t i = 0; i < cParticleConfig::SPARK_CONFIG_NUMBER; ++i)
        if (std::memcmp(&a.getSparkConfig(cParticleConfig::SPARK_CONFIG_ID(i)),
                        &b.getSparkConfig(cParticleConfig::SPARK_CONFIG_ID(i)),
                        sizeof(cParticleConfig::sSparkConfig)))
            return false;
    for (uint32_t i = 0; i < cParticleConfig::WAYSIDE_CONFIG_NUMBER; ++i)
        if (std::memcmp(&a.getWaysideConfig(cParticleConfig::WAYSIDE_CONFIG_ID(i)),
                        &b.getWaysideConfig(cParticleConfig::WAYSIDE_CONFIG_ID(i)),
                        sizeof(cParticleConfig::sWaysideConfig)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cParticleConfig a, b, defaults;
    a.initialize();
    b.initialize();
    defaults.initialize();
    a.deserialize(data, size);
    b.deserialize(data, size);
    check(same(a, b));
    for (uint32_t i = 0; i < cParticleConfig::SMOKE_CONFIG_NUMBER; ++i)
        check(a.getSmokeConfig(cParticleConfig::SMOKE_CONFIG_ID(i)).enabled);
    // Fewer than one header and one element: nothing can change.
    if (size < 9 + 36)
        check(same(a, defaults));
    return 0;
}
