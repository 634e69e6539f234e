/*
 * Answers identity requests through an installable callback, substituting the offline shop when it
 * is absent or fails.
 */
#include "player/cShopIdentity.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<cShopIdentity::Provider> g_provider{nullptr};

} // namespace

sShopIdentity sShopIdentity::offline()
{
    sShopIdentity id;
    std::memset(&id, 0, sizeof(id));
    id.placeId = kOFFLINE_PLACE_ID;
    return id;
}

void cShopIdentity::setProvider(Provider provider)
{
    // Release pairs with the acquire in get(), so a thread that sees the provider also sees what
    // was written before it was installed.
    g_provider.store(provider, std::memory_order_release);
}

sShopIdentity cShopIdentity::get()
{
    const Provider provider = g_provider.load(std::memory_order_acquire);
    sShopIdentity id = sShopIdentity::offline();
    // Returns a fresh offline record, discarding anything a failing provider had already filled
    // in.
    if (provider == nullptr || !provider(&id) || id.available == 0) {
        return sShopIdentity::offline();
    }
    // What the provider hands over reaches stored records: it is bounded here once.
    id.shopName[sShopIdentity::kNAME_SIZE - 1] = '\0';
    if (id.region >= 47) {
        id.region = 0;
    }
    id.available = 1;
    return id;
}
