/*
 * Turns shader source into ARB assembly text in one walk over the syntax tree. compileProgram
 * preprocesses and parses the source; a Generator then walks the entry function, inlines the
 * functions it calls and appends instructions as strings. The declarations are put in front at the
 * end, when the walk has shown which inputs, uniforms and temporaries are needed. Expressions
 * travel as Value objects, which say where a result lies and who must free its temporary. The
 * first error sets failed_, and no text is returned after that.
 */
#include "platform/cg/Compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/cg/Preprocessor.h"
#include "platform/cg/ShaderSyntax.h"

namespace cg::detail {

namespace {

// Bounds past which a program would not load anyway; they keep hostile sources finite.
constexpr int kMAX_TEMPS = 64;
// Counts uniform registers: a vector takes one, a matrix one per row, an array one per element.
constexpr int kMAX_REGISTERS = 256;
// Counted in emitted lines, so an inlined function costs its full length at each call.
constexpr std::size_t kMAX_INSTRUCTIONS = 4096;
// The entry's own frame counts too: with it and 15 nested calls open, the next call is refused.
constexpr int kMAX_CALL_DEPTH = 16;
// Expressions nest inside the expressions of the helpers they call; this bounds the whole.
constexpr int kMAX_EVALUATION_DEPTH = 1024;

// Indexed by component number 0 to 3. Its first n characters also serve as the write mask of an
// n-component value, such as xyz for 3.
const char kCOMPONENTS[] = "xyzw";

// A value during code generation: a register operand (a temporary, an input, a uniform or a
// literal) seen through a swizzle, or one of the composite kinds.
struct Value
{
    // kNONE stands both for "no value", after an error or from a call that returns nothing, and
    // for "declared but not written yet", which assigned() refuses to read.
    enum Kind { kNONE, kREG, kSTRUCT, kSAMPLER, kMATRIX, kARRAY };
    Kind kind = kNONE;
    int size = 0; // kREG: components; kMATRIX: columns; kARRAY: element components
    // Maps logical component i to a component of the register, so a swizzle costs no instruction:
    // v.zy of a plain register holds 2, 1.
    int comp[4] = {0, 1, 2, 3};
    std::string reg;       // ARB name ("" for a literal not yet placed)
    int temp = -1;         // the temporary behind reg
    bool owned = false;    // an expression's temporary, released by its consumer
    bool variable = false; // a variable's own temporary, released with its scope
    bool literal = false;
    // Read through comp just as a register is; literalAt does so.
    float lit[4] = {0, 0, 0, 0};
    int input = -1;   // index into the inputs, marked used when read
    int uniform = -1; // index into the uniforms
    int structIndex = -1;
    std::vector<Value> fields;
    int unit = -1;
    Type::Base sampler = Type::kVOID;
    // For matrices; with count, for arrays, the limit that a constant index is checked against.
    int rows = 0;
    int count = 0;
};

// A uniform gets its register only when an instruction first reads it, so reg stays -1 for one
// that is declared and never read. A sampler has a unit and no register.
struct Uniform
{
    std::string name;
    Type type;
    int reg = -1;  // first register once used
    int unit = -1; // samplers
    bool used = false;
};

// A varying parameter of the entry, or one field of a structure parameter. word goes into the #var
// line, binding into the ATTRIB line, and arbName is the short name the instructions use.
struct Input
{
    std::string name;
    std::string typeName;
    std::string word;    // binding word of the #var line
    std::string binding; // ARB register
    std::string arbName;
    bool used = false;
};

// One inlined call. scopes runs from the scope of the parameters, which the outermost declarations
// of the body share, to the innermost open block. returned stops the generation of statements that
// follow a return.
struct Frame
{
    std::vector<std::map<std::string, Value>> scopes;
    const Function* function = nullptr;
    bool returned = false;
    Value result;
};

// Rows come before columns, as in float3x4, and a single component gives plain "float".
std::string typeName(const Type& t)
{
    if (t.base == Type::kSAMPLER2D)
        return "sampler2D";
    if (t.base == Type::kSAMPLERCUBE)
        return "samplerCUBE";
    std::string name = "float";
    if (t.rows > 1)
        name += std::to_string(t.rows) + "x" + std::to_string(t.cols);
    else if (t.cols > 1)
        name += std::to_string(t.cols);
    return name;
}

// Only the program kind is taken from the profile here: vp20 and arbvp1 yield the same ARB vertex
// text, apart from the profile named in its comment line.
bool isVertexProfile(CGprofile p)
{
    return p == CG_PROFILE_VP20 || p == CG_PROFILE_VP30 || p == CG_PROFILE_VP40
           || p == CG_PROFILE_ARBVP1;
}

bool isFragmentProfile(CGprofile p)
{
    return p == CG_PROFILE_FP20 || p == CG_PROFILE_FP30 || p == CG_PROFILE_FP40
           || p == CG_PROFILE_ARBFP1;
}

// "TEXCOORD3" -> 3 for prefix "TEXCOORD"; -1 when the semantic is not prefix plus a number.
int numbered(const std::string& semantic, const char* prefix, int limit)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (semantic.compare(0, n, prefix) != 0)
        return -1;
    const std::string digits = semantic.substr(n);
    // The bare prefix means number 0, so TEXCOORD and TEXCOORD0 are the same.
    if (digits.empty())
        return 0;
    // At most two digits, so stoi cannot overflow. A number such as 12 gets through here and is
    // then refused by a limit of 8.
    if (digits.size() > 2
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int v = std::stoi(digits);
    return v < limit ? v : -1;
}

// Generic attribute of a vertex input semantic, -1 for none.
int vertexAttribute(const std::string& s)
{
    if (s == "POSITION")
        return 0;
    if (s == "BLENDWEIGHT" || s == "WEIGHT")
        return 1;
    if (s == "NORMAL")
        return 2;
    if (s == "COLOR" || s == "COLOR0" || s == "DIFFUSE")
        return 3;
    if (s == "COLOR1" || s == "SPECULAR")
        return 4;
    if (s == "BLENDINDICES")
        return 7;
    if (s == "TANGENT")
        return 14;
    if (s == "BINORMAL")
        return 15;
    // TEXCOORD0 to TEXCOORD7 fill attributes 8 to 15, so TEXCOORD6 shares 14 with TANGENT and
    // TEXCOORD7 shares 15 with BINORMAL. addInput refuses a program that declares both of such a
    // pair.
    if (s.compare(0, 8, "TEXCOORD") == 0) {
        const int n = numbered(s, "TEXCOORD", 8);
        return n < 0 ? -1 : 8 + n;
    }
    // Asks for something after ATTR, because numbered would take the bare word as 0, the
    // position's attribute.
    if (s.compare(0, 4, "ATTR") == 0 && s.size() > 4)
        return numbered(s, "ATTR", 16);
    return -1;
}

// The binding word the constant table reads back for a generic attribute.
std::string attributeWord(int attribute)
{
    // The word follows the attribute's number and not the semantic in the source: DIFFUSE comes
    // back as COLOR0, TANGENT (14) as TEXCOORD6 and BLENDINDICES (7) as ATTR7.
    static const char* const kWORDS[] = {"POSITION", "WEIGHT", "NORMAL", "COLOR0", "COLOR1"};
    if (attribute < 5)
        return kWORDS[attribute];
    if (attribute >= 8)
        return "TEXCOORD" + std::to_string(attribute - 8);
    return "ATTR" + std::to_string(attribute);
}

// Generates one program and is used once, since its register counters, caches and error flag are
// never reset. The statements it knows are blocks, declarations, expressions and returns, so the
// output is one straight line of code, and a temporary freed at one point is free for the code
// after it.
class Generator
{
public:
    Generator(const Module& module, bool vertex, std::string* listing)
        : module_(module), vertex_(vertex), listing_(listing)
    {}

    // Uniforms are gathered before any code so that names resolve during the walk: module globals
    // first, then the entry's uniform parameters. The text is assembled last, because registers,
    // used inputs and the number of temporaries are known only then.
    bool run(const char* entry, CGprofile profile, std::string* out)
    {
        const Function* main = findFunction(entry);
        if (!main)
            return fail(0, std::string("entry function '") + entry + "' not found");
        for (const Global& g : module_.globals)
            if (g.uniform)
                addUniform(g.name, g.type);
        for (const Param& p : main->params)
            if (p.qualifier == Param::kUNIFORM)
                addUniform(p.name, p.type);
        // Units are given in order of declaration, read or not, so a sampler's unit does not
        // depend on which other samplers the code reads.
        int unit = 0;
        for (Uniform& u : uniforms_)
            if (u.type.base == Type::kSAMPLER2D || u.type.base == Type::kSAMPLERCUBE)
                u.unit = unit++;
        if (unit > 16)
            return fail(main->line, "more than 16 samplers");
        // addUniform returns nothing and reports only through failed_, so a name declared twice is
        // caught here.
        if (failed_)
            return false;
        generateEntry(*main);
        if (failed_)
            return false;
        *out = assemble(entry, profile);
        return true;
    }

private:
    // ---- errors and registers ----

    bool fail(int line, const std::string& message)
    {
        if (!failed_) {
            char where[32];
            std::snprintf(where, sizeof where, "line %d: error: ", line);
            *listing_ = where + message;
        }
        failed_ = true;
        return false;
    }

    Value none() const { return Value{}; }

    // Takes the temporary freed last before opening a new one, so tempCount_ ends as the largest
    // number in use at once. Past the limit it hands out 0; the program has failed by then, so the
    // shared register reaches no text.
    int newTemp(int line)
    {
        if (!freeTemps_.empty()) {
            const int t = freeTemps_.back();
            freeTemps_.pop_back();
            return t;
        }
        if (tempCount_ >= kMAX_TEMPS) {
            fail(line,
                 "the program needs more than " + std::to_string(kMAX_TEMPS) + " temporaries");
            return 0;
        }
        return tempCount_++;
    }

    void freeTemp(int t) { freeTemps_.push_back(t); }

    // The result belongs to whoever receives it, who must release it once after its last read or
    // turn it into a variable's storage.
    Value tempValue(int size, int line)
    {
        Value v;
        v.kind = Value::kREG;
        v.size = size;
        v.temp = newTemp(line);
        v.reg = "r" + std::to_string(v.temp);
        v.owned = true;
        return v;
    }

    // Frees the expression temporaries a consumed value holds.
    void release(const Value& v)
    {
        // Releasing a value twice would put its number on the free list twice and later give one
        // register to two values. Variables and views of them have owned cleared, so releasing
        // those does nothing.
        if (v.kind == Value::kSTRUCT) {
            for (const Value& f : v.fields)
                release(f);
            return;
        }
        if (v.owned && v.temp >= 0)
            freeTemp(v.temp);
    }

    // The counterpart of release for storage: it looks at the variable flag, so an operand read
    // from a variable cannot free the variable's register. A slot that only points at an input,
    // uniform or literal has neither flag and frees nothing.
    void releaseVariable(const Value& v)
    {
        if (v.kind == Value::kSTRUCT) {
            for (const Value& f : v.fields)
                releaseVariable(f);
            return;
        }
        if (v.variable && v.temp >= 0)
            freeTemp(v.temp);
    }

    void emit(const std::string& line)
    {
        if (code_.size() >= kMAX_INSTRUCTIONS) {
            fail(0, "the program needs more than " + std::to_string(kMAX_INSTRUCTIONS)
                        + " instructions");
            return;
        }
        code_.push_back(line);
    }

    // ---- operands ----

    std::string literalName(const float v[4], int line)
    {
        // Constant division is folded without a test for zero, so its infinity or NaN is refused
        // here, when the constant becomes an operand. The name returned then is only a filler, as
        // the program has failed.
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(v[i])) {
                fail(line, "a constant is not a finite number");
                return "k0";
            }
        // Nine significant digits identify a float exactly, so the text can serve as the key: a
        // constant used twice gets one PARAM and one name.
        char text[160];
        std::snprintf(text, sizeof text, "{ %.9g, %.9g, %.9g, %.9g }", double(v[0]), double(v[1]),
                      double(v[2]), double(v[3]));
        const auto found = literals_.find(text);
        if (found != literals_.end())
            return found->second;
        const std::string name = "k" + std::to_string(literals_.size());
        literals_[text] = name;
        literalOrder_.push_back(text);
        return name;
    }

    // src calls this for each operand it prints, so an input or uniform counts as used only when
    // an instruction names it. One that is never read gets neither a register nor a declaration.
    void markUse(const Value& v)
    {
        if (v.input >= 0)
            inputs_[std::size_t(v.input)].used = true;
        if (v.uniform >= 0)
            useUniform(v.uniform);
    }

    // The source operand text of a register value.
    std::string src(const Value& v, int line, bool negate = false)
    {
        std::string reg = v.reg;
        int comp[4] = {v.comp[0], v.comp[1], v.comp[2], v.comp[3]};
        // The swizzle of a literal is folded into the constant, and a short one repeats its last
        // component: float2(1, 2) becomes { 1, 2, 2, 2 }, and its .yx becomes { 2, 1, 1, 1 }.
        if (v.literal) {
            float four[4];
            for (int i = 0; i < 4; ++i)
                four[i] = v.lit[v.comp[std::min(i, v.size - 1)]];
            reg = literalName(four, line);
            for (int i = 0; i < 4; ++i)
                comp[i] = i;
        }
        markUse(v);
        std::string text = negate ? "-" + reg : reg;
        // A literal is laid out in its own order; a scalar one still needs its component.
        bool identity = v.size == 4 || (v.literal && v.size > 1);
        for (int i = 0; i < v.size; ++i)
            identity = identity && comp[i] == i;
        if (identity)
            return text;
        // In ARB text a one-letter suffix repeats that component across the operand, which is what
        // lets a scalar stand beside a float3.
        if (v.size == 1)
            return text + "." + kCOMPONENTS[comp[0]];
        // An ARB swizzle has one letter or four, so a shorter value repeats its last component: a
        // plain float3 in r1 is read as r1.xyzz.
        text += ".";
        for (int i = 0; i < 4; ++i)
            text += kCOMPONENTS[comp[std::min(i, v.size - 1)]];
        return text;
    }

    // The destination of a fresh temporary of `size` components.
    static std::string dst(const Value& t)
    {
        // comp is not looked at, so t must be a temporary still in plain order.
        if (t.size == 4)
            return t.reg;
        return t.reg + "." + std::string(kCOMPONENTS, std::size_t(t.size));
    }

    static std::string dstComponent(const Value& t, int i) { return t.reg + "." + kCOMPONENTS[i]; }

    // Component i of a register value as a scalar value.
    static Value component(const Value& v, int i)
    {
        // Past the end the last component is repeated, so a scalar operand yields its one value
        // for each i. The copy owns nothing: the caller still has to release v itself.
        Value c = v;
        c.owned = false;
        c.variable = false;
        c.size = 1;
        c.comp[0] = v.comp[std::min(i, v.size - 1)];
        return c;
    }

    Value literalValue(int size, const float* values)
    {
        Value v;
        v.kind = Value::kREG;
        v.literal = true;
        v.size = size;
        for (int i = 0; i < size; ++i)
            v.lit[i] = values[i];
        return v;
    }

    Value scalarLiteral(float f) { return literalValue(1, &f); }

    float literalAt(const Value& v, int i) const { return v.lit[v.comp[std::min(i, v.size - 1)]]; }

    bool requireVector(const Value& v, int line, const char* what)
    {
        if (v.kind == Value::kREG)
            return true;
        return fail(line, std::string(what) + " needs a float vector");
    }

    // ---- uniforms and inputs ----

    void addUniform(const std::string& name, const Type& type)
    {
        for (const Uniform& u : uniforms_)
            if (u.name == name) {
                fail(0, "uniform '" + name + "' is declared twice");
                return;
            }
        Uniform u;
        u.name = name;
        u.type = type;
        uniforms_.push_back(u);
    }

    // Registers are handed out in order of first use and then stay. With a float4x4 read first and
    // a float4 second, the matrix takes c[0] to c[3] and the vector c[4]. A sampler returns early,
    // since it has a unit.
    void useUniform(int index)
    {
        Uniform& u = uniforms_[std::size_t(index)];
        if (u.used || u.unit >= 0)
            return;
        const int n = u.type.array ? u.type.array : u.type.rows;
        if (nextRegister_ + n > kMAX_REGISTERS) {
            fail(0, "the uniforms need more than " + std::to_string(kMAX_REGISTERS) + " registers");
            return;
        }
        u.used = true;
        u.reg = nextRegister_;
        nextRegister_ += n;
        usedOrder_.push_back(index);
    }

    Value uniformValue(int index)
    {
        const Uniform& u = uniforms_[std::size_t(index)];
        Value v;
        v.uniform = index;
        v.reg = "u_" + u.name;
        if (u.type.base == Type::kSAMPLER2D || u.type.base == Type::kSAMPLERCUBE) {
            v.kind = Value::kSAMPLER;
            v.unit = u.unit;
            v.sampler = u.type.base;
            // A sampler is noted when it is named, because it never passes through src and gets no
            // register to show its use.
            samplerUsed_[u.unit] = true;
        } else if (u.type.array) {
            v.kind = Value::kARRAY;
            v.size = u.type.cols;
            v.count = u.type.array;
        } else if (u.type.isMatrix()) {
            v.kind = Value::kMATRIX;
            v.size = u.type.cols;
            v.rows = u.type.rows;
        } else {
            v.kind = Value::kREG;
            v.size = u.type.cols;
        }
        return v;
    }

    // Row or element i of a matrix or array uniform.
    Value row(const Value& m, int i)
    {
        // Keeps the uniform's index, so reading one row through src claims registers for the whole
        // matrix or array.
        Value r;
        r.kind = Value::kREG;
        r.size = m.size;
        r.uniform = m.uniform;
        r.reg = m.reg + "[" + std::to_string(i) + "]";
        return r;
    }

    Value addInput(const std::string& name, const Type& type, const std::string& semantic, int line)
    {
        if (!type.isVector()) {
            fail(line, "varying input '" + name + "' must be a float vector");
            return none();
        }
        Input in;
        in.name = name;
        in.typeName = typeName(type);
        if (vertex_) {
            const int attribute = vertexAttribute(semantic);
            if (attribute < 0) {
                fail(line, "input '" + name + "' has no vertex input semantic"
                               + (semantic.empty() ? std::string() : " ('" + semantic + "')"));
                return none();
            }
            in.word = attributeWord(attribute);
            in.binding = "vertex.attrib[" + std::to_string(attribute) + "]";
        } else {
            const int texcoord = numbered(semantic, "TEXCOORD", 8);
            if (semantic == "COLOR" || semantic == "COLOR0") {
                in.word = "COLOR0";
                in.binding = "fragment.color";
            } else if (semantic == "COLOR1") {
                in.word = "COLOR1";
                in.binding = "fragment.color.secondary";
            } else if (texcoord >= 0 && semantic.compare(0, 8, "TEXCOORD") == 0) {
                in.word = "TEXCOORD" + std::to_string(texcoord);
                in.binding = "fragment.texcoord[" + std::to_string(texcoord) + "]";
            } else if (semantic == "FOG" || semantic == "FOGC") {
                in.word = "FOG";
                in.binding = "fragment.fogcoord";
            } else if (semantic == "WPOS") {
                in.word = "WPOS";
                in.binding = "fragment.position";
            } else {
                fail(line, "input '" + name + "' has no fragment input semantic"
                               + (semantic.empty() ? std::string() : " ('" + semantic + "')"));
                return none();
            }
        }
        // Bindings are compared and not semantics, so COLOR and DIFFUSE clash in a vertex program:
        // both are attribute 3.
        for (const Input& other : inputs_)
            if (other.binding == in.binding) {
                fail(line, "two inputs are bound to " + semantic);
                return none();
            }
        // Numbered among the declared inputs, so one that is never read leaves a gap in the names
        // of the ATTRIB lines.
        in.arbName = "in" + std::to_string(inputs_.size());
        inputs_.push_back(in);
        Value v;
        v.kind = Value::kREG;
        v.size = type.cols;
        v.reg = in.arbName;
        v.input = int(inputs_.size() - 1);
        return v;
    }

    // ---- names ----

    const Function* findFunction(const std::string& name) const
    {
        for (const Function& f : module_.functions)
            if (f.name == name)
                return &f;
        return nullptr;
    }

    Value* findLocal(const std::string& name)
    {
        // There are no frames while a static global's initializer is evaluated. Otherwise only the
        // current frame is searched, innermost block first, so an inlined function does not see
        // its caller's variables.
        if (frames_.empty())
            return nullptr;
        auto& scopes = frames_.back().scopes;
        for (auto s = scopes.rbegin(); s != scopes.rend(); ++s) {
            const auto found = s->find(name);
            if (found != s->end())
                return &found->second;
        }
        return nullptr;
    }

    // A variable read: the value seen, not owned.
    static Value view(const Value& v)
    {
        Value c = v;
        c.owned = false;
        c.variable = false;
        // Fields carry flags of their own. Left set, they would let a release of the structure
        // that was read free the variable's registers.
        for (Value& f : c.fields)
            f = view(f);
        return c;
    }

    bool assigned(const Value& v, const std::string& name, int line)
    {
        if (v.kind == Value::kNONE)
            return fail(line, "'" + name + "' is read before it is written");
        for (const Value& f : v.fields)
            if (!assigned(f, name, line))
                return false;
        return true;
    }

    // Looks among locals, then statics already computed, static globals and uniforms, so a local
    // hides a global of the same name.
    Value lookup(const std::string& name, int line)
    {
        if (Value* local = findLocal(name)) {
            // A structure's fields are checked where they are read: one may be read before
            // another is written.
            if (local->kind != Value::kSTRUCT && !assigned(*local, name, line))
                return none();
            return view(*local);
        }
        const auto cached = statics_.find(name);
        if (cached != statics_.end())
            return view(cached->second);
        for (const Global& g : module_.globals) {
            if (g.name != name || g.uniform)
                continue;
            // A static global is computed where it is first read, before any branch-free use.
            std::vector<Frame> saved;
            // With the frames set aside, the initializer sees only globals, whichever function
            // happened to read the name first.
            saved.swap(frames_);
            Value v = convert(evaluate(*g.init), g.type, g.line);
            frames_.swap(saved);
            v = ownAsVariable(v, line);
            // Kept for the rest of the program. Its register never returns to the free list, and
            // in straight-line code each later read comes after the instructions that filled it.
            statics_[name] = v;
            return view(v);
        }
        for (std::size_t i = 0; i < uniforms_.size(); ++i)
            if (uniforms_[i].name == name)
                return uniformValue(int(i));
        fail(line, "unknown name '" + name + "'");
        return none();
    }

    // ---- conversion and storage ----

    Value convert(Value v, const Type& type, int line)
    {
        // Checks v against a declared type and adapts it where that is allowed, without emitting
        // an instruction. Structures, samplers, arrays and matrices must match exactly; a float
        // vector may also come from a scalar or lose trailing components.
        if (failed_)
            return none();
        if (type.base == Type::kSTRUCT) {
            if (v.kind != Value::kSTRUCT || v.structIndex != type.structIndex) {
                fail(line, "expected a " + module_.structs[std::size_t(type.structIndex)].name);
                return none();
            }
            return v;
        }
        if (type.base == Type::kSAMPLER2D || type.base == Type::kSAMPLERCUBE) {
            if (v.kind != Value::kSAMPLER || v.sampler != type.base) {
                fail(line, "expected a " + typeName(type));
                return none();
            }
            return v;
        }
        if (type.array) {
            if (v.kind != Value::kARRAY || v.count != type.array || v.size != type.cols) {
                fail(line, "expected an array of " + std::to_string(type.array) + " "
                               + typeName(Type{Type::kFLOAT, 1, type.cols, 0, -1}));
                return none();
            }
            return v;
        }
        if (type.isMatrix()) {
            if (v.kind != Value::kMATRIX || v.rows != type.rows || v.size != type.cols) {
                fail(line, "expected a " + typeName(type));
                return none();
            }
            return v;
        }
        if (type.base != Type::kFLOAT)
            return v;
        if (v.kind != Value::kREG) {
            fail(line, "expected a " + typeName(type));
            return none();
        }
        if (v.size == type.cols)
            return v;
        // A scalar in a register spreads through its swizzle alone: its component z becomes comp
        // 2, 2, 2, 2, which src prints as .zzzz.
        if (v.size == 1) {
            v.size = type.cols;
            for (int i = 1; i < 4; ++i)
                v.comp[i] = v.comp[0];
            if (v.literal)
                for (int i = 1; i < 4; ++i)
                    v.lit[i] = v.lit[0];
            return v;
        }
        if (v.size > type.cols) {
            // Dropping trailing components, as the language does implicitly.
            v.size = type.cols;
            return v;
        }
        // What is left is widening from two or three components, which is refused because nothing
        // says what the added ones should hold.
        fail(line, "cannot convert " + typeName(Type{Type::kFLOAT, 1, v.size, 0, -1}) + " to "
                       + typeName(type));
        return none();
    }

    // Storage for a variable from a value: an expression's temporary with plain components is
    // taken over; inputs, uniforms and literals are seen in place until written; anything else
    // (another variable's temporary, a swizzled one) is copied.
    Value ownAsVariable(Value v, int line)
    {
        if (v.kind == Value::kSTRUCT) {
            for (Value& f : v.fields)
                f = ownAsVariable(f, line);
            return v;
        }
        if (v.kind != Value::kREG)
            return v;
        if (v.temp < 0) {
            v.owned = false;
            return v;
        }
        // Only the components in use are checked, so a float4 temporary cut to a float3 still
        // counts as plain and is taken over, its fourth component ignored.
        bool identity = true;
        for (int i = 0; i < v.size; ++i)
            identity = identity && v.comp[i] == i;
        if (v.owned && identity) {
            v.owned = false;
            v.variable = true;
            return v;
        }
        Value t = tempValue(v.size, line);
        emit("MOV " + dst(t) + ", " + src(v, line) + ";");
        release(v);
        t.owned = false;
        t.variable = true;
        return t;
    }

    // A fresh value of a type: vectors and fields unset until written.
    Value unset(const Type& type)
    {
        // The kind of a vector stays kNONE so that reading it is refused, while size is filled in
        // because store needs the width before anything was written.
        Value v;
        if (type.base == Type::kSTRUCT) {
            v.kind = Value::kSTRUCT;
            v.structIndex = type.structIndex;
            for (const Field& f : module_.structs[std::size_t(type.structIndex)].fields) {
                Value field;
                field.size = f.type.cols;
                v.fields.push_back(field);
            }
        } else {
            v.size = type.cols;
        }
        return v;
    }

    // Writes `value` into components `comps` of the storage `slot` (logical components).
    void store(Value* slot, std::vector<int> comps, Value value, int line)
    {
        if (failed_)
            return;
        if (slot->kind == Value::kSTRUCT || value.kind == Value::kSTRUCT) {
            // Empty comps means the whole slot, the only way in which a structure can be written.
            if (slot->kind != Value::kSTRUCT || value.kind != Value::kSTRUCT
                || slot->structIndex != value.structIndex || comps.size() != 0) {
                fail(line, "structures are assigned only from the same structure");
                return;
            }
            // A structure with an unwritten field cannot be copied, although its written fields
            // can be read one by one.
            if (!assigned(value,
                          "a field of " + module_.structs[std::size_t(value.structIndex)].name,
                          line))
                return;
            for (std::size_t i = 0; i < slot->fields.size(); ++i)
                store(&slot->fields[i], {}, value.fields[i], line);
            return;
        }
        if (!requireVector(value, line, "an assignment"))
            return;
        const int size = slot->size;
        if (comps.empty())
            for (int i = 0; i < size; ++i)
                comps.push_back(i);
        const int n = int(comps.size());
        // A scalar fills all the named components. A value wider than the mask is accepted and
        // gives its first n components.
        if (value.size < n && value.size != 1) {
            fail(line, "cannot assign " + std::to_string(value.size) + " components to "
                           + std::to_string(n));
            return;
        }
        // A whole write of an expression's plain temporary hands it over without a move.
        bool plain = value.owned && value.temp >= 0 && value.size == size && !value.literal;
        for (int i = 0; plain && i < size; ++i)
            plain = value.comp[i] == i && comps[std::size_t(i)] == i;
        // Inputs, uniforms and literals are seen in place until written in part.
        bool immutable = value.temp < 0 && value.size == size;
        for (int i = 0; immutable && i < size; ++i)
            immutable = comps[std::size_t(i)] == i;
        // No MOV is emitted: the slot points at the input, uniform or literal from now on. Its old
        // register is freed first, as nothing would free it once the slot is overwritten.
        if (immutable && n == size) {
            releaseVariable(*slot);
            *slot = value;
            slot->owned = false;
            slot->variable = false;
            return;
        }
        if (plain && n == size) {
            // The old register goes back to the free list and the value's own takes its place.
            // Setting variable and clearing owned moves the duty to free it from the expression to
            // the scope.
            releaseVariable(*slot);
            *slot = value;
            slot->owned = false;
            slot->variable = true;
            return;
        }
        // Copy on write: storage that is not this variable's own temporary becomes one.
        if (!slot->variable || slot->temp < 0) {
            // After c = 1 a float3 c only points at a literal. c.y = 0 then comes here and emits
            // MOV r0.xyz, k0 followed by MOV r0.y, k1. If nothing was written yet, or all
            // components are replaced, there is nothing to carry over and the first MOV is left
            // out.
            Value t = tempValue(size, line);
            if (slot->kind == Value::kREG && n < size)
                emit("MOV " + dst(t) + ", " + src(*slot, line) + ";");
            t.owned = false;
            t.variable = true;
            *slot = t;
        }
        // ARB masks list components in xyzw order, so the write is turned round to go by physical
        // component. For v.zy = w, with v in r0 and a float2 w in r1, physical is 2, 1, mask is
        // yz, swizzle[2] is 0 and swizzle[1] is 1, which gives MOV r0.yz, r1.xyxx.
        int physical[4];
        bool seen[4] = {false, false, false, false};
        for (int i = 0; i < n; ++i) {
            physical[i] = slot->comp[comps[std::size_t(i)]];
            // v.xx = w would give one component two values.
            if (seen[physical[i]]) {
                fail(line, "a write mask names a component twice");
                return;
            }
            seen[physical[i]] = true;
        }
        std::string mask;
        int swizzle[4] = {0, 0, 0, 0};
        for (int p = 0; p < 4; ++p) {
            if (!seen[p])
                continue;
            mask += kCOMPONENTS[p];
        }
        for (int i = 0; i < n; ++i)
            swizzle[physical[i]] = i;
        // The source read through the mask: position p takes the value's component swizzle[p].
        Value source = value;
        source.size = 4;
        for (int p = 0; p < 4; ++p)
            source.comp[p] = value.comp[std::min(seen[p] ? swizzle[p] : 0, value.size - 1)];
        // A literal is laid out by position instead, so src can name the constant without a
        // swizzle.
        if (value.literal) {
            float four[4];
            for (int p = 0; p < 4; ++p)
                four[p] = literalAt(value, seen[p] ? swizzle[p] : 0);
            source = literalValue(4, four);
        }
        const std::string target = mask.size() == 4 ? slot->reg : slot->reg + "." + mask;
        emit("MOV " + target + ", " + src(source, line) + ";");
        // Reached only when the value was copied; in the early returns above the slot took it
        // over.
        release(value);
    }

    // ---- lvalues ----

    struct LValue
    {
        Value* slot = nullptr;
        std::vector<int> comps; // logical components of the slot, empty for the whole
        std::string name;
    };

    bool swizzleOf(const std::string& text, int size, int* comps, int line)
    {
        if (text.empty() || text.size() > 4)
            return fail(line, "'" + text + "' is not a swizzle");
        // One letter of rgba selects that set for the whole word, so a mixed word such as xg is
        // refused.
        const bool rgba = text.find_first_of("rgba") != std::string::npos;
        const char* set = rgba ? "rgba" : "xyzw";
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char* at = std::char_traits<char>::find(set, 4, text[i]);
            if (!at)
                return fail(line, "'" + text + "' is not a swizzle");
            comps[i] = int(at - set);
            // Letters are measured against the value's size: .z of a float2 is refused, while .xxx
            // of a scalar is allowed and gives three copies.
            if (comps[i] >= size && !(size == 1 && comps[i] == 0))
                return fail(line, "swizzle '" + text + "' reaches past " + std::to_string(size)
                                      + " components");
        }
        return true;
    }

    bool literalIndex(const Expr& e, int limit, int* index)
    {
        // The range first: casting a number far out of it would be undefined.
        if (e.kind != Expr::kNUMBER || e.number < 0 || e.number >= limit
            || e.number != double(int(e.number)))
            return fail(e.line, "the index must be a whole number below " + std::to_string(limit));
        *index = int(e.number);
        return true;
    }

    bool resolve(const Expr& e, LValue* lv)
    {
        // Works outward from the variable's name to the part that is written. Only parameters and
        // local variables are found here, so uniforms and static globals cannot be assigned.
        if (e.kind == Expr::kNAME) {
            lv->slot = findLocal(e.name);
            lv->name = e.name;
            if (!lv->slot)
                return fail(e.line, "'" + e.name + "' cannot be assigned");
            return true;
        }
        if (e.kind == Expr::kMEMBER || e.kind == Expr::kINDEX) {
            if (!resolve(*e.args[0], lv))
                return false;
            if (lv->slot->kind == Value::kSTRUCT && e.kind == Expr::kMEMBER) {
                const StructDecl& s = module_.structs[std::size_t(lv->slot->structIndex)];
                for (std::size_t i = 0; i < s.fields.size(); ++i)
                    if (s.fields[i].name == e.name) {
                        lv->slot = &lv->slot->fields[i];
                        lv->name += "." + e.name;
                        return true;
                    }
                return fail(e.line, "'" + s.name + "' has no field '" + e.name + "'");
            }
            if (lv->slot->kind == Value::kSTRUCT)
                return fail(e.line, "a structure cannot be indexed");
            // Swizzles are applied to the components picked so far: for v.zyx.x, current is 2, 1,
            // 0 and picked becomes 2.
            std::vector<int> current = lv->comps;
            if (current.empty())
                for (int i = 0; i < lv->slot->size; ++i)
                    current.push_back(i);
            std::vector<int> picked;
            if (e.kind == Expr::kMEMBER) {
                int comps[4];
                if (!swizzleOf(e.name, int(current.size()), comps, e.line))
                    return false;
                for (std::size_t i = 0; i < e.name.size(); ++i)
                    picked.push_back(current[std::size_t(comps[i])]);
            } else {
                int index = 0;
                if (!literalIndex(*e.args[1], int(current.size()), &index))
                    return false;
                picked.push_back(current[std::size_t(index)]);
            }
            lv->comps = picked;
            return true;
        }
        return fail(e.line, "the left side cannot be assigned");
    }

    // Gives the old value for a compound assignment or an inout argument. It is a view, so using
    // it up does not free the variable's register.
    Value readLValue(const LValue& lv, int line)
    {
        if (!assigned(*lv.slot, lv.name, line))
            return none();
        Value v = view(*lv.slot);
        if (lv.comps.empty() || v.kind != Value::kREG)
            return v;
        Value picked = v;
        picked.size = int(lv.comps.size());
        for (std::size_t i = 0; i < lv.comps.size(); ++i)
            picked.comp[i] = v.comp[lv.comps[i]];
        return picked;
    }

    // ---- expressions ----

    Value evaluate(const Expr& e)
    {
        if (failed_)
            return none();
        // This also ends a static global whose initializer reads itself, since each round adds a
        // level.
        if (evaluationDepth_ >= kMAX_EVALUATION_DEPTH) {
            fail(e.line, "expressions nested too deeply through calls");
            return none();
        }
        ++evaluationDepth_;
        Value v = evaluateNode(e);
        --evaluationDepth_;
        return v;
    }

    Value evaluateNode(const Expr& e)
    {
        switch (e.kind) {
        case Expr::kNUMBER:
            return scalarLiteral(float(e.number));
        case Expr::kNAME:
            return lookup(e.name, e.line);
        case Expr::kMEMBER:
            return member(e);
        case Expr::kINDEX:
            return index(e);
        case Expr::kCONSTRUCT:
            return construct(e);
        case Expr::kCALL:
            return call(e);
        case Expr::kNEGATE: {
            Value v = evaluate(*e.args[0]);
            if (!requireVector(v, e.line, "'-'"))
                return none();
            // Constants are negated here, so -1.5 in the source costs no instruction.
            if (v.literal) {
                float values[4];
                for (int i = 0; i < v.size; ++i)
                    values[i] = -literalAt(v, i);
                return literalValue(v.size, values);
            }
            // Value has no place for a sign, so the negated operand goes through a MOV into a
            // temporary of its own.
            Value r = tempValue(v.size, e.line);
            emit("MOV " + dst(r) + ", " + src(v, e.line, true) + ";");
            release(v);
            return r;
        }
        case Expr::kBINARY: {
            Value a = evaluate(*e.args[0]);
            Value b = evaluate(*e.args[1]);
            return binary(e.name, a, b, e.line);
        }
        // An assignment yields no value, so it cannot serve as an operand.
        case Expr::kASSIGN:
            return assign(e);
        }
        return none();
    }

    Value member(const Expr& e)
    {
        Value v = evaluate(*e.args[0]);
        if (failed_)
            return none();
        if (v.kind == Value::kSTRUCT) {
            const StructDecl& s = module_.structs[std::size_t(v.structIndex)];
            for (std::size_t i = 0; i < s.fields.size(); ++i) {
                if (s.fields[i].name != e.name)
                    continue;
                // Only this field goes on to the caller, so the temporaries of the others must be
                // freed here. For a structure read from a variable the releases do nothing.
                Value field = v.fields[i];
                for (std::size_t k = 0; k < v.fields.size(); ++k)
                    if (k != i)
                        release(v.fields[k]);
                if (!assigned(field, s.fields[i].name, e.line))
                    return none();
                return field;
            }
            fail(e.line, "'" + s.name + "' has no field '" + e.name + "'");
            return none();
        }
        if (!requireVector(v, e.line, "a swizzle"))
            return none();
        int comps[4];
        if (!swizzleOf(e.name, v.size, comps, e.line))
            return none();
        // The copy keeps the owned flag and the temporary, so releasing the swizzled value frees
        // the whole register.
        Value r = v;
        r.size = int(e.name.size());
        for (int i = 0; i < r.size; ++i)
            r.comp[i] = v.comp[comps[i]];
        return r;
    }

    Value index(const Expr& e)
    {
        Value v = evaluate(*e.args[0]);
        if (failed_)
            return none();
        if (v.kind == Value::kMATRIX || v.kind == Value::kARRAY) {
            const int limit = v.kind == Value::kMATRIX ? v.rows : v.count;
            // An index written as a number becomes part of the operand's name, without an
            // instruction, in both kinds of program.
            if (e.args[1]->kind == Expr::kNUMBER) {
                int i = 0;
                if (!literalIndex(*e.args[1], limit, &i))
                    return none();
                return row(v, i);
            }
            if (!vertex_ || v.kind != Value::kARRAY) {
                fail(e.line, "a computed index reads only uniform arrays of a vertex program");
                return none();
            }
            Value ix = evaluate(*e.args[1]);
            if (!requireVector(ix, e.line, "an index") || ix.size != 1) {
                fail(e.line, "an index must be a scalar");
                return none();
            }
            // The address register rounds down; an index past the array is the program's
            // fault, as with the hand-written programs.
            usesAddress_ = true;
            // The index is fully computed before A0 is loaded, and the MOV that uses it follows at
            // once, so an index nested inside the index expression has finished with the single
            // address register.
            emit("ARL A0.x, " + src(ix, e.line) + ";");
            release(ix);
            // The array's name is put into the MOV below by hand and not through src, so its
            // registers must be claimed here.
            useUniform(v.uniform);
            Value r = tempValue(v.size, e.line);
            emit("MOV " + dst(r) + ", " + v.reg + "[A0.x];");
            return r;
        }
        if (!requireVector(v, e.line, "an index"))
            return none();
        int i = 0;
        if (!literalIndex(*e.args[1], v.size, &i))
            return none();
        Value c = v;
        c.size = 1;
        c.comp[0] = v.comp[i];
        return c;
    }

    Value construct(const Expr& e)
    {
        const int n = e.type.cols;
        std::vector<Value> parts;
        int total = 0;
        bool literal = true;
        for (const ExprPtr& arg : e.args) {
            Value v = evaluate(*arg);
            if (!requireVector(v, e.line, "a constructor"))
                return none();
            total += v.size;
            literal = literal && v.literal;
            parts.push_back(v);
        }
        // A single argument is converted and its components are not counted: float4(0) repeats the
        // scalar, and float3(v) drops the w of a float4.
        if (parts.size() == 1)
            return convert(parts[0], e.type, e.line);
        if (total != n) {
            fail(e.line, typeName(e.type) + " needs " + std::to_string(n) + " components, not "
                             + std::to_string(total));
            return none();
        }
        if (literal) {
            float values[4];
            int k = 0;
            for (const Value& p : parts)
                for (int i = 0; i < p.size; ++i)
                    values[k++] = literalAt(p, i);
            return literalValue(n, values);
        }
        // Each part is written through a mask of its own. A float2 in r1 placed at offset 1 of a
        // float3 in r0 gives MOV r0.yz, r1.xxyy: the clamp fills the positions outside the part
        // with its nearest component.
        Value r = tempValue(n, e.line);
        int offset = 0;
        for (const Value& p : parts) {
            Value placed = p;
            placed.size = 4;
            for (int i = 0; i < 4; ++i)
                placed.comp[i] = p.comp[std::clamp(i - offset, 0, p.size - 1)];
            if (p.literal) {
                float four[4];
                for (int i = 0; i < 4; ++i)
                    four[i] = literalAt(p, std::clamp(i - offset, 0, p.size - 1));
                placed = literalValue(4, four);
            }
            emit("MOV " + r.reg + "." + std::string(kCOMPONENTS + offset, std::size_t(p.size))
                 + ", " + src(placed, e.line) + ";");
            offset += p.size;
        }
        for (const Value& p : parts)
            release(p);
        return r;
    }

    // The component count of two operands of a component-wise operation.
    bool pairSize(const Value& a, const Value& b, int line, int* size)
    {
        if (!requireVector(a, line, "an operator") || !requireVector(b, line, "an operator"))
            return false;
        // A scalar pairs with any width, otherwise the sizes must be equal: 3 with 1 gives 3, and
        // 3 with 2 is refused.
        if (a.size != b.size && a.size != 1 && b.size != 1)
            return fail(line, "operands of " + std::to_string(a.size) + " and "
                                  + std::to_string(b.size) + " components");
        *size = std::max(a.size, b.size);
        return true;
    }

    Value binary(const std::string& op, Value a, Value b, int line)
    {
        int n = 0;
        if (failed_ || !pairSize(a, b, line, &n))
            return none();
        // Two constants are folded and need no register. literalAt repeats the last component, so
        // 2 * float3(1, 2, 3) gives 2, 4, 6.
        if (a.literal && b.literal) {
            float values[4];
            for (int i = 0; i < n; ++i) {
                const float x = literalAt(a, i);
                const float y = literalAt(b, i);
                values[i] = op == "+" ? x + y : op == "-" ? x - y : op == "*" ? x * y : x / y;
            }
            return literalValue(n, values);
        }
        if (op == "/") {
            // v / 4 becomes v * 0.25, which saves the RCP.
            if (b.literal) {
                float values[4];
                for (int i = 0; i < b.size; ++i)
                    values[i] = 1.0f / literalAt(b, i);
                return binary("*", a, literalValue(b.size, values), line);
            }
            Value inverse = tempValue(b.size, line);
            // RCP reads a single scalar, hence one line per component. b is released only after
            // the loop, so inverse cannot share its register and overwrite a component still to be
            // read.
            for (int i = 0; i < b.size; ++i)
                emit("RCP " + dstComponent(inverse, i) + ", " + src(component(b, i), line) + ";");
            release(b);
            return binary("*", a, inverse, line);
        }
        const char* opcode = op == "+" ? "ADD" : op == "-" ? "SUB" : "MUL";
        Value r = tempValue(n, line);
        emit(std::string(opcode) + " " + dst(r) + ", " + src(a, line) + ", " + src(b, line) + ";");
        release(a);
        release(b);
        return r;
    }

    Value assign(const Expr& e)
    {
        LValue lv;
        if (!resolve(*e.args[0], &lv))
            return none();
        Value value = evaluate(*e.args[1]);
        if (failed_)
            return none();
        if (e.name != "=") {
            // The old value is read after the right side was evaluated. The first character of the
            // operator's name selects the operation, so += is computed as +.
            Value current = readLValue(lv, e.line);
            value = binary(e.name.substr(0, 1), current, value, e.line);
        }
        if (failed_)
            return none();
        if (lv.slot->kind == Value::kSTRUCT || value.kind == Value::kSTRUCT) {
            store(lv.slot, {}, value, e.line);
        } else {
            // A whole vector takes the value converted to its size; a mask takes it as is.
            if (lv.comps.empty()) {
                // Equal sizes let store treat this as a whole write: a float4 sum assigned to a
                // float3 is cut here and then taken over without a MOV.
                Type t{Type::kFLOAT, 1, lv.slot->size, 0, -1};
                value = convert(value, t, e.line);
            }
            store(lv.slot, lv.comps, value, e.line);
        }
        return none();
    }

    // ---- intrinsics ----

    Value unaryOp(const char* opcode, Value v, int line)
    {
        Value r = tempValue(v.size, line);
        emit(std::string(opcode) + " " + dst(r) + ", " + src(v, line) + ";");
        release(v);
        return r;
    }

    // An instruction that reads one scalar, run once per component.
    Value scalarOp(const char* opcode, Value v, int line)
    {
        // r is taken while v is still held. If they shared a register, writing r.x could destroy a
        // component that a later line reads, as with v.yx.
        Value r = tempValue(v.size, line);
        for (int i = 0; i < v.size; ++i)
            emit(std::string(opcode) + " " + dstComponent(r, i) + ", " + src(component(v, i), line)
                 + ";");
        release(v);
        return r;
    }

    // Unlike binary it does not fold constants, so min(1, 2) still emits a MIN.
    Value pairOp(const char* opcode, Value a, Value b, int line)
    {
        int n = 0;
        if (!pairSize(a, b, line, &n))
            return none();
        Value r = tempValue(n, line);
        emit(std::string(opcode) + " " + dst(r) + ", " + src(a, line) + ", " + src(b, line) + ";");
        release(a);
        release(b);
        return r;
    }

    Value dot(Value a, Value b, int line)
    {
        int n = 0;
        if (!pairSize(a, b, line, &n))
            return none();
        Value r = tempValue(1, line);
        // ARB text has no dot product of two components, so they are multiplied and then added:
        // (1, 2) and (3, 4) give p = (3, 8) and r.x = 11.
        if (n >= 3) {
            emit(std::string(n == 3 ? "DP3 " : "DP4 ") + r.reg + ".x, " + src(a, line) + ", "
                 + src(b, line) + ";");
        } else {
            Value p = tempValue(n, line);
            emit("MUL " + dst(p) + ", " + src(a, line) + ", " + src(b, line) + ";");
            if (n == 2)
                emit("ADD " + r.reg + ".x, " + p.reg + ".x, " + p.reg + ".y;");
            else
                emit("MOV " + r.reg + ".x, " + p.reg + ".x;");
            release(p);
        }
        release(a);
        release(b);
        return r;
    }

    Value mul(Value a, Value b, int line)
    {
        if (a.kind == Value::kMATRIX && b.kind == Value::kREG) {
            if (b.size != a.size) {
                fail(line, "mul of a " + std::to_string(a.rows) + "x" + std::to_string(a.size)
                               + " matrix and " + std::to_string(b.size) + " components");
                return none();
            }
            // With the matrix on the left, component i of the result is row i dotted with b, so a
            // float3x4 takes a float4 and yields a float3. b is read again for each row and may be
            // released only after the loop.
            Value r = tempValue(a.rows, line);
            for (int i = 0; i < a.rows; ++i)
                emit(std::string(a.size == 3 ? "DP3 " : "DP4 ") + dstComponent(r, i) + ", "
                     + src(row(a, i), line) + ", " + src(b, line) + ";");
            release(b);
            return r;
        }
        if (a.kind == Value::kREG && b.kind == Value::kMATRIX) {
            if (a.size != b.rows) {
                fail(line, "mul of " + std::to_string(a.size) + " components and a "
                               + std::to_string(b.rows) + "x" + std::to_string(b.size) + " matrix");
                return none();
            }
            // With the vector on the left, the rows are scaled by the components of a and added
            // up: MUL starts the sum with row 0 and each MAD adds a row to it. r must not share
            // a's register, as a is read until the last row.
            Value r = tempValue(b.size, line);
            for (int i = 0; i < b.rows; ++i) {
                if (i == 0)
                    emit("MUL " + dst(r) + ", " + src(row(b, 0), line) + ", "
                         + src(component(a, 0), line) + ";");
                else
                    emit("MAD " + dst(r) + ", " + src(row(b, i), line) + ", "
                         + src(component(a, i), line) + ", " + r.reg + ";");
            }
            release(a);
            return r;
        }
        // Two vectors are multiplied component by component; the sum of the products is what dot
        // gives.
        if (a.kind == Value::kREG && b.kind == Value::kREG)
            return binary("*", a, b, line);
        fail(line, "mul needs a matrix and a vector, or two vectors");
        return none();
    }

    Value saturate(Value v, int line)
    {
        // ARB vertex programs have no _SAT suffix, so they clamp with MAX and MIN instead: 1.5
        // stays 1.5 after MAX with 0 and becomes 1 after MIN with 1.
        if (!vertex_)
            return unaryOp("MOV_SAT", v, line);
        return clampTo(v, scalarLiteral(0.0f), scalarLiteral(1.0f), line);
    }

    Value clampTo(Value v, Value lo, Value hi, int line)
    {
        Value low = pairOp("MAX", v, lo, line);
        return pairOp("MIN", low, hi, line);
    }

    Value lerp(Value a, Value b, Value t, int line)
    {
        int n = 0;
        if (!pairSize(a, b, line, &n) || !pairSize(a, t, line, &n))
            return none();
        Value r = tempValue(n, line);
        if (!vertex_) {
            // LRP takes the weight first and then the value for weight 1, hence the order t, b, a.
            // From 2 to 6 at weight 0.25 it gives 0.25 * 6 + 0.75 * 2 = 3.
            emit("LRP " + dst(r) + ", " + src(t, line) + ", " + src(b, line) + ", " + src(a, line)
                 + ";");
        } else {
            // Vertex programs have no LRP, so the same value is built as t * (b - a) + a; with the
            // numbers above, 0.25 * 4 + 2 = 3.
            Value d = tempValue(n, line);
            emit("SUB " + dst(d) + ", " + src(b, line) + ", " + src(a, line) + ";");
            emit("MAD " + dst(r) + ", " + src(t, line) + ", " + d.reg + ", " + src(a, line) + ";");
            release(d);
        }
        release(a);
        release(b);
        release(t);
        return r;
    }

    Value texture(const std::string& name, Value s, Value coord, int line)
    {
        if (vertex_) {
            fail(line, name + " reads textures only in a fragment program");
            return none();
        }
        const bool cube = name == "texCUBE";
        if (s.kind != Value::kSAMPLER || (s.sampler == Type::kSAMPLERCUBE) != cube) {
            fail(line, name + " needs a " + (cube ? "samplerCUBE" : "sampler2D"));
            return none();
        }
        // tex2Dproj needs all four coordinates because TXP divides by the fourth. A value with
        // more components than needed is accepted.
        const int need = name == "tex2D" ? 2 : name == "texCUBE" ? 3 : 4;
        if (coord.kind != Value::kREG || coord.size < need) {
            fail(line, name + " needs " + std::to_string(need) + " coordinates");
            return none();
        }
        Value r = tempValue(4, line);
        markUse(s);
        emit(std::string(name == "tex2Dproj" ? "TXP " : "TEX ") + r.reg + ", " + src(coord, line)
             + ", texture[" + std::to_string(s.unit) + "], " + (cube ? "CUBE" : "2D") + ";");
        release(coord);
        return r;
    }

    // Reached for names that the module defines no function for. The number of arguments is
    // checked against the table first, because the code after it indexes them without looking.
    Value intrinsic(const Expr& e, std::vector<Value>& a)
    {
        const std::string& f = e.name;
        const int line = e.line;
        struct Arity
        {
            const char* name;
            std::size_t count;
        };
        static const Arity kARITY[] = {
            {"mul", 2},      {"dot", 2},   {"cross", 2},     {"normalize", 1}, {"length", 1},
            {"saturate", 1}, {"clamp", 3}, {"min", 2},       {"max", 2},       {"abs", 1},
            {"lerp", 3},     {"pow", 2},   {"exp2", 1},      {"log2", 1},      {"rsqrt", 1},
            {"sqrt", 1},     {"frac", 1},  {"floor", 1},     {"step", 2},      {"sin", 1},
            {"cos", 1},      {"tex2D", 2}, {"tex2Dproj", 2}, {"texCUBE", 2},   {"clip", 1},
        };
        const Arity* arity = nullptr;
        for (const Arity& k : kARITY)
            if (f == k.name)
                arity = &k;
        if (!arity) {
            fail(line, "unknown function '" + f + "'");
            return none();
        }
        if (a.size() != arity->count) {
            fail(line, f + " takes " + std::to_string(arity->count) + " arguments");
            return none();
        }
        // mul and the texture reads take a matrix or a sampler, so they must come before the check
        // that wants float vectors.
        if (f == "mul")
            return mul(a[0], a[1], line);
        if (f == "tex2D" || f == "tex2Dproj" || f == "texCUBE")
            return texture(f, a[0], a[1], line);
        for (const Value& v : a)
            if (!requireVector(v, line, f.c_str()))
                return none();
        if (f == "dot")
            return dot(a[0], a[1], line);
        if (f == "cross") {
            if (a[0].size != 3 || a[1].size != 3) {
                fail(line, "cross needs two float3");
                return none();
            }
            Value r = tempValue(3, line);
            emit("XPD " + dst(r) + ", " + src(a[0], line) + ", " + src(a[1], line) + ";");
            release(a[0]);
            release(a[1]);
            return r;
        }
        if (f == "normalize" || f == "length") {
            Value v = a[0];
            // dot releases both its operands. Passing views keeps it from freeing v, which is
            // still read or released below.
            Value keep = view(v);
            Value squared = dot(keep, keep, line);
            Value inverse = tempValue(1, line);
            emit("RSQ " + inverse.reg + ".x, " + src(squared, line) + ";");
            release(squared);
            // The length is the reciprocal of the reciprocal square root: for (3, 4) the dot
            // product is 25, RSQ gives 0.2 and RCP gives 5.
            if (f == "length") {
                release(v);
                Value r = tempValue(1, line);
                emit("RCP " + r.reg + ".x, " + inverse.reg + ".x;");
                release(inverse);
                return r;
            }
            Value r = tempValue(v.size, line);
            emit("MUL " + dst(r) + ", " + src(v, line) + ", " + inverse.reg + ".x;");
            release(inverse);
            release(v);
            return r;
        }
        if (f == "saturate")
            return saturate(a[0], line);
        if (f == "clamp")
            return clampTo(a[0], a[1], a[2], line);
        if (f == "min")
            return pairOp("MIN", a[0], a[1], line);
        if (f == "max")
            return pairOp("MAX", a[0], a[1], line);
        // step(edge, x) is 1 when x is at least edge, and SGE compares its first operand with its
        // second, so the arguments change places: step(0.5, 0.7) tests 0.7 >= 0.5 and gives 1.
        if (f == "step")
            return pairOp("SGE", a[1], a[0], line);
        if (f == "abs")
            return unaryOp("ABS", a[0], line);
        if (f == "frac")
            return unaryOp("FRC", a[0], line);
        if (f == "floor")
            return unaryOp("FLR", a[0], line);
        if (f == "lerp")
            return lerp(a[0], a[1], a[2], line);
        if (f == "exp2")
            return scalarOp("EX2", a[0], line);
        if (f == "log2")
            return scalarOp("LG2", a[0], line);
        if (f == "rsqrt")
            return scalarOp("RSQ", a[0], line);
        // Built from the two reciprocal instructions: 16 gives 0.25 after RSQ and 4 after RCP.
        if (f == "sqrt") {
            Value inverse = scalarOp("RSQ", a[0], line);
            return scalarOp("RCP", inverse, line);
        }
        if (f == "sin" || f == "cos") {
            if (vertex_) {
                fail(line, f + " is available only in a fragment program");
                return none();
            }
            return scalarOp(f == "sin" ? "SIN" : "COS", a[0], line);
        }
        if (f == "pow") {
            int n = 0;
            if (!pairSize(a[0], a[1], line, &n))
                return none();
            Value r = tempValue(n, line);
            // POW works on scalars, so it runs once per component. component() repeats a scalar
            // argument, so pow(v, 2) raises each component of v to the power of 2.
            for (int i = 0; i < n; ++i)
                emit("POW " + dstComponent(r, i) + ", " + src(component(a[0], i), line) + ", "
                     + src(component(a[1], i), line) + ";");
            release(a[0]);
            release(a[1]);
            return r;
        }
        // clip: the fragment is dropped when any component is below zero.
        if (vertex_) {
            fail(line, "clip is available only in a fragment program");
            return none();
        }
        emit("KIL " + src(a[0], line) + ";");
        release(a[0]);
        // There is no value to pass on, so clip works as a statement of its own and not as an
        // operand.
        return none();
    }

    // A function of the module is looked up first, so it takes the place of an intrinsic of the
    // same name. Its body is generated anew at each call, in a frame of its own, and out
    // parameters are copied back afterwards.
    Value call(const Expr& e)
    {
        const Function* fn = findFunction(e.name);
        if (!fn) {
            std::vector<Value> args;
            for (const ExprPtr& arg : e.args)
                args.push_back(evaluate(*arg));
            if (failed_)
                return none();
            return intrinsic(e, args);
        }
        if (fn->params.size() != e.args.size()) {
            fail(e.line, fn->name + " takes " + std::to_string(fn->params.size()) + " arguments");
            return none();
        }
        if (int(frames_.size()) >= kMAX_CALL_DEPTH) {
            fail(e.line, "calls nested too deeply");
            return none();
        }
        // Inlining a function into itself would not end, so one that is already open is refused,
        // whether it calls itself directly or through others.
        for (const Frame& f : frames_)
            if (f.function == fn) {
                fail(e.line, "'" + fn->name + "' calls itself");
                return none();
            }
        // Filled aside and pushed only when complete: the arguments are expressions of the caller,
        // and names are looked up in the topmost frame.
        Frame frame;
        frame.function = fn;
        frame.scopes.emplace_back();
        std::vector<std::pair<std::size_t, LValue>> outputs;
        for (std::size_t i = 0; i < fn->params.size(); ++i) {
            const Param& p = fn->params[i];
            Value bound;
            if (p.qualifier == Param::kOUT || p.qualifier == Param::kINOUT) {
                LValue lv;
                // Resolved before the body runs, so an argument that names no storage, such as a +
                // b, is refused at once.
                if (!resolve(*e.args[i], &lv))
                    return none();
                bound = p.qualifier == Param::kINOUT
                            ? ownAsVariable(convert(readLValue(lv, e.line), p.type, e.line), e.line)
                            : unset(p.type);
                outputs.push_back({i, lv});
            } else {
                // Arguments are passed by value. A caller's variable arrives as a view, which
                // ownAsVariable copies into a new register, so writes in the body do not reach the
                // caller.
                bound = ownAsVariable(convert(evaluate(*e.args[i]), p.type, e.line), e.line);
            }
            if (failed_)
                return none();
            frame.scopes.back()[p.name] = bound;
        }
        frames_.push_back(std::move(frame));
        runBody(*fn);
        Frame done = std::move(frames_.back());
        frames_.pop_back();
        if (failed_)
            return none();
        // Out parameters are written back through the caller's names (resolved again: the
        // body may have made the caller's storage its own).
        for (const auto& out : outputs) {
            const Value& final = done.scopes.front()[fn->params[out.first].name];
            LValue lv;
            if (!resolve(*e.args[out.first], &lv))
                return none();
            // An out parameter that the body left unwritten is an error, even if the caller never
            // reads it.
            if (!assigned(final, fn->params[out.first].name, e.line))
                return none();
            const bool whole = lv.comps.empty();
            // Through the view, store neither sees an owned temporary nor takes one over; it emits
            // a MOV. That matters because the function's own registers go back to the free list
            // just below.
            store(lv.slot, lv.comps,
                  whole && final.kind == Value::kREG
                      ? convert(view(final), Type{Type::kFLOAT, 1, lv.slot->size, 0, -1}, e.line)
                      : view(final),
                  e.line);
        }
        // Comes after the write-back, which still reads these registers.
        for (const auto& scope : done.scopes)
            for (const auto& var : scope)
                releaseVariable(var.second);
        return done.result;
    }

    // ---- statements ----

    void runBody(const Function& fn)
    {
        // Statements after a return are skipped: no code is generated for them and errors in them
        // are not reported.
        for (const StmtPtr& st : fn.body) {
            if (failed_ || frames_.back().returned)
                break;
            statement(*st);
        }
        if (!failed_ && fn.result.base != Type::kVOID && !frames_.back().returned)
            fail(fn.line, "function '" + fn.name + "' ends without return");
    }

    void statement(const Stmt& st)
    {
        // Good only until an expression calls a function: pushing a frame may move the elements of
        // frames_. After an evaluation the code below therefore asks for frames_.back() again.
        Frame& frame = frames_.back();
        switch (st.kind) {
        case Stmt::kBLOCK: {
            frame.scopes.emplace_back();
            for (const StmtPtr& inner : st.body) {
                if (failed_ || frames_.back().returned)
                    break;
                statement(*inner);
            }
            // Also reached when a return ended the block early, so the scope is closed in either
            // case.
            for (const auto& var : frames_.back().scopes.back())
                releaseVariable(var.second);
            frames_.back().scopes.pop_back();
            return;
        }
        case Stmt::kDECL:
            for (std::size_t i = 0; i < st.names.size() && !failed_; ++i) {
                // The initializer is evaluated before the name is entered, so in "float x = x" the
                // right side means an outer x.
                Value v =
                    st.inits[i]
                        ? ownAsVariable(convert(evaluate(*st.inits[i]), st.type, st.line), st.line)
                        : unset(st.type);
                if (failed_)
                    return;
                auto& scope = frames_.back().scopes.back();
                // Only the current scope counts, so an inner block may hide an outer name. A
                // parameter and a local at the top level of the body clash, because they share a
                // scope.
                if (scope.count(st.names[i])) {
                    fail(st.line, "'" + st.names[i] + "' is declared twice");
                    return;
                }
                scope[st.names[i]] = v;
            }
            return;
        case Stmt::kEXPR:
            // A call made for its effects may still return a value, whose temporary would
            // otherwise stay taken to the end of the program.
            release(evaluate(*st.expr));
            return;
        case Stmt::kRETURN: {
            const Function& fn = *frame.function;
            if (!st.expr) {
                if (fn.result.base != Type::kVOID)
                    fail(st.line, "return without a value in '" + fn.name + "'");
                frames_.back().returned = true;
                return;
            }
            if (fn.result.base == Type::kVOID) {
                fail(st.line, "'" + fn.name + "' returns no value");
                return;
            }
            Value v = convert(evaluate(*st.expr), fn.result, st.line);
            // The entry's variables live until its outputs are written.
            frames_.back().result = frames_.size() == 1 ? v : detach(v, st.line);
            frames_.back().returned = true;
            return;
        }
        }
    }

    // A result that outlives the function's variables: their temporaries are copied out.
    Value detach(Value v, int line)
    {
        if (v.kind == Value::kSTRUCT) {
            for (Value& f : v.fields)
                f = detach(f, line);
            return v;
        }
        // Temporaries an expression owns, inputs, uniforms, literals and unwritten fields are
        // passed on as they are: none of them goes away with the function's scopes.
        if (v.kind != Value::kREG || v.temp < 0 || v.owned)
            return v;
        // The copy stays owned, so the expression that receives the result frees it like any other
        // temporary.
        Value t = tempValue(v.size, line);
        emit("MOV " + dst(t) + ", " + src(v, line) + ";");
        return t;
    }

    // ---- the entry ----

    struct Output
    {
        std::string semantic;
        Value value;
        int line;
    };

    // An empty result means that the semantic is no output of this kind of program. size becomes 1
    // for registers that take a single value; generateEntry chooses the write mask by it.
    std::string outputRegister(const std::string& s, int* size) const
    {
        *size = 4;
        if (vertex_) {
            const int texcoord = numbered(s, "TEXCOORD", 8);
            if (s == "POSITION" || s == "HPOS")
                return "result.position";
            if (s == "COLOR" || s == "COLOR0" || s == "COL0")
                return "result.color";
            if (s == "COLOR1" || s == "COL1")
                return "result.color.secondary";
            if (texcoord >= 0 && s.compare(0, 8, "TEXCOORD") == 0)
                return "result.texcoord[" + std::to_string(texcoord) + "]";
            if (s == "FOG" || s == "FOGC") {
                *size = 1;
                return "result.fogcoord";
            }
            if (s == "PSIZE") {
                *size = 1;
                return "result.pointsize";
            }
            return {};
        }
        if (s == "COLOR" || s == "COLOR0")
            return "result.color";
        if (s == "DEPTH") {
            *size = 1;
            return "result.depth";
        }
        return {};
    }

    void collectOutputs(const Type& type, const Value& v, const std::string& semantic, int line,
                        std::vector<Output>* outputs)
    {
        // A structure is flattened into one output per field, each with the field's own semantic;
        // a semantic given for the structure as a whole is not used.
        if (type.base == Type::kSTRUCT) {
            const StructDecl& s = module_.structs[std::size_t(type.structIndex)];
            for (std::size_t i = 0; i < s.fields.size(); ++i)
                collectOutputs(s.fields[i].type, v.fields[i], s.fields[i].semantic,
                               s.fields[i].line, outputs);
            return;
        }
        if (semantic.empty()) {
            fail(line, "an output has no semantic");
            return;
        }
        outputs->push_back({semantic, v, line});
    }

    // Binds the entry's parameters to inputs or to unset outputs, generates the body, then moves
    // the results into the result registers. Uniform parameters are passed over because run has
    // already registered them.
    void generateEntry(const Function& main)
    {
        Frame frame;
        frame.function = &main;
        frame.scopes.emplace_back();
        std::vector<const Param*> outs;
        for (const Param& p : main.params) {
            if (failed_)
                return;
            if (p.qualifier == Param::kUNIFORM)
                continue;
            if (p.qualifier == Param::kINOUT) {
                fail(p.line, "the entry cannot take inout parameters");
                return;
            }
            if (p.qualifier == Param::kOUT) {
                // Starts unwritten, so that an output the body forgets is reported below by its
                // semantic.
                frame.scopes.back()[p.name] = unset(p.type);
                outs.push_back(&p);
                continue;
            }
            if (p.type.base == Type::kSTRUCT) {
                Value s;
                s.kind = Value::kSTRUCT;
                s.structIndex = p.type.structIndex;
                for (const Field& f : module_.structs[std::size_t(p.type.structIndex)].fields)
                    s.fields.push_back(addInput(p.name + "." + f.name, f.type, f.semantic, f.line));
                frame.scopes.back()[p.name] = s;
            } else {
                frame.scopes.back()[p.name] = addInput(p.name, p.type, p.semantic, p.line);
            }
        }
        if (failed_)
            return;
        frames_.push_back(std::move(frame));
        runBody(main);
        if (failed_)
            return;
        std::vector<Output> outputs;
        if (main.result.base != Type::kVOID)
            collectOutputs(main.result, frames_.back().result, main.semantic, main.line, &outputs);
        for (const Param* p : outs)
            collectOutputs(p->type, frames_.back().scopes.front()[p->name], p->semantic, p->line,
                           &outputs);
        bool position = false;
        std::vector<std::string> written;
        for (const Output& o : outputs) {
            if (failed_)
                return;
            int size = 4;
            const std::string reg = outputRegister(o.semantic, &size);
            if (reg.empty()) {
                fail(o.line, "'" + o.semantic + "' is no output of a "
                                 + (vertex_ ? "vertex" : "fragment") + " program");
                return;
            }
            // Registers are compared and not semantics, so COLOR and COLOR0 count as the same
            // output.
            if (std::find(written.begin(), written.end(), reg) != written.end()) {
                fail(o.line, "two outputs are bound to " + o.semantic);
                return;
            }
            written.push_back(reg);
            if (o.value.kind == Value::kNONE) {
                fail(o.line, "output " + o.semantic + " is never written");
                return;
            }
            if (o.value.kind != Value::kREG) {
                fail(o.line, "output " + o.semantic + " needs a float vector");
                return;
            }
            position = position || reg == "result.position";
            // The mask depends on the register first and then on the value: depth is written
            // through z, fog and point size through x, and a float3 color through xyz, which
            // leaves its w unwritten.
            std::string target = reg;
            if (reg == "result.depth")
                target += ".z";
            else if (size == 1)
                target += ".x";
            else if (o.value.size < 4)
                target += "." + std::string(kCOMPONENTS, std::size_t(o.value.size));
            Value source = o.value;
            if (reg == "result.depth")
                source = component(o.value, 0);
            emit("MOV " + target + ", " + src(source, o.line) + ";");
        }
        if (vertex_ && !position)
            fail(main.line, "the vertex program writes no POSITION");
        if (!vertex_ && written.empty())
            fail(main.line, "the fragment program writes no COLOR");
    }

    // ---- the text ----

    std::string assemble(const char* entry, CGprofile profile)
    {
        // Lines that start with # are comments to ARB; the #var lines among them describe the
        // bindings for whoever reads the program text.
        std::string text = vertex_ ? "!!ARBvp1.0\n" : "!!ARBfp1.0\n";
        text += std::string("# Compiled program text, profile ") + cgGetProfileString(profile)
                + ", entry " + entry + ".\n";
        // One running number covers the used inputs, then the uniforms with registers, then the
        // samplers.
        int number = 0;
        for (const Input& in : inputs_) {
            if (!in.used)
                continue;
            text += "#var " + in.typeName + " " + in.name + " : $vin." + in.word + " : " + in.word
                    + " : " + std::to_string(number++) + " : 1\n";
        }
        // Samplers are added here because they never enter usedOrder_; one that no expression
        // names is left out.
        std::vector<int> order = usedOrder_;
        for (std::size_t i = 0; i < uniforms_.size(); ++i)
            if (uniforms_[i].unit >= 0 && samplerUsed_.count(uniforms_[i].unit))
                order.push_back(int(i));
        for (int index : order) {
            const Uniform& u = uniforms_[std::size_t(index)];
            const std::string n = std::to_string(number++);
            if (u.unit >= 0) {
                text += "#var " + typeName(u.type) + " " + u.name + " :  : texunit "
                        + std::to_string(u.unit) + " : " + n + " : 1\n";
            } else if (u.type.array) {
                // Each element gets a line with its own register but the number of the whole
                // array: element 1 of an array that starts at c[4] is listed as c[5].
                Type element = u.type;
                element.array = 0;
                for (int i = 0; i < u.type.array; ++i)
                    text += "#var " + typeName(element) + " " + u.name + "[" + std::to_string(i)
                            + "] :  : c[" + std::to_string(u.reg + i) + "] : " + n + " : 1\n";
            } else if (u.type.isMatrix()) {
                text += "#var " + typeName(u.type) + " " + u.name + " :  : c["
                        + std::to_string(u.reg) + "], " + std::to_string(u.type.rows) + " : " + n
                        + " : 1\n";
            } else {
                text += "#var " + typeName(u.type) + " " + u.name + " :  : c["
                        + std::to_string(u.reg) + "] : " + n + " : 1\n";
            }
        }
        for (const Input& in : inputs_)
            if (in.used)
                text += "ATTRIB " + in.arbName + " = " + in.binding + ";\n";
        for (int index : usedOrder_) {
            const Uniform& u = uniforms_[std::size_t(index)];
            // The number of registers must be worked out as in useUniform, or the declared ranges
            // would overlap or leave gaps. A float4x4 that starts at 4 is declared as
            // program.local[4..7].
            const int n = u.type.array ? u.type.array : u.type.rows;
            if (u.type.array || u.type.isMatrix())
                text += "PARAM u_" + u.name + "[" + std::to_string(n) + "] = { program.local["
                        + std::to_string(u.reg) + ".." + std::to_string(u.reg + n - 1) + "] };\n";
            else
                text += "PARAM u_" + u.name + " = program.local[" + std::to_string(u.reg) + "];\n";
        }
        // Goes by literalOrder_ to list k0, k1 and so on in turn, since the map is sorted by the
        // constants' text.
        for (const std::string& literal : literalOrder_)
            text += "PARAM " + literals_[literal] + " = " + literal + ";\n";
        // Names r0 up to the highest temporary ever opened, so this line can be written only after
        // all code was generated.
        if (tempCount_ > 0) {
            text += "TEMP";
            for (int i = 0; i < tempCount_; ++i)
                text += (i ? ", r" : " r") + std::to_string(i);
            text += ";\n";
        }
        if (usesAddress_)
            text += "ADDRESS A0;\n";
        for (const std::string& line : code_)
            text += line + "\n";
        text += "END\n";
        return text;
    }

    // Held by reference, and the frames keep pointers to its functions, so the module must outlive
    // the generator.
    const Module& module_;
    const bool vertex_;
    std::string* listing_;
    bool failed_ = false;
    std::vector<Uniform> uniforms_;
    // Indexes into uniforms_ in order of first use, which is also the order of their registers.
    std::vector<int> usedOrder_;
    std::map<int, bool> samplerUsed_;
    int nextRegister_ = 0;
    std::vector<Input> inputs_;
    // The innermost call is last. The entry's frame is not popped, since its variables are read
    // when the outputs are written.
    std::vector<Frame> frames_;
    std::map<std::string, Value> statics_;
    std::map<std::string, std::string> literals_;
    std::vector<std::string> literalOrder_;
    std::vector<std::string> code_;
    std::vector<int> freeTemps_;
    int tempCount_ = 0;
    int evaluationDepth_ = 0;
    bool usesAddress_ = false;
};

} // namespace

// Each stage puts its message into listing and ends the chain by returning false. compiled is
// written only once the whole program was generated, so a failure leaves it as it was.
bool compileProgram(const char* source, CGprofile profile, const char* entry,
                    const char* const* args, std::string* compiled, std::string* listing)
{
    listing->clear();
    if (!source || !entry || !*entry) {
        *listing = "line 0: error: no source or no entry name";
        return false;
    }
    const bool vertex = isVertexProfile(profile);
    if (!vertex && !isFragmentProfile(profile)) {
        *listing = "line 0: error: unknown profile";
        return false;
    }
    std::string expanded;
    if (!preprocess(source, args, &expanded, listing))
        return false;
    Module module;
    if (!parseModule(expanded, &module, listing))
        return false;
    return Generator(module, vertex, listing).run(entry, profile, compiled);
}

} // namespace cg::detail
