#pragma once
// The volume of an ".xaf" archive: a 256-byte header, a table of 96-byte records (directories
// and files) and the entries' data in whole sectors, spread over the archive file and numbered
// sub-volume files next to it ("COURSEb.xaf", "COURSEc.xaf", ...). The record table is read
// once and kept as a tree in memory; every link, index, name and size from it is checked when
// the archive opens, so that lookups and walks never follow a bad one.
#include <cstddef>
#include <cstdint>

#include "filesystem/ostrel/Volume.h"

namespace ostrel {

class FileAccessorADX;

class VolumeXAF : public Volume
{
public:
    static constexpr uint32_t kHEADER_BYTES = 256;
    static constexpr uint32_t kRECORD_BYTES = 96;
    static constexpr uint32_t kNAME_BYTES = 64;
    static constexpr uint32_t kNO_RECORD = 0xFFFFFFFFu;
    // Sub-volume files are lettered "b" to "z" behind the archive's implicit "a".
    static constexpr uint32_t kMAX_VOLUME_COUNT = 26;
    static constexpr uint32_t kFILE_LIST_ENTRY_BYTES = 256;
    // Longest path component a lookup accepts.
    static constexpr size_t kMAX_COMPONENT = 65;

    enum Kind : uint32_t {
        KIND_DIRECTORY = 0,
        KIND_FILE = 1,
        KIND_PARENT_FILE = 2, // a file that stands for the directory holding it
    };

    struct XAF_RECORD
    {
        char name[kNAME_BYTES];
        uint32_t attribute; // bits 0-7 kind, 8-15 compression kind, 16-23 encryption kind
        VolumeXAF* volume;  // the archive or the sub-volume that holds the data
        XAF_RECORD* parent;
        XAF_RECORD* next;
        XAF_RECORD* child;
        uint32_t size;
        uint32_t storedSize;
        uint32_t firstSector;
        uint32_t reserved;
    };

    VolumeXAF();
    ~VolumeXAF() override;

    static VolumeXAF* create();
    static VolumeXAF* createArray(unsigned int count);
    static void destroy(VolumeXAF* volume);
    static void destroyArray(VolumeXAF* volumes);

    bool open(const char* path, unsigned long sectorSize) override;
    void close() override;
    bool setCurrentDirectory(const char* path) override;
    char* getCurrentDirectory(char* buffer, long length) override;
    FileAccessorADX* getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
    FileAccessorADX* createSyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
    void closeAsyncAccessor(FileAccessorADX* accessor) override;
    FileAccessorADX* getCacheAccessor(const char* path, File::ATTR_INFO* attributes) override;
    void closeCacheAccessor(FileAccessorADX* accessor) override;
    bool getFileAttribute(const char* path, File::ATTR_INFO* attributes) override;
    bool reopenOnReadError() override;

    // Reads the header and records of an archive image in memory, with no data accessors and no
    // sub-volume files: lookups, the file list and size totals work, reads do not. For checking
    // archives without a medium.
    bool openImage(const void* image, size_t bytes, unsigned long sectorSize);

    XAF_RECORD* searchRecordByPath(const char* path);
    XAF_RECORD* searchRecord(XAF_RECORD* record, const char* name);

    bool createFileList();
    const char* const* getFileList() const { return _ppFileList; }
    uint32_t getFileListCount() const { return _nListFillIndex; }
    void destroyFileList();
    // Sum over the file records of their sizes in whole kilobytes; names whose extension (the
    // text behind the last ".") is in the null-terminated list are not counted.
    uint32_t calculateTotalFileSizeInKB(const char** extensions);
    uint32_t traverseRecordTreeAtCalculateFileSize(XAF_RECORD* record, const char** extensions);

    // The single steps of open and createFileList.
    bool readHeader();
    bool checkHeader(bool withRecords);
    bool solveRecord();
    static bool createSubVolumeFilePath(char* buffer, const char* archivePath, unsigned long index);
    bool openSub(unsigned long index, VolumeXAF* volume);
    void traverseRecordTree(const char* prefix, XAF_RECORD* record);

    bool isOpened() const { return _pRecords != nullptr; }
    bool isBigEndian() const { return _bBigEndian; }
    uint32_t getRecordCount() const { return _nRecordCount; }
    uint32_t getDirectoryCount() const { return _nDirectoryCount; }
    uint32_t getFileCount() const { return _nFileCount; }
    uint32_t getVolumeCount() const { return _nVolumeCount; }
    uint32_t getHeaderSectors() const { return _nHeaderSectors; }
    VolumeXAF* getSubVolume(uint32_t index) const;
    XAF_RECORD* getRoot() const { return _pRoot; }
    XAF_RECORD* getRecord(uint32_t index) const;
    FileAccessorADX* getDataAccessor() const { return _pDataAccessor; }

    static uint32_t kindOf(XAF_RECORD const* record) { return record->attribute & 0xFF; }
    static uint32_t compressionOf(XAF_RECORD const* record)
    {
        return (record->attribute >> 8) & 0xFF;
    }
    static uint32_t encryptionOf(XAF_RECORD const* record)
    {
        return (record->attribute >> 16) & 0xFF;
    }
    static bool isFileKind(XAF_RECORD const* record);

private:
    enum LookupMode {
        LOOKUP_FILE,      // the data a path opens (kind 1 or 2, or a kind-2 stand-in)
        LOOKUP_DIRECTORY, // a directory to make current
        LOOKUP_ANY,       // whatever the path leads to, with the kind-2 rule
    };

    XAF_RECORD* lookup(const char* path, LookupMode mode);
    void fillAttributes(XAF_RECORD const* record, File::ATTR_INFO* attributes) const;
    // The header fields, from the first bytes of the archive; false for a refused header.
    bool parseHeader(const uint8_t* header, size_t bytes);
    // The in-memory records from the raw record table; false for a refused table.
    bool parseRecords(const uint8_t* table, size_t bytes);
    // Every data range lies within the file that holds it (its length in sectors, or 0 when
    // unknown for a volume).
    bool checkDataRanges(const uint32_t* fileSectors) const;
    bool makeSubVolumes();
    void addFileToList(const char* prefix, size_t prefixLength, XAF_RECORD const* record);
    void closeData();

    // The raw header and record table while an archive opens.
    uint8_t* _pHeaderBuffer;
    size_t _nHeaderBufferBytes;
    XAF_RECORD* _pRoot;
    XAF_RECORD* _pCurrentDirectory;
    FileAccessorADX* _pDataAccessor;
    FileAccessorADX* _pCacheAccessor;
    char** _ppFileList;
    char* _pFileListStrings;
    uint32_t _nListFillIndex;
    VolumeXAF** _ppSubVolumes;

    XAF_RECORD* _pRecords;
    bool _bBigEndian;
    uint32_t _nRecordCount;
    uint32_t _nDirectoryCount;
    uint32_t _nFileCount;
    uint32_t _nHeaderSectors;
    uint32_t _nVolumeCount;
    // Length of the file behind this volume when it was opened; a reopen must find it again.
    long _nFileSectors;
};

} // namespace ostrel
