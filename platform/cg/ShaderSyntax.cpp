/*
 * Parses shader text into a Module by recursive descent, looking one token ahead. next cuts the
 * token at pos_ into tok_, and the parse methods consume it and append structures, globals and
 * functions to the module in source order. A word counts as a type if it is built in or names a
 * structure already in the module, so structures must be declared before they are used. Whether
 * the names in expressions exist or their types fit is not checked here. The first failure writes
 * the listing and turns tok_ into the end token, which lets every loop and pending call run out
 * without reading on.
 */
#include "platform/cg/ShaderSyntax.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cg::detail {

namespace {

// Deeper nesting than any program needs; it keeps a hostile source off the end of the stack.
// A chain such as a + b + c + ... is no nesting to the parser but a tall tree, hence the height.
constexpr int kMAX_NESTING = 200;
// Follows the finished tree rather than the call depth: each further + in a chain puts one more
// node on top. Code that walks the tree recursively goes as deep as this, and so does freeing it,
// since each node owns its arguments.
constexpr int kMAX_HEIGHT = 256;

// number is set for kNUMBER only, whose text is the digits without the suffix. The default kind,
// kEND, stands for the end of the source and also for the state after an error.
struct Token
{
    enum Kind { kEND, kIDENT, kNUMBER, kPUNCT };
    Kind kind = kEND;
    std::string text;
    double number = 0.0;
    int line = 0;
};

class Parser
{
public:
    // Reads the first token, so an error may be found already here; run then returns false without
    // parsing. The text is held by reference and must outlive the parser.
    Parser(const std::string& text, Module* module, std::string* listing)
        : text_(text), module_(module), listing_(listing)
    {
        next();
    }

    // After a failure the module keeps the declarations completed so far, so it is usable only if
    // this returns true.
    bool run()
    {
        while (!failed_ && tok_.kind != Token::kEND)
            parseTopLevel();
        return !failed_;
    }

private:
    // ---- tokens ----

    void fail(const std::string& message, int line = -1)
    {
        // Later complaints follow from the first, so they are dropped.
        if (failed_)
            return;
        failed_ = true;
        char where[32];
        std::snprintf(where, sizeof where, "line %d: error: ", line < 0 ? tok_.line : line);
        *listing_ = where + message;
        // An end token matches no is, isWord or accept test, so the callers fall through. It is
        // set after the message, which may still need tok_.line.
        tok_ = Token{};
    }

    void next()
    {
        if (failed_)
            return;
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            line_ += text_[pos_] == '\n';
            ++pos_;
        }
        tok_ = Token{};
        tok_.line = line_;
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        // Yields NUL past the end, so the tests below can look one or two characters ahead without
        // checking the length.
        const auto at = [&](std::size_t k) { return k < text_.size() ? text_[k] : '\0'; };
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = pos_;
            while (std::isalnum(static_cast<unsigned char>(at(pos_))) || at(pos_) == '_')
                ++pos_;
            tok_.kind = Token::kIDENT;
            tok_.text = text_.substr(start, pos_ - start);
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c))
            || (c == '.' && std::isdigit(static_cast<unsigned char>(at(pos_ + 1))))) {
            const std::size_t start = pos_;
            // Takes any run of digits and points, so that 1.2.3 is caught as one malformed number
            // below instead of splitting into two.
            while (std::isdigit(static_cast<unsigned char>(at(pos_))) || at(pos_) == '.')
                ++pos_;
            // The e is taken only with a digit behind it, directly or after a sign. In "1e" it
            // stays unread and is then refused as a letter following a number.
            if ((at(pos_) == 'e' || at(pos_) == 'E')
                && (std::isdigit(static_cast<unsigned char>(at(pos_ + 1)))
                    || ((at(pos_ + 1) == '+' || at(pos_ + 1) == '-')
                        && std::isdigit(static_cast<unsigned char>(at(pos_ + 2)))))) {
                // Skips the e together with the sign or first digit tested above.
                pos_ += 2;
                while (std::isdigit(static_cast<unsigned char>(at(pos_))))
                    ++pos_;
            }
            // Copied before the suffix is skipped, so strtod sees no f or h.
            const std::string digits = text_.substr(start, pos_ - start);
            if (at(pos_) == 'f' || at(pos_) == 'F' || at(pos_) == 'h' || at(pos_) == 'H')
                ++pos_;
            // A letter or digit directly behind the number is an error: 0x10 stops after the 0 and
            // is refused at the x.
            if (std::isalnum(static_cast<unsigned char>(at(pos_))) || at(pos_) == '_'
                || digits.find('.') != digits.rfind('.')) {
                fail("malformed number '" + digits + "'");
                return;
            }
            tok_.kind = Token::kNUMBER;
            tok_.text = digits;
            tok_.number = std::strtod(digits.c_str(), nullptr);
            // Registers hold floats; a larger number has no value there.
            if (!(std::fabs(tok_.number) <= double(FLT_MAX)))
                fail("number '" + digits + "' is out of range");
            return;
        }
        // Pairs are tried before single characters, or "+=" would come out as '+' and '='.
        static const char* const kTWO[] = {
            "+=", "-=", "*=", "/=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "<<", ">>"};
        for (const char* two : kTWO) {
            if (c == two[0] && at(pos_ + 1) == two[1]) {
                tok_.kind = Token::kPUNCT;
                tok_.text = two;
                pos_ += 2;
                return;
            }
        }
        if (std::string("{}()[];,.:=+-*/<>!?&|^%~").find(c) == std::string::npos) {
            char shown[16];
            // Unprintable bytes are shown in hexadecimal, so the listing stays readable.
            if (std::isprint(static_cast<unsigned char>(c)))
                std::snprintf(shown, sizeof shown, "'%c'", c);
            else
                std::snprintf(shown, sizeof shown, "byte 0x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
            fail(std::string("unexpected ") + shown);
            return;
        }
        tok_.kind = Token::kPUNCT;
        tok_.text = std::string(1, c);
        ++pos_;
    }

    bool is(const char* punct) const { return tok_.kind == Token::kPUNCT && tok_.text == punct; }

    bool isWord(const char* word) const { return tok_.kind == Token::kIDENT && tok_.text == word; }

    bool accept(const char* punct)
    {
        if (!is(punct))
            return false;
        next();
        return true;
    }

    void expect(const char* punct, const char* where)
    {
        if (failed_)
            return;
        if (!accept(punct))
            fail(std::string("expected '") + punct + "' " + where + ", found " + shown());
    }

    std::string shown() const
    {
        if (tok_.kind == Token::kEND)
            return "the end of the source";
        return "'" + tok_.text + "'";
    }

    // Gives an empty name on failure; callers rely on failed_ rather than on the name.
    std::string identifier(const char* what)
    {
        if (tok_.kind != Token::kIDENT) {
            fail(std::string("expected ") + what + ", found " + shown());
            return {};
        }
        std::string name = tok_.text;
        next();
        return name;
    }

    // ---- types ----

    // The type a word names: false when it names none.
    bool typeOf(const std::string& word, Type* type) const
    {
        if (word == "void") {
            type->base = Type::kVOID;
            return true;
        }
        if (word == "sampler2D") {
            type->base = Type::kSAMPLER2D;
            return true;
        }
        if (word == "samplerCUBE") {
            type->base = Type::kSAMPLERCUBE;
            return true;
        }
        // The stored index stays valid because the parser only appends to structs.
        for (std::size_t i = 0; i < module_->structs.size(); ++i) {
            if (module_->structs[i].name == word) {
                type->base = Type::kSTRUCT;
                type->structIndex = int(i);
                return true;
            }
        }
        // The profiles have only floating-point registers; half, fixed, int and bool are float.
        static const char* const kSCALARS[] = {"float", "half", "fixed", "int", "bool"};
        // No scalar name is the beginning of another, so the first match decides. "float4" leaves
        // "4", or 4 columns; "half3x4" leaves "3x4", or 3 rows and 4 columns; "interp" leaves
        // "erp" and is no type, so it remains free as a name.
        for (const char* scalar : kSCALARS) {
            const std::size_t n = std::char_traits<char>::length(scalar);
            if (word.compare(0, n, scalar) != 0)
                continue;
            const std::string dims = word.substr(n);
            // Written before the rest of the word is checked, so *type means something only when
            // the result is true.
            type->base = Type::kFLOAT;
            if (dims.empty())
                return true;
            if (dims.size() == 1 && dims[0] >= '1' && dims[0] <= '4') {
                type->cols = dims[0] - '0';
                return true;
            }
            if (dims.size() == 3 && dims[1] == 'x' && dims[0] >= '1' && dims[0] <= '4'
                && dims[2] >= '1' && dims[2] <= '4') {
                type->rows = dims[0] - '0';
                type->cols = dims[2] - '0';
                return true;
            }
            return false;
        }
        return false;
    }

    bool atType() const
    {
        Type t;
        return tok_.kind == Token::kIDENT && typeOf(tok_.text, &t);
    }

    Type parseType()
    {
        Type type;
        if (tok_.kind != Token::kIDENT || !typeOf(tok_.text, &type)) {
            fail("expected a type, found " + shown());
            return type;
        }
        next();
        if (type.isMatrix() && (type.rows < 3 || type.cols < 3))
            fail("matrices need 3 or 4 rows and columns");
        return type;
    }

    // Leaves the type alone when no '[' follows. The base type must already be set, since the last
    // check depends on it.
    void parseArraySize(Type* type)
    {
        if (!accept("["))
            return;
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined. A size of 4.5 passes the range but differs from int 4 and is refused.
        if (tok_.kind != Token::kNUMBER || tok_.number < 1 || tok_.number > 256
            || tok_.number != double(int(tok_.number))) {
            fail("an array size must be a whole number from 1 to 256");
            return;
        }
        type->array = int(tok_.number);
        next();
        expect("]", "after the array size");
        if (type->base != Type::kFLOAT || type->isMatrix())
            fail("only arrays of float vectors are supported");
    }

    // Empty when there is no ':'. The word is put in upper case, so texcoord0 and TEXCOORD0 come
    // out the same.
    std::string parseSemantic()
    {
        if (!accept(":"))
            return {};
        std::string semantic = identifier("a semantic");
        for (char& c : semantic)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return semantic;
    }

    // ---- declarations ----

    void parseTopLevel()
    {
        if (accept(";"))
            return;
        if (isWord("struct")) {
            parseStruct();
            return;
        }
        bool isStatic = false;
        bool isUniform = false;
        for (;;) {
            // const is read but not recorded: only static allows an initial value at this level,
            // and there it is required.
            if (isWord("static") || isWord("const")) {
                isStatic = isStatic || tok_.text == "static";
                next();
            } else if (isWord("uniform")) {
                isUniform = true;
                next();
            } else if (isWord("extern") || isWord("inline")) {
                next();
            } else {
                break;
            }
        }
        // Kept so that errors about the whole declaration point to where it begins, not to where
        // parsing stopped.
        const int line = tok_.line;
        Type type = parseType();
        const std::string name = identifier("a name");
        if (failed_)
            return;
        // Only the '(' tells a function from a variable, so type and name are read before the
        // choice. Qualifiers read before a function have no effect.
        if (is("(")) {
            parseFunction(type, name, line);
            return;
        }
        std::string current = name;
        for (;;) {
            Global g;
            // Each name gets its own copy of the type, as an array size belongs to one name only:
            // in "float4 a[2], b" b is no array.
            g.type = type;
            g.name = current;
            g.line = line;
            parseArraySize(&g.type);
            parseSemantic(); // a register binding hint; registers are ours to choose
            if (accept("=")) {
                if (isUniform || !isStatic) {
                    fail("uniform '" + g.name + "' cannot have an initial value", line);
                    return;
                }
                g.uniform = false;
                g.init = parseExpr(0);
            } else if (isStatic) {
                fail("static '" + g.name + "' needs an initial value", line);
                return;
            }
            if (g.type.base == Type::kSTRUCT || g.type.base == Type::kVOID
                || (!g.uniform && !g.type.isVector())) {
                fail("'" + g.name + "' must be a float vector, matrix, array or sampler", line);
                return;
            }
            if (failed_)
                return;
            module_->globals.push_back(std::move(g));
            if (!accept(","))
                break;
            current = identifier("a name");
            if (failed_)
                return;
        }
        expect(";", "after a declaration");
    }

    void parseStruct()
    {
        next();
        StructDecl decl;
        decl.name = identifier("a structure name");
        expect("{", "to open the structure");
        // A source that ends inside the structure makes parseType fail, and failed_ then ends the
        // loop.
        while (!failed_ && !is("}")) {
            Field f;
            f.line = tok_.line;
            f.type = parseType();
            f.name = identifier("a field name");
            if (f.type.base != Type::kFLOAT || f.type.isMatrix()) {
                fail("structure fields must be float vectors", f.line);
                return;
            }
            f.semantic = parseSemantic();
            expect(";", "after a field");
            decl.fields.push_back(f);
        }
        expect("}", "to close the structure");
        // The semicolon after the closing brace is optional.
        accept(";");
        if (decl.fields.empty())
            fail("structure '" + decl.name + "' has no fields");
        // Added only when complete, so the structure is not yet a type within its own fields; from
        // here on typeOf finds it.
        module_->structs.push_back(std::move(decl));
    }

    // Entered with the '(' as the current token, after parseTopLevel has read the result type and
    // the name.
    void parseFunction(const Type& result, const std::string& name, int line)
    {
        Function fn;
        fn.result = result;
        fn.name = name;
        fn.line = line;
        expect("(", "after the function name");
        if (!is(")")) {
            for (;;) {
                Param p;
                p.line = tok_.line;
                // One qualifier at most is read, with an optional const behind it; const leaves no
                // trace in the parameter.
                if (isWord("in")) {
                    next();
                } else if (isWord("out")) {
                    p.qualifier = Param::kOUT;
                    next();
                } else if (isWord("inout")) {
                    p.qualifier = Param::kINOUT;
                    next();
                } else if (isWord("uniform")) {
                    p.qualifier = Param::kUNIFORM;
                    next();
                }
                if (isWord("const"))
                    next();
                p.type = parseType();
                p.name = identifier("a parameter name");
                parseArraySize(&p.type);
                p.semantic = parseSemantic();
                if (p.type.base == Type::kVOID)
                    fail("parameter '" + p.name + "' cannot be void", p.line);
                if (failed_)
                    return;
                fn.params.push_back(std::move(p));
                if (!accept(","))
                    break;
            }
        }
        expect(")", "after the parameters");
        fn.semantic = parseSemantic();
        expect("{", "to open the function body");
        while (!failed_ && !is("}"))
            fn.body.push_back(parseStatement(0));
        expect("}", "to close the function body");
        // Functions are told apart by name alone, so there is no overloading. The check comes
        // before the push, or the function would match itself.
        for (const Function& other : module_->functions)
            if (other.name == fn.name)
                fail("function '" + fn.name + "' is defined twice", line);
        module_->functions.push_back(std::move(fn));
    }

    // ---- statements ----

    StmtPtr parseStatement(int depth)
    {
        // A statement is returned even after a failure, so the bodies never hold a null entry.
        auto st = std::make_unique<Stmt>();
        st->line = tok_.line;
        if (depth > kMAX_NESTING) {
            fail("statements nested too deeply");
            return st;
        }
        if (accept("{")) {
            st->kind = Stmt::kBLOCK;
            while (!failed_ && !is("}"))
                st->body.push_back(parseStatement(depth + 1));
            expect("}", "to close the block");
            return st;
        }
        if (accept(";")) {
            // A lone semicolon becomes a block with nothing in it.
            st->kind = Stmt::kBLOCK;
            return st;
        }
        // Caught by name for a clear message: "if (x)" would otherwise be parsed as a call of a
        // function named if.
        static const char* const kREFUSED[] = {"if",     "for",     "while", "do",
                                               "switch", "discard", "break", "continue"};
        for (const char* word : kREFUSED) {
            if (isWord(word)) {
                fail(std::string("'") + word
                     + "' is not supported: the programs run without branches");
                return st;
            }
        }
        if (isWord("return")) {
            next();
            st->kind = Stmt::kRETURN;
            // A bare return leaves expr null.
            if (!is(";"))
                st->expr = parseExpr(depth + 1);
            expect(";", "after return");
            return st;
        }
        // Both words are dropped, so the tree does not show that a local was declared const or
        // static.
        while (isWord("const") || isWord("static"))
            next();
        // Both tests are needed: "float3 v = a;" declares a variable, while a statement beginning
        // "float3(" is an expression.
        if (atType() && peekIsName()) {
            st->kind = Stmt::kDECL;
            st->type = parseType();
            if (st->type.base == Type::kVOID || st->type.base == Type::kSAMPLER2D
                || st->type.base == Type::kSAMPLERCUBE || st->type.isMatrix()) {
                fail("local variables must be float vectors or structures");
                return st;
            }
            for (;;) {
                st->names.push_back(identifier("a variable name"));
                if (is("[")) {
                    fail("local arrays are not supported");
                    return st;
                }
                // names and inits stay in step, with null for a missing value: "float a, b = 1;"
                // gives two names and the inits null and 1.
                st->inits.push_back(accept("=") ? parseExpr(depth + 1) : nullptr);
                if (failed_ || !accept(","))
                    break;
            }
            expect(";", "after a declaration");
            return st;
        }
        st->kind = Stmt::kEXPR;
        st->expr = parseExpr(depth + 1);
        expect(";", "after a statement");
        return st;
    }

    // Whether the token after the current one is a name (a declaration, not a constructor).
    bool peekIsName() const
    {
        // pos_ already lies behind the current token, so the text can be inspected there without
        // disturbing the tokens.
        std::size_t k = pos_;
        while (k < text_.size() && std::isspace(static_cast<unsigned char>(text_[k])))
            ++k;
        return k < text_.size()
               && (std::isalpha(static_cast<unsigned char>(text_[k])) || text_[k] == '_');
    }

    // ---- expressions ----

    // A node whose arguments are all given: its height, refused past the bound.
    ExprPtr finish(ExprPtr e)
    {
        // Relies on the arguments having been finished first, as their heights are read and not
        // recomputed. Leaves made by make keep their default height.
        for (const ExprPtr& arg : e->args)
            e->height = std::max(e->height, arg->height + 1);
        if (e->height > kMAX_HEIGHT)
            fail("expression nested too deeply", e->line);
        return e;
    }

    ExprPtr make(Expr::Kind kind, int line)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = line;
        return e;
    }

    ExprPtr parseExpr(int depth)
    {
        if (depth > kMAX_NESTING) {
            fail("expression nested too deeply");
            return make(Expr::kNUMBER, tok_.line);
        }
        // The left side is read as a sum and becomes the target if an assignment operator follows.
        // Whether it can be assigned to is not decided here.
        ExprPtr lhs = parseAdditive(depth + 1);
        static const char* const kASSIGN[] = {"=", "+=", "-=", "*=", "/="};
        for (const char* op : kASSIGN) {
            if (is(op)) {
                const int line = tok_.line;
                next();
                ExprPtr e = make(Expr::kASSIGN, line);
                e->name = op;
                e->args.push_back(std::move(lhs));
                // Recursing for the right side makes assignment group from the right: "a = b = c"
                // is a = (b = c).
                e->args.push_back(parseExpr(depth + 1));
                return finish(std::move(e));
            }
        }
        refuseOperators();
        return lhs;
    }

    // Called where an operand begins and where an expression ends, so both "!x" and "a < b" are
    // named in the message rather than reported as a missing semicolon or operand.
    void refuseOperators()
    {
        static const char* const kREFUSED[] = {"<",  ">",  "<=", ">=", "==", "!=", "&&",
                                               "||", "?",  "++", "--", "%",  "&",  "|",
                                               "^",  "<<", ">>", "!",  "~"};
        for (const char* op : kREFUSED)
            if (is(op))
                fail(std::string("operator '") + op + "' is not supported");
    }

    ExprPtr parseAdditive(int depth)
    {
        ExprPtr lhs = parseMultiplicative(depth + 1);
        // The loop groups from the left: "a - b - c" is (a - b) - c. The depth does not grow along
        // the chain, so finish is what limits its length.
        while (!failed_ && (is("+") || is("-"))) {
            ExprPtr e = make(Expr::kBINARY, tok_.line);
            e->name = tok_.text;
            next();
            e->args.push_back(std::move(lhs));
            e->args.push_back(parseMultiplicative(depth + 1));
            lhs = finish(std::move(e));
        }
        return lhs;
    }

    ExprPtr parseMultiplicative(int depth)
    {
        ExprPtr lhs = parseUnary(depth + 1);
        while (!failed_ && (is("*") || is("/"))) {
            ExprPtr e = make(Expr::kBINARY, tok_.line);
            e->name = tok_.text;
            next();
            e->args.push_back(std::move(lhs));
            e->args.push_back(parseUnary(depth + 1));
            lhs = finish(std::move(e));
        }
        return lhs;
    }

    ExprPtr parseUnary(int depth)
    {
        // Needed besides the check in parseExpr, because a row of signs such as "- - - x" recurses
        // here without passing through it.
        if (depth > kMAX_NESTING) {
            fail("expression nested too deeply");
            return make(Expr::kNUMBER, tok_.line);
        }
        // A plus sign leaves no node; the operand itself is returned.
        if (accept("+"))
            return parseUnary(depth + 1);
        if (is("-")) {
            ExprPtr e = make(Expr::kNEGATE, tok_.line);
            next();
            // The sign binds tighter than * but looser than a member or index: "-a.x * b" is
            // (-(a.x)) * b.
            e->args.push_back(parseUnary(depth + 1));
            return finish(std::move(e));
        }
        refuseOperators();
        return parsePostfix(depth + 1);
    }

    ExprPtr parsePostfix(int depth)
    {
        // Suffixes wrap what was read before them, from left to right: "m[0].xyz" is the member
        // xyz of the index 0 of m. They may follow a call or a parenthesis too.
        ExprPtr e = parsePrimary(depth + 1);
        while (!failed_) {
            if (is(".")) {
                const int line = tok_.line;
                next();
                ExprPtr m = make(Expr::kMEMBER, line);
                // Fields and swizzles are not told apart here; the word is stored as written.
                m->name = identifier("a member or swizzle");
                m->args.push_back(std::move(e));
                e = finish(std::move(m));
            } else if (is("[")) {
                const int line = tok_.line;
                next();
                ExprPtr ix = make(Expr::kINDEX, line);
                ix->args.push_back(std::move(e));
                ix->args.push_back(parseExpr(depth + 1));
                expect("]", "after an index");
                e = finish(std::move(ix));
            } else {
                break;
            }
        }
        return e;
    }

    void parseArguments(Expr* call, int depth)
    {
        expect("(", "before the arguments");
        if (!is(")")) {
            for (;;) {
                // An empty list is accepted, but a comma must be followed by another argument:
                // "f(a,)" fails at the ')'.
                call->args.push_back(parseExpr(depth + 1));
                if (failed_ || !accept(","))
                    break;
            }
        }
        expect(")", "after the arguments");
    }

    ExprPtr parsePrimary(int depth)
    {
        const int line = tok_.line;
        if (tok_.kind == Token::kNUMBER) {
            ExprPtr e = make(Expr::kNUMBER, line);
            e->number = tok_.number;
            next();
            return e;
        }
        if (accept("(")) {
            // Parentheses make no node, as the shape of the tree holds the grouping. Each one
            // costs six levels of depth on the way back to parseExpr, so a statement directly in a
            // function body can nest 32 of them.
            ExprPtr e = parseExpr(depth + 1);
            expect(")", "to close the parenthesis");
            return e;
        }
        if (tok_.kind == Token::kIDENT) {
            // Truth values become the numbers 1 and 0, in keeping with bool being a float type.
            if (isWord("true") || isWord("false")) {
                ExprPtr e = make(Expr::kNUMBER, line);
                e->number = tok_.text == "true" ? 1.0 : 0.0;
                next();
                return e;
            }
            Type type;
            if (typeOf(tok_.text, &type)) {
                // Only scalars and vectors have constructors. The number of arguments is not
                // compared with the size of the type here.
                if (type.base != Type::kFLOAT || type.isMatrix()) {
                    fail("'" + tok_.text + "' cannot be constructed here");
                    return make(Expr::kNUMBER, line);
                }
                next();
                ExprPtr e = make(Expr::kCONSTRUCT, line);
                e->type = type;
                parseArguments(e.get(), depth);
                return finish(std::move(e));
            }
            // Copied first, because next overwrites the token.
            std::string name = tok_.text;
            next();
            if (is("(")) {
                // Only the name is recorded, so a body may call a function that is defined further
                // down or built in.
                ExprPtr e = make(Expr::kCALL, line);
                e->name = name;
                parseArguments(e.get(), depth);
                return finish(std::move(e));
            }
            ExprPtr e = make(Expr::kNAME, line);
            e->name = name;
            return e;
        }
        fail("expected an expression, found " + shown());
        return make(Expr::kNUMBER, line);
    }

    const std::string& text_;
    Module* module_;
    std::string* listing_;
    // The first character after tok_, which peekIsName depends on.
    std::size_t pos_ = 0;
    // Line at pos_, counted as whitespace is skipped; the token gets a copy taken at its first
    // character.
    int line_ = 1;
    Token tok_;
    bool failed_ = false;
};

} // namespace

// Adds to the module it is given and does not clear it. The listing is written only on failure and
// then holds a single message.
bool parseModule(const std::string& text, Module* module, std::string* listing)
{
    return Parser(text, module, listing).run();
}

} // namespace cg::detail
