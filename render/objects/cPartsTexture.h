#pragma once
// A texture that a car part shows in place of one of its scene file's textures (number plates,
// stickers): it owns the texture it hands out and says which of the scene's textures it
// replaces. The car models derive the plate and sticker textures from it; the car object only
// asks.
namespace _sSerial {
class _sTexture;
} // namespace _sSerial

class cPartsTexture
{
public:
    cPartsTexture() = default;
    virtual ~cPartsTexture() = default;
    cPartsTexture(const cPartsTexture&) = delete;
    cPartsTexture& operator=(const cPartsTexture&) = delete;

    _sSerial::_sTexture* getTexture() const { return m_pTexture; }
    // Releases the owned texture; the part may make another.
    virtual void destroy() { m_pTexture = nullptr; }
    // True when this texture stands for the given texture of a scene file.
    virtual bool isReplacedTexture(const _sSerial::_sTexture* texture) const = 0;

protected:
    _sSerial::_sTexture* m_pTexture = nullptr;
};
