#pragma once
// A shader manager started on the engine's shipped programs, as the engine starts it: NUVO_DIR
// points at the source tree's engine/ folder for the manager's life and gets its old value (or
// none) back when the manager ends.
#include <cstdlib>
#include <string>

#include "engine/render/gl/sShaderManager.h"

namespace gltest {

class ShippedShaders
{
public:
    ShippedShaders()
    {
        const char* old = std::getenv("NUVO_DIR");
        hadRoot = old != nullptr;
        if (old)
            oldRoot = old;
        setenv("NUVO_DIR", RC_SHADER_ROOT, 1);
        manager = new _sShaderManager();
        started = manager->initialize();
    }
    ~ShippedShaders()
    {
        manager->terminate();
        delete manager;
        if (hadRoot)
            setenv("NUVO_DIR", oldRoot.c_str(), 1);
        else
            unsetenv("NUVO_DIR");
    }
    ShippedShaders(const ShippedShaders&) = delete;
    ShippedShaders& operator=(const ShippedShaders&) = delete;

    _sShaderManager* manager = nullptr;
    bool started = false; // initialize's result

private:
    bool hadRoot = false;
    std::string oldRoot;
};

} // namespace gltest
