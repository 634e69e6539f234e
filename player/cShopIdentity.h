#pragma once
// The shop's identity as the network service knows it: its name, place id, region and
// availability. The player data asks it for new records and issued cards; the network layer,
// which sits above the player data, installs the provider that answers. Without a provider, or
// while the provider says the service is unavailable, the shop is the offline shop.
#include <cstdint>

struct sShopIdentity
{
    static constexpr uint32_t kOFFLINE_PLACE_ID = 0xF000;
    static constexpr int kNAME_SIZE = 64;

    char shopName[kNAME_SIZE]; // Shift-JIS, terminated; empty for the offline shop
    uint32_t placeId;          // kOFFLINE_PLACE_ID while the service is unavailable
    uint32_t value;            // the word the service keeps after the place id
    uint8_t region;            // prefecture index 0 to 46
    uint8_t available;         // 1 while the service is available

    static sShopIdentity offline();
};

class cShopIdentity
{
public:
    // Fills *out and returns true while the service is available; false leaves the offline shop.
    typedef bool (*Provider)(sShopIdentity* out);

    // Installed once at start-up by the network layer (null uninstalls); any thread may ask.
    static void setProvider(Provider provider);
    // The current identity; the offline shop without an available provider. The shop name is
    // always terminated and the region always below 47.
    static sShopIdentity get();
    static bool isAvailable() { return get().available != 0; }
};
