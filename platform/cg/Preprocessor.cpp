/*
 * Turns shader source into plain text without comments or directives, giving each input line one
 * output line. The -D arguments fill the macro table first, then comments are blanked over the
 * whole text, then each line is either obeyed as a directive or expanded into the output. One
 * State carries the macros, the line number and the first error through the helpers, and a stack
 * of Block entries tells whether the current line is kept. The expression of a #if goes through
 * replaceDefined, expand and Condition, in that order. A helper that fails has already written the
 * message, so its caller just returns false.
 */
#include "platform/cg/Preprocessor.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace cg::detail {

namespace {

// Bounds that keep hostile sources from blowing up time or memory: a macro naming itself through
// others is cut by the hide set, a chain of expansions by the depth, and a text that grows
// geometrically by the output cap.
constexpr int kMAX_EXPANSION_DEPTH = 64;
// Compared after text was appended, once per expanded macro and once per line, so it stops growth
// rather than giving an exact size.
constexpr std::size_t kMAX_OUTPUT = 1u << 20;
// Bounds the total work of one line at all nesting levels together: macros that each name the next
// one twice double the count at every step while staying shallow.
constexpr int kMAX_EXPANSIONS_PER_LINE = 10000;
// Counts open blocks, those inside skipped branches included.
constexpr int kMAX_CONDITION_DEPTH = 64;
// Counts calls down the grammar, not parentheses: one '(' goes from parseOr through five more
// levels back to parseOr and so costs six. Twenty nested parentheses reach parseUnary at depth 125
// and pass; with one more it is 131 and refused.
constexpr int kMAX_EXPRESSION_DEPTH = 128;

bool isIdentStart(char c)
{
    // The cast matters for bytes above 127: where char is signed they are negative, and the cctype
    // functions are undefined for such values.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// '\r' counts as blank, so a macro body from a source with CRLF line ends is trimmed of it. The
// line feed is left out because lines are already split where this is used.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Made once per preprocess call and passed by reference to every helper.
struct State
{
    // Bodies are kept as written and expanded at each use, so they follow later definitions: after
    // "#define A B" and "#define B 2", A gives 2.
    std::map<std::string, std::string> macros;
    std::string* listing = nullptr;
    // Stays 0 while the arguments are read; the main loop raises it before handling a line, so the
    // first line is 1.
    int line = 0;
    int expansions = 0; // of the current line
    bool failed = false;

    // Returns false in every case, so that callers can write return st.fail(...). Only the first
    // message is kept, since later ones tend to be consequences of it.
    bool fail(const std::string& message)
    {
        if (!failed) {
            // Room enough: the fixed words take 14 characters and an int at most 11, plus the
            // terminator.
            char where[32];
            std::snprintf(where, sizeof where, "line %d: error: ", line);
            *listing = where + message;
        }
        failed = true;
        return false;
    }
};

// Replaces comments with blanks, keeping every line feed, so that lines keep their numbers.
bool stripComments(const std::string& text, std::string* out, State& st)
{
    // The result cannot outgrow this: a block comment takes at least four bytes besides its line
    // feeds and leaves one blank besides them.
    out->reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            // The inner loop stopped on the line feed and the for statement is about to step over
            // it, so it has to be written here.
            if (i < text.size())
                out->push_back('\n');
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                // The main loop has not started counting yet, so the line where the comment opens
                // is counted here.
                st.line = 1;
                for (std::size_t k = 0; k < i; ++k)
                    st.line += text[k] == '\n';
                return st.fail("unterminated comment");
            }
            out->push_back(' ');
            for (std::size_t k = i; k < end; ++k)
                if (text[k] == '\n')
                    out->push_back('\n');
            // Leaves i on the closing '/', which the for statement then steps over.
            i = end + 1;
            continue;
        }
        if (c == '\0')
            return st.fail("a NUL byte in the source");
        out->push_back(c);
    }
    return true;
}

// Expands the macros of `text` (one line, no directives) into `out`. `hidden` holds the macros
// being expanded, which are not expanded again inside themselves.
bool expand(const std::string& text, State& st, std::set<std::string>& hidden, int depth,
            std::string* out)
{
    // Depth 0 is the line itself and each macro body is one deeper, so a chain of 64 macros passes
    // and the 65th fails.
    if (depth > kMAX_EXPANSION_DEPTH)
        return st.fail("macro expansion nested too deeply");
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))
            || (c == '.' && i + 1 < text.size()
                && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // A number with its suffix, so that 1e5f's "e5f" is not taken for a name.
            const std::size_t start = i;
            // A sign belongs to the number only right after an e, as in 1e-5. Reading text[i - 1]
            // is in range because the first character is a digit or a point and never gets to the
            // sign test.
            while (i < text.size()
                   && (isIdentChar(text[i]) || text[i] == '.'
                       || ((text[i] == '+' || text[i] == '-')
                           && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
            out->append(text, start, i - start);
            continue;
        }
        if (!isIdentStart(c)) {
            out->push_back(c);
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && isIdentChar(text[i]))
            ++i;
        const std::string name = text.substr(start, i - start);
        const auto macro = st.macros.find(name);
        // A macro met inside its own expansion is copied as a plain name: with "#define A A + 1",
        // A gives A + 1 and the recursion ends.
        if (macro == st.macros.end() || hidden.count(name)) {
            out->append(name);
            continue;
        }
        if (++st.expansions > kMAX_EXPANSIONS_PER_LINE)
            return st.fail("macro expansion too large");
        hidden.insert(name);
        // The blanks stop a body from joining its surroundings into another token: with X defined
        // as -1, "a-X" becomes "a- -1 " and not "a--1", which would hold the operator "--".
        out->push_back(' ');
        const bool ok = expand(macro->second, st, hidden, depth + 1, out);
        out->push_back(' ');
        // The name is hidden only while its own body is expanded, so the second X of "X + X" is
        // expanded too.
        hidden.erase(name);
        if (!ok)
            return false;
        if (out->size() > kMAX_OUTPUT)
            return st.fail("macro expansion too large");
    }
    return true;
}

// The integer expression of #if and #elif, after defined() and the macros were replaced.
class Condition
{
public:
    // Keeps references, so the text and the state must outlive the object. It serves one evaluate
    // call, since pos_ is not set back.
    Condition(const std::string& text, State& st) : text_(text), st_(st) {}

    bool evaluate(long long* value)
    {
        *value = parseOr(0);
        // Text left over after a whole expression is an error: "1 2" stops at the '2'.
        skipBlanks();
        if (!st_.failed && pos_ < text_.size())
            st_.fail("unexpected '" + text_.substr(pos_, 1) + "' in a condition");
        return !st_.failed;
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    // Consumes the operator if it comes next. On a mismatch only blanks are skipped, so callers
    // may try one operator after another.
    bool accept(const char* op)
    {
        skipBlanks();
        const std::size_t n = std::char_traits<char>::length(op);
        // compare throws if pos_ lies past the end, but pos_ never goes beyond the size; at the
        // end itself it compares an empty piece and gives a mismatch.
        if (text_.compare(pos_, n, op) != 0)
            return false;
        // "&" must not take the first byte of "&&", nor "<" that of "<=".
        if (n == 1 && pos_ + 1 < text_.size()
            && (text_[pos_ + 1] == op[0] || text_[pos_ + 1] == '='))
            if (op[0] == '&' || op[0] == '|' || op[0] == '<' || op[0] == '>' || op[0] == '!')
                return false;
        pos_ += n;
        return true;
    }

    // True means stop, either for depth or for an earlier error. Testing in parseOr and parseUnary
    // is enough, as every recursion of the grammar passes through parseUnary.
    bool deep(int depth)
    {
        if (depth > kMAX_EXPRESSION_DEPTH) {
            st_.fail("condition nested too deeply");
            return true;
        }
        return st_.failed;
    }

    // The loosest level. Each method reads its operands with the next tighter one, so "1 + 2 * 3
    // == 7 || 0" groups as ((1 + (2 * 3)) == 7) || 0 and gives 1.
    long long parseOr(int d)
    {
        if (deep(d))
            return 0;
        long long v = parseAnd(d + 1);
        while (!st_.failed && accept("||")) {
            // The right operand is parsed even when the left one decides the result, because its
            // text has to be consumed.
            const long long r = parseAnd(d + 1);
            v = (v || r) ? 1 : 0;
        }
        return v;
    }

    long long parseAnd(int d)
    {
        long long v = parseCompare(d + 1);
        while (!st_.failed && accept("&&")) {
            const long long r = parseCompare(d + 1);
            v = (v && r) ? 1 : 0;
        }
        return v;
    }

    // The six comparisons share one level and group from the left: "3 > 2 > 1" is (3 > 2) > 1,
    // then 1 > 1, which gives 0.
    long long parseCompare(int d)
    {
        long long v = parseAdd(d + 1);
        while (!st_.failed) {
            if (accept("=="))
                v = v == parseAdd(d + 1);
            else if (accept("!="))
                v = v != parseAdd(d + 1);
            else if (accept("<="))
                v = v <= parseAdd(d + 1);
            else if (accept(">="))
                v = v >= parseAdd(d + 1);
            else if (accept("<"))
                v = v < parseAdd(d + 1);
            else if (accept(">"))
                v = v > parseAdd(d + 1);
            else
                break;
        }
        return v;
    }

    long long parseAdd(int d)
    {
        long long v = parseMul(d + 1);
        while (!st_.failed) {
            // Wrapping arithmetic: a hostile condition must not reach signed overflow.
            if (accept("+"))
                v = static_cast<long long>(static_cast<unsigned long long>(v)
                                           + static_cast<unsigned long long>(parseMul(d + 1)));
            else if (accept("-"))
                v = static_cast<long long>(static_cast<unsigned long long>(v)
                                           - static_cast<unsigned long long>(parseMul(d + 1)));
            else
                break;
        }
        return v;
    }

    long long parseMul(int d)
    {
        long long v = parseUnary(d + 1);
        while (!st_.failed) {
            if (accept("*")) {
                v = static_cast<long long>(static_cast<unsigned long long>(v)
                                           * static_cast<unsigned long long>(parseUnary(d + 1)));
            } else if (accept("/") || accept("%")) {
                // The operator is read back from the byte just consumed, which must happen before
                // parseUnary moves pos_.
                const bool divide = text_[pos_ - 1] == '/';
                const long long r = parseUnary(d + 1);
                // A failed operand returns 0 as well, but fail keeps the first message, so the
                // real cause is the one reported.
                if (r == 0) {
                    st_.fail("division by zero in a condition");
                    return 0;
                }
                // Dividing the smallest long long by -1 overflows, so the quotient is a negation
                // in unsigned arithmetic; the remainder is 0 for every value.
                if (r == -1)
                    v = divide ? static_cast<long long>(0 - static_cast<unsigned long long>(v)) : 0;
                else
                    v = divide ? v / r : v % r;
            } else {
                break;
            }
        }
        return v;
    }

    long long parseUnary(int d)
    {
        if (deep(d))
            return 0;
        if (accept("!"))
            return !parseUnary(d + 1);
        if (accept("-"))
            return static_cast<long long>(0 - static_cast<unsigned long long>(parseUnary(d + 1)));
        if (accept("+"))
            return parseUnary(d + 1);
        if (accept("(")) {
            const long long v = parseOr(d + 1);
            if (!st_.failed && !accept(")"))
                st_.fail("missing ')' in a condition");
            return v;
        }
        skipBlanks();
        if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            unsigned long long v = 0;
            int base = 10;
            if (text_[pos_] == '0' && pos_ + 1 < text_.size()
                && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
                base = 16;
                pos_ += 2;
            }
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                const char c =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
                const int digit = c <= '9' ? c - '0' : c - 'a' + 10;
                // A letter ends a decimal number: "12a" yields 12, and evaluate then reports the
                // 'a' as unexpected.
                if (digit >= base)
                    break;
                // Unsigned, so a number with too many digits wraps instead of overflowing.
                v = v * static_cast<unsigned long long>(base)
                    + static_cast<unsigned long long>(digit);
                ++pos_;
            }
            // Suffixes are skipped without effect: values stay signed 64-bit even with a u.
            while (pos_ < text_.size()
                   && (text_[pos_] == 'u' || text_[pos_] == 'U' || text_[pos_] == 'l'
                       || text_[pos_] == 'L'))
                ++pos_;
            return static_cast<long long>(v);
        }
        if (pos_ < text_.size() && isIdentStart(text_[pos_])) {
            // A name left after expansion is no macro: it reads 0.
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            return 0;
        }
        st_.fail(pos_ < text_.size() ? "unexpected '" + text_.substr(pos_, 1) + "' in a condition"
                                     : "a condition ends early");
        return 0;
    }

    const std::string& text_;
    State& st_;
    std::size_t pos_ = 0;
};

// Replaces defined(NAME) and defined NAME by 1 or 0, before the macros are expanded.
bool replaceDefined(const std::string& text, State& st, std::string* out)
{
    for (std::size_t i = 0; i < text.size();) {
        if (!isIdentStart(text[i])) {
            out->push_back(text[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isIdentChar(text[end]))
            ++end;
        const std::string word = text.substr(i, end - i);
        i = end;
        if (word != "defined") {
            out->append(word);
            continue;
        }
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const bool paren = i < text.size() && text[i] == '(';
        if (paren)
            ++i;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && isIdentChar(text[nameEnd]))
            ++nameEnd;
        if (nameEnd == i || !isIdentStart(text[i]))
            return st.fail("'defined' needs a macro name");
        const std::string name = text.substr(i, nameEnd - i);
        i = nameEnd;
        if (paren) {
            while (i < text.size() && isBlank(text[i]))
                ++i;
            if (i >= text.size() || text[i] != ')')
                return st.fail("missing ')' after 'defined(" + name + "'");
            ++i;
        }
        // Blanks around the digit keep it from running into a neighbouring name or number.
        out->append(st.macros.count(name) ? " 1 " : " 0 ");
    }
    return true;
}

bool evaluateCondition(const std::string& text, State& st, bool* result)
{
    std::string replaced;
    // Has to come before expand: with X defined as 5, "defined(X)" would otherwise turn into
    // "defined( 5 )" and the name would be lost.
    if (!replaceDefined(text, st, &replaced))
        return false;
    std::string expanded;
    std::set<std::string> hidden;
    st.expansions = 0;
    if (!expand(replaced, st, hidden, 0, &expanded))
        return false;
    long long value = 0;
    if (!Condition(expanded, st).evaluate(&value))
        return false;
    *result = value != 0;
    return true;
}

// "#define NAME body": object-like macros only; a '(' right after the name is a function-like
// macro, which the compiler does not take.
bool define(const std::string& rest, State& st)
{
    std::size_t i = 0;
    while (i < rest.size() && isBlank(rest[i]))
        ++i;
    if (i >= rest.size() || !isIdentStart(rest[i]))
        return st.fail("#define needs a macro name");
    std::size_t end = i;
    while (end < rest.size() && isIdentChar(rest[end]))
        ++end;
    const std::string name = rest.substr(i, end - i);
    if (end < rest.size() && rest[end] == '(')
        return st.fail("function-like macro '" + name + "' is not supported");
    // The body may be empty: the name then expands to blanks but still counts as defined.
    std::string body = rest.substr(end);
    while (!body.empty() && isBlank(body.front()))
        body.erase(body.begin());
    while (!body.empty() && isBlank(body.back()))
        body.pop_back();
    // A second definition replaces the first without an error, so a #define in the text overrides
    // a -D argument of the same name.
    st.macros[name] = body;
    return true;
}

// One open conditional; the back of the stack is the innermost. If outerActive is false the whole
// block lies in skipped text, and none of its branches can become active.
struct Block
{
    bool active; // lines of the current branch are kept
    bool taken;  // some branch of this block was kept already
    bool sawElse;
    bool outerActive;
};

} // namespace

bool preprocess(const std::string& text, const char* const* args, std::string* out,
                std::string* listing)
{
    State st;
    st.listing = listing;
    out->clear();
    for (const char* const* arg = args; arg && *arg; ++arg) {
        const std::string a = *arg;
        if (a.compare(0, 2, "-D") != 0)
            continue;
        std::string definition = a.substr(2);
        // Brings the argument into the form define reads. "-DN" becomes "N 1" and "-DN=4" becomes
        // "N 4"; only the first '=' is replaced, so "-DA=B=C" gives A the body "B=C".
        const std::size_t eq = definition.find('=');
        if (eq != std::string::npos)
            definition[eq] = ' ';
        else
            definition += " 1";
        if (!define(definition, st))
            return false;
    }

    std::string clean;
    // Done on the whole text before it is split, since a block comment can span lines and hide
    // directives.
    if (!stripComments(text, &clean, st))
        return false;

    std::vector<Block> blocks;
    std::size_t start = 0;
    // Uses <= so that the empty piece after a final line feed, or an empty source, still gets its
    // pass; the loop ends through last.
    while (start <= clean.size()) {
        std::size_t end = clean.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = clean.size();
        const std::string line = clean.substr(start, end - start);
        ++st.line;
        st.expansions = 0;
        // Taken before the directive changes the stack, so for a #if it describes the text around
        // the new block.
        const bool active = blocks.empty() || blocks.back().active;

        std::size_t i = 0;
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i < line.size() && line[i] == '#') {
            ++i;
            while (i < line.size() && isBlank(line[i]))
                ++i;
            std::size_t wordEnd = i;
            while (wordEnd < line.size() && isIdentChar(line[wordEnd]))
                ++wordEnd;
            const std::string word = line.substr(i, wordEnd - i);
            const std::string rest = line.substr(wordEnd);
            // Conditionals are handled even in skipped text, because nested #if and #endif must
            // stay paired. The other directives come after the test of active.
            if (word == "if" || word == "ifdef" || word == "ifndef") {
                if (blocks.size() >= std::size_t(kMAX_CONDITION_DEPTH))
                    return st.fail("conditional blocks nested too deeply");
                // In skipped text the condition is not evaluated, so a malformed one there raises
                // no error.
                bool keep = false;
                if (active) {
                    if (word == "if") {
                        if (!evaluateCondition(rest, st, &keep))
                            return false;
                    } else {
                        std::string name;
                        for (char c : rest)
                            if (!isBlank(c))
                                name.push_back(c);
                        if (name.empty())
                            return st.fail("#" + word + " needs a macro name");
                        // Compares two truth values: #ifdef keeps the branch if the macro exists,
                        // #ifndef if it does not.
                        keep = (st.macros.count(name) != 0) == (word == "ifdef");
                    }
                }
                blocks.push_back({active && keep, keep, false, active});
            } else if (word == "elif") {
                if (blocks.empty() || blocks.back().sawElse)
                    return st.fail("#elif without #if");
                Block& b = blocks.back();
                bool keep = false;
                // Once a branch was kept, later #elif conditions are not evaluated at all.
                if (b.outerActive && !b.taken && !evaluateCondition(rest, st, &keep))
                    return false;
                b.active = b.outerActive && !b.taken && keep;
                b.taken = b.taken || b.active;
            } else if (word == "else") {
                if (blocks.empty() || blocks.back().sawElse)
                    return st.fail("#else without #if");
                Block& b = blocks.back();
                b.sawElse = true;
                // Must be computed before taken is set below, or the #else branch would never be
                // kept.
                b.active = b.outerActive && !b.taken;
                b.taken = true;
            } else if (word == "endif") {
                if (blocks.empty())
                    return st.fail("#endif without #if");
                blocks.pop_back();
            } else if (!active) {
                // Directives of a skipped branch are not read.
            } else if (word == "define") {
                if (!define(rest, st))
                    return false;
            } else if (word == "undef") {
                std::string name;
                for (char c : rest)
                    if (!isBlank(c))
                        name.push_back(c);
                st.macros.erase(name);
            } else if (word == "error") {
                // The rest of the line still starts with its own blank, so none is added.
                return st.fail("#error" + rest);
            } else if (word == "include") {
                return st.fail("#include is not supported: include files are put before the "
                               "source by the caller");
            } else if (word == "pragma" || word == "line" || word.empty()) {
                // No effect on the program.
            } else {
                return st.fail("unknown directive #" + word);
            }
            // A directive leaves an empty line, which keeps the numbering of the lines after it.
            out->push_back('\n');
        } else if (active) {
            std::set<std::string> hidden;
            if (!expand(line, st, hidden, 0, out))
                return false;
            if (!last)
                out->push_back('\n');
        } else if (!last) {
            out->push_back('\n');
        }
        if (out->size() > kMAX_OUTPUT)
            return st.fail("macro expansion too large");
        if (last)
            break;
        start = end + 1;
    }
    // Reported at the last line, as a Block does not record where it was opened.
    if (!blocks.empty())
        return st.fail("#if without #endif");
    return true;
}

} // namespace cg::detail
