#include "core/Expression.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/MathUtil.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Deeper formulas than this are refused, so that hostile data cannot exhaust the stack.
constexpr int kMaxExpressionDepth = 200;

struct Registries {
    std::map<std::string, float*> variables;
    std::map<std::string, ExprFunction> functions;
    std::map<std::string, std::unique_ptr<ExprTable>> tables;
};

Registries& TheRegistries()
{
    static Registries registries;
    return registries;
}

struct Operator {
    const char* name;
    ExprKind kind;
    int operandCount;
};

// Matched in this order, before variables and calls: a variable cannot be called "sin".
constexpr Operator kOperators[] = {
    {"add", kExprAdd, 2}, {"sub", kExprSub, 2}, {"mul", kExprMul, 2},  {"div", kExprDiv, 2},
    {"pow", kExprPow, 2}, {"neg", kExprNeg, 1}, {"sin", kExprSin, 1},  {"cos", kExprCos, 1},
    {"tan", kExprTan, 1}, {"atan", kExprAtan, 1}, {"clamp", kExprClamp, 3},
};

std::unique_ptr<ExprNode> CreateConstantExpr(float value)
{
    auto node = std::make_unique<ExprNode>(kExprConstant);
    node->value = value;
    return node;
}

// Operators take their operands from their first one, two or three children; a missing child
// leaves its operand null, which evaluates to 0.
std::unique_ptr<ExprNode> CompileNode(const DataNode* node, int depth);

std::unique_ptr<ExprNode> CreateOperatorExpr(ExprKind kind, int operandCount, const DataNode* node, int depth)
{
    auto expression = std::make_unique<ExprNode>(kind);
    const DataNode* child = node->FirstChild();
    for (int i = 0; i < operandCount && child; ++i, child = child->Next())
        expression->operands[i] = CompileNode(child, depth + 1);
    return expression;
}

std::unique_ptr<ExprNode> CreateUnaryExpr(ExprKind kind, const DataNode* node, int depth)
{
    return CreateOperatorExpr(kind, 1, node, depth);
}

std::unique_ptr<ExprNode> CreateBinaryExpr(ExprKind kind, const DataNode* node, int depth)
{
    return CreateOperatorExpr(kind, 2, node, depth);
}

std::unique_ptr<ExprNode> CreateTernaryExpr(ExprKind kind, const DataNode* node, int depth)
{
    return CreateOperatorExpr(kind, 3, node, depth);
}

std::unique_ptr<ExprNode> CreateTableExpr(const DataNode* node, int depth)
{
    const DataNode* nameNode = node->FirstChild();
    if (!nameNode) {
        LogError("CreateTable: tbl() missing table name");
        return CreateConstantExpr(0.0f);
    }
    if (!GetExprTable(nameNode->Name())) {
        LogError("No such table '%s'", nameNode->Name());
        return CreateConstantExpr(0.0f);
    }
    auto expression = std::make_unique<ExprNode>(kExprTable);
    expression->name = nameNode->Name();
    if (const DataNode* operand = nameNode->Next())
        expression->operands[0] = CompileNode(operand, depth + 1);
    return expression;
}

std::unique_ptr<ExprNode> CreateCallExpr(const DataNode* node, int depth)
{
    Registries& registries = TheRegistries();
    if (registries.functions.find(node->NameString()) == registries.functions.end()) {
        LogError("No function registered with name '%s'", node->Name());
        return CreateConstantExpr(0.0f);
    }
    auto expression = std::make_unique<ExprNode>(kExprCall);
    expression->name = node->Name();
    for (const DataNode* child = node->FirstChild(); child; child = child->Next())
        expression->arguments.push_back(CompileNode(child, depth + 1));
    return expression;
}

std::unique_ptr<ExprNode> CreateVariableExpr(const DataNode* node)
{
    Registries& registries = TheRegistries();
    if (registries.variables.find(node->NameString()) == registries.variables.end()) {
        LogError("No such variable registered with name '%s'", node->Name());
        return CreateConstantExpr(0.0f);
    }
    auto expression = std::make_unique<ExprNode>(kExprVariable);
    expression->name = node->Name();
    return expression;
}

std::unique_ptr<ExprTable> LoadExprTable(const char* name, const DataNode* node)
{
    auto table = std::make_unique<ExprTable>();
    table->clamp = node->FindChild("clamp") != nullptr;
    const char* filter = node->GetString("filter", "linear");
    if (std::strcmp(filter, "linear") == 0) {
        table->filter = ExprTable::kLinear;
    } else if (std::strcmp(filter, "nearest") == 0) {
        table->filter = ExprTable::kNearest;
    } else {
        LogError("Bad filter type '%s' for table '%s'", filter, name);
        table->filter = ExprTable::kNearest;
    }
    const DataNode* values = node->FindChild("values");
    if (!values) {
        LogError("Table '%s' missing 'values' section.", name);
    } else {
        for (const DataNode* value = values->FirstChild(); value; value = value->Next()) {
            if (value->FirstChild())
                LogError("Table '%s' has non-leaf value '%s'", name, value->Name());
            table->values.push_back(static_cast<float>(std::atof(value->Name())));
        }
        if (table->values.empty())
            LogError("Table '%s' has empty 'values' section.", name);
    }
    // A table always holds a value, so sampling never indexes an empty list.
    if (table->values.empty())
        table->values.push_back(0.0f);
    return table;
}

float EvaluateOperand(const std::unique_ptr<ExprNode>& operand)
{
    return EvaluateExpression(operand.get());
}

std::unique_ptr<ExprNode> CompileNode(const DataNode* node, int depth)
{
    if (depth > kMaxExpressionDepth) {
        LogError("Expression nested too deeply; depth=%d", depth);
        return CreateConstantExpr(0.0f);
    }
    const char* name = node->Name();
    for (const Operator& op : kOperators) {
        if (std::strcmp(name, op.name) != 0)
            continue;
        switch (op.operandCount) {
        case 1: return CreateUnaryExpr(op.kind, node, depth);
        case 2: return CreateBinaryExpr(op.kind, node, depth);
        default: return CreateTernaryExpr(op.kind, node, depth);
        }
    }
    if (std::strcmp(name, "tbl") == 0)
        return CreateTableExpr(node, depth);
    if (node->FirstChild())
        return CreateCallExpr(node, depth);
    if (std::isalpha(static_cast<unsigned char>(name[0])))
        return CreateVariableExpr(node);
    return CreateConstantExpr(static_cast<float>(std::atof(name)));
}

}  // namespace

std::unique_ptr<ExprNode> ExprNode::Clone() const
{
    auto copy = std::make_unique<ExprNode>(kind);
    copy->value = value;
    copy->name = name;
    for (int i = 0; i < 3; ++i)
        if (operands[i])
            copy->operands[i] = operands[i]->Clone();
    for (const std::unique_ptr<ExprNode>& argument : arguments)
        copy->arguments.push_back(argument ? argument->Clone() : nullptr);
    return copy;
}

float ExprTable::Sample(float t) const
{
    int count = static_cast<int>(values.size());
    if (count == 0)
        return 0.0f;
    float n = static_cast<float>(count);
    float x = n * t;
    if (clamp)
        x = ClampFloat(x, 0.0f, n - 1.0f);
    x = Fmod(x, n);
    if (x < 0.0f)
        x += n;
    // A non-finite t and the rounding of x + n up to n must not index outside the values.
    if (!IsFinite(x))
        x = 0.0f;
    int i = ClampInt(static_cast<int>(x), 0, count - 1);
    if (filter == kNearest)
        return values[i];
    int j = i + 1;
    if (j >= count)
        j = clamp ? i : 0;
    return values[i] + (x - static_cast<float>(i)) * (values[j] - values[i]);
}

void RegisterExprVariable(const char* name, float* variable)
{
    TheRegistries().variables[name] = variable;
}

void RegisterExprFunction(const char* name, ExprFunction function)
{
    TheRegistries().functions[name] = function;
}

std::unique_ptr<ExprNode> CreateExpression(const DataNode* node)
{
    if (!node)
        return nullptr;
    return CompileNode(node, 0);
}

float EvaluateExpression(const ExprNode* e)
{
    if (!e)
        return 0.0f;
    switch (e->kind) {
    case kExprConstant:
        return e->value;
    case kExprVariable: {
        const auto& variables = TheRegistries().variables;
        auto found = variables.find(e->name);
        if (found == variables.end()) {
            LogError("No registered variable named '%s'", e->name.c_str());
            return 0.0f;
        }
        return *found->second;
    }
    case kExprAdd: return EvaluateOperand(e->operands[0]) + EvaluateOperand(e->operands[1]);
    case kExprSub: return EvaluateOperand(e->operands[0]) - EvaluateOperand(e->operands[1]);
    case kExprMul: return EvaluateOperand(e->operands[0]) * EvaluateOperand(e->operands[1]);
    case kExprDiv: return EvaluateOperand(e->operands[0]) / EvaluateOperand(e->operands[1]);
    case kExprPow: return Pow(EvaluateOperand(e->operands[0]), EvaluateOperand(e->operands[1]));
    case kExprNeg: return -EvaluateOperand(e->operands[0]);
    case kExprSin: return Sin(EvaluateOperand(e->operands[0]));
    case kExprCos: return Cos(EvaluateOperand(e->operands[0]));
    case kExprTan: return Tan(EvaluateOperand(e->operands[0]));
    case kExprAtan: return Atan(EvaluateOperand(e->operands[0]));
    case kExprClamp:
        return ClampFloat(EvaluateOperand(e->operands[0]), EvaluateOperand(e->operands[1]),
                          EvaluateOperand(e->operands[2]));
    case kExprCall: {
        const auto& functions = TheRegistries().functions;
        auto found = functions.find(e->name);
        if (found == functions.end()) {
            LogError("No registered function named '%s'", e->name.c_str());
            return 0.0f;
        }
        std::vector<float> arguments;
        arguments.reserve(e->arguments.size());
        for (const std::unique_ptr<ExprNode>& argument : e->arguments)
            arguments.push_back(EvaluateOperand(argument));
        return found->second(arguments);
    }
    case kExprTable: {
        const ExprTable* table = GetExprTable(e->name.c_str());
        return table ? table->Sample(EvaluateOperand(e->operands[0])) : 0.0f;
    }
    }
    return 0.0f;
}

const ExprTable* GetExprTable(const char* name)
{
    if (!name)
        return nullptr;
    auto& tables = TheRegistries().tables;
    auto found = tables.find(name);
    if (found != tables.end())
        return found->second.get();
    DataNode* root = GetDataRoot();
    const DataNode* node = root ? root->Find(name) : nullptr;
    if (!node)
        return nullptr;
    std::unique_ptr<ExprTable>& slot = tables[name];
    slot = LoadExprTable(name, node);
    return slot.get();
}

void ClearExprTables()
{
    TheRegistries().tables.clear();
}
