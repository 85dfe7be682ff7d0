#pragma once
// Expressions: small formulas written as data subtrees over named program variables, compiled
// once into an ExprNode tree and evaluated each frame to a float (a texture stage's scroll over
// "time", a widget animation's progress over "elapsed" and "duration").
//
// A node named "add", "sub", "mul", "div" or "pow" takes two operands, "neg", "sin", "cos",
// "tan" or "atan" one, "clamp" three (value, low, high), and "tbl" a table name and an operand;
// any other name with children calls the registered function of that name; a leaf starting with
// a letter reads the registered variable of that name, any other leaf is a constant. Variables
// and functions must be registered before compiling; tables are found in the data root.
//
//   static float time;
//   RegisterExprVariable("time", &time);
//   std::unique_ptr<ExprNode> scroll = CreateExpression(node);   // mul ( time, 0.5 )
//   time = 4.0f;
//   float offset = EvaluateExpression(scroll.get());             // 2
//
// Unknown names are logged and compile or evaluate to 0; nothing throws. Main thread only.

#include <memory>
#include <string>
#include <vector>

class DataNode;

enum ExprKind {
    kExprConstant = 0,
    kExprVariable = 1,
    kExprAdd = 2,
    kExprSub = 3,
    kExprMul = 4,
    kExprDiv = 5,
    kExprPow = 6,
    kExprNeg = 7,
    kExprSin = 8,
    kExprCos = 9,
    kExprTan = 10,
    kExprAtan = 11,
    kExprClamp = 12,
    kExprCall = 13,
    kExprTable = 14,
};

// One node of a compiled expression; it owns its operands and names.
class ExprNode {
public:
    explicit ExprNode(ExprKind kind) : kind(kind) {}
    ~ExprNode() = default;
    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;

    // A deep copy.
    std::unique_ptr<ExprNode> Clone() const;

    ExprKind kind;
    float value = 0.0f;                               // constant
    std::string name;                                 // variable, function or table name
    std::unique_ptr<ExprNode> operands[3];            // unary: [0]; binary: [0], [1]; clamp: value, low, high; table: [0]
    std::vector<std::unique_ptr<ExprNode>> arguments; // call, in order
};

using ExprFunction = float (*)(const std::vector<float>& arguments);

// A lookup table of the data root: values with a filter, sampled over t in [0, 1).
struct ExprTable {
    static constexpr int kNearest = 0;
    static constexpr int kLinear = 1;

    bool clamp = false;        // t limited to the table's ends instead of wrapping around
    int filter = kLinear;      // kLinear or kNearest
    std::vector<float> values; // never empty once loaded

    float Sample(float t) const;
};

// Makes a program variable readable by expressions; a later registration of the name replaces it.
// The float must outlive every evaluation of expressions that use it.
void RegisterExprVariable(const char* name, float* variable);
void RegisterExprFunction(const char* name, ExprFunction function);

// Compiles a data subtree; null for a null node.
std::unique_ptr<ExprNode> CreateExpression(const DataNode* node);
// The value now; 0 for a null expression.
float EvaluateExpression(const ExprNode* expression);

// The table at that path of the data root, loaded on first use and kept for the run; null when
// the path names nothing.
const ExprTable* GetExprTable(const char* name);
// Forgets every loaded table (tests, or a data root built anew).
void ClearExprTables();
