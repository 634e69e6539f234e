#pragma once
// How the car set-up code below the player data reaches the car database, which lives
// above it: the database fills these two pointers when it is prepared and clears them when it
// is destroyed. While they are null there is no car database: no car exists and no part is known.
#include <cstdint>

struct cCarDBLink
{
    // True when the car id names a record of the database (maker index within the makers, car
    // index within that maker's cars). *flags gets the record's flag word and *enabled whether
    // the record is not marked disabled; either may be null.
    typedef bool (*FindCar)(uint16_t carId, uint32_t* flags, bool* enabled);
    // True when the database holds a part record with this id for the car (the car database's
    // getPartsByID is non-null). For a set part (0xFE00-0xFEFF) *members, when members is not
    // null, gets its member ids ended by 0xFF00 (at most 31), for other parts null. The id
    // 0xFFFF asks for the car's first set part, its default parts.
    typedef bool (*FindPart)(uint16_t carId, uint16_t partId, const uint16_t** members);

    static constexpr uint16_t kFIRST_SET = 0xFFFF;

    static FindCar findCar;
    static FindPart findPart;

    // Null-safe forms of the lookups.
    static bool carExists(uint16_t carId, uint32_t* flags = nullptr, bool* enabled = nullptr);
    // The car exists and is not disabled.
    static bool isValidCar(uint16_t carId);
    static bool knowsPart(uint16_t carId, uint16_t partId);
    // Members of a set part, or the default parts for kFIRST_SET; null when there are none.
    static const uint16_t* setMembers(uint16_t carId, uint16_t setId);
};
