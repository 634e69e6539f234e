#pragma once
// The generated full set's car tables (tools/gamedbgen) read from memory as the text-file source
// reads its folder, installed as the car database for the object's lifetime.
#include <string>
#include <vector>

#include "player/database/cCarDB.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace carsfixture {

class FullSetCarDB : public cCarDB_CSV
{
public:
    explicit FullSetCarDB(bool japanese = true)
    {
        tables_ = gamedbgen::carTables(gamedbgen::makeModel(gamedbgen::SetSize::Full), japanese);
        setTableFolder("mem");
        prepare();
        saved_ = _pInstance;
        _pInstance = this;
    }
    ~FullSetCarDB() override { _pInstance = saved_; }
    FullSetCarDB(const FullSetCarDB&) = delete;
    FullSetCarDB& operator=(const FullSetCarDB&) = delete;
    int readDatabase(CAR_DYN_DB_CMD command, const void* context, char* buffer,
                     int capacity) override
    {
        const std::string path = tablePath(command, context);
        for (const gamedbgen::Table& t : tables_)
            if ("mem/" + t.file == path)
                return joinTableText(t.bytes.data(), t.bytes.size(), buffer, capacity);
        return -1;
    }

private:
    std::vector<gamedbgen::Table> tables_;
    cCarDB* saved_ = nullptr;
};

} // namespace carsfixture
