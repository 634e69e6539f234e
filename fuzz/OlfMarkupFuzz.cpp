// Fuzz target: the outline text markup over any text, with a variable table, an encoding, the
// literal options and name look-ups taken from the input (layout in OlfMarkupFuzz.h). Checked:
// the parse ends within a bound of the text and the values it may insert, every command is of a
// known kind with a terminated name and readable colours, a sprite command carries the record of
// a known name, and an escaped text reads as the literal parse of the text itself.
#include "fuzz/FuzzSupport.h"
#include "fuzz/OlfMarkupFuzz.h"
#include "text/CodeUtils.h"
#include "text/Lib_sFontDef.h"
#include "text/sOlfFontStringParser.h"

#include <cstring>
#include <vector>

namespace {

using Parser = _sOlfFontStringParser;

using fuzzsupport::check;

int gSprite;
// Colours are read through here, so that the sanitizer sees every word of them.
volatile uint32_t gColorSink;

uint16_t gaijiCode(void*, const char* name)
{
    return std::strcmp(name, olfmarkupfuzz::kKNOWN_GAIJI) == 0 ? olfmarkupfuzz::kKNOWN_GAIJI_CODE
                                                               : 0;
}

void* spriteRecord(void*, const char* name)
{
    return std::strcmp(name, olfmarkupfuzz::kKNOWN_SPRITE) == 0 ? &gSprite : nullptr;
}

struct Command
{
    uint32_t type;
    uint16_t code;
    bool operator==(const Command&) const = default;
};

// Runs a parse to its end and checks every command on the way.
std::vector<Command> run(const Parser::ParseObj& parse, size_t bound)
{
    Parser parser(&parse);
    std::vector<Command> commands;
    Parser::CmdInfo info;
    while (parser.getNext(info)) {
        check(commands.size() < bound);
        check(info.ulType <= Parser::kCMD_SPRITE);
        check(std::memchr(info.szName, 0, sizeof info.szName) != nullptr);
        if (info.ulType == Parser::kCMD_COLOR) {
            check(info.pColors != nullptr);
            for (int i = 0; i < 4; ++i)
                gColorSink = gColorSink + info.pColors[i];
        }
        if (info.ulType == Parser::kCMD_SPRITE && parse.pLookup)
            check(info.pSprite == &gSprite);
        if (info.ulType == Parser::kCMD_GAIJI && parse.pLookup)
            check(info.usCode
                  == (std::strcmp(info.szName, olfmarkupfuzz::kKNOWN_GAIJI) == 0
                          ? olfmarkupfuzz::kKNOWN_GAIJI_CODE
                          : 0));
        commands.push_back(
            {info.ulType, info.ulType == Parser::kCMD_GLYPH ? info.usCode : uint16_t(0)});
        info = Parser::CmdInfo();
    }
    return commands;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > olfmarkupfuzz::kINPUT_LIMIT)
        return 0;
    const uint8_t control = data[0];
    const size_t variableBytes = data[1];
    if (2 + variableBytes > size)
        return 0;
    std::vector<char> variable(data + 2, data + 2 + variableBytes);
    variable.push_back(0);
    std::vector<uint16_t> text;
    for (size_t i = 2 + variableBytes; i + 1 < size; i += 2)
        text.push_back(uint16_t(data[i] | data[i + 1] << 8));

    _sFontDef::Variant variables[5];
    variables[0].type = _sFontDef::kTYPE_SIGNED_INTEGER;
    variables[0].iValue = olfmarkupfuzz::kSIGNED_VALUE;
    variables[1].type = _sFontDef::kTYPE_UNSIGNED_INTEGER;
    variables[1].uValue = olfmarkupfuzz::kUNSIGNED_VALUE;
    variables[2].type = _sFontDef::kTYPE_FLOAT;
    variables[2].fValue = olfmarkupfuzz::kFLOAT_VALUE;
    variables[3].type = _sFontDef::kTYPE_STRING;
    variables[3].pString = variable.data();
    variables[4].type = _sFontDef::VariantTypeID((control >> olfmarkupfuzz::kTYPE_SHIFT) & 7);
    variables[4].pString = variable.data();

    Parser::NameLookup lookup;
    lookup.pGetGaijiCode = gaijiCode;
    lookup.pGetEmbeddedSprite = spriteRecord;

    const uint32_t colors[4] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    Parser::ParseObj parse;
    parse.pText = text.data();
    parse.ulLength = uint32_t(text.size());
    parse.ulWidth = parse.ulHeight = 32;
    parse.pColors = colors;
    parse.pVariables = variables;
    parse.ulVariableNum = 5;
    parse.lEncoding = (control >> olfmarkupfuzz::kENCODING_SHIFT) & 3;
    if (parse.lEncoding == 3)
        parse.lEncoding = 7;
    parse.ulOptions = control & (Parser::kOPTION_LITERAL | Parser::kOPTION_LITERAL_VALUES);
    parse.pLookup = (control & olfmarkupfuzz::kLOOKUP) ? &lookup : nullptr;

    // Every command takes at least one character of the text or of an inserted value, and only
    // `$[` in the text (three characters at least) inserts one.
    const size_t bound = text.size() + (text.size() / 3 + 1) * Parser::kINSERT_BUFFER + 1;
    run(parse, bound);

    // The escaped text parses as the literal parse of the text up to its first 0.
    std::vector<uint16_t> source(text);
    source.push_back(0);
    std::vector<uint16_t> escaped(source.size() * 6 + 1);
    const int length = Parser::escapeWideString(escaped.data(), source.data(), int(escaped.size()));
    check(length >= 0);
    Parser::ParseObj literal = parse;
    literal.ulLength = uint32_t(sarith::CodeUtils::wstrlen(source.data()));
    literal.ulOptions = Parser::kOPTION_LITERAL;
    Parser::ParseObj plain = parse;
    plain.pText = escaped.data();
    plain.ulLength = uint32_t(length);
    plain.ulOptions = 0;
    check(run(literal, bound) == run(plain, escaped.size()));

    // A short destination holds a terminated prefix of whole escapes.
    const int capacity = int(control % (escaped.size() + 1));
    std::vector<uint16_t> cut(size_t(capacity) + 8, 0x5A5A);
    const int cutLength = Parser::escapeWideString(cut.data(), source.data(), capacity);
    for (size_t i = size_t(capacity); i < cut.size(); ++i)
        check(cut[i] == 0x5A5A);
    if (capacity == 0) {
        check(cutLength == -1);
    } else if (cutLength >= 0) {
        check(cutLength == length && cut[size_t(cutLength)] == 0);
    } else {
        const int kept = sarith::CodeUtils::wstrlen(cut.data());
        check(kept < capacity && std::memcmp(cut.data(), escaped.data(), size_t(kept) * 2) == 0);
    }
    return 0;
}
