/*
 * Turns a body type and seven part ids into a stored avatar and its portrait. Incoming ids are
 * filtered by isPartID, handed to the avatar builder and then kept in partsId, while the built
 * picture goes into the texture and the card copy. The portrait block is allocated by the first
 * setup and freed by release, so pointers from the getters must not outlive either the avatar or a
 * release.
 */
#include "player/cAvatarData.h"

#include <cstring>
#include <vector>

#include "core/nuvoset/Platform.h"
#include "player/card/AvatarBuilder.h"
#include "player/card/cAvatarItem.h"

struct cAvatarData::sPortrait
{
    AVATAR_CATALOGUE catalogue;
    _sSerial::_sTexture* texture = nullptr;
    std::vector<uint8_t> printImage; // empty: no card copy
};

cAvatarData::cAvatarData() : portrait(nullptr)
{
    init();
}

cAvatarData::cAvatarData(const cAvatarData& other) : type(other.type), portrait(nullptr)
{
    std::memcpy(partsId, other.partsId, sizeof partsId);
}

cAvatarData& cAvatarData::operator=(const cAvatarData& other)
{
    type = other.type;
    // memmove allows self-assignment, where source and target are the same bytes.
    std::memmove(partsId, other.partsId, sizeof partsId);
    return *this;
}

cAvatarData::~cAvatarData()
{
    release();
}

void cAvatarData::init()
{
    type = 0;
    for (int32_t& id : partsId)
        id = 0;
}

void cAvatarData::release()
{
    if (portrait == nullptr)
        return;
    avatar::destroyTexture(portrait->texture);
    delete portrait;
    // Cleared so that the destructor can follow an explicit release without freeing twice.
    portrait = nullptr;
}

void cAvatarData::sortPartsID(long* ids)
{
    avatar::sortParts(ids);
}

// With a list of 100 items, ids 0 to 99 pass; only bit 0 of the type picks the list.
bool cAvatarData::isPartID(long bodyType, long id)
{
    return id >= 0 && id < cAvatarItem::list(int(bodyType & 1)).count;
}

bool cAvatarData::setup(long newType, const long* ids)
{
    const long bodyType = newType & 1;
    // Starts as no parts: a null ids gives an empty avatar, and a refused id leaves 0 in its slot.
    long sorted[kNUM_PARTS] = {};
    for (int i = 0; ids != nullptr && i < kNUM_PARTS; ++i) {
        // An id beyond the item list names nothing the game offers: a damaged card or record.
        if (isPartID(bodyType, ids[i])) {
            sorted[i] = ids[i];
            continue;
        }
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "[avatar] part id %ld refused\n", ids[i]);
    }
    if (portrait == nullptr)
        portrait = new sPortrait;
    if (portrait->texture == nullptr)
        portrait->texture = avatar::createEmptyTexture();
    // Emptied before the build, so a failed build cannot leave the previous avatar's card copy
    // behind.
    portrait->printImage.clear();
    std::memset(&portrait->catalogue, 0, sizeof portrait->catalogue);

    const std::vector<uint32_t> built = avatar::buildAvatar(int(bodyType), sorted, portrait->catalogue);
    for (int i = 0; i < kNUM_PARTS; ++i)
        partsId[i] = int32_t(sorted[i]);
    type = int32_t(bodyType);
    if (built.empty()) {
        // No good file: the texture shows nothing rather than the previous avatar.
        avatar::clearTexture(portrait->texture);
    } else {
        avatar::renderAvatar(portrait->texture, built);
        portrait->printImage = avatar::convert2bw(built);
    }
    return portrait->texture != nullptr;
}

bool cAvatarData::setup()
{
    // Widened one by one, since long and int32_t may differ in size.
    long ids[kNUM_PARTS];
    for (int i = 0; i < kNUM_PARTS; ++i)
        ids[i] = partsId[i];
    return setup(type, ids);
}

// Asking for id 0 tells whether a slot is empty.
bool cAvatarData::havePartsID(uint16_t id) const
{
    for (int32_t p : partsId)
        if (p == int32_t(id))
            return true;
    return false;
}

const char* cAvatarData::getLayerName(long i) const
{
    if (portrait == nullptr || i < 0 || i >= kNUM_PARTS
        || portrait->catalogue.entry[i].pictureOffset < 0)
        return "";
    return portrait->catalogue.entry[i].name;
}

_sSerial::_sTexture* cAvatarData::getTexture() const
{
    return portrait != nullptr ? portrait->texture : nullptr;
}

const uint8_t* cAvatarData::getPrintImage() const
{
    return portrait != nullptr && !portrait->printImage.empty() ? portrait->printImage.data()
                                                                : nullptr;
}
