/*
 * A flat C-style interface over the file server: each function hands its work to the one
 * FileServer instance and keeps no state itself. Opening, closing, starting and stopping reads are
 * the server's own operations. Queries and seeks go through with(), which runs a small lambda on
 * the AdxfFile behind the handle.
 */
#include "platform/soundkit/Adxf.h"

#include "platform/soundkit/AdxfFile.h"
#include "platform/soundkit/FileServer.h"

using soundkit::AdxfFile;
using soundkit::FileServer;

AdxfHandle ADXF_Open(const char* path, void* /*reserved*/)
{
    // The true asks for the whole file, so the two zeros describe no range.
    return FileServer::instance().open(path, true, 0, 0);
}

AdxfHandle ADXF_OpenRange(const char* path, void* /*reserved*/, int32_t firstSector,
                          int32_t sectorCount)
{
    return FileServer::instance().open(path, false, firstSector, sectorCount);
}

void ADXF_Close(AdxfHandle handle)
{
    FileServer::instance().close(handle);
}

int32_t ADXF_ReadNw(AdxfHandle handle, int32_t sectorCount, void* buffer)
{
    return FileServer::instance().startRead(handle, sectorCount, buffer);
}

int32_t ADXF_Stop(AdxfHandle handle)
{
    // The flag separates the two stops: true ends the read before returning, false leaves the
    // status change to the next pump.
    return FileServer::instance().stop(handle, true);
}

int32_t ADXF_StopNw(AdxfHandle handle)
{
    return FileServer::instance().stop(handle, false);
}

int32_t ADXF_GetStat(AdxfHandle handle)
{
    // The second argument is the result for a handle the server does not know.
    return FileServer::instance().with(handle, ADXF_STAT_INVALID,
                                       [](AdxfFile& file) { return file.status(); });
}

int32_t ADXF_GetNumReadSct(AdxfHandle handle)
{
    return FileServer::instance().with(handle, ADXF_ERR_PARAM,
                                       [](AdxfFile& file) { return file.sectorsRead(); });
}

int32_t ADXF_Seek(AdxfHandle handle, int32_t offset, int32_t origin)
{
    return FileServer::instance().with(handle, ADXF_ERR_PARAM, [offset, origin](AdxfFile& file) {
        return file.seek(offset, origin);
    });
}

int32_t ADXF_Tell(AdxfHandle handle)
{
    return FileServer::instance().with(handle, ADXF_ERR_PARAM,
                                       [](AdxfFile& file) { return file.position(); });
}

int32_t ADXF_GetFsizeSct(AdxfHandle handle)
{
    return FileServer::instance().with(handle, ADXF_ERR_PARAM,
                                       [](AdxfFile& file) { return file.sizeInSectors(); });
}

int64_t ADXF_GetFsizeByte(AdxfHandle handle)
{
    // The cast gives the error result the same 64-bit type as the size the lambda returns.
    return FileServer::instance().with(handle, static_cast<int64_t>(ADXF_ERR_PARAM),
                                       [](AdxfFile& file) { return file.sizeInBytes(); });
}
