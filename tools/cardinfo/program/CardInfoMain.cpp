// cardinfo: what a card file of the card unit's folder holds, or a new player's card file.
//
//     cardinfo FILE                         the card's record, one "key: value" line a field
//     cardinfo --new FILE [--name NAME] [--car ID] [--avatar-points N]
//
// Status 0 done, 1 bad arguments, 2 not a card file (its reason on standard error), 3 the new
// card could not be written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/cardinfo/CardInfo.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: cardinfo FILE\n"
                 "       cardinfo --new FILE [--name NAME] [--car ID] [--avatar-points N]\n");
    return 1;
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
            char* end = nullptr;
            const char* word = argv[++i];
            const unsigned long id = std::strtoul(word, &end, 0);
            if (end == word || *end != '\0' || id > 0xFFFF || word[0] == '-') {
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
