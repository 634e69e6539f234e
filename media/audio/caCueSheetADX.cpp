/*
 * Streams cues out of an archive named by a cue-sheet description, or out of single files
 * registered with addCue. loadArchive reads the description, builds the archive's path beside it,
 * obtains a partition number from the manager and waits for the archive's table. partition is set
 * only once that has succeeded, and the archive starts are refused while it is negative. load
 * borrows stream and AHX players into two separate arrays whatever the archive's outcome. The two
 * player kinds share their reservation logic through the templates reserve and unreserve.
 */
#include "media/audio/caCueSheetADX.h"

#include "core/nuvoset/Platform.h"
#include "media/audio/CACueSheet.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/adx_talk.h"

#include <cstring>

#include <unistd.h>

namespace {

AdxtHandle talkOf(caPlayADX* player)
{
    return player != nullptr ? static_cast<AdxtHandle>(player->handle) : nullptr;
}

// A plain file name: no separator, no "..", no zero inside.
bool plainName(const morvane::String& name)
{
    // The length test comes first, so strlen is not reached for an empty name. A zero inside the
    // text ends strlen early: three characters with a zero in the middle measure 1 against 3 and
    // are rejected. The remaining tests keep the archive in the description's own folder.
    const unsigned n = name.getLength();
    const char* text = name.getText();
    if (n == 0 || std::strlen(text) != n)
        return false;
    return std::strpbrk(text, "/\\") == nullptr && std::strstr(text, "..") == nullptr;
}

} // namespace

caCueSheetADX::caCueSheetADX(caManager* owner)
{
    manager = owner;
}

caCueSheetADX::~caCueSheetADX()
{
    releaseRoot();
    manager = nullptr;
    nuvo::Platform::raw_free(partitionWork);
    partitionWork = nullptr;
    // Only the arrays are freed; the players in them were allocated by the manager.
    delete[] streamPlayers;
    delete[] ahxPlayers;
    streamPlayers = nullptr;
    ahxPlayers = nullptr;
    streamPlayerCount = ahxPlayerCount = 0;
}

void caCueSheetADX::fail(const char* path, const char* why)
{
    nuvo::Platform::printf("[caCueSheetADX] %.200s: %s; the sheet plays nothing\n",
                           path != nullptr ? path : "(null)", why);
}

bool caCueSheetADX::loadArchive(const char* path)
{
    _archive.clear();
    if (path == nullptr || std::strlen(path) >= kPATH_BYTES) {
        fail(path, "path too long");
        return false;
    }
    if (read(path) != 0 || description == nullptr) {
        fail(path, "no cue-sheet description");
        return false;
    }
    if (!plainName(description->_afsname)) {
        fail(path, "the archive name is not a plain file name");
        return false;
    }
    // The description's folder, then the archive's name.
    std::string folder(path);
    // For "data/snd/a.qko" cut is 8 and folder becomes "data/snd"; an archive named "b.afs" then
    // gives "data/snd/b.afs".
    const size_t cut = folder.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
    const std::string archive = folder + "/" + description->_afsname.getText();
    if (archive.size() >= kPATH_BYTES) {
        fail(path, "archive path too long");
        return false;
    }
    // Stored before the remaining steps, so a filled _archive does not mean a loaded one;
    // partition tells that.
    _archive = archive;
    if (manager == nullptr) {
        fail(path, "no audio manager");
        return false;
    }
    const int id = manager->allocPartitionID(this);
    if (id < 0) {
        fail(path, "no free partition");
        return false;
    }
    const int cues = int(description->_cuelist.getSize());
    // The work area grows with the cue count and is rounded down to a multiple of 4: 10 cues give
    // 310, kept as 308. It is held in a member because loading goes on after the next call
    // returns.
    partitionWork = nuvo::Platform::raw_malloc(size_t((2 * cues + 290) / 4 * 4));
    ADXF_LoadPartitionNw(id, _archive.c_str(), nullptr, partitionWork);
    int32_t status = ADXF_GetPtStat(id);
    // The table comes through the kit's sector reads: a pump every step, at most 5 s.
    for (int i = 0; i < kLOAD_PUMPS && status == ADXF_PT_STAT_LOADING; ++i) {
        ADXM_ExecMain();
        // Read again before the sleep, so that a table which has just arrived costs no further
        // step.
        status = ADXF_GetPtStat(id);
        if (status == ADXF_PT_STAT_LOADING)
            usleep(kLOAD_STEP_US);
    }
    if (status != ADXF_PT_STAT_LOADED) {
        // Clears the manager's entry for the number, which this sheet will not use. status still
        // tells a load that ran out of steps from an archive that could not be read.
        manager->partitions[id] = nullptr;
        fail(_archive.c_str(), status == ADXF_PT_STAT_LOADING ? "the archive's table did not come"
                                                              : "no readable archive");
        return false;
    }
    // Set last, because the play paths test only this number before they start an archive file.
    partition = id;
    return true;
}

int caCueSheetADX::load(const char* path, int streams, int ahxs)
{
    // The result is deliberately not tested: callers still get players to reserve, and cues from
    // addCue need no archive.
    loadArchive(path);
    streamPlayerCount = 0;
    ahxPlayerCount = 0;
    if (streams > 0) {
        // The trailing parentheses zero the array, so slots past the count are null.
        streamPlayers = new caPlayADX*[size_t(streams)]();
        for (int i = 0; i < streams && manager != nullptr; ++i)
            if (caPlayADX* p = manager->allocHandleADX(this))
                streamPlayers[streamPlayerCount++] = p;
    }
    if (ahxs > 0) {
        ahxPlayers = new caPlayAHX*[size_t(ahxs)]();
        for (int i = 0; i < ahxs && manager != nullptr; ++i)
            if (caPlayAHX* p = manager->allocHandleAHX(this))
                ahxPlayers[ahxPlayerCount++] = p;
    }
    return streamPlayerCount + ahxPlayerCount;
}

bool caCueSheetADX::startFile(caPlayADX* player, unsigned long file, bool loop)
{
    AdxtHandle talk = talkOf(player);
    // A number above the signed range would change its value in the casts below, so it is refused.
    // The play methods ignore the result and return the player either way.
    if (talk == nullptr || partition < 0 || file > 0x7FFFFFFFul)
        return false;
    if (loop)
        ADXT_StartAfsLp(talk, partition, int32_t(file));
    else
        ADXT_StartAfs(talk, partition, int32_t(file));
    return true;
}

caPlayADX* caCueSheetADX::play(unsigned long file, bool loop)
{
    caPlayADX* player = getFreeADXHandle();
    if (player != nullptr)
        startFile(player, file, loop);
    return player;
}

caPlayADX* caCueSheetADX::play(caPlayADX* player, unsigned long file, bool loop)
{
    if (player != nullptr)
        startFile(player, file, loop);
    return player;
}

bool caCueSheetADX::logCues = false;

caPlayADX* caCueSheetADX::play(caPlayADX* player, const char* name, bool loop)
{
    if (player == nullptr || talkOf(player) == nullptr || name == nullptr)
        return player;
    if (logCues)
        nuvo::Platform::printf("[cue] %s%s\n", name,
                               find(name) != nullptr || getCueID(name) >= 0 ? ""
                                                                            : " (not in the sheet)");
    // Cues from addCue are tried before the description, so one added under the same name replaces
    // the archive's entry for this overload.
    if (const Cue* cue = find(name)) {
        AdxtHandle talk = talkOf(player);
        // A negative firstSector means the whole file; zero or more plays sectorCount sectors from
        // that position.
        if (cue->firstSector < 0) {
            if (loop)
                ADXT_StartFnameLp(talk, cue->path.c_str());
            else
                ADXT_StartFname(talk, cue->path.c_str());
        } else if (loop) {
            ADXT_StartFnameRangeLp(talk, cue->path.c_str(), cue->firstSector, cue->sectorCount);
        } else {
            ADXT_StartFnameRange(talk, cue->path.c_str(), cue->firstSector, cue->sectorCount);
        }
        player->owner = this;
        return player;
    }
    const int32_t id = getCueID(name);
    if (id >= 0)
        startFile(player, static_cast<unsigned long>(id), loop);
    return player;
}

caPlayADX* caCueSheetADX::play(const char* name, bool loop)
{
    // Consults the description alone, not the cues from addCue. The free player is returned even
    // when the name is unknown, and then nothing was started on it.
    const int32_t id = getCueID(name);
    caPlayADX* player = getFreeADXHandle();
    if (player != nullptr && id >= 0)
        startFile(player, static_cast<unsigned long>(id), loop);
    return player;
}

caPlayAHX* caCueSheetADX::play(caPlayAHX* player, unsigned long file)
{
    // Applies the same conditions as startFile, for the other player kind.
    if (player != nullptr && player->handle != nullptr && partition >= 0 && file <= 0x7FFFFFFFul)
        ADXCS_StartAfs(static_cast<AdxcsHandle>(player->handle), partition, int32_t(file));
    return player;
}

caPlayAHX* caCueSheetADX::play(caPlayAHX* player, const char* name)
{
    const int32_t id = getCueID(name);
    // player is not tested here because the numbered overload accepts null.
    if (id >= 0)
        play(player, static_cast<unsigned long>(id));
    return player;
}

caPlayADX* caCueSheetADX::getFreeADXHandle()
{
    for (int i = 0; i < streamPlayerCount; ++i) {
        caPlayADX* p = streamPlayers[i];
        if (p == nullptr || p->reserved)
            continue;
        // Unlike caCueSheetAudio::getFreeHandle, an idle player is returned with the kit handle it
        // already has. It is not marked as taken, so a second call before a start can return the
        // same one.
        const int32_t st = ADXT_GetStat(talkOf(p));
        if (st == ADXT_STAT_STOP || st == ADXT_STAT_PLAYEND)
            return p;
    }
    return nullptr;
}

caPlayAHX* caCueSheetADX::getFreeAHXHandle()
{
    for (int i = 0; i < ahxPlayerCount; ++i) {
        caPlayAHX* p = ahxPlayers[i];
        if (p == nullptr || p->reserved)
            continue;
        const int32_t st = ADXCS_GetStat(static_cast<AdxcsHandle>(p->handle));
        if (st == ADXCS_STAT_STOP || st == ADXCS_STAT_PLAYEND)
            return p;
    }
    return nullptr;
}

namespace {

template <typename Player>
int reserve(Player** players, int count, int n, Player** out)
{
    // out must not be null, which both callers check. An n of zero or less skips both loops and
    // gives 0.
    int stored = 0;
    for (int i = 0; i < count && stored < n; ++i)
        if (players[i] != nullptr && !players[i]->reserved) {
            players[i]->reserved = 1;
            out[stored++] = players[i];
        }
    // Nulls the rest, so a caller may walk all n slots whatever the count returned.
    for (int i = stored; i < n; ++i)
        out[i] = nullptr;
    return stored;
}

template <typename Player>
int unreserve(int n, Player** list)
{
    int cleared = 0;
    // The list test in the loop condition makes a null list give 0.
    for (int i = 0; i < n && list != nullptr; ++i)
        if (list[i] != nullptr && list[i]->reserved) {
            list[i]->reserved = 0;
            ++cleared;
        }
    return cleared;
}

} // namespace

int caCueSheetADX::reserveHandles(int n, caPlayADX** out)
{
    return out != nullptr ? reserve(streamPlayers, streamPlayerCount, n, out) : 0;
}

int caCueSheetADX::reserveHandles(int n, caPlayAHX** out)
{
    return out != nullptr ? reserve(ahxPlayers, ahxPlayerCount, n, out) : 0;
}

int caCueSheetADX::unreserveHandles(int n, caPlayADX** list)
{
    return unreserve(n, list);
}

int caCueSheetADX::unreserveHandles(int n, caPlayAHX** list)
{
    return unreserve(n, list);
}

void caCueSheetADX::addCue(const char* name, const char* path, int32_t firstSector,
                           int32_t sectorCount)
{
    if (name == nullptr || path == nullptr)
        return;
    // Copies both strings, so the caller's pointers need not outlive the call.
    Cue cue{name, path, firstSector, sectorCount};
    for (Cue& existing : _cues) {
        if (existing.name == name) {
            // Replacing in place keeps names unique, so the first match in find is the only one.
            existing = std::move(cue);
            return;
        }
    }
    _cues.push_back(std::move(cue));
}

const caCueSheetADX::Cue* caCueSheetADX::find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The pointer returned leads into _cues and holds only until the next addCue, which may move
    // or overwrite the entries; play uses it at once.
    for (const Cue& cue : _cues)
        if (std::strcmp(cue.name.c_str(), name) == 0)
            return &cue;
    return nullptr;
}
