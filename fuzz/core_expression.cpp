// Compiles arbitrary data trees as expressions, evaluates them, clones and evaluates again, and
// expands arbitrary text against the string table: unknown names, missing operands, deep nesting
// and malformed references must only be logged.

#include "core/DataNode.h"
#include "core/Expression.h"
#include "core/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

float clockSeconds = 1.5f;

float Average(const std::vector<float>& arguments)
{
    float sum = 0.0f;
    for (float a : arguments)
        sum += a;
    return arguments.empty() ? 0.0f : sum / static_cast<float>(arguments.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool registered = false;
    if (!registered) {
        RegisterExprVariable("time", &clockSeconds);
        RegisterExprFunction("average", &Average);
        registered = true;
    }
    DataNode root;
    root.ParseBuffer(reinterpret_cast<const char*>(data), size);
    for (const DataNode* child = root.FirstChild(); child; child = child->Next()) {
        std::unique_ptr<ExprNode> expression = CreateExpression(child);
        EvaluateExpression(expression.get());
        std::unique_ptr<ExprNode> copy = expression ? expression->Clone() : nullptr;
        EvaluateExpression(copy.get());
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    std::u16string out;
    ExpandStringVariables(&out, text.c_str());
    ClearStringTable();
    return 0;
}
