#pragma once
// The car database fetched from the car-database web server: the same tables and parsing as the
// table files (cCarDB_External), each table one GET of a page that hands out its text.
#include <cstdint>
#include <string>

#include "player/database/cCarDB.h"

class cCarDB_PHP : public cCarDB_External
{
public:
    static constexpr const char* kENV_FILE = "./data/CAR/CAR_DATABASE_ENV.ini";
    static constexpr const char* kSERVER_PATH = "torv4/DATABASE/GAME_DB_HTML";
    // A try fails when the client hands back no text; the server may be busy for a moment.
    static constexpr int kTRIES = 10;
    static constexpr int kRETRY_PAUSE_MS = 50;

    // The base address from the cabinet configuration's car-database server and HTTP port,
    // then the whole database (cCarDB_External::prepare).
    int prepare() override;
    // "http://<host>:<port>/torv4/DATABASE/GAME_DB_HTML".
    void setBaseAddress(const char* host, uint16_t port);
    const std::string& baseAddress() const { return base_; }
    // The settings file read before each request (kENV_FILE unless set).
    void setEnvFile(const std::string& path) { envFile_ = path; }

    // GETs the table's page; its length, or -1 when no try gave text or it does not fit.
    int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                     int capacity) override;

    // The request address of a table ("" when the command is unknown or lacks its context).
    std::string requestURL(CAR_DYN_DB_CMD command, const void* context) const;
    // 1 when the settings file's [WHICH_CAR_DATABASE] IS_DEBUG_DB is exactly "1", else 0.
    int debugFlag() const;

private:
    std::string base_;
    std::string envFile_ = kENV_FILE;
};
