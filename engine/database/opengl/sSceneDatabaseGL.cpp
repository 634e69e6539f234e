// The scene database's way into and out of GL: initialisation (references, name map, texture
// sharing, the upload in its fixed order), the separately stored image data, and release.
// Main thread only.
#include <cstring>
#include <map>
#include <set>

#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabaseContents.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/system/sSystem.h"

namespace _sSerial {

namespace {

bool hasEngineFlag(uint32_t flag)
{
    return (_sSystem::ulFlags & flag) != 0;
}

// Walks one owned list, skipping empty slots, until fn answers false.
template <class T, class Fn>
bool eachOf(const morvane::ObjectVector<T, true>& list, Fn fn)
{
    for (int i = 0; i < list.getSize(); ++i)
        if (T* item = list[i])
            if (!fn(item))
                return false;
    return true;
}

} // namespace

// ---- Initialisation ----

int32_t _sSceneDatabase::initialize()
{
    if (_ulStateFlags & kFLAG_INITIALIZED)
        return 0;
    if (_ulEntryId < kTableSize && !_sSceneState::pSceneDatabaseList[_ulEntryId])
        _sSceneState::setSceneDatabase(_ulEntryId, this);

    if (_pSerializer && _pSerializer->getDatabase() && !isDependencyComplete()
        && resolveReference(this, _ulBankNumber) != 0)
        return kLOAD_RESOLVE_FAILED;

    if (_sSceneState::pMapSceneDatabase)
        (*_sSceneState::pMapSceneDatabase)[name.getText()] = this;
    if (hasEngineFlag(_sSystem::kFLAG_TEXTURE_SHARING))
        searchSharedTexture();
    updateDatabase(_ulBankNumber, _ulEntryId);
    return 0;
}

int32_t _sSceneDatabase::resolveReference(_sSceneDatabase* db, uint32_t bank)
{
    if (!db || !db->_pSerializer || !db->_pSerializer->getDatabase())
        return 0;
    if (db->isDependencyComplete())
        return 0;
    _sSceneDatabase* root = searchDependencyTexture(db->_pSerializer, bank);
    if (!root)
        return kLOAD_RESOLVE_FAILED;
    root->unlink(); // the resolver handed the root back with a link of its own
    return 0;
}

_sSceneDatabase* _sSceneDatabase::searchDependencyTexture(morvane::Serializer* ser, uint32_t bank)
{
    if (!ser)
        return nullptr;
    ser->clearReferenceDatabase();
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
        const _sSceneDatabase* other = _sSceneState::pSceneDatabaseList[slot];
        if (!other || other->_ulBankNumber != bank || other->isPlaceholder())
            continue;
        // A database made in memory has nothing to resolve against.
        if (other->_pSerializer && other->_pSerializer->getDatabase())
            ser->appendReferenceDatabase(other->_pSerializer->getDatabase());
    }
    morvane::Object* root = ser->resolve();
    if (!root)
        return nullptr;
    _sSceneDatabase* db = dynamicCast(root);
    if (!db)
        root->unlink(); // not ours to keep: drop the link the resolver gave it
    return db;
}

void _sSceneDatabase::searchSharedTexture()
{
    if (texture.getSize() <= 0)
        return;
    std::map<_sTextureImage*, _sTextureImage*> replaced;
    std::set<_sTexture*> repointed;
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
        _sSceneDatabase* other = _sSceneState::pSceneDatabaseList[slot];
        if (!other || slot == _ulEntryId || other == this || other->_ulBankNumber != _ulBankNumber
            || other->isPlaceholder() || other->textureImage.getSize() <= 0)
            continue;
        eachOf(texture, [&](_sTexture* item) {
            if (repointed.count(item))
                return true;
            // The last image of the other database with the texture's file name wins.
            _sTextureImage* match = nullptr;
            eachOf(other->textureImage, [&](_sTextureImage* image) {
                if (std::strcmp(item->fileName.getText(), image->getFileName()) == 0)
                    match = image;
                return true;
            });
            if (!match)
                return true;
            if (item->textureImage)
                replaced[item->textureImage] = match;
            item->replaceTextureImage(item->textureImage, match);
            repointed.insert(item);
            return true;
        });
        if (replaced.empty())
            continue;
        // Every texture of this database that still samples a replaced image follows it, so
        // that none is left pointing at an image about to be released.
        eachOf(texture, [&](_sTexture* item) {
            const auto found = replaced.find(item->textureImage);
            if (found != replaced.end())
                item->replaceTextureImage(found->first, found->second);
            return true;
        });
        for (int i = 0; i < textureImage.getSize(); ++i) {
            const auto found = replaced.find(textureImage[i]);
            if (found != replaced.end())
                textureImage.setItem(i, found->second);
        }
        // Nothing names a replaced image any more, and it may be gone: forget it.
        replaced.clear();
    }
}

bool _sSceneDatabase::attachShader()
{
    // Without a shader manager (a GL without shader objects) the states keep no shader, and the
    // renderer draws them with its built-in one.
    _sShaderManager* manager = _sSceneState::pShaderManager;
    eachOf(state, [manager](_sState* item) {
        _sShader* shader = nullptr;
        if (manager) {
            shader = manager->getShaderByName(item->shaderName.getText());
            if (!shader)
                shader = manager->getShaderByDesc(item->shaderDesc);
            if (!shader)
                shader = manager->getReplacementShader(item->shaderDesc);
        }
        item->shader = shader;
        return true;
    });
    return true;
}

bool _sSceneDatabase::updateDatabase(uint32_t, uint32_t)
{
    if (version > kMaxVersion || platform != kPlatform)
        return false;
    attachShader();
    if (_fpPreCreate)
        _fpPreCreate(this);

    const bool uploaded =
        eachOf(
            textureImage,
            [](_sTextureImage* image) { return image->isSeparateImage() || image->initialize(); })
        && eachOf(texture, [](_sTexture* item) { return item->initialize(); })
        && eachOf(geometry, [](_sGeometry* item) { return item->initialize(); })
        && eachOf(displayList, [](_sDisplayList* item) { return item->initialize(); });
    if (!uploaded) {
        // Nothing of a failed upload stays in GL: the release steps skip a database that never
        // completed its upload, and a later initialize starts again from the file data.
        releaseContentsGL();
        return false;
    }

    if (displayList.getSize() > 0 && hasEngineFlag(_sSystem::kFLAG_PRIMITIVE_RESTART)) {
        eachOf(displayList, [](_sDisplayList* item) {
            if (item->restartDisabled)
                item->rollbackIndexBuffer();
            return true;
        });
        eachOf(displayList, [](_sDisplayList* item) {
            item->updateIndexBuffer();
            return true;
        });
    }

    if (!eachOf(shapeHeader, [](_sShapeHeader* item) { return item->initialize(); })) {
        releaseContentsGL();
        return false;
    }
    if (_fpPostCreate)
        _fpPostCreate(this);
    _ulStateFlags |= kFLAG_INITIALIZED;
    return true;
}

void _sSceneDatabase::setTexturePool(unsigned int pool)
{
    poolModeTexture = pool;
}

void _sSceneDatabase::setGeometryUsage(uint32_t) {}

// ---- Separately stored image data ----

bool _sSceneDatabase::isSeparateImage() const
{
    return !eachOf(textureImage,
                   [](_sTextureImage* image) { return image->getSeparateImageOffset() == 0; });
}

uint32_t _sSceneDatabase::getSeparateImageOffset() const
{
    uint32_t offset = 0;
    eachOf(textureImage, [&](_sTextureImage* image) {
        offset = image->getSeparateImageOffset();
        return offset == 0;
    });
    return offset;
}

uint32_t _sSceneDatabase::getSeparateImageSize() const
{
    uint64_t total = 0;
    eachOf(textureImage, [&](_sTextureImage* image) {
        total += image->getSeparateImageSize();
        return true;
    });
    return total > 0xffffffffu ? 0xffffffffu : uint32_t(total);
}

bool _sSceneDatabase::isSeparateImageLoadFinish() const
{
    return eachOf(textureImage,
                  [](_sTextureImage* image) { return image->isSeparateImageLoadFinish(); });
}

int32_t _sSceneDatabase::readSeparateImage(void* data, uint32_t size)
{
    if (!data || size == 0)
        return 0;
    // The result is signed 32 bits: a larger block is taken in part.
    if (size > 0x7fffffffu)
        size = 0x7fffffffu;
    unsigned char* bytes = static_cast<unsigned char*>(data);
    // What an image finished early left of its share in the previous block.
    uint32_t taken = _ulSeparateSkip < size ? _ulSeparateSkip : size;
    _ulSeparateSkip -= taken;

    bool allComplete = true;
    for (int i = 0; i < textureImage.getSize(); ++i) {
        _sTextureImage* image = textureImage[i];
        if (!image || image->isSeparateImageLoadFinish())
            continue;
        if (taken >= size) {
            allComplete = false;
            break;
        }
        const uint32_t left = size - taken;
        const long took = image->readSeparateImage(bytes + taken, left);
        if (took < 0 || static_cast<unsigned long>(took) > left)
            return -1;
        taken += uint32_t(took);
        if (image->isSeparateImageLoadFinish()) {
            // The rest of its share may reach into the next block: skip what is here, remember
            // the remainder. A share can never exceed 32 bits.
            uint64_t rest = image->getSeprateImageNextOffset();
            if (rest > 0xffffffffu)
                rest = 0;
            const uint32_t here = rest < size - taken ? uint32_t(rest) : size - taken;
            taken += here;
            _ulSeparateSkip = uint32_t(rest) - here;
        } else {
            allComplete = false;
        }
        if (taken >= size)
            break;
        if (!image->isSeparateImageLoadFinish())
            return int32_t(taken);
    }
    if (allComplete)
        eachOf(texture, [](_sTexture* item) {
            item->initialize();
            return true;
        });
    return int32_t(taken);
}

// ---- Release ----

void _sSceneDatabase::releaseContentsGL()
{
    eachOf(geometry, [](_sGeometry* item) {
        item->terminate();
        return true;
    });
    eachOf(displayList, [](_sDisplayList* item) {
        item->terminate();
        return true;
    });
    eachOf(texture, [](_sTexture* item) {
        item->terminate();
        return true;
    });
}

void _sSceneDatabase::releaseResources()
{
    // The serializer may hold the last link but one: keep this database alive to the end.
    link();
    if (_ulStateFlags & kFLAG_INITIALIZED)
        releaseContentsGL();
    if (_pSerializer && !(_ulStateFlags & kFLAG_USER_SERIALIZER)) {
        morvane::Serializer* ser = _pSerializer;
        _pSerializer = nullptr;
        delete ser; // drops the stream's links, on this database among them
    }
    if (_ulEntryId < kTableSize && _sSceneState::pSceneDatabaseList[_ulEntryId] == this)
        _sSceneState::pSceneDatabaseList[_ulEntryId] = nullptr;
    // A released database never stays in the name map.
    eraseNameEntry();
    unlink();
    unlink();
}

void _sSceneDatabase::destroy()
{
    if (hasEngineFlag(_sSystem::kFLAG_DATABASE_REUSE) && getReferenceCount() > 2) {
        unlink();
        return;
    }
    eraseNameEntry();
    if (_fpPreDestroy)
        _fpPreDestroy(this);
    if (_ulStateFlags & kFLAG_DEATH)
        return;
    _ulStateFlags |= kFLAG_DEATH;
    if (_usDestroyCount != 0)
        return;
    releaseResources();
}

void _sSceneDatabase::checkKill()
{
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
        _sSceneDatabase* db = _sSceneState::pSceneDatabaseList[slot];
        if (!db || !db->isDeath())
            continue;
        if (db->_usDestroyCount != 0) {
            --db->_usDestroyCount;
            continue;
        }
        db->releaseResources();
    }
}

void _sSceneDatabase::kill()
{
    releaseResources();
}

void _sSceneDatabase::killAll()
{
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
        _sSceneDatabase* db = _sSceneState::pSceneDatabaseList[slot];
        if (db && db->isDeath())
            db->releaseResources();
    }
}

void _sSceneDatabase::terminateAll()
{
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
        _sSceneDatabase* db = _sSceneState::pSceneDatabaseList[slot];
        if (!db)
            continue;
        while (db->getReferenceCount() > 2)
            db->unlink();
        db->kill();
        // An occupant whose entry id names another slot is gone all the same.
        if (_sSceneState::pSceneDatabaseList[slot] == db)
            _sSceneState::pSceneDatabaseList[slot] = nullptr;
    }
}

void _sSceneDatabase::deleteVertexArray()
{
    eachOf(geometry, [](_sGeometry* item) {
        item->deleteVertexArray();
        return true;
    });
}

void _sSceneDatabase::deleteTextureFile()
{
    eachOf(textureImage, [](_sTextureImage* image) {
        image->deleteTextureFile();
        return true;
    });
}

} // namespace _sSerial
