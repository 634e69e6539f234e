#pragma once
// The game's way to open plain files and to load scene files: through the file manager when one
// exists (so that volumes and archives apply), straight from the host file otherwise.
#include <cstdio>

namespace _sSerial {
class _sSceneDatabase;
}

class cFileUtil
{
public:
    // std::fopen; null when the file cannot be opened. Every game reader of plain files opens
    // through here.
    static FILE* fopen(const char* path, const char* mode);
    // A scene database made from the whole file; null when the file cannot be read or is no
    // scene file.
    static _sSerial::_sSceneDatabase* createSceneDatabaseFromFile(const char* path);
};
