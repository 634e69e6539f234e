#pragma once
// The car model's entries of the race participant's hook table (car/sActorHooks.h), which the
// application fills at start-up and clears when it goes, and the colour files' root it takes from
// the settings at the same time.
class cCarModelActorHooks
{
public:
    // colorRoot: [ModelPath] CAR_EFO_READ_BASE_PATH, null for the default.
    static void install(const char* colorRoot);
    static void uninstall();
};
