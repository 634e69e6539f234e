// cardinfo: what a card file of the card unit's folder holds, or a new player's card file.
//
//     cardinfo FILE                         the card's record, one "key: value" line a field
//     cardinfo --new FILE [--name NAME] [--car ID] [--avatar-points N] [--class N]
//              [--rivals WORD,...] [--conquered MASK] [--story ROUNDS]
//
// --class gives the driver class (0 to 16, no class points in it), --rivals gives the rival results of course slots 0, 1 and on (at most 12 words, each eight
// 4-bit results, position 0 lowest), --conquered the conquered courses' bits, --story the
// completed story rounds; numbers in C notation (0x for hexadecimal).
//
// Status 0 done, 1 bad arguments, 2 not a card file (its reason on standard error), 3 the new
// card could not be written.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/cardinfo/CardInfo.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: cardinfo FILE\n"
                         "       cardinfo --new FILE [--name NAME] [--car ID] [--avatar-points N] [--class N]\n"
                         "                [--rivals WORD,...] [--conquered MASK] [--story ROUNDS]\n");
    return 1;
}

// A whole number of at most `most`, in C notation; false for anything else.
bool number(const char* word, unsigned long most, unsigned long* value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(word, &end, 0);
    if (end == word || *end != '\0' || word[0] == '-' || word[0] == '+' || errno != 0 || v > most)
        return false;
    *value = v;
    return true;
}

// Comma-separated 32-bit words into the card's result slots, the rest left 0.
bool rivalWords(const char* list, uint32_t* words)
{
    std::string rest = list;
    int slot = 0;
    for (;;) {
        const size_t comma = rest.find(',');
        const std::string word = rest.substr(0, comma);
        unsigned long v = 0;
        if (slot == card_info::kRIVAL_WORDS || !number(word.c_str(), 0xFFFFFFFFul, &v))
            return false;
        words[slot++] = uint32_t(v);
        if (comma == std::string::npos)
            return true;
        rest.erase(0, comma + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1][0] != '-') {
        std::string text, error;
        if (!card_info::describeFile(argv[1], &text, &error)) {
            std::fprintf(stderr, "cardinfo: %s: %s\n", argv[1], error.c_str());
            return 2;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (argc < 3 || std::strcmp(argv[1], "--new") != 0 || argv[2][0] == '-')
        return usage();
    card_info::NewCard card;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            card.name = argv[++i];
        } else if (std::strcmp(argv[i], "--car") == 0 && i + 1 < argc) {
            unsigned long id = 0;
            if (!number(argv[++i], 0xFFFF, &id)) {
                std::fprintf(stderr, "cardinfo: --car takes a car id, 0 to 0xfffe\n");
                return 1;
            }
            card.carId = uint16_t(id);
        } else if (std::strcmp(argv[i], "--avatar-points") == 0 && i + 1 < argc) {
            const char* word = argv[++i];
            if (word[0] < '0' || word[0] > '9' || word[1] != '\0') {
                std::fprintf(stderr, "cardinfo: --avatar-points takes 0 to 9\n");
                return 1;
            }
            card.avatarPoints = uint16_t(word[0] - '0');
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            unsigned long driverClass = 0;
            if (!number(argv[++i], 16, &driverClass)) {
                std::fprintf(stderr, "cardinfo: --class takes a driver class, 0 to 16\n");
                return 1;
            }
            card.driverClass = uint8_t(driverClass);
        } else if (std::strcmp(argv[i], "--rivals") == 0 && i + 1 < argc) {
            if (!rivalWords(argv[++i], card.rivalWords)) {
                std::fprintf(stderr,
                             "cardinfo: --rivals takes 1 to %d comma-separated 32-bit "
                             "words\n",
                             card_info::kRIVAL_WORDS);
                return 1;
            }
        } else if (std::strcmp(argv[i], "--conquered") == 0 && i + 1 < argc) {
            unsigned long mask = 0;
            if (!number(argv[++i], 0xFFFF, &mask)) {
                std::fprintf(stderr, "cardinfo: --conquered takes a 16-bit mask\n");
                return 1;
            }
            card.conquered = uint16_t(mask);
        } else if (std::strcmp(argv[i], "--story") == 0 && i + 1 < argc) {
            unsigned long rounds = 0;
            if (!number(argv[++i], 99, &rounds)) {
                std::fprintf(stderr, "cardinfo: --story takes 0 to 99 rounds\n");
                return 1;
            }
            card.storyRounds = uint16_t(rounds);
        } else {
            return usage();
        }
    }
    std::string error;
    const card_info::WriteResult written = card_info::writeNewCard(argv[2], card, &error);
    if (written != card_info::WRITTEN) {
        std::fprintf(stderr, "cardinfo: %s: %s\n", argv[2], error.c_str());
        return written == card_info::BAD_CARD ? 1 : 3;
    }
    std::printf("cardinfo: a new player's card %s\n", argv[2]);
    return 0;
}
