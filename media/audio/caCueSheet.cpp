/*
 * Loads a cue-sheet description, hands the kit a padded copy of the image it carries, and plays
 * cues by number on players borrowed from the manager. Names become numbers through the
 * description, which therefore stays referenced after the load although its image is cleared. read
 * or readMemory must set root and description before finishLoad uses them. A failed load leaves
 * sheet null, which the play methods test before they ask the kit, yet players are still taken.
 * Kit players are made late, by ensureHandle, and save and compare work on the copy kept in
 * _pImage.
 */
#include "media/audio/caCueSheet.h"

#include "core/morvane/Image.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "media/audio/CACueSheet.h"
#include "media/audio/caManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---- caCueSheet ----

caCueSheet::~caCueSheet()
{
    releaseRoot();
    manager = nullptr;
}

void caCueSheet::releaseRoot()
{
    // description is the same object as root under another type, so giving up the one reference
    // ends both pointers.
    if (root != nullptr)
        root->unlink();
    root = nullptr;
    description = nullptr;
}

int caCueSheet::read(const char* path)
{
    // Released first, so a failed read leaves no description at all rather than the previous one.
    releaseRoot();
    if (path == nullptr || morvane::Object::getObjectSystem() == nullptr)
        return -1;
    morvane::Serializer serializer;
    root = serializer.deserialize(path, nullptr);
    if (root == nullptr)
        return -1;
    // An object of another class still counts as read: the result is 0 with description null, and
    // finishLoad reports that case separately.
    description = CAudio::CACueSheet::dynamicCast(root);
    return 0;
}

int caCueSheet::readMemory(const void* bytes, unsigned length)
{
    releaseRoot();
    if (bytes == nullptr || length == 0 || morvane::Object::getObjectSystem() == nullptr)
        return -1;
    morvane::Serializer serializer;
    root = serializer.deserializeFromMemory(bytes, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    if (root == nullptr)
        return -1;
    description = CAudio::CACueSheet::dynamicCast(root);
    return 0;
}

int32_t caCueSheet::getCueID(const char* name) const
{
    return description != nullptr ? description->getCueID(name) : -1;
}

// ---- caCueSheetAudio ----

caCueSheetAudio::caCueSheetAudio(caManager* owner)
{
    manager = owner;
}

caCueSheetAudio::~caCueSheetAudio()
{
    nuvo::Platform::raw_free(_pImage);
    _pImage = nullptr;
    // The base destructor calls this again; root is null by then, so the second call does nothing.
    releaseRoot();
    manager = nullptr;
    if (sheet != nullptr)
        criAuCueSheet_Destroy(sheet);
    sheet = nullptr;
    for (int i = 0; i < playerCount; ++i) {
        caPlayAudio* p = players[i];
        if (p == nullptr)
            continue;
        if (p->reserved != 0 && p->handle != nullptr) {
            criAuPly_Destroy(p->handle);
            p->handle = nullptr;
        }
        p->reserved = 0;
        p->owner = nullptr;
    }
    // Frees the array alone; the player objects came from the manager and only lose their owner
    // here.
    delete[] players;
    players = nullptr;
    playerCount = 0;
}

int caCueSheetAudio::load(const char* path, int count)
{
    return finishLoad(read(path) == 0, path != nullptr ? path : "(null)", count);
}

int caCueSheetAudio::loadMemory(const void* bytes, unsigned length, int count)
{
    return finishLoad(readMemory(bytes, length) == 0, "a stream in memory", count);
}

int caCueSheetAudio::finishLoad(bool readOk, const char* what, int count)
{
    if (players != nullptr || sheet != nullptr)
        return 0; // loaded once
    const char* failure = nullptr;
    if (!readOk)
        failure = "the description could not be read";
    else if (description == nullptr)
        failure = "it is no cue-sheet description";
    if (failure == nullptr) {
        morvane::Image& image = description->_cuesheetbin;
        // Rounding example: 100 bytes give (100 + 63) / 64 * 64 = 128, and 128 stays 128. The sum
        // is done in 64 bits so that a size near the top of unsigned cannot wrap before the range
        // check.
        const unsigned size = image.getSize();
        // The kit reads whole blocks of 64 bytes: the copy covers the rounded size, zero-padded.
        const uint64_t rounded = (uint64_t(size) + kIMAGE_ALIGN - 1) / kIMAGE_ALIGN * kIMAGE_ALIGN;
        // The upper limit exists because the kit takes the length as an int32_t.
        if (size == 0 || rounded > 0x7FFFFFFFull)
            failure = "its image is empty or too large";
        else {
            auto* copy = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(size_t(rounded)));
            if (copy == nullptr)
                failure = "no memory for its image";
            else {
                std::memset(copy, 0, size_t(rounded));
                std::memcpy(copy, image.getData(), size);
                sheet = criAuCueSheet_Create(nullptr);
                if (criAuCueSheet_StartLoadMemory(sheet, copy, int32_t(rounded)) != 0) {
                    failure = "the kit refused its image";
                    criAuCueSheet_Destroy(sheet);
                    sheet = nullptr;
                    nuvo::Platform::raw_free(copy);
                } else {
                    _nCues = criAuCueSheet_GetNumCues(sheet);
                    _pImage = copy;
                    // Keeps the unpadded size, so save and compare leave out the zeros added for
                    // the kit.
                    _nImageSize = size;
                }
            }
        }
        // The kit keeps what it needs.
        image.clear();
    }
    if (failure != nullptr)
        nuvo::Platform::printf("[caCueSheetAudio] %s: %s; the sheet plays nothing\n", what, failure);
    if (count <= 0)
        return 0;
    players = new caPlayAudio*[size_t(count)];
    for (int i = 0; i < count; ++i) {
        caPlayAudio* p = manager != nullptr ? manager->allocHandle(this) : nullptr;
        if (p == nullptr)
            break;
        // Only the first playerCount entries are ever set, and none of them is null; the loops
        // over players rely on both.
        players[playerCount++] = p;
    }
    return playerCount;
}

bool caCueSheetAudio::ensureHandle(caPlayAudio* player)
{
    if (player->handle == nullptr)
        player->handle = criAuPly_Create(caManager::criHeap);
    return player->handle != nullptr;
}

caPlayAudio* caCueSheetAudio::play(caPlayAudio* player, unsigned long cue)
{
    // A returned player does not prove that a sound started: it also comes back for a cue out of
    // range or when no kit player could be made.
    if (player == nullptr)
        return nullptr;
    // A cue the sheet lacks plays nothing: the kit is not asked.
    if (!playsSomething() || cue >= (unsigned long)_nCues)
        return player;
    if (ensureHandle(player))
        criAuPly_PlayCue(player->handle, sheet, int32_t(cue));
    return player;
}

caPlayAudio* caCueSheetAudio::play(caPlayAudio* player, const char* name)
{
    if (player == nullptr)
        return nullptr;
    // An unknown name leaves the player as it is, so whatever it was playing goes on.
    const int32_t cue = getCueID(name);
    if (cue >= 0)
        play(player, (unsigned long)uint32_t(cue));
    return player;
}

caPlayAudio* caCueSheetAudio::play(unsigned long cue)
{
    caPlayAudio* player = getFreeHandle();
    if (player != nullptr)
        play(player, cue);
    return player;
}

caPlayAudio* caCueSheetAudio::play(const char* name)
{
    // The name is looked up before a player is sought, so an unknown name returns null and renews
    // no kit player.
    const int32_t cue = getCueID(name);
    if (cue < 0)
        return nullptr;
    caPlayAudio* player = getFreeHandle();
    if (player != nullptr)
        play(player, (unsigned long)uint32_t(cue));
    return player;
}

// Takes the first unreserved player, in array order, that has no kit player, has stopped or ended,
// or reports a negative status. Nothing marks the result as taken: it stays eligible until a play
// changes its status or reserveHandles claims it.
caPlayAudio* caCueSheetAudio::getFreeHandle()
{
    for (int i = 0; i < playerCount; ++i) {
        caPlayAudio* p = players[i];
        if (p->reserved != 0)
            continue;
        if (p->handle == nullptr)
            return ensureHandle(p) ? p : nullptr;
        const int32_t status = criAuPly_GetStatus(p->handle);
        if (status == CRIAUPLY_STATUS_STOP || status == CRIAUPLY_STATUS_PLAYEND) {
            // A fresh kit player: the old one's controls go with it.
            criAuPly_Destroy(p->handle);
            p->handle = nullptr;
            // When the kit has no room the search ends here with null; later players are not
            // tried.
            return ensureHandle(p) ? p : nullptr;
        }
        if (status < 0)
            return p;
    }
    return nullptr;
}

int caCueSheetAudio::reserveHandles(int n, caPlayAudio** out)
{
    if (out == nullptr || n <= 0)
        return 0;
    int stored = 0;
    // Only the reserved mark is tested, so a player that is still sounding can be handed out. With
    // n = 4 and two players unreserved, out becomes two players and two nulls, and the result is
    // 2.
    for (int i = 0; i < playerCount && stored < n; ++i)
        if (players[i]->reserved == 0) {
            players[i]->reserved = 1;
            out[stored++] = players[i];
        }
    for (int i = stored; i < n; ++i)
        out[i] = nullptr;
    return stored;
}

int caCueSheetAudio::unreserveHandles(int n, caPlayAudio** list)
{
    if (list == nullptr)
        return 0;
    int cleared = 0;
    // Null and unreserved entries are passed over, so a list that reserveHandles filled only in
    // part can be given back with the same n. The sound itself is not stopped.
    for (int i = 0; i < n; ++i)
        if (list[i] != nullptr && list[i]->reserved != 0) {
            list[i]->reserved = 0;
            ++cleared;
        }
    return cleared;
}

int caCueSheetAudio::save(const char* path)
{
    if (_pImage == nullptr || path == nullptr)
        return 0;
    std::vector<unsigned char> bytes(4 + size_t(_nImageSize));
    // Lowest byte first: a size of 300 (0x12C) is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = static_cast<unsigned char>(_nImageSize >> (8 * i));
    std::memcpy(bytes.data() + 4, _pImage, _nImageSize);
    return nuvo::HostFile::replace(path, bytes.data(), bytes.size(), false) == nuvo::HostFile::RESULT_OK
               ? 1
               : 0;
}

int caCueSheetAudio::compare(const char* path)
{
    if (_pImage == nullptr || path == nullptr)
        return 0;
    nuvo::HostFile file;
    if (file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK)
        return 0;
    unsigned char head[4];
    size_t done = 0;
    if (file.readAt(head, 4, 0, &done) != nuvo::HostFile::RESULT_OK || done != 4)
        return 0;
    // Each byte is widened to uint32_t before its shift, since a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    const uint32_t length =
        uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (length != _nImageSize)
        return 0;
    // A file that ends before its stored length differs.
    static constexpr size_t kBLOCK = 8192;
    std::vector<unsigned char> block(kBLOCK);
    // The image starts at file offset 4. A length of 10000 takes two reads: 8192 bytes at offset
    // 4, then 1808 at offset 8196.
    for (uint64_t at = 0; at < length; at += kBLOCK) {
        const size_t want = size_t(std::min<uint64_t>(kBLOCK, length - at));
        if (file.readAt(block.data(), want, 4 + at, &done) != nuvo::HostFile::RESULT_OK
            || done != want || std::memcmp(block.data(), _pImage + at, want) != 0)
            return 0;
    }
    return 1;
}
