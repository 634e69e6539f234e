#pragma once
// The serialise handlers a class library registers for the extensions of its files: one handler
// an extension, the binary stream format as it is or, for one of them, through the LZW adapter.
// A library keeps one set as a constant-initialised static, so that its static registrar may use
// it before any other initialisation of its file has run.

namespace morvane {

class SerializeHandler;

class ExtensionHandlers
{
public:
    static constexpr int kMAX_KINDS = 4;

    // count extensions (kinds 0 to count - 1, at most kMAX_KINDS); kind lzwKind goes through the
    // LZW adapter (-1: none does).
    constexpr ExtensionHandlers(const char* const* extensions, int count, int lzwKind)
        : _extensions(extensions), _count(count < kMAX_KINDS ? count : kMAX_KINDS),
          _lzwKind(lzwKind)
    {}
    ExtensionHandlers(const ExtensionHandlers&) = delete;
    ExtensionHandlers& operator=(const ExtensionHandlers&) = delete;

    // remove = false: a new handler for each extension, replacing the ones this set registered
    // before (an extension whose handler cannot be made or registered stays without one);
    // remove = true: takes them away.
    void registerExtensions(bool remove);
    // True while the serializer lists this set's handler for kind.
    bool isRegistered(int kind) const;

private:
    const char* const* _extensions;
    int _count;
    int _lzwKind;
    // Null while none is registered. The serializer deletes the handlers still registered when
    // it ends, so a slot may name a handler that is gone (and whose storage may serve a handler
    // of another extension by now): only the serializer's list tells.
    SerializeHandler* _handlers[kMAX_KINDS] = {};
};

} // namespace morvane
