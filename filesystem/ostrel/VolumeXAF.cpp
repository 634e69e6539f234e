/*
 * Reads an archive whose header carries a table of fixed-size records, builds a directory tree
 * from them and answers path lookups with the place of an entry's data. Opening runs in stages,
 * from header to sub-volume objects, records, sub-volume files and data ranges, and each stage
 * relies on counts checked by the one before. Lookups walk the tree from the root or the current
 * directory and hand out accessors of whichever volume holds the data. Record pointers,
 * sub-volumes and the file list last until close, which both ways of opening call first.
 */
#include "filesystem/ostrel/VolumeXAF.h"

#include <algorithm>
#include <cstring>

#include "core/nuvoset/Allocate.h"
#include "core/nuvoset/ByteOrder.h"
#include "filesystem/ostrel/FileAccessorADX.h"
#include "filesystem/ostrel/FileManager.h"

namespace ostrel {

namespace {

// Header fields (offsets in bytes).
constexpr size_t kOffsetOrder = 3;
constexpr size_t kOffsetMajor = 4;
constexpr size_t kOffsetMinor = 6;
constexpr size_t kOffsetTableStart = 8;
constexpr size_t kOffsetRecordCount = 12;
constexpr size_t kOffsetDirectoryCount = 16;
constexpr size_t kOffsetFileCount = 20;
// This field and the one at offset 40 are only required to be non-zero; their values are not kept.
constexpr size_t kOffsetCheck24 = 24;
constexpr size_t kOffsetHeaderSectors = 32;
constexpr size_t kOffsetCheck40 = 40;
constexpr size_t kOffsetVolumeCount = 176;
// Version 1.2 is the oldest archive this reader knows.
constexpr uint32_t kNewestRefusedVersion = 0x00010001;

// Record fields.
constexpr size_t kRecordAttribute = 64;
constexpr size_t kRecordParent = 68;
constexpr size_t kRecordNext = 72;
constexpr size_t kRecordChild = 76;
constexpr size_t kRecordSize = 80;
constexpr size_t kRecordStoredSize = 84;
// A 64-bit field: for files the top byte is the volume number and the low 32 bits are the first
// sector, while the bits between are ignored. 0x0200000000000010 means sector 16 of volume 2.
constexpr size_t kRecordPosition = 88;

// First sector of a sub-volume file: "xafs" and the volume's number, little-endian.
const char kSubMagic[4] = {'x', 'a', 'f', 's'};

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

uint32_t sectorsFor(uint64_t bytes, uint32_t sector)
{
    // Rounds up: with 2048-byte sectors, 2049 bytes need 2 sectors and 0 bytes need none. The
    // 64-bit parameter keeps a size near 2^32 from wrapping when the sector is added.
    return static_cast<uint32_t>((bytes + sector - 1) / sector);
}

} // namespace

VolumeXAF::VolumeXAF()
    : _pHeaderBuffer(nullptr), _nHeaderBufferBytes(0), _pRoot(nuvo::create<XAF_RECORD>()),
      _pCurrentDirectory(nullptr), _pDataAccessor(nuvo::create<FileAccessorADX>()),
      _pCacheAccessor(nuvo::create<FileAccessorADX>()), _ppFileList(nullptr),
      _pFileListStrings(nullptr), _nListFillIndex(0), _ppSubVolumes(nullptr), _pRecords(nullptr),
      _bBigEndian(false), _nRecordCount(0), _nDirectoryCount(0), _nFileCount(0), _nHeaderSectors(0),
      _nVolumeCount(0), _nFileSectors(0)
{
    // The root is an object outside the record table and its own parent, so ".." at the top stays
    // at the top. The allocations above can fail; open checks for that, since a constructor cannot
    // report it.
    if (_pRoot != nullptr)
        _pRoot->parent = _pRoot;
    _pCurrentDirectory = _pRoot;
}

VolumeXAF::~VolumeXAF()
{
    // Must come first: close still uses the data accessor and the root, which are destroyed right
    // after it.
    close();
    nuvo::destroy(_pRoot);
    nuvo::destroy(_pDataAccessor);
    nuvo::destroy(_pCacheAccessor);
}

VolumeXAF* VolumeXAF::create()
{
    return nuvo::create<VolumeXAF>();
}

VolumeXAF* VolumeXAF::createArray(unsigned int count)
{
    if (count == 0)
        return nullptr;
    return nuvo::createArray<VolumeXAF>(count);
}

void VolumeXAF::destroy(VolumeXAF* volume)
{
    nuvo::destroy(volume);
}

void VolumeXAF::destroyArray(VolumeXAF* volumes)
{
    nuvo::destroyArray(volumes);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void VolumeXAF::closeData()
{
    if (_pDataAccessor != nullptr) {
        _pDataAccessor->stop();
        _pDataAccessor->close();
    }
}

// Drops everything an open has built, while the path, the sector size and the accessor objects
// stay, so the volume can be opened again. It also runs on the failure paths of the openers and so
// has to cope with a half-built volume. The pointers of freed arrays are nulled because a later
// open or the destructor comes through here once more.
void VolumeXAF::close()
{
    closeData();
    if (_ppSubVolumes != nullptr) {
        // The count includes the main archive, so a count of 3 means two pointers here. A slot is
        // null when makeSubVolumes gave up before reaching it.
        for (uint32_t i = 0; i + 1 < _nVolumeCount; ++i) {
            if (_ppSubVolumes[i] != nullptr) {
                _ppSubVolumes[i]->close();
                nuvo::destroy(_ppSubVolumes[i]);
            }
        }
        nuvo::destroyArray(_ppSubVolumes);
        _ppSubVolumes = nullptr;
    }
    nuvo::destroyArray(_pHeaderBuffer);
    _pHeaderBuffer = nullptr;
    _nHeaderBufferBytes = 0;
    nuvo::destroyArray(_pRecords);
    _pRecords = nullptr;
    destroyFileList();
    // The root's child link pointed into the records just freed, so the whole root is reset and
    // then made its own parent again.
    if (_pRoot != nullptr) {
        *_pRoot = XAF_RECORD();
        _pRoot->parent = _pRoot;
    }
    _pCurrentDirectory = _pRoot;
    _bBigEndian = false;
    _nRecordCount = 0;
    _nDirectoryCount = 0;
    _nFileCount = 0;
    _nHeaderSectors = 0;
    _nVolumeCount = 0;
    _nFileSectors = 0;
}

// Checks the fixed header and stores its counts. Apart from the byte order, members are set only
// after the last check, so a refused header leaves the old counts in place. When a file is opened
// this runs twice, on the first sector and then on the complete header.
bool VolumeXAF::parseHeader(const uint8_t* header, size_t bytes)
{
    if (header == nullptr || bytes < kHEADER_BYTES)
        return false;
    if (header[0] != 'x' || header[1] != 'a' || header[2] != 'f')
        return false;
    if (header[kOffsetOrder] != '0' && header[kOffsetOrder] != '1')
        return false;
    // The order mark is a single character, so it can be read before the byte order is known;
    // every number loaded below depends on it.
    _bBigEndian = header[kOffsetOrder] == '1';

    // Major goes in the upper half and minor in the lower, so a single comparison orders versions:
    // 1.2 becomes 0x00010002, just above the newest refused value 0x00010001.
    const uint32_t version =
        (uint32_t(nuvo::load<uint16_t>(header + kOffsetMajor, _bBigEndian)) << 16)
        + nuvo::load<uint16_t>(header + kOffsetMinor, _bBigEndian);
    const uint64_t records = nuvo::load<uint32_t>(header + kOffsetRecordCount, _bBigEndian);
    const uint64_t directories = nuvo::load<uint32_t>(header + kOffsetDirectoryCount, _bBigEndian);
    const uint64_t files = nuvo::load<uint32_t>(header + kOffsetFileCount, _bBigEndian);
    const uint64_t headerSectors = nuvo::load<uint64_t>(header + kOffsetHeaderSectors, _bBigEndian);
    const uint32_t volumes = nuvo::load<uint32_t>(header + kOffsetVolumeCount, _bBigEndian);
    if (version <= kNewestRefusedVersion
        || nuvo::load<uint32_t>(header + kOffsetTableStart, _bBigEndian) < kHEADER_BYTES)
        return false;
    // The sum is taken in 64 bits: two counts near 2^32 must not wrap onto the record count.
    if (records == 0 || directories == 0 || files == 0 || records != directories + files)
        return false;
    if (nuvo::load<uint64_t>(header + kOffsetCheck24, _bBigEndian) == 0 || headerSectors == 0
        || nuvo::load<uint64_t>(header + kOffsetCheck40, _bBigEndian) == 0)
        return false;
    // Only the low 32 bits count; a value whose low half is 0 leaves no sector for the header.
    if ((headerSectors & 0xFFFFFFFFu) == 0 || volumes > kMAX_VOLUME_COUNT)
        return false;
    // The record table lies inside the header sectors.
    const uint64_t tableEnd = kHEADER_BYTES + records * kRECORD_BYTES;
    // Uses _nSectorSize, which both openers therefore set before they parse.
    if (tableEnd > (headerSectors & 0xFFFFFFFFu) * _nSectorSize)
        return false;

    _nRecordCount = static_cast<uint32_t>(records);
    _nDirectoryCount = static_cast<uint32_t>(directories);
    _nFileCount = static_cast<uint32_t>(files);
    _nHeaderSectors = static_cast<uint32_t>(headerSectors & 0xFFFFFFFFu);
    // No sub-volumes for a count of 0 as for 1.
    _nVolumeCount = std::max<uint32_t>(volumes, 1);
    return true;
}

// Creates the objects only; their files are opened later by openSub. On failure the array stays
// partly filled, which is fine because its slots start as null and the openers then call close.
bool VolumeXAF::makeSubVolumes()
{
    if (_nVolumeCount < 2)
        return true;
    _ppSubVolumes = nuvo::createZeroedArray<VolumeXAF*>(_nVolumeCount - 1);
    if (_ppSubVolumes == nullptr)
        return false;
    for (uint32_t i = 0; i + 1 < _nVolumeCount; ++i) {
        _ppSubVolumes[i] = nuvo::create<VolumeXAF>();
        if (_ppSubVolumes[i] == nullptr || _ppSubVolumes[i]->_pDataAccessor == nullptr
            || _ppSubVolumes[i]->_pRoot == nullptr)
            return false;
        _ppSubVolumes[i]->_nSectorSize = _nSectorSize;
    }
    return true;
}

// Works in three passes: copy and check the fields, walk the links to prove that they form a tree,
// then turn indices into pointers. Nothing is attached to the volume before all of it has
// succeeded, so a failure only has to free the local arrays.
bool VolumeXAF::parseRecords(const uint8_t* table, size_t bytes)
{
    const uint32_t count = _nRecordCount;
    if (table == nullptr || static_cast<uint64_t>(count) * kRECORD_BYTES > bytes)
        return false;
    XAF_RECORD* records = nuvo::createZeroedArray<XAF_RECORD>(count);
    // Two slots per record: the next sibling at 2 * i and the first child at 2 * i + 1. They stay
    // indices until the walk has accepted them.
    uint32_t* links = nuvo::createArray<uint32_t>(static_cast<size_t>(count) * 2);
    uint8_t* visited = nuvo::createZeroedArray<uint8_t>(count);
    // Room for count entries is enough, since a record is pushed at most once, on its only visit.
    uint32_t* stack = nuvo::createArray<uint32_t>(count);
    bool ok = records != nullptr && links != nullptr && visited != nullptr && stack != nullptr;

    // Fields, with every index and sub-volume number checked against what exists.
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint8_t* raw = table + static_cast<size_t>(i) * kRECORD_BYTES;
        XAF_RECORD& record = records[i];
        if (std::memchr(raw, 0, kNAME_BYTES) == nullptr) {
            ok = false; // a name must end inside its field
            break;
        }
        std::memcpy(record.name, raw, kNAME_BYTES);
        record.attribute = nuvo::load<uint32_t>(raw + kRecordAttribute, _bBigEndian);
        const uint32_t parent = nuvo::load<uint32_t>(raw + kRecordParent, _bBigEndian);
        const uint32_t next = nuvo::load<uint32_t>(raw + kRecordNext, _bBigEndian);
        const uint32_t child = nuvo::load<uint32_t>(raw + kRecordChild, _bBigEndian);
        // kNO_RECORD marks a missing link and passes. The stored parent is only range-checked and
        // then dropped; the parent pointer is set by the walk below.
        if ((parent != kNO_RECORD && parent >= count) || (next != kNO_RECORD && next >= count)
            || (child != kNO_RECORD && child >= count)) {
            ok = false;
            break;
        }
        links[2 * i] = next;
        links[2 * i + 1] = child;
        record.size = nuvo::load<uint32_t>(raw + kRecordSize, _bBigEndian);
        record.storedSize = nuvo::load<uint32_t>(raw + kRecordStoredSize, _bBigEndian);
        const uint64_t position = nuvo::load<uint64_t>(raw + kRecordPosition, _bBigEndian);
        record.firstSector = static_cast<uint32_t>(position & 0xFFFFFFFFu);
        // Directories keep this volume; only a file can be redirected to a sub-volume.
        record.volume = this;
        if (isFileKind(&record)) {
            // Volume 0 is this archive and volume n uses slot n - 1, so a top byte of 2 selects
            // _ppSubVolumes[1]. That slot exists because makeSubVolumes ran before the records are
            // parsed.
            const uint32_t volume = static_cast<uint32_t>(position >> 56);
            if (volume >= _nVolumeCount) {
                ok = false;
                break;
            }
            if (volume > 0)
                record.volume = _ppSubVolumes[volume - 1];
            // Being 64 bits wide, this also makes the sum below 64-bit, so a first sector near
            // 2^32 cannot wrap past the limit. As an example of the second test, a plain entry
            // with size 5000 but stored size 4096 needs 3 sectors where only 2 are stored, and is
            // refused.
            const uint64_t storedSectors = sectorsFor(record.storedSize, _nSectorSize);
            // The data run must be countable, and a plain entry is read in its own size's
            // sectors, which must not reach beyond the data stored for it.
            if (record.firstSector + storedSectors > INT32_MAX
                || (compressionOf(&record) == 0 && encryptionOf(&record) == 0
                    && sectorsFor(record.size, _nSectorSize) > storedSectors)) {
                ok = false;
                break;
            }
        }
    }

    // The tree from record 0, each record reached once: a link back into the tree (a cycle) or
    // a record reached twice is refused. Parents follow from the walk, so that ".." and the
    // current directory always lead back to the root.
    uint32_t depth = 0;
    uint32_t at = 0;
    XAF_RECORD* parent = _pRoot;
    while (ok) {
        while (at != kNO_RECORD) {
            if (visited[at] != 0) {
                ok = false;
                break;
            }
            visited[at] = 1;
            records[at].parent = parent;
            // Children come before siblings. If record 0 has child 1 and record 1 has sibling 2,
            // the visits go 0, 1, 2; record 0 is then popped and the walk goes on with its own
            // sibling.
            const uint32_t child = links[2 * at + 1];
            if (child != kNO_RECORD) {
                stack[depth++] = at;
                parent = &records[at];
                at = child;
                continue;
            }
            at = links[2 * at];
        }
        if (!ok || depth == 0)
            break;
        // The subtree of this record is finished. Its siblings share its parent, so that parent is
        // restored before moving on to the next one.
        const uint32_t up = stack[--depth];
        parent = records[up].parent;
        at = links[2 * up];
    }
    if (ok) {
        for (uint32_t i = 0; i < count; ++i) {
            records[i].next = links[2 * i] != kNO_RECORD ? &records[links[2 * i]] : nullptr;
            records[i].child =
                links[2 * i + 1] != kNO_RECORD ? &records[links[2 * i + 1]] : nullptr;
            // A record the walk never reached cannot be found; it keeps no parent.
            if (visited[i] == 0)
                records[i].parent = nullptr;
        }
    }

    nuvo::destroyArray(links);
    nuvo::destroyArray(visited);
    nuvo::destroyArray(stack);
    if (!ok) {
        nuvo::destroyArray(records);
        return false;
    }
    // Both openers have called close by now, so no earlier record array is lost here.
    _pRecords = records;
    // Record 0 hangs directly under the root, so the top level of the tree is record 0 followed by
    // its chain of siblings.
    _pRoot->child = &_pRecords[0];
    _pRoot->parent = _pRoot;
    _pCurrentDirectory = _pRoot;
    return true;
}

// Checks that each file's stored run ends inside the file that holds it. fileSectors is indexed by
// volume number, with this archive at 0. An entry at sector 10 with 4097 stored bytes takes 3
// sectors, so its file must have at least 13.
bool VolumeXAF::checkDataRanges(const uint32_t* fileSectors) const
{
    for (uint32_t i = 0; i < _nRecordCount; ++i) {
        XAF_RECORD const& record = _pRecords[i];
        if (!isFileKind(&record))
            continue;
        uint32_t volume = 0;
        // Records keep a pointer to their volume, not its number, so the number is found again by
        // searching the slots.
        if (record.volume != this) {
            for (uint32_t v = 1; v < _nVolumeCount; ++v) {
                if (_ppSubVolumes[v - 1] == record.volume)
                    volume = v;
            }
        }
        const uint32_t available = fileSectors[volume];
        if (available == 0 && volume != 0)
            continue; // not known (an image without its sub-volume files)
        if (static_cast<uint64_t>(record.firstSector) + sectorsFor(record.storedSize, _nSectorSize)
            > available)
            return false;
    }
    return true;
}

// Reads in two steps: the first sector tells how many sectors the header has, then a buffer of
// that size is filled from the start of the file and parsed again. The full buffer is left for
// solveRecord, which takes the records from it and frees it.
bool VolumeXAF::readHeader()
{
    if (_pDataAccessor == nullptr || !_pDataAccessor->isOpened())
        return false;
    nuvo::destroyArray(_pHeaderBuffer);
    _nHeaderBufferBytes = _nSectorSize;
    _pHeaderBuffer = nuvo::createArray<uint8_t>(_nHeaderBufferBytes);
    if (_pHeaderBuffer == nullptr)
        return false;
    if (_pDataAccessor->seek(0, FileAccessor::SEEK_FROM_START) < 0
        || _pDataAccessor->read(_pHeaderBuffer, 1) != 1)
        return false;
    if (!checkHeader(false))
        return false;
    // Never more than the file holds: the header's count sizes the allocation below.
    if (static_cast<long>(_nHeaderSectors) > _pDataAccessor->getSize())
        return false;
    nuvo::destroyArray(_pHeaderBuffer);
    _nHeaderBufferBytes = static_cast<size_t>(_nHeaderSectors) * _nSectorSize;
    _pHeaderBuffer = nuvo::createArray<uint8_t>(_nHeaderBufferBytes);
    if (_pHeaderBuffer == nullptr)
        return false;
    const long sectors = static_cast<long>(_nHeaderSectors);
    // Every header sector must come back, not just one.
    return _pDataAccessor->seek(0, FileAccessor::SEEK_FROM_START) >= 0
           && _pDataAccessor->read(_pHeaderBuffer, sectors) == sectors && checkHeader(true);
}

bool VolumeXAF::checkHeader(bool withRecords)
{
    if (!parseHeader(_pHeaderBuffer, _nHeaderBufferBytes))
        return false;
    // The second parse stores the counts afresh from the bytes just read, so the table is measured
    // against the buffer really held, not against the size announced by the first read.
    return !withRecords
           || kHEADER_BYTES + static_cast<uint64_t>(_nRecordCount) * kRECORD_BYTES
                  <= _nHeaderBufferBytes;
}

bool VolumeXAF::solveRecord()
{
    if (_pHeaderBuffer == nullptr || _nHeaderBufferBytes < kHEADER_BYTES)
        return false;
    const bool ok =
        parseRecords(_pHeaderBuffer + kHEADER_BYTES, _nHeaderBufferBytes - kHEADER_BYTES);
    // The records hold copies of their names and fields, so the header buffer is released whether
    // or not parsing succeeded.
    nuvo::destroyArray(_pHeaderBuffer);
    _pHeaderBuffer = nullptr;
    _nHeaderBufferBytes = 0;
    return ok;
}

// Forms a sub-volume's name by putting one letter before the extension: index 1 turns
// "data/game.xaf" into "data/gameb.xaf". Index 0 is the archive itself and is refused. The buffer
// must have room for kPATH_SIZE bytes.
bool VolumeXAF::createSubVolumeFilePath(char* buffer, const char* archivePath, unsigned long index)
{
    if (buffer == nullptr || archivePath == nullptr || index == 0 || index >= kMAX_VOLUME_COUNT)
        return false;
    const size_t length = std::strlen(archivePath);
    // The result needs one more letter and the terminator, so with 256 bytes the longest archive
    // path accepted has 254 characters.
    if (length + 2 > kPATH_SIZE)
        return false;
    const char letter = static_cast<char>('a' + index);
    const char* slash = std::strrchr(archivePath, '/');
    const char* dot = std::strrchr(archivePath, '.');
    // A dot counts only behind the last slash. For "v1.0/data" the dot belongs to the directory,
    // so the letter goes at the end and gives "v1.0/datab".
    const size_t at = (dot != nullptr && (slash == nullptr || dot > slash))
                          ? static_cast<size_t>(dot - archivePath)
                          : length;
    std::memcpy(buffer, archivePath, at);
    buffer[at] = letter;
    // The + 1 brings the terminating NUL along with the extension, or alone when there is none.
    std::memcpy(buffer + at + 1, archivePath + at, length - at + 1);
    return true;
}

// Opens one sub-volume next to this archive, whose _path must already be set. Such a file has no
// record table of its own, only a first sector to identify it. After a failure its accessor may
// still be open; the close in open takes care of that.
bool VolumeXAF::openSub(unsigned long index, VolumeXAF* volume)
{
    if (volume == nullptr || volume->_pDataAccessor == nullptr)
        return false;
    volume->close();
    char path[kPATH_SIZE];
    if (!createSubVolumeFilePath(path, _path, index))
        return false;
    volume->setPath(path);
    volume->_nSectorSize = _nSectorSize;
    if (!volume->_pDataAccessor->open(volume->_path, nullptr, true))
        return false;
    // Kept for the range check at the end of open and for the comparison in reopenOnReadError.
    volume->_nFileSectors = volume->_pDataAccessor->getSize();
    uint8_t* sector = nuvo::createArray<uint8_t>(_nSectorSize);
    if (sector == nullptr)
        return false;
    // The stored number must match the index, so a sub-volume file that sits under another one's
    // name is refused. The number is little-endian even when the archive itself is big-endian.
    const bool ok = volume->_pDataAccessor->read(sector, 1) == 1
                    && std::memcmp(sector, kSubMagic, 4) == 0
                    && nuvo::loadLE<uint32_t>(sector + 4) == index;
    nuvo::destroyArray(sector);
    return ok;
}

bool VolumeXAF::open(const char* path, unsigned long sectorSize)
{
    close();
    // A path cut to fit would open some other file.
    if (path == nullptr || std::strlen(path) >= kPATH_SIZE || sectorSize != kSECTOR_SIZE
        || _pDataAccessor == nullptr || _pRoot == nullptr)
        return false;
    setPath(path);
    // Done before the first use of _path, because the sub-volume names and every later reopen are
    // taken from it.
    if (FileManager::_pInstance != nullptr)
        FileManager::_pInstance->fixFilePath(_path, kPATH_SIZE);
    _nSectorSize = static_cast<uint32_t>(sectorSize);

    if (!_pDataAccessor->open(_path, nullptr, true)) {
        close();
        return false;
    }
    _nFileSectors = _pDataAccessor->getSize();
    // The order is fixed: the header supplies the counts, and the sub-volume objects must exist
    // before solveRecord lets records point at them.
    if (!readHeader() || !makeSubVolumes() || !solveRecord()) {
        close();
        return false;
    }
    uint32_t fileSectors[kMAX_VOLUME_COUNT] = {};
    fileSectors[0] = static_cast<uint32_t>(std::min<long>(_nFileSectors, UINT32_MAX));
    // The files are opened only after the records were accepted; their lengths are needed for
    // nothing before the range check.
    for (uint32_t v = 1; v < _nVolumeCount; ++v) {
        if (!openSub(v, _ppSubVolumes[v - 1])) {
            close();
            return false;
        }
        fileSectors[v] =
            static_cast<uint32_t>(std::min<long>(_ppSubVolumes[v - 1]->_nFileSectors, UINT32_MAX));
        // Known, even when empty: an entry in an empty sub-volume is refused below.
        if (fileSectors[v] == 0) {
            close();
            return false;
        }
    }
    if (!checkDataRanges(fileSectors)) {
        close();
        return false;
    }
    return true;
}

// Builds the same tree from an archive in memory. The header is parsed in place and the records
// copy what they need, so the image is not used after the return. No data file is opened; what
// works afterwards is looking up entries, their attributes, the file list and the size total.
bool VolumeXAF::openImage(const void* image, size_t bytes, unsigned long sectorSize)
{
    close();
    if (image == nullptr || sectorSize != kSECTOR_SIZE || _pRoot == nullptr)
        return false;
    _nSectorSize = static_cast<uint32_t>(sectorSize);
    const uint8_t* data = static_cast<const uint8_t*>(image);
    if (!parseHeader(data, bytes) || !makeSubVolumes()) {
        close();
        return false;
    }
    // An image need not end on a sector boundary. With 3000 bytes and a header of 2 sectors the
    // image counts as 2 sectors, but headerBytes is 3000 and not 4096, which keeps the parsing
    // inside the image.
    const size_t headerBytes = std::min(bytes, static_cast<size_t>(_nHeaderSectors) * _nSectorSize);
    if (_nHeaderSectors > sectorsFor(bytes, _nSectorSize)
        || kHEADER_BYTES + static_cast<uint64_t>(_nRecordCount) * kRECORD_BYTES > headerBytes
        || !parseRecords(data + kHEADER_BYTES, headerBytes - kHEADER_BYTES)) {
        close();
        return false;
    }
    // Only slot 0 gets a length. The zeros in the others make checkDataRanges pass over entries
    // stored in sub-volumes.
    uint32_t fileSectors[kMAX_VOLUME_COUNT] = {};
    fileSectors[0] =
        static_cast<uint32_t>(std::min<uint64_t>(sectorsFor(bytes, _nSectorSize), UINT32_MAX));
    if (!checkDataRanges(fileSectors)) {
        close();
        return false;
    }
    return true;
}

// Renews only the file handles and keeps the record tree, so record pointers and the current
// directory stay valid. All data accessors are closed before the cache is reloaded and opened
// again after it. When it returns false, some of the files may be left closed.
bool VolumeXAF::reopenOnReadError()
{
    closeData();
    for (uint32_t v = 1; v < _nVolumeCount && _ppSubVolumes != nullptr; ++v)
        _ppSubVolumes[v - 1]->closeData();
    FileManager* manager = FileManager::_pInstance;
    if (manager != nullptr && !manager->reloadCache())
        return false;
    // The files must still be the ones whose records were read: the data ranges were checked
    // against their lengths.
    if (_pDataAccessor == nullptr || !_pDataAccessor->open(_path, nullptr, true)
        || _pDataAccessor->getSize() != _nFileSectors)
        return false;
    for (uint32_t v = 1; v < _nVolumeCount && _ppSubVolumes != nullptr; ++v) {
        VolumeXAF* sub = _ppSubVolumes[v - 1];
        if (!sub->_pDataAccessor->open(sub->_path, nullptr, true)
            || sub->_pDataAccessor->getSize() != sub->_nFileSectors)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lookups

bool VolumeXAF::isFileKind(XAF_RECORD const* record)
{
    // Both kinds carry data. A KIND_PARENT_FILE record is the one lookup returns in place of the
    // record above it.
    const uint32_t kind = kindOf(record);
    return kind == KIND_FILE || kind == KIND_PARENT_FILE;
}

VolumeXAF::XAF_RECORD* VolumeXAF::getRecord(uint32_t index) const
{
    return (_pRecords != nullptr && index < _nRecordCount) ? &_pRecords[index] : nullptr;
}

VolumeXAF* VolumeXAF::getSubVolume(uint32_t index) const
{
    if (_ppSubVolumes == nullptr || index == 0 || index >= _nVolumeCount)
        return nullptr;
    return _ppSubVolumes[index - 1];
}

VolumeXAF::XAF_RECORD* VolumeXAF::searchRecord(XAF_RECORD* record, const char* name)
{
    if (record == nullptr || name == nullptr)
        return nullptr;
    if (std::strcmp(name, ".") == 0)
        return record;
    if (std::strcmp(name, "..") == 0)
        return record->parent != nullptr ? record->parent : _pRoot;
    // Stored names end inside their field, so a name this long could not match.
    if (std::strlen(name) >= kNAME_BYTES)
        return nullptr;
    // The comparison is exact, so case matters, and of two equal names the first in the chain is
    // found.
    for (XAF_RECORD* child = record->child; child != nullptr; child = child->next) {
        if (std::strcmp(child->name, name) == 0)
            return child;
    }
    return nullptr;
}

// Resolves a path one component at a time, from the root if it starts with a separator and from
// the current directory otherwise. Both slashes separate, and "." and ".." work at any position
// through searchRecord. The mode decides which kinds of record are acceptable at the end.
VolumeXAF::XAF_RECORD* VolumeXAF::lookup(const char* path, LookupMode mode)
{
    if (path == nullptr || _pRecords == nullptr)
        return nullptr;
    XAF_RECORD* at = _pCurrentDirectory;
    const char* p = path;
    if (isSeparator(*p)) {
        at = _pRoot;
        ++p;
    }
    char component[kMAX_COMPONENT + 1];
    for (;;) {
        const char* end = p;
        while (*end != '\0' && !isSeparator(*end))
            ++end;
        const size_t length = static_cast<size_t>(end - p);
        // Empty components are refused, so "", "/", "a/" and "a//b" all give null.
        if (length == 0 || length > kMAX_COMPONENT)
            return nullptr;
        std::memcpy(component, p, length);
        component[length] = '\0';
        XAF_RECORD* next = searchRecord(at, component);
        if (next == nullptr)
            return nullptr;
        at = next;
        if (*end == '\0')
            break;
        // More path follows, so this record must be a directory, even if another kind of record
        // happens to have children.
        if (kindOf(at) != KIND_DIRECTORY)
            return nullptr;
        p = end + 1;
    }

    // When the first child is a KIND_PARENT_FILE, the record is taken as that file: file and any
    // mode return the child, and directory mode finds nothing. A longer path still passes through
    // the record, because the loop above looks only at its own kind.
    const bool standIn = at->child != nullptr && kindOf(at->child) == KIND_PARENT_FILE;
    switch (mode) {
    case LOOKUP_FILE:
        if (standIn)
            return at->child;
        return isFileKind(at) ? at : nullptr;
    case LOOKUP_DIRECTORY:
        return (kindOf(at) == KIND_DIRECTORY && !standIn) ? at : nullptr;
    default:
        return standIn ? at->child : at;
    }
}

VolumeXAF::XAF_RECORD* VolumeXAF::searchRecordByPath(const char* path)
{
    return lookup(path, LOOKUP_ANY);
}

void VolumeXAF::fillAttributes(XAF_RECORD const* record, File::ATTR_INFO* attributes) const
{
    if (attributes == nullptr)
        return;
    // This is the volume that holds the data, possibly a sub-volume, and startSector counts from
    // the start of that volume's file. Sizes in records are in bytes, so realSize simply repeats
    // size.
    attributes->volume = record->volume;
    attributes->encryptionKind = encryptionOf(record);
    attributes->compressionKind = compressionOf(record);
    attributes->startSector = record->firstSector;
    attributes->size = record->size;
    attributes->storedSize = record->storedSize;
    attributes->realSize = record->size;
}

bool VolumeXAF::getFileAttribute(const char* path, File::ATTR_INFO* attributes)
{
    XAF_RECORD const* record = lookup(path, LOOKUP_FILE);
    if (record == nullptr)
        return false;
    fillAttributes(record, attributes);
    return true;
}

FileAccessorADX* VolumeXAF::getAsyncAccessor(const char* path, File::ATTR_INFO* attributes)
{
    XAF_RECORD const* record = lookup(path, LOOKUP_FILE);
    if (record == nullptr || record->volume == nullptr)
        return nullptr;
    fillAttributes(record, attributes);
    // Entries stored in the same file all get this one accessor, opened on the whole file, so the
    // caller has to start at startSector. It stays the volume's property and must not be destroyed
    // by the caller.
    return record->volume->_pDataAccessor;
}

// Nothing to release: the shared accessor stays open for the next request until the volume closes.
void VolumeXAF::closeAsyncAccessor(FileAccessorADX*) {}

FileAccessorADX* VolumeXAF::createSyncAccessor(const char* path, File::ATTR_INFO* attributes)
{
    XAF_RECORD const* record = lookup(path, LOOKUP_FILE);
    if (record == nullptr || record->volume == nullptr)
        return nullptr;
    FileAccessorADX* accessor = nuvo::create<FileAccessorADX>();
    if (accessor == nullptr)
        return nullptr;
    // The new accessor sees only this entry's stored sectors and has a position of its own, so it
    // does not disturb the shared one. Both casts fit because parseRecords refused runs that end
    // beyond INT32_MAX.
    FileAccessor::OpenInfo range{static_cast<long>(record->firstSector),
                                 static_cast<long>(sectorsFor(record->storedSize, _nSectorSize))};
    if (!accessor->open(record->volume->_path, &range, true)) {
        nuvo::destroy(accessor);
        return nullptr;
    }
    // Filled only after the open succeeded, so a failed call leaves the caller's attributes
    // untouched.
    fillAttributes(record, attributes);
    if (attributes != nullptr)
        attributes->startSector = 0; // the accessor's range already begins at the data
    return accessor;
}

FileAccessorADX* VolumeXAF::getCacheAccessor(const char* path, File::ATTR_INFO* attributes)
{
    XAF_RECORD const* record = lookup(path, LOOKUP_FILE);
    if (record == nullptr || record->volume == nullptr)
        return nullptr;
    fillAttributes(record, attributes);
    // Separate from the data accessor of the same volume, so using it does not move the position
    // of a request in progress there.
    return record->volume->_pCacheAccessor;
}

void VolumeXAF::closeCacheAccessor(FileAccessorADX*) {}

bool VolumeXAF::setCurrentDirectory(const char* path)
{
    XAF_RECORD* record = lookup(path, LOOKUP_DIRECTORY);
    if (record == nullptr)
        return false;
    // Points into the record array; close sets it back to the root when the records go. A failed
    // lookup leaves the old directory in force.
    _pCurrentDirectory = record;
    return true;
}

// Writes the current directory as "/a/b", or "/" for the root. The parent links lead upwards, so
// the chain is counted first and then filled from its end, which puts the names in order from the
// top. If that chain cannot be allocated, the result is just "/".
char* VolumeXAF::getCurrentDirectory(char* buffer, long length)
{
    if (buffer == nullptr)
        return nullptr;
    if (length <= 0)
        return buffer;
    // Clearing the whole buffer also provides the terminator, since the names below are copied
    // without theirs.
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (length < 2)
        return buffer;
    buffer[0] = '/';
    uint32_t depth = 0;
    for (XAF_RECORD const* at = _pCurrentDirectory; at != nullptr && at != _pRoot; at = at->parent)
        ++depth;
    if (depth == 0)
        return buffer;
    XAF_RECORD const** chain = nuvo::createArray<const XAF_RECORD*>(depth);
    if (chain == nullptr)
        return buffer;
    uint32_t i = depth;
    for (XAF_RECORD const* at = _pCurrentDirectory; at != nullptr && at != _pRoot; at = at->parent)
        chain[--i] = at;
    size_t used = 1;
    // With a length of 8 and the directories "abc", "long" and "x", "abc" fits, "long" would need
    // 10 bytes and is skipped, and "x" needs 7, so the result is "/abc/x".
    for (uint32_t k = 0; k < depth; ++k) {
        const size_t name = std::strlen(chain[k]->name);
        const size_t separator = used > 1 ? 1 : 0;
        // A name that would not fit, with its separator and the terminating NUL, is left out.
        if (used + separator + name + 1 > static_cast<size_t>(length))
            continue;
        if (separator != 0)
            buffer[used++] = '/';
        std::memcpy(buffer + used, chain[k]->name, name);
        used += name;
    }
    nuvo::destroyArray(chain);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// File list and sizes

void VolumeXAF::addFileToList(const char* prefix, size_t prefixLength, XAF_RECORD const* record)
{
    // The list holds exactly file count entries; records beyond it are not listed.
    if (_nListFillIndex >= _nFileCount)
        return;
    char* entry = _ppFileList[_nListFillIndex++];
    // The prefix has precedence and the name gets what is left. With 256-byte entries, a prefix of
    // 250 characters and a name of 10 keep 5 characters of the name and put the NUL at 255. The
    // caller may pass a length above 255; this limit keeps the copy within its buffer.
    const size_t keep = std::min(prefixLength, static_cast<size_t>(kFILE_LIST_ENTRY_BYTES - 1));
    std::memcpy(entry, prefix, keep);
    const size_t name = std::min(std::strlen(record->name), kFILE_LIST_ENTRY_BYTES - 1 - keep);
    std::memcpy(entry + keep, record->name, name);
    entry[keep + name] = '\0';
}

void VolumeXAF::traverseRecordTree(const char* prefix, XAF_RECORD* record)
{
    if (record == nullptr || _ppFileList == nullptr)
        return;
    // Walked without recursion, along the parents the open derived, so that a deep archive
    // cannot exhaust the stack. The prefix keeps its first 255 characters; `full` is its
    // length as if nothing had been cut.
    char path[kFILE_LIST_ENTRY_BYTES] = {};
    size_t full = 0;
    if (prefix != nullptr) {
        full = std::strlen(prefix);
        std::memcpy(path, prefix, std::min(full, sizeof(path) - 1));
    }
    // The walk covers the given record, its later siblings and everything below them; it is over
    // once it climbs back to this parent.
    XAF_RECORD* const top = record->parent;
    auto append = [&](const char* text, size_t length) {
        // `full` goes on counting when the text no longer fits, so that leaving a directory can
        // subtract just what entering it added. From 250, a name of 9 and its slash give 260 with
        // the text cut at 255; going back up gives 250, and the NUL placed there restores the old
        // prefix.
        for (size_t i = 0; i < length; ++i, ++full) {
            if (full < sizeof(path) - 1)
                path[full] = text[i];
        }
        path[std::min(full, sizeof(path) - 1)] = '\0';
    };
    XAF_RECORD* node = record;
    while (node != nullptr) {
        if (isFileKind(node))
            addFileToList(path, full, node);
        if (kindOf(node) == KIND_DIRECTORY && node->child != nullptr) {
            append(node->name, std::strlen(node->name));
            append("/", 1);
            node = node->child;
            continue;
        }
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            // Tested before the prefix is shortened, because the name of the starting record's
            // parent was never appended.
            if (node == top || node == nullptr || node == _pRoot) {
                node = nullptr;
                break;
            }
            full -= std::strlen(node->name) + 1;
            path[std::min(full, sizeof(path) - 1)] = '\0';
        }
        if (node != nullptr)
            node = node->next;
    }
}

bool VolumeXAF::createFileList()
{
    if (_pRecords == nullptr || _ppFileList != nullptr)
        return false;
    // Two allocations serve the whole list: the pointers, and one zeroed block that they divide
    // into equal entries. If the tree reaches fewer files than the header counts, the remaining
    // entries stay empty strings.
    _ppFileList = nuvo::createArray<char*>(_nFileCount);
    _pFileListStrings =
        nuvo::createZeroedArray<char>(static_cast<size_t>(_nFileCount) * kFILE_LIST_ENTRY_BYTES);
    if (_ppFileList == nullptr || _pFileListStrings == nullptr) {
        destroyFileList();
        return false;
    }
    for (uint32_t i = 0; i < _nFileCount; ++i)
        _ppFileList[i] = _pFileListStrings + static_cast<size_t>(i) * kFILE_LIST_ENTRY_BYTES;
    _nListFillIndex = 0;
    // Starts at record 0 with an empty prefix, so entries have no leading slash, and a top-level
    // directory's name is part of the path of the files below it.
    traverseRecordTree("", _pRoot->child);
    return true;
}

void VolumeXAF::destroyFileList()
{
    nuvo::destroyArray(_ppFileList);
    nuvo::destroyArray(_pFileListStrings);
    _ppFileList = nullptr;
    _pFileListStrings = nullptr;
    _nListFillIndex = 0;
}

uint32_t VolumeXAF::traverseRecordTreeAtCalculateFileSize(XAF_RECORD* record,
                                                          const char** extensions)
{
    // Summed in 64 bits and capped at the end, so a huge archive reports UINT32_MAX and not a
    // wrapped, small number.
    uint64_t total = 0;
    XAF_RECORD* const top = record != nullptr ? record->parent : nullptr;
    XAF_RECORD* node = record;
    while (node != nullptr) {
        if (isFileKind(node)) {
            bool excluded = false;
            const char* dot = std::strrchr(node->name, '.');
            // The list ends with a null pointer, may itself be null, and holds extensions without
            // the dot, compared exactly. Only the part behind the last dot counts, so "a.tar.gz"
            // is excluded by "gz" but not by "tar"; a name without a dot is never excluded.
            for (const char** extension = extensions;
                 dot != nullptr && extension != nullptr && *extension != nullptr; ++extension) {
                if (std::strcmp(dot + 1, *extension) == 0) {
                    excluded = true;
                    break;
                }
            }
            if (!excluded)
                total += (static_cast<uint64_t>(node->size) + 1023) / 1024;
        }
        // Goes into any record that has a child, whatever its kind.
        if (node->child != nullptr) {
            node = node->child;
            continue;
        }
        // Climbs until some ancestor has another sibling. Reaching the parent of the starting
        // record or the root sets node to null, which ends both loops.
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            if (node == top || node == nullptr || node == _pRoot)
                node = nullptr;
        }
        if (node != nullptr)
            node = node->next;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

uint32_t VolumeXAF::calculateTotalFileSizeInKB(const char** extensions)
{
    if (_pRecords == nullptr)
        return 0;
    // Each file is rounded up to whole KB before adding, so files of 1 byte and 1025 bytes
    // together count as 3.
    return traverseRecordTreeAtCalculateFileSize(_pRoot->child, extensions);
}

} // namespace ostrel
