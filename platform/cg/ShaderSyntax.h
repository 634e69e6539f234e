#pragma once
// The shading language the compiler takes, read into a syntax tree. The language is the small
// C-like subset the engine's and the game's programs are written in:
// - types float, float2..float4, floatRxC matrices (R, C in 3..4), half and int forms read as
//   float, sampler2D, samplerCUBE, structures of such fields with semantics, one-dimensional
//   arrays of uniforms;
// - global uniforms ("uniform" or plain globals), "static" globals with an initialiser, helper
//   functions (expanded in place; no recursion), one entry function whose parameters are varying
//   inputs (a semantic, or a structure of fields with semantics), "out" outputs and "uniform"
//   parameters, and whose result carries a semantic or is a structure of such fields;
// - statements: blocks, declarations, assignments (=, +=, -=, *=, /=, with swizzle write masks)
//   and return; expressions: + - * /, unary -, calls, constructors, members, swizzles, indices.
// The programs run without branches, so if, loops and comparisons are refused with an error.
#include <memory>
#include <string>
#include <vector>

namespace cg::detail {

struct Type
{
    enum Base { kVOID, kFLOAT, kSAMPLER2D, kSAMPLERCUBE, kSTRUCT };
    Base base = kVOID;
    int rows = 1;  // matrices: rows (registers)
    int cols = 1;  // components of a vector or of a matrix row
    int array = 0; // element count of an array, 0 for none
    int structIndex = -1;

    bool isMatrix() const { return base == kFLOAT && rows > 1; }
    bool isVector() const { return base == kFLOAT && rows == 1 && array == 0; }
};

struct Expr;
typedef std::unique_ptr<Expr> ExprPtr;

struct Expr
{
    enum Kind { kNUMBER, kNAME, kMEMBER, kINDEX, kCALL, kCONSTRUCT, kNEGATE, kBINARY, kASSIGN };
    Kind kind = kNUMBER;
    int line = 0;
    double number = 0.0;
    std::string name; // the name, member, function or operator ("+", "+=" ...)
    Type type;        // kCONSTRUCT: the type made
    std::vector<ExprPtr> args;
    int height = 1; // of the tree below, bounded so that walking it stays off the stack's end
};

struct Stmt;
typedef std::unique_ptr<Stmt> StmtPtr;

struct Stmt
{
    enum Kind { kBLOCK, kDECL, kEXPR, kRETURN };
    Kind kind = kEXPR;
    int line = 0;
    std::vector<StmtPtr> body;      // kBLOCK
    Type type;                      // kDECL
    std::vector<std::string> names; // kDECL, with their initialisers (or null)
    std::vector<ExprPtr> inits;
    ExprPtr expr; // kEXPR, kRETURN (may be null)
};

struct Field
{
    std::string name;
    Type type;
    std::string semantic; // upper case, "" for none
    int line = 0;
};

struct StructDecl
{
    std::string name;
    std::vector<Field> fields;
};

struct Param
{
    enum Qualifier { kIN, kOUT, kINOUT, kUNIFORM };
    Qualifier qualifier = kIN;
    Type type;
    std::string name;
    std::string semantic;
    int line = 0;
};

struct Function
{
    Type result;
    std::string name;
    std::vector<Param> params;
    std::string semantic;
    std::vector<StmtPtr> body;
    int line = 0;
};

struct Global
{
    Type type;
    std::string name;
    bool uniform = true; // false: a static global with its initialiser
    ExprPtr init;
    int line = 0;
};

struct Module
{
    std::vector<StructDecl> structs;
    std::vector<Global> globals;
    std::vector<Function> functions;
};

// Reads a preprocessed text. False with "line N: error: ..." in `listing` on the first error.
bool parseModule(const std::string& text, Module* module, std::string* listing);

} // namespace cg::detail
