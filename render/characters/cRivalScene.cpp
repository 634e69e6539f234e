/*
 * Builds a cast of characters from a settings file, creates and draws their models, and shares one
 * texture database among characters with the same key. The settings must be read first, because
 * creation finds a character by looking its name up in the table filled then. That table and the
 * list of shared resources run in parallel, so one index serves both, and a reference count
 * decides when a texture database goes. Four edge transparency values are kept for the whole
 * scene, passed along at every draw, and can be loaded from or saved to a small binary file.
 */
#include "render/characters/cRivalScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/base/cFileUtil.h"
#include "app/base/cSettingFile.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sState.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/shaders/cShaderGroupManager.h"

// The cast: the story's people (ids 0 to 22), then the lighting variants of the first eight
// for night and tunnel scenes.
const char* const cRivalScene::kCHARACTER_KEYS[kCHARACTER_IDS] = {
    "CAST00",       "CAST01",       "CAST02",       "CAST03",       "CAST04",       "CAST05",
    "CAST06",       "CAST07",       "CAST08",       "CAST09",       "CAST10",       "CAST11",
    "CAST12",       "CAST13",       "CAST14",       "CAST15",       "CAST16",       "CAST17",
    "CAST18",       "CAST19",       "CAST20",       "CAST21",       "CAST22",       "CAST00_LIGHT",
    "CAST01_LIGHT", "CAST02_LIGHT", "CAST03_LIGHT", "CAST04_LIGHT", "CAST05_LIGHT", "CAST06_LIGHT",
    "CAST07_LIGHT",
};

namespace {

struct SettingField
{
    const char* key;
    // Byte offset of the path array from the start of CharacterData, so that one loop can fill all
    // the paths.
    size_t offset;
};

// The six path keys of a character's section and where each goes.
const SettingField kCharacterFields[] = {
    {"BodyModelData", offsetof(cRivalScene::CharacterData, bodyModelPath)},
    {"FaceModelData", offsetof(cRivalScene::CharacterData, faceModelPath)},
    {"EdgeFlagData", offsetof(cRivalScene::CharacterData, edgeFlagPath)},
    {"EdgeData", offsetof(cRivalScene::CharacterData, edgeDataPath)},
    {"TextureData", offsetof(cRivalScene::CharacterData, textureDataPath)},
    {"TextureTable", offsetof(cRivalScene::CharacterData, textureTablePath)},
};

// Cut to the field, always terminated.
void copyField(char* out, size_t size, const char* text)
{
    // snprintf ends the text within size even when it has to cut it, and a null text becomes an
    // empty field.
    std::snprintf(out, size, "%s", text ? text : "");
}

} // namespace

void cRivalScene::initialize(const char* settingsPath)
{
    cSettingFile settings;
    if (!settingsPath || !settings.load(settingsPath)) {
        cRenderer::outputDebugString("<cRivalScene> %s cannot be read: no cast\n",
                                     settingsPath ? settingsPath : "");
        return;
    }
    initialize(settings);
}

void cRivalScene::initialize(const cSettingFile& constSettings)
{
    // The walks of the settings file are not const; the file itself is not changed.
    cSettingFile& settings = const_cast<cSettingFile&>(constSettings);
    const char* shadow = settings.getValue("SHADOW", "Model");
    // A null or empty path skips the load and ends in the same message as a failed one. Characters
    // can still be created then, only without a circle shadow.
    m_pShadow = shadow && *shadow ? cFileUtil::createSceneDatabaseFromFile(shadow) : nullptr;
    if (m_pShadow) {
        m_pShadow->deleteTextureFile();
        for (int32_t i = 0; i < m_pShadow->state.getSize(); ++i) {
            _sSerial::_sState* s = m_pShadow->state[i];
            if (!s)
                continue;
            s->shaderName.set("cstmPT_A");
            s->alphaRef = 0;
            if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
                groups->attachShaderGroup(s, nullptr);
        }
    } else {
        cRenderer::outputDebugString("<cRivalScene> shadow model %s does not load: no circle "
                                     "shadows\n",
                                     shadow ? shadow : "");
    }
    SETTING_ENTRY* order = settings.openList("CharacterOrder");
    if (!order) {
        cRenderer::outputDebugString("<cRivalScene> no CharacterOrder section: no cast\n");
        return;
    }
    // The list is its own cursor: the loop advances order->current up to order->end, and the list
    // object is deleted by hand afterwards.
    for (; order->current != order->end; ++order->current) {
        const char* key = order->current->value;
        // An overlong key is skipped, not cut, since a cut name would no longer match the full key
        // in the strcmp lookups.
        if (std::strlen(key) >= kNAME_CHARS) {
            cRenderer::outputDebugString("<cRivalScene> character key of %zu characters skipped\n",
                                         std::strlen(key));
            continue;
        }
        // Only reported: the entry is still added to the table and the loop goes on.
        if (!settings.searchCategory(key))
            cRenderer::outputDebugString("<cRivalScene> character %s has no section\n", key);
        auto* data = new CharacterData;
        std::memset(data, 0, sizeof *data);
        copyField(data->name, sizeof data->name, key);
        // Each write is bounded by kPATH_CHARS and not by the field's own size, so a field added
        // to kCharacterFields must be an array of at least that many characters.
        for (const SettingField& field : kCharacterFields)
            copyField(reinterpret_cast<char*>(data) + field.offset, kPATH_CHARS,
                      settings.getValue(key, field.key));
        m_table.push_back(data);
    }
    delete order;
    // One empty slot per table entry, under the same index. Texture databases are loaded when a
    // character first needs them, not here.
    m_resources.assign(m_table.size(), nullptr);
}

void cRivalScene::destroy()
{
    // This must come before the table is emptied, because the release finds its slot by name
    // through m_table. Force drops each resource whatever its count. A key listed twice does no
    // harm: both names lead to the first slot, which is already null the second time.
    for (const CharacterData* data : m_table)
        releaseSharedResource(data->name, true);
    m_resources.clear();
    for (CharacterData* data : m_table)
        delete data;
    m_table.clear();
    // These models are destroyed directly and not through releaseCharacter, as their shared
    // resources are already gone.
    for (cCharacterModel* c : m_characters) {
        c->destroy();
        delete c;
    }
    m_characters.clear();
    if (m_pShadow) {
        // The shader groups are detached while the states still exist, so before the database is
        // destroyed.
        for (int32_t i = 0; i < m_pShadow->state.getSize(); ++i)
            if (m_pShadow->state[i] && cRenderer::shaderGroupManager())
                cRenderer::shaderGroupManager()->detachShaderGroup(m_pShadow->state[i]);
        m_pShadow->destroy();
        m_pShadow = nullptr;
    }
}

int32_t cRivalScene::indexOfKey(const char* key) const
{
    // A null key never enters the loop and gives -1. With duplicate names the first entry wins.
    for (size_t i = 0; key && i < m_table.size(); ++i)
        if (std::strcmp(m_table[i]->name, key) == 0)
            return int32_t(i);
    return -1;
}

int32_t cRivalScene::getCharacterDataIndex(const char* key) const
{
    return indexOfKey(key);
}

cCharacterModel* cRivalScene::createCharacter(const CharacterData* data, bool visible)
{
    // The check is by name, so data need not point into the table. The model paths are then taken
    // from data itself, but the textures from the table entry of that name.
    if (!data || indexOfKey(data->name) < 0) {
        cRenderer::outputDebugString("<cRivalScene> no such character\n");
        return nullptr;
    }
    // Takes one reference for this character. It is given back below if the model fails to
    // initialize, otherwise by releaseCharacter.
    SharedResource* resource = createSharedResource(data->name);
    auto* character = new cCharacterModel;
    if (!character->initialize(data->name, resource ? resource->textureDatabase : nullptr,
                               data->bodyModelPath, data->faceModelPath, data->edgeFlagPath,
                               data->edgeDataPath, data->textureTablePath, true)) {
        character->destroy();
        delete character;
        releaseSharedResource(data->name, false);
        return nullptr;
    }
    character->setEnableVisible(visible);
    // All characters are given the same first shape of the shadow model, so m_pShadow has to stay
    // loaded while they are in use.
    if (m_pShadow && m_pShadow->shapeHeader.getSize() > 0)
        character->appendCircleShadow(m_pShadow->shapeHeader[0]);
    m_characters.push_back(character);
    return character;
}

cCharacterModel* cRivalScene::createCharacter(const char* key, bool visible)
{
    if (!key || std::strlen(key) >= kNAME_CHARS)
        return nullptr;
    const int32_t index = indexOfKey(key);
    return index < 0 ? nullptr : createCharacter(m_table[size_t(index)], visible);
}

cCharacterModel* cRivalScene::createCharacter(CHARACTER_ID id, bool visible)
{
    // The id only selects a key, which must also be in the loaded table: id 23 gives CAST00_LIGHT,
    // and the result is null if the settings do not list it.
    return id < kCHARACTER_IDS ? createCharacter(kCHARACTER_KEYS[id], visible) : nullptr;
}

void cRivalScene::releaseCharacter(cCharacterModel* character)
{
    // A pointer that this scene did not create, or has already released, is not in the list and is
    // ignored without being dereferenced.
    auto it = std::find(m_characters.begin(), m_characters.end(), character);
    if (it == m_characters.end())
        return;
    // The name is read from the character, so this has to happen before it is deleted.
    releaseSharedResource(character->getCharacterName(), false);
    m_characters.erase(it);
    character->destroy();
    delete character;
}

cRivalScene::SharedResource* cRivalScene::createSharedResource(const char* key)
{
    const int32_t index = indexOfKey(key);
    if (index < 0)
        return nullptr;
    // A reference to the vector's element, so that assigning to slot below stores the new resource
    // in m_resources.
    SharedResource*& slot = m_resources[size_t(index)];
    if (slot) {
        ++slot->references;
        return slot;
    }
    slot = new SharedResource;
    slot->references = 1;
    const char* path = m_table[size_t(index)]->textureDataPath;
    // The slot is kept even when there is no path or the load fails. Later characters of this key
    // then share the null database, and the load is not tried again until the last reference is
    // released.
    if (*path) {
        slot->textureDatabase = cFileUtil::createSceneDatabaseFromFile(path);
        if (slot->textureDatabase) {
            slot->textureDatabase->deleteTextureFile();
            ++m_ulTextureLoads;
        } else {
            cRenderer::outputDebugString("<cRivalScene> texture database %s of %s does not load: "
                                         "no expression textures\n",
                                         path, key);
        }
    }
    return slot;
}

void cRivalScene::releaseSharedResource(const char* key, bool force)
{
    const int32_t index = indexOfKey(key);
    if (index < 0 || size_t(index) >= m_resources.size() || !m_resources[size_t(index)])
        return;
    SharedResource*& slot = m_resources[size_t(index)];
    // With two characters of one key the count is 2: the first release leaves 1 and returns, the
    // second reaches 0 and frees. Force frees at any count.
    if (--slot->references > 0 && !force)
        return;
    if (slot->textureDatabase)
        slot->textureDatabase->destroy();
    delete slot;
    // Null marks the slot as not loaded, so the next createSharedResource for this key starts
    // afresh with a count of 1.
    slot = nullptr;
}

void cRivalScene::update()
{
    for (cCharacterModel* c : m_characters)
        c->update();
}

void cRivalScene::draw(uint32_t sceneManagerId)
{
    for (cCharacterModel* c : m_characters)
        c->draw(sceneManagerId, m_fMinimum, m_fMaximum, m_fScale, m_fBias);
}

void cRivalScene::setEdgeTransparencyModifier(float minimum, float maximum, float scale,
                                              float bias)
{
    m_fMinimum = minimum;
    m_fMaximum = maximum;
    m_fScale = scale;
    m_fBias = bias;
}

void cRivalScene::getEdgeTransparencyModifier(float& minimum, float& maximum, float& scale,
                                              float& bias) const
{
    minimum = m_fMinimum;
    maximum = m_fMaximum;
    scale = m_fScale;
    bias = m_fBias;
}

bool cRivalScene::deserializeEdgeTransparency(const uint8_t* data, uint64_t size)
{
    // The size is tested before the tag is compared, so a short buffer is never read past its end.
    if (!data || size < kETMF_BYTES || std::memcmp(data, "ETMF", 4) != 0)
        return false;
    float f[4];
    for (int i = 0; i < 4; ++i) {
        // The four floats lie at bytes 8, 12, 16 and 20, little-endian. Bytes 4 to 7, where the
        // writer puts 1, are not checked.
        const uint32_t bits = nuvo::loadLE<uint32_t>(data + 8 + 4 * i);
        std::memcpy(&f[i], &bits, sizeof bits);
    }
    setEdgeTransparencyModifier(f[0], f[1], f[2], f[3]);
    return true;
}

bool cRivalScene::deserializeEdgeTransparency(const char* path)
{
    std::string bytes;
    // Only the first 24 bytes are read; a longer file is read no further.
    FILE* file = path ? cFileUtil::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    uint8_t head[kETMF_BYTES];
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file shorter than the header gives a smaller got and is refused by the size test, leaving
    // the current values unchanged.
    return deserializeEdgeTransparency(head, got);
}

bool cRivalScene::serializeEdgeTransparency(const char* path) const
{
    uint8_t out[kETMF_BYTES];
    std::memcpy(out, "ETMF", 4);
    nuvo::storeLE<uint32_t>(out + 4, 1);
    const float f[4] = {m_fMinimum, m_fMaximum, m_fScale, m_fBias};
    for (int i = 0; i < 4; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &f[i], sizeof bits);
        nuvo::storeLE<uint32_t>(out + 8 + 4 * i, bits);
    }
    // A null path gives false before any file is touched.
    return path && nuvo::HostFile::replace(path, out, sizeof out, true) == nuvo::HostFile::RESULT_OK;
}

void cRivalScene::serializeEdgeDatabase(const char* key)
{
    const int32_t index = indexOfKey(key);
    if (index < 0)
        return;
    const CharacterData* data = m_table[size_t(index)];
    if (!*data->bodyModelPath || !*data->edgeDataPath)
        return;
    // If a live character already uses this key, the count only rises by one and falls back below,
    // so its textures stay loaded.
    SharedResource* resource = createSharedResource(data->name);
    // A temporary model that never joins m_characters, so it is neither updated nor drawn.
    cCharacterModel character;
    if (character.initialize(data->name, resource ? resource->textureDatabase : nullptr,
                             data->bodyModelPath, data->faceModelPath, data->edgeFlagPath,
                             data->edgeDataPath, data->textureTablePath, false))
        character.serializeEdgeDatabase(data->edgeDataPath);
    releaseSharedResource(data->name, false);
    character.destroy();
}

void cRivalScene::serializeEdgeDatabase()
{
    for (size_t i = 0; i < m_table.size(); ++i)
        serializeEdgeDatabase(m_table[i]->name);
}
