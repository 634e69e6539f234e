#pragma once
// One file the game wants in memory in a usable form: a scene database, a TGA image, raw bytes
// or a 2D layout (its ".vld" and ".vlr" files together). A resource reads its file at once from
// the host, or in the background through the file manager (volumes and archives apply), and then
// post-processes the bytes on the main thread; a scene database deserialises on a job worker.
// Resource storages (cResourceStorage.h) make and drive them; nothing else does.
//
// States: 0 unknown (constructed or destroyed), 1 initialised, 2 reading, 3 post-processing,
// 4 complete, 5 failed (until destroyed). A synchronous load goes from 1 to 4 or 5 in the call.
//
// Threads: everything runs on the main thread (the file manager calls back from its per-frame
// service) except a scene database's deserialisation. Its stage word hands over: the main thread
// sets 1 and 2 and queues the job, the worker stores 3 last (release), the main thread reads it
// (acquire); destroy cancels a queued job and waits for a running one (10 s at most, then a fatal
// diagnosis).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "app/cJobDesc.h"

namespace ostrel {
class File;
} // namespace ostrel
namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial
class cTGAImage;
class VlkDataInst;
struct ZrChunk;

class cAsyncResource
{
public:
    enum TYPE : uint32_t {
        kTYPE_SCENE_DATA_BASE = 1,
        kTYPE_TGA_IMAGE = 2,
        kTYPE_RAW_DATA = 3,
        kTYPE_VLK_DATA_INST = 4,
    };
    enum STATE : uint32_t {
        kSTATE_UNKNOWN = 0,
        kSTATE_INITIALIZED = 1,
        kSTATE_READING = 2,
        kSTATE_POSTPROCESS = 3,
        kSTATE_COMPLETE = 4,
        kSTATE_FAILED_TO_READ = 5,
        kSTATE_MAX = 6,
    };
    // Files below this size are read synchronously into the buffer inside the object.
    static constexpr size_t kREAD_BUFFER_BYTES = 102400;
    // Synchronous reads of larger files are refused (failed) rather than allocated.
    static constexpr size_t kSYNC_READ_LIMIT = size_t(512) << 20;
    static constexpr unsigned long kREQUEST_PRIORITY = 50;

    explicit cAsyncResource(TYPE type) : m_eType(type) {}
    // Ends the object only; owners call destroy() first.
    virtual ~cAsyncResource();
    cAsyncResource(const cAsyncResource&) = delete;
    cAsyncResource& operator=(const cAsyncResource&) = delete;

    virtual bool initialize(const char* fileName);
    virtual void destroy();
    virtual bool load(bool synchronous);
    virtual const char* getFileName() const { return m_pFileName ? m_pFileName : ""; }
    virtual void updateLoadingState();
    virtual void onLoadedResource(void* data, long size) = 0;
    virtual void onPostProcess() { m_eState = kSTATE_COMPLETE; }

    STATE getState() const { return m_eState; }
    TYPE getType() const { return m_eType; }
    bool isFinished() const
    {
        return m_eState == kSTATE_COMPLETE || m_eState == kSTATE_FAILED_TO_READ;
    }
    static const char* getStateName(STATE state);
    // The file manager's completion callback.
    static void _onLoadedResource(void* data, long size, void* resource);

protected:
    bool copyName(const char* fileName);
    void freeName();
    // The synchronous host read of the base load, then the post-processing loop.
    bool loadHostFile();
    void runPostProcessing();

    TYPE m_eType;
    char* m_pFileName = nullptr;
    uint32_t m_ulNameLength = 0;
    ostrel::File* m_pFile = nullptr;
    STATE m_eState = kSTATE_UNKNOWN;
    uint8_t m_readBuffer[kREAD_BUFFER_BYTES];
};

class cAsyncSceneDatabase : public cAsyncResource
{
public:
    static constexpr const char* s_szDummySceneDatabase = "dummySDB";
    enum STAGE : int32_t { kSTAGE_IDLE = 0, kSTAGE_READY = 1, kSTAGE_RUNNING = 2, kSTAGE_DONE = 3 };

    // Databases are deserialised only: neither initialised nor entered into the scene table,
    // so nothing reaches GL (for reading untrusted files without a context, as the fuzz target
    // does).
    static inline bool s_bDeserializeOnly = false;

    cAsyncSceneDatabase() : cAsyncResource(kTYPE_SCENE_DATA_BASE) {}
    bool initialize(const char* fileName) override;
    void destroy() override;
    void onLoadedResource(void* data, long size) override;
    void onPostProcess() override;

    _sSerial::_sSceneDatabase* getSceneDatabase() const
    {
        return m_eState == kSTATE_COMPLETE ? m_pSceneDatabase : nullptr;
    }
    void destroyDummySceneDatabase();
    int32_t getStage() const { return m_stage.load(std::memory_order_acquire); }
    // The job's callback, on a worker: deserialises the bytes.
    static int32_t onDeserialize(cJobDesc* job);

private:
    _sSerial::_sSceneDatabase* m_pSceneDatabase = nullptr;
    std::atomic<int32_t> m_stage{kSTAGE_IDLE};
    cJobDesc m_job;
    uint32_t m_ulPlaceholder = 0;
    void* m_pData = nullptr;
    uint32_t m_ulDataSize = 0;
    // The worker's product, read after the stage shows 3.
    _sSerial::_sSceneDatabase* m_pRead = nullptr;
};

class cAsyncTGAImage : public cAsyncResource
{
public:
    cAsyncTGAImage() : cAsyncResource(kTYPE_TGA_IMAGE) {}
    void destroy() override;
    void onLoadedResource(void* data, long size) override;
    void onPostProcess() override;
    cTGAImage* getTGAImage() const { return m_eState == kSTATE_COMPLETE ? m_pImage : nullptr; }

private:
    cTGAImage* m_pImage = nullptr;
};

class cAsyncRawData : public cAsyncResource
{
public:
    cAsyncRawData() : cAsyncResource(kTYPE_RAW_DATA) {}
    void destroy() override;
    bool load(bool synchronous) override;
    void onLoadedResource(void* data, long size) override;
    ZrChunk* getRawData() const;
    uint32_t getRawDataBytes() const { return m_eState == kSTATE_COMPLETE ? m_ulBytes : 0; }

private:
    uint8_t* m_pBytes = nullptr;
    uint32_t m_ulBytes = 0;
};

class cAsyncVlkDataInst : public cAsyncResource
{
public:
    // The stem's longest length: the part names "%s.vld" and "%s.vlr" fit 260 characters.
    static constexpr size_t kMAX_STEM = 255;

    cAsyncVlkDataInst() : cAsyncResource(kTYPE_VLK_DATA_INST) {}
    bool initialize(const char* fileName) override;
    void destroy() override;
    bool load(bool synchronous) override;
    void updateLoadingState() override;
    void onLoadedResource(void* data, long size) override;
    void onPostProcess() override;
    VlkDataInst* getDataInst() const { return m_eState == kSTATE_COMPLETE ? m_pDataInst : nullptr; }

private:
    bool makeDataInst(bool asyncLoading);
    cAsyncRawData* m_pNative = nullptr;
    cAsyncRawData* m_pResource = nullptr;
    VlkDataInst* m_pDataInst = nullptr;
};
