#pragma once
// Works on the garage's parts stock record: decodes it into one part list per car, changes the
// lists, and encodes them back. The caller copies the word and table back into the garage.
#include <cstdint>
#include <vector>

struct cCarSpec;

class cPartsStocker
{
public:
    static constexpr int kMAX_PARTS = 45;
    static constexpr int kMAX_CARS = 5;

    uint32_t stockWord = 0xFFFFFFFF; // four boundary bytes, little-endian
    uint16_t stockTable[kMAX_PARTS];
    int32_t count = 0;            // stocked parts
    std::vector<uint16_t> carIds; // ascending
    std::vector<int32_t> starts;
    std::vector<int32_t> counts;
    std::vector<std::vector<uint16_t>> carParts; // in the order of carIds

    cPartsStocker();
    virtual ~cPartsStocker() = default;

    // Forgets everything, copies the 4-byte word and the 45-slot table and decodes them against
    // the five specs at garageCars.
    void initialize(const cCarSpec* garageCars, const uint8_t* word, const uint16_t* table);
    void decode(const cCarSpec* garageCars);
    void encode();
    // Copies the encoded record out (the garage's byte order of the word).
    void store(uint8_t* word, uint16_t* table) const;

    bool addCar(uint16_t carId);
    // 0 nothing stocked, 1 stocked, 2 stock full (nothing changed).
    int addParts(uint16_t carId, const uint16_t* parts);
    bool hasParts(uint16_t carId, uint16_t partId) const;
    bool disposeParts(uint16_t carId, uint16_t partId);
    bool disposePartsList(uint16_t carId, const uint16_t* parts);
    bool disposeCar(uint16_t carId);
    void destroy();

    static bool sort_car_id(uint16_t a, uint16_t b) { return a < b; }

private:
    long findCar(uint16_t carId) const;
};
