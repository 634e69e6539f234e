#pragma once
// The cast of the game's character scenes: the character table of a settings file (the callers
// use "./data/CHARACTER/CHARACTER_DATA.ini"), characters made on demand with one texture
// database per character key shared by all its models (reference-counted), the common circle
// shadow, and the four outline transparency modifiers kept in an "ETMF" file. Main thread only.
#include <cstdint>
#include <vector>

namespace _sSerial {
class _sSceneDatabase;
}
class cCharacterModel;
class cSettingFile;

class cRivalScene
{
public:
    static constexpr uint32_t kNAME_CHARS = 128;
    static constexpr uint32_t kPATH_CHARS = 260;
    struct CharacterData
    {
        char name[kNAME_CHARS];
        char bodyModelPath[kPATH_CHARS];
        char faceModelPath[kPATH_CHARS];
        char edgeFlagPath[kPATH_CHARS];
        char edgeDataPath[kPATH_CHARS];
        char textureDataPath[kPATH_CHARS];
        char textureTablePath[kPATH_CHARS];
    };
    struct SharedResource
    {
        _sSerial::_sSceneDatabase* textureDatabase = nullptr;
        int32_t references = 0;
    };
    // The fixed keys of the game's cast; kCHARACTER_KEYS[id] is the entry an id names.
    enum CHARACTER_ID : uint32_t { kCHARACTER_IDS = 31 };
    static const char* const kCHARACTER_KEYS[kCHARACTER_IDS];
    static constexpr uint32_t kETMF_BYTES = 24;

    cRivalScene() = default;
    virtual ~cRivalScene() = default;
    cRivalScene(const cRivalScene&) = delete;
    cRivalScene& operator=(const cRivalScene&) = delete;

    // Reads the table; nothing when the file cannot be read.
    void initialize(const char* settingsPath);
    // The same from a loaded settings file.
    void initialize(const cSettingFile& settings);
    void destroy();

    uint32_t getCharacterDataNumber() const { return uint32_t(m_table.size()); }
    const CharacterData* getCharacterData(uint32_t index) const
    {
        return index < m_table.size() ? m_table[index] : nullptr;
    }
    int32_t getCharacterDataIndex(const char* key) const;

    // Null for an entry not in the table, a key of 128 characters or more, or a character
    // whose body or face does not load.
    cCharacterModel* createCharacter(const CharacterData* data, bool visible);
    cCharacterModel* createCharacter(const char* key, bool visible);
    cCharacterModel* createCharacter(CHARACTER_ID id, bool visible);
    void releaseCharacter(cCharacterModel* character);
    const std::vector<cCharacterModel*>& getCharacters() const { return m_characters; }

    SharedResource* createSharedResource(const char* key);
    void releaseSharedResource(const char* key, bool force);
    const SharedResource* getSharedResource(uint32_t index) const
    {
        return index < m_resources.size() ? m_resources[index] : nullptr;
    }
    // Texture databases loaded so far (each load counts once).
    uint32_t getTextureDatabaseLoadCount() const { return m_ulTextureLoads; }
    _sSerial::_sSceneDatabase* getShadowDatabase() const { return m_pShadow; }

    void update();
    void draw(uint32_t sceneManagerId);

    void setEdgeTransparencyModifier(float minimum, float maximum, float scale, float bias);
    void getEdgeTransparencyModifier(float& minimum, float& maximum, float& scale,
                                     float& bias) const;
    // The four floats of an "ETMF" file (version not checked); false, modifiers kept, on a
    // missing or short file or a wrong magic.
    bool deserializeEdgeTransparency(const char* path);
    bool deserializeEdgeTransparency(const uint8_t* data, uint64_t size);
    // "ETMF", version 1 and the four floats, replacing the file whole.
    bool serializeEdgeTransparency(const char* path) const;

    // Builds each entry's outline from its triangles and asks it to write its edge database
    // (which the game does not write).
    void serializeEdgeDatabase(const char* key);
    void serializeEdgeDatabase();

private:
    int32_t indexOfKey(const char* key) const;

    _sSerial::_sSceneDatabase* m_pShadow = nullptr;
    std::vector<CharacterData*> m_table;
    std::vector<cCharacterModel*> m_characters;
    std::vector<SharedResource*> m_resources;
    float m_fMinimum = 0.0f, m_fMaximum = 1.0f, m_fScale = 0.0f, m_fBias = 0.6f;
    uint32_t m_ulTextureLoads = 0;
};
