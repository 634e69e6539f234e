// The runtime's own compiler, reached through cgCreateProgram as the engine reaches it: program
// texts for a table of small sources, and the error and failure state for bad ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cg/Cg.h"
#include "platform/cg/TestHooks.h"

namespace {

// Gives each test a fresh context and one call, compile(), that turns source into program text.
// Programs never outlive that call, so tests compare strings and have no handles to manage.
class Compiler : public ::testing::Test
{
protected:
    // Reset comes first so that the runtime's own compiler is in place, whatever a test before
    // this one installed. No callback is set either: errors stay pending until a test fetches
    // them.
    void SetUp() override
    {
        cg::test::reset();
        cgSetErrorCallback(nullptr);
        cgGetError();
        context = cgCreateContext();
    }
    // Takes any program still attached to the context with it, and then clears the recorded calls.
    void TearDown() override
    {
        cgDestroyContext(context);
        cg::test::reset();
    }

    // The compiled text, or "" with the listing kept in `listing`.
    std::string compile(const std::string& source, CGprofile profile,
                        std::vector<const char*> args = {}, const char* entry = "main")
    {
        // The list is passed by value, so the terminator goes into this copy and the caller's list
        // stays as it was. With no arguments the runtime gets a list holding only the null.
        args.push_back(nullptr);
        CGprogram program =
            cgCreateProgram(context, CG_SOURCE, source.c_str(), profile, entry, args.data());
        // Read before the early return, so a failed compile leaves its message here. It comes from
        // the context, because a failed compile has no program to ask.
        listing = cgGetLastListing(context);
        // An empty string stands for failure. The runtime's error is left pending on purpose, so
        // that a caller can check it with cgGetError.
        if (!program)
            return {};
        // Copied into a string before the program is destroyed, because the pointer refers to text
        // the program holds.
        std::string text = cgGetProgramString(program, CG_COMPILED_PROGRAM);
        cgDestroyProgram(program);
        return text;
    }

    CGcontext context = nullptr;
    // Overwritten by every compile() call, so it describes the latest one only and must be read
    // before the next.
    std::string listing;
};

// Whether every line of `expected` is a line of `text`, in this order.
::testing::AssertionResult hasLinesInOrder(const std::string& text,
                                           const std::vector<std::string>& expected)
{
    // The position just past the newline that ends the last matched line, or 0 before the first
    // match.
    std::size_t at = 0;
    for (const std::string& line : expected) {
        // The newlines on both sides make the match cover a whole line instead of a part of one.
        // Starting one character back lets the newline that ended the previous match also open the
        // next. Without it, two adjacent lines would not both be found.
        const std::size_t found = text.find("\n" + line + "\n", at == 0 ? 0 : at - 1);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "no line \"" << line << "\" (in order) in\n"
                                                 << text;
        // Adds the line and its two newlines. In "\nAB\nCD\n", AB is found at 0, so this becomes 0
        // + 2 + 2 = 4, and the search for CD starts at 3, the newline between them. Lines not
        // asked for may lie between matches.
        at = found + line.size() + 2;
    }
    return ::testing::AssertionSuccess();
}

// The structures the first case puts in front of its source. Field order sets the order of the
// inputs in the text, while the semantic picks the attribute: POSITION, COLOR0 and TEXCOORD0
// become in0, in1 and in2, read from attributes 0, 3 and 8.
const char kVERTEX_STRUCTS[] = "struct VSIn { float4 Position : POSITION; float4 Color : COLOR0;\n"
                               "              float2 TexCoord0 : TEXCOORD0; };\n"
                               "struct VSOut { float4 Position : POSITION; float4 Color : COLOR0;\n"
                               "               float2 TexCoord0 : TEXCOORD0; };\n";

// One source and the lines its program must hold. The list may leave lines out, so a case pins
// down what it is about and stays valid when the text around it changes.
struct TextCase
{
    const char* name;
    CGprofile profile;
    std::string source;
    std::vector<std::string> lines; // lines the text holds, in order
};

// Register numbers in the expected lines follow from the declarations. In the first case the
// matrix takes four registers from c[0], so the vector after it lands in c[4]; the number before
// the closing 1 counts the entries, inputs 0 to 2 and uniforms 3 and 4. Changing how the compiler
// assigns registers or temporaries changes these lines, even where the program would still compute
// the same result.
TEST_F(Compiler, SourcesBecomeTheProgramTextsTheEngineLoads)
{
    // Some rows need working out. In the constant row, 0.25 * 2 is 0.5 and 1 * 2 is 2, less 0.5
    // gives 1.5, hence { 0.5, 0.5, 0.5, 1.5 }. In the write mask row, r.zx takes the first
    // component into z and the second into x; the program writes its mask in xyzw order, so the
    // source is swizzled yxxx to make up for it. In the unused sampler row, the second sampler
    // stays on unit 1 although the first has no #var line, so units follow the declarations.
    const TextCase cases[] = {
        {"transform and colour through the input structure",
         CG_PROFILE_ARBVP1,
         std::string(kVERTEX_STRUCTS)
             + "uniform float4x4 mtxWorldViewProj;\n"
               "uniform float4 vConstantColor;\n"
               "VSOut main(VSIn _Input) {\n"
               "  VSOut o;\n"
               "  o.Position = mul(mtxWorldViewProj, _Input.Position);\n"
               "  o.Color = _Input.Color.zyxw * vConstantColor;\n"
               "  o.TexCoord0 = _Input.TexCoord0;\n"
               "  return o;\n"
               "}\n",
         {"!!ARBvp1.0", "# Compiled program text, profile arbvp1, entry main.",
          "#var float4 _Input.Position : $vin.POSITION : POSITION : 0 : 1",
          "#var float4 _Input.Color : $vin.COLOR0 : COLOR0 : 1 : 1",
          "#var float2 _Input.TexCoord0 : $vin.TEXCOORD0 : TEXCOORD0 : 2 : 1",
          "#var float4x4 mtxWorldViewProj :  : c[0], 4 : 3 : 1",
          "#var float4 vConstantColor :  : c[4] : 4 : 1", "ATTRIB in0 = vertex.attrib[0];",
          "ATTRIB in1 = vertex.attrib[3];", "ATTRIB in2 = vertex.attrib[8];",
          "PARAM u_mtxWorldViewProj[4] = { program.local[0..3] };",
          "PARAM u_vConstantColor = program.local[4];", "DP4 r0.x, u_mtxWorldViewProj[0], in0;",
          "DP4 r0.w, u_mtxWorldViewProj[3], in0;", "MUL r1, in1.zyxw, u_vConstantColor;",
          "MOV result.position, r0;", "MOV result.color, r1;",
          "MOV result.texcoord[0].xy, in2.xyyy;", "END"}},
        {"row vector times matrix sums the rows",
         CG_PROFILE_ARBVP1,
         "uniform float4x4 m;\n"
         "float4 main(float4 p : POSITION) : POSITION { return mul(p, m); }\n",
         {"#var float4 p : $vin.POSITION : POSITION : 0 : 1",
          "#var float4x4 m :  : c[0], 4 : 1 : 1", "MUL r0, u_m[0], in0.x;",
          "MAD r0, u_m[1], in0.y, r0;", "MAD r0, u_m[3], in0.w, r0;", "MOV result.position, r0;"}},
        {"a 3x4 matrix gives three components",
         CG_PROFILE_ARBVP1,
         "uniform float3x4 world;\n"
         "float4 main(float4 p : POSITION) : POSITION {\n"
         "  return float4(mul(world, p), 1);\n"
         "}\n",
         {"#var float3x4 world :  : c[0], 3 : 1 : 1", "PARAM u_world[3] = { program.local[0..2] };",
          "PARAM k0 = { 1, 1, 1, 1 };", "DP4 r0.z, u_world[2], in0;", "MOV r1.xyz, r0.xyzz;",
          "MOV r1.w, k0;", "MOV result.position, r1;"}},
        {"uniform arrays: one #var line per element, computed index by the address register",
         CG_PROFILE_ARBVP1,
         "uniform float4 aBlend[3];\n"
         "float4 main(float4 p : POSITION, float4 w : ATTR7) : POSITION {\n"
         "  return aBlend[1] + aBlend[w.x];\n"
         "}\n",
         {"#var float4 w : $vin.ATTR7 : ATTR7 : 0 : 1", "#var float4 aBlend[0] :  : c[0] : 1 : 1",
          "#var float4 aBlend[2] :  : c[2] : 1 : 1", "ATTRIB in1 = vertex.attrib[7];",
          "ADDRESS A0;", "ARL A0.x, in1.x;", "MOV r0, u_aBlend[A0.x];",
          "ADD r1, u_aBlend[1], r0;"}},
        {"out parameters, fog and a secondary colour",
         CG_PROFILE_VP40,
         "uniform float4 vFogParameter;\n"
         "void main(float4 p : POSITION, out float4 oPos : POSITION, out float oFog : FOG,\n"
         "          out float3 oSpec : COLOR1) {\n"
         "  oPos = p;\n"
         "  oFog = dot(vFogParameter, p);\n"
         "  oSpec = 0.25;\n"
         "}\n",
         {"!!ARBvp1.0", "# Compiled program text, profile vp40, entry main.",
          "DP4 r0.x, u_vFogParameter, in0;", "MOV result.position, in0;",
          "MOV result.fogcoord.x, r0.x;", "MOV result.color.secondary.xyz, k0;"}},
        {"fragment: texture times colour, saturate and lerp",
         CG_PROFILE_ARBFP1,
         "uniform sampler2D sTexture0;\n"
         "uniform sampler2D sMask;\n"
         "uniform float4 vTint;\n"
         "float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR {\n"
         "  float4 base = tex2D(sTexture0, uv) * color;\n"
         "  return lerp(base, vTint, saturate(base.w));\n"
         "}\n",
         {"!!ARBfp1.0", "#var float4 color : $vin.COLOR0 : COLOR0 : 0 : 1",
          "#var float2 uv : $vin.TEXCOORD0 : TEXCOORD0 : 1 : 1",
          "#var float4 vTint :  : c[0] : 2 : 1", "#var sampler2D sTexture0 :  : texunit 0 : 3 : 1",
          "ATTRIB in0 = fragment.color;", "ATTRIB in1 = fragment.texcoord[0];",
          "TEX r0, in1.xyyy, texture[0], 2D;", "MUL r1, r0, in0;", "MOV_SAT r0.x, r1.w;",
          "LRP r2, r0.x, u_vTint, r1;", "MOV result.color, r2;"}},
        {"an unused sampler keeps its unit and gets no #var line",
         CG_PROFILE_FP30,
         "uniform sampler2D sUnused;\n"
         "uniform sampler2D sSecond;\n"
         "float4 main(float2 uv : TEXCOORD1) : COLOR { return tex2D(sSecond, uv); }\n",
         {"!!ARBfp1.0", "# Compiled program text, profile fp30, entry main.",
          "#var sampler2D sSecond :  : texunit 1 : 1 : 1", "TEX r0, in0.xyyy, texture[1], 2D;"}},
        {"helpers are expanded in place, with out parameters written back",
         CG_PROFILE_ARBFP1,
         "float4 scale(float4 c, float k) { return c * k; }\n"
         "void split(float4 c, out float3 rgb, out float a) { rgb = c.xyz; a = c.w; }\n"
         "float4 main(float4 color : COLOR0) : COLOR {\n"
         "  float3 rgb; float a;\n"
         "  split(scale(color, 0.5), rgb, a);\n"
         "  return float4(rgb, a);\n"
         "}\n",
         {"PARAM k0 = { 0.5, 0.5, 0.5, 0.5 };", "MUL r0, in0, k0.x;"}},
        {"constant expressions fold into one literal",
         CG_PROFILE_ARBFP1,
         "static const float4 kGrey = float4(0.25, 0.25, 0.25, 1) * 2;\n"
         "float4 main() : COLOR { return kGrey - float4(0, 0, 0, 0.5); }\n",
         {"PARAM k0 = { 0.5, 0.5, 0.5, 1.5 };", "MOV result.color, k0;"}},
        {"normalize, division and write masks in any order",
         CG_PROFILE_ARBFP1,
         "float4 main(float4 n : TEXCOORD0, float4 d : TEXCOORD1) : COLOR {\n"
         "  float4 r = n;\n"
         "  r.zx = normalize(n.xyz).xy / d.y;\n"
         "  return r;\n"
         "}\n",
         {"DP3 r0.x, in0.xyzz, in0.xyzz;", "RSQ r1.x, r0.x;", "MUL r0.xyz, in0.xyzz, r1.x;",
          "RCP r1.x, in1.y;", "MUL r2.xy, r0.xyyy, r1.x;", "MOV r1, in0;", "MOV r1.xz, r2.yxxx;",
          "MOV result.color, r1;"}},
        {"vertex programs saturate with MAX and MIN, and lerp without LRP",
         CG_PROFILE_ARBVP1,
         "float4 main(float4 p : POSITION, float4 c : COLOR0, out float4 oC : COLOR0) : POSITION "
         "{\n"
         "  oC = lerp(saturate(c), p, 0.5);\n"
         "  return p;\n"
         "}\n",
         {"MAX r0, in1, k0.x;", "MIN r1, r0, k1.x;", "SUB r2, in0, r1;", "MAD r0, k2.x, r2, r1;",
          "MOV result.position, in0;", "MOV result.color, r0;"}},
    };
    for (const TextCase& c : cases) {
        const std::string text = compile(c.source, c.profile);
        // ASSERT, because an empty text would make text.size() - 4 below wrap round to a huge
        // offset, and substr would throw. The listing tells why the compile failed.
        ASSERT_FALSE(text.empty()) << c.name << ": " << listing;
        // The search wants a newline in front of each line, and the first line of the text has
        // none, so one is added here.
        EXPECT_TRUE(hasLinesInOrder("\n" + text, c.lines)) << c.name;
        // Four characters, "END" and its newline: nothing may follow the end of the program.
        EXPECT_EQ(text.substr(text.size() - 4), "END\n") << c.name;
    }
}

TEST_F(Compiler, MacroLinesAndArgumentsSelectTheCompiledBranch)
{
    // Each path through the conditions yields a different SHADE, so the constant in the program
    // tells which branch was taken. The source also covers tabs between the parts of a directive,
    // values in parentheses, and defined with and without parentheses.
    const std::string source = "#define\tMODE_GL\t\t\t(1)\n"
                               "#define\tMODE_FP40\t(0)\n"
                               "#if MODE_GL && !MODE_FP40 && defined(MODE_GL)\n"
                               "#define SHADE 0.25\n"
                               "#elif defined SKIN\n"
                               "#define SHADE 0.5\n"
                               "#else\n"
                               "#define SHADE 0.75\n"
                               "#endif\n"
                               "#ifdef DOUBLE\n"
                               "float4 main() : COLOR { return SHADE * 2; }\n"
                               "#else\n"
                               "float4 main() : COLOR { return SHADE; } /* one line */\n"
                               "#endif\n";
    // MODE_GL is 1 and MODE_FP40 is 0, so the first branch sets 0.25. DOUBLE is not defined, so
    // the value is returned unchanged, spread over four components.
    EXPECT_NE(compile(source, CG_PROFILE_ARBFP1).find("PARAM k0 = { 0.25, 0.25, 0.25, 0.25 };"),
              std::string::npos)
        << listing;
    // "-D" arguments define macros; the macro lines the callers also pass are not read twice.
    EXPECT_NE(compile(source, CG_PROFILE_ARBFP1, {"-DDOUBLE", "#define\tMODE_GL\t(1)\n"})
                  .find("PARAM k0 = { 0.5, 0.5, 0.5, 0.5 };"),
              std::string::npos)
        << listing;
    // Turns MODE_FP40 on, which makes the first condition false. The 13 characters replaced are
    // the nine of the name, the tab and "(0)", so only the definition changes and not the use in
    // the #if.
    std::string flipped = source;
    flipped.replace(flipped.find("MODE_FP40\t(0)"), 13, "MODE_FP40\t(1)");
    // SKIN now selects the #elif branch and its 0.5. The same constant came out above by another
    // route, 0.25 doubled under DOUBLE.
    EXPECT_NE(compile(flipped, CG_PROFILE_ARBFP1, {"-DSKIN=1"})
                  .find("PARAM k0 = { 0.5, 0.5, 0.5, 0.5 };"),
              std::string::npos)
        << listing;
    // Without SKIN neither condition holds, so the #else branch gives 0.75.
    EXPECT_NE(compile(flipped, CG_PROFILE_ARBFP1).find("PARAM k0 = { 0.75, 0.75, 0.75, 0.75 };"),
              std::string::npos)
        << listing;
}

TEST_F(Compiler, TheEntryIsFoundByName)
{
    // The wanted function comes first and main second, with different constants, so the 1 in the
    // text shows that the name was used and not the position or a default of main.
    const std::string source = "float4 other() : COLOR { return 1; }\n"
                               "float4 main() : COLOR { return 0; }\n";
    EXPECT_NE(compile(source, CG_PROFILE_ARBFP1, {}, "other").find("PARAM k0 = { 1, 1, 1, 1 };"),
              std::string::npos);
    EXPECT_EQ(compile(source, CG_PROFILE_ARBFP1, {}, "absent"), "");
    EXPECT_EQ(listing, "line 0: error: entry function 'absent' not found");
}

// One source the compiler must refuse. The listing is compared as a whole, so a second message or
// a changed line number fails the case too.
struct ErrorCase
{
    const char* name;
    CGprofile profile;
    std::string source;
    std::string listing; // the whole listing
};

// Besides plain mistakes, the table holds sources built to grow without bound in nesting, macro
// expansion or calls. Each of these must end in a message, not in exhausted stack or memory. The
// expected line numbers depend on how many lines the loops below produce, so changing a loop count
// means working out the number again.
TEST_F(Compiler, BadSourcesFailWithTheirLineAndReason)
{
    // Only opening parentheses are needed: the limit has to be met on the way in, before the
    // parser could notice that none is closed.
    const std::string deep(400, '(');
    std::string chain = "#define M0 1\n";
    for (int i = 1; i < 80; ++i)
        chain += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
    std::string blowup = "#define A0 x x\n";
    for (int i = 1; i < 30; ++i)
        blowup += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A"
                  + std::to_string(i - 1) + "\n";
    // No parentheses here, but each + takes the whole sum before it as its left operand, so 100000
    // additions make a tree about as many levels high. Code that walks the tree by recursion would
    // go that deep unless the height is limited as well.
    std::string longChain = "float4 main() : COLOR { return 1";
    for (int i = 0; i < 100000; ++i)
        longChain += " + 1";
    longChain += "; }";
    std::string callChain;
    for (int i = 0; i < 20; ++i)
        callChain += "float4 f" + std::to_string(i) + "(float4 x) { return "
                     + (i == 19 ? std::string("x") : "f" + std::to_string(i + 1) + "(x)") + "; }\n";
    callChain += "float4 main() : COLOR { return f0(1); }\n";
    // Each helper's call sits at the foot of a chain of 250 additions: the fifth one's chain
    // passes 1024 nested evaluations.
    std::string tallCalls;
    for (int i = 0; i < 12; ++i) {
        tallCalls += "float4 f" + std::to_string(i) + "(float4 x) { return "
                     + (i == 11 ? std::string("x") : "f" + std::to_string(i + 1) + "(x)");
        // The additions go after the call, which makes it the innermost left operand: all 250
        // levels are open while the helper is being expanded.
        for (int k = 0; k < 250; ++k)
            tallCalls += " + x";
        tallCalls += "; }\n";
    }
    tallCalls += "float4 main() : COLOR { return f0(1); }\n";
    const ErrorCase cases[] = {
        {"empty source", CG_PROFILE_ARBFP1, "", "line 0: error: entry function 'main' not found"},
        {"syntax", CG_PROFILE_ARBFP1, "float4 main() : COLOR {\n  return 1\n}\n",
         "line 3: error: expected ';' after return, found '}'"},
        {"unknown name", CG_PROFILE_ARBFP1, "float4 main() : COLOR {\n  return colour;\n}\n",
         "line 2: error: unknown name 'colour'"},
        {"unknown function", CG_PROFILE_ARBFP1, "float4 main() : COLOR { return shade(1); }",
         "line 1: error: unknown function 'shade'"},
        {"wrong argument count", CG_PROFILE_ARBFP1,
         "float4 main(float4 c : COLOR0) : COLOR { return dot(c); }",
         "line 1: error: dot takes 2 arguments"},
        {"mismatched sizes", CG_PROFILE_ARBFP1,
         "float4 main(float4 c : COLOR0, float2 t : TEXCOORD0) : COLOR { return c + t; }",
         "line 1: error: operands of 4 and 2 components"},
        {"narrow to wide", CG_PROFILE_ARBFP1,
         "float4 main(float2 t : TEXCOORD0) : COLOR { float4 c = t; return c; }",
         "line 1: error: cannot convert float2 to float4"},
        {"bad swizzle", CG_PROFILE_ARBFP1,
         "float4 main(float2 t : TEXCOORD0) : COLOR { return t.xyz.x; }",
         "line 1: error: swizzle 'xyz' reaches past 2 components"},
        {"mask twice", CG_PROFILE_ARBFP1,
         "float4 main(float4 t : TEXCOORD0) : COLOR { float4 c = t; c.xx = t.xy; return c; }",
         "line 1: error: a write mask names a component twice"},
        {"branches", CG_PROFILE_ARBFP1,
         "float4 main(float4 c : COLOR0) : COLOR {\n  if (c.x) return c;\n  return 0;\n}",
         "line 2: error: 'if' is not supported: the programs run without branches"},
        {"comparison", CG_PROFILE_ARBFP1,
         "float4 main(float4 c : COLOR0) : COLOR { return c.x < 1; }",
         "line 1: error: operator '<' is not supported"},
        {"read before written", CG_PROFILE_ARBFP1, "float4 main() : COLOR { float4 c; return c; }",
         "line 1: error: 'c' is read before it is written"},
        {"a field read before it is written", CG_PROFILE_ARBVP1,
         "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
         "O main(float4 p : POSITION) { O o; o.p = p; o.p += o.c; return o; }",
         "line 2: error: 'c' is read before it is written"},
        {"an output never written", CG_PROFILE_ARBVP1,
         "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
         "O main(float4 p : POSITION) { O o; o.p = p; return o; }",
         "line 1: error: output COLOR0 is never written"},
        {"no position", CG_PROFILE_ARBVP1,
         "float4 main(float4 p : POSITION) : COLOR0 { return p; }",
         "line 1: error: the vertex program writes no POSITION"},
        {"texture in a vertex program", CG_PROFILE_ARBVP1,
         "uniform sampler2D s;\n"
         "float4 main(float4 p : POSITION) : POSITION { return tex2D(s, p.xy); }",
         "line 2: error: tex2D reads textures only in a fragment program"},
        {"unknown input semantic", CG_PROFILE_ARBVP1,
         "float4 main(float4 p : FOOBAR) : POSITION { return p; }",
         "line 1: error: input 'p' has no vertex input semantic ('FOOBAR')"},
        {"missing return", CG_PROFILE_ARBFP1, "float4 main() : COLOR { }",
         "line 1: error: function 'main' ends without return"},
        {"recursion", CG_PROFILE_ARBFP1,
         "float4 f(float4 x) { return f(x); }\nfloat4 main() : COLOR { return f(1); }",
         "line 1: error: 'f' calls itself"},
        {"array index out of range", CG_PROFILE_ARBVP1,
         "uniform float4 a[2];\nfloat4 main() : POSITION { return a[2]; }",
         "line 2: error: the index must be a whole number below 2"},
        {"division by zero constant", CG_PROFILE_ARBFP1, "float4 main() : COLOR { return 1 / 0; }",
         "line 1: error: a constant is not a finite number"},
        {"number out of range", CG_PROFILE_ARBFP1, "float4 main() : COLOR { return 1e39; }",
         "line 1: error: number '1e39' is out of range"},
        {"huge index", CG_PROFILE_ARBVP1,
         "uniform float4 a[2];\nfloat4 main() : POSITION { return a[3e9]; }",
         "line 2: error: the index must be a whole number below 2"},
        {"stray byte", CG_PROFILE_ARBFP1, "float4 main() : COLOR { return 1; } @",
         "line 1: error: unexpected '@'"},
        {"unterminated comment", CG_PROFILE_ARBFP1, "\n/* open",
         "line 2: error: unterminated comment"},
        {"include", CG_PROFILE_ARBFP1, "#include \"a.cg\"\n",
         "line 1: error: #include is not supported: include files are put before the source by "
         "the caller"},
        {"error directive", CG_PROFILE_ARBFP1, "#if 1\n#error no profile\n#endif\n",
         "line 2: error: #error no profile"},
        {"unbalanced #endif", CG_PROFILE_ARBFP1, "#endif\n", "line 1: error: #endif without #if"},
        {"open #if", CG_PROFILE_ARBFP1, "#if 1\nfloat4 main() : COLOR { return 1; }\n",
         "line 3: error: #if without #endif"},
        {"condition divides by zero", CG_PROFILE_ARBFP1, "#if 1 / 0\n#endif\n",
         "line 1: error: division by zero in a condition"},
        {"function-like macro", CG_PROFILE_ARBFP1, "#define SQ(x) ((x) * (x))\n",
         "line 1: error: function-like macro 'SQ' is not supported"},
        {"nesting too deep", CG_PROFILE_ARBFP1, "float4 main() : COLOR { return " + deep + "1; }",
         "line 1: error: expression nested too deeply"},
        {"a long chain is a tall tree", CG_PROFILE_ARBFP1, longChain,
         "line 1: error: expression nested too deeply"},
        {"helpers nested too deeply", CG_PROFILE_ARBFP1, callChain,
         "line 15: error: calls nested too deeply"},
        {"tall expressions through calls", CG_PROFILE_ARBFP1, tallCalls,
         "line 5: error: expressions nested too deeply through calls"},
        {"macro chain too deep", CG_PROFILE_ARBFP1, chain + "float4 main() : COLOR { return M79; }",
         "line 81: error: macro expansion nested too deeply"},
        {"macro expansion too large", CG_PROFILE_ARBFP1, blowup + "A29\n",
         "line 31: error: macro expansion too large"},
        {"unknown profile", CG_PROFILE_UNKNOWN, "float4 main() : COLOR { return 1; }", ""},
    };
    // All checks here are EXPECT, so one wrong message does not keep the remaining cases from
    // running.
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(compile(c.source, c.profile), "") << c.name;
        // An unknown profile is refused as a bad argument, so there is no compiler message to
        // compare. Its row leaves the listing empty, and only the failure and the error are
        // checked.
        if (c.profile != CG_PROFILE_UNKNOWN)
            EXPECT_EQ(listing, c.listing) << c.name;
        // Fetching also clears the error, so each case has to raise its own and cannot pass on the
        // one before.
        EXPECT_NE(cgGetError(), CG_NO_ERROR) << c.name << ": the failure raises an error";
    }
}

TEST_F(Compiler, TooManyTemporariesIsAnErrorNotAnOverrun)
{
    // Every declared variable keeps its temporary; 70 of them cannot be placed.
    std::string source = "float4 main(float4 c : COLOR0) : COLOR {\n  float4 sum = c;\n";
    // The factors run from 2 to 71, all different, so no two variables hold the same value and
    // none is a plain copy of c.
    for (int i = 0; i < 70; ++i)
        source += "  float4 v" + std::to_string(i) + " = c * " + std::to_string(i + 2) + ";\n";
    // Every variable is read again after the last one is declared, so none of them could be
    // dropped as unused or give up its register early.
    for (int i = 0; i < 70; ++i)
        source += "  sum += v" + std::to_string(i) + ";\n";
    source += "  return sum;\n}\n";
    EXPECT_EQ(compile(source, CG_PROFILE_ARBFP1), "");
    EXPECT_EQ(listing, "line 67: error: the program needs more than 64 temporaries");
}

} // namespace
