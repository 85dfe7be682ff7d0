/*
 * Compiles small node trees into expressions and checks their values against registered variables,
 * registered functions and sampled tables from the fixture data. Compile parses a text into the
 * shared document and passes its first node to CreateExpression; Evaluate runs the result once and
 * drops it. Variables are registered by address, so a test can change time or x and evaluate the
 * same tree again. The data root has to exist before a table is looked up. Tests compare the
 * captured log line by line, so it must be empty when they begin.
 */
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Expression.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Both helpers receive operands that are already evaluated. Sum shows that their values arrive,
// Count how many arrive.
float Sum(const std::vector<float>& arguments)
{
    float sum = 0.0f;
    for (float a : arguments)
        sum += a;
    return sum;
}

float Count(const std::vector<float>& arguments)
{
    return static_cast<float>(arguments.size());
}

class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDataRoot(TestSourcePath("/fixtures/Data"));
        // The capture is a member and therefore already running while the data root is created.
        logs.Clear();  // the fixtures' damaged string table said so while the root was read
        ClearExprTables();
        // The tables keep the addresses of these members, so TearDown has to clear them before the
        // fixture is destroyed.
        RegisterExprVariable("time", &time);
        RegisterExprVariable("x", &x);
        RegisterExprFunction("sum", &Sum);
        RegisterExprFunction("count", &Count);
    }
    void TearDown() override
    {
        ClearExprTables();
        DestroyDataRoot();
    }

    // Compiles the first node of a one-line text.
    std::unique_ptr<ExprNode> Compile(const char* text)
    {
        document.ParseText(text);
        // The document is reused by each call, and taking the first child relies on ParseText
        // having replaced the previous text.
        return CreateExpression(document.FirstChild());
    }

    // The temporary tree lives until the end of the full expression, so the raw pointer stays
    // valid during the evaluation.
    float Evaluate(const char* text) { return EvaluateExpression(Compile(text).get()); }

    DataNode document;
    float time = 0.0f;
    float x = 0.0f;
    LogCapture logs;
};

TEST_F(ExpressionTest, CompiledTreeFollowsTheRegisteredVariable)
{
    std::unique_ptr<ExprNode> scroll = Compile("mul ( time, 0.5 )");
    time = 4.0f;
    EXPECT_EQ(EvaluateExpression(scroll.get()), 2.0f);
    time = 6.0f;
    EXPECT_EQ(EvaluateExpression(scroll.get()), 3.0f);

    // A new registration of the name is followed too.
    float other = 10.0f;
    // The tree was compiled before this call and still reads the new address: 10 times 0.5 gives
    // 5. The name is looked up through its registration, not bound to the first variable.
    RegisterExprVariable("time", &other);
    EXPECT_EQ(EvaluateExpression(scroll.get()), 5.0f);
    // The local variable other ends with this test, before TearDown clears the tables, so the name
    // is pointed back at the member.
    RegisterExprVariable("time", &time);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(ExpressionTest, OperatorsAndConstants)
{
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"2e1", 20.0f},
        {"add ( 1, 2 )", 3.0f},
        {"sub ( 1, 2 )", -1.0f},
        {"div ( 1, 4 )", 0.25f},
        {"pow ( 2, 10 )", 1024.0f},
        {"neg 3", -3.0f},
        {"cos 0", 1.0f},
        {"sin 0", 0.0f},
        {"atan 0", 0.0f},
        {"add ( mul ( 2, 3 ), neg ( 1 ) )", 5.0f},
        {"add 5", 5.0f},               // a missing operand is 0
        {"sum ( 1, 2, 3.5 )", 6.5f},
        {"count ( 1, 2, 3 )", 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Evaluate(c.text), c.expected) << c.text;
    // Division by zero yields infinity as in plain float arithmetic, and the check of the log
    // below shows that it is not reported.
    EXPECT_TRUE(std::isinf(Evaluate("div ( 1, 0 )")));
    EXPECT_EQ(EvaluateExpression(nullptr), 0.0f);
    EXPECT_EQ(CreateExpression(nullptr), nullptr);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(ExpressionTest, ClampAndItsClone)
{
    std::unique_ptr<ExprNode> clamp = Compile("clamp ( x, 0, 1 )");
    std::unique_ptr<ExprNode> copy = clamp->Clone();
    clamp.reset();  // the copy owns its own operands
    for (auto [input, expected] : {std::pair{-3.0f, 0.0f}, {0.5f, 0.5f}, {7.0f, 1.0f}}) {
        x = input;
        EXPECT_EQ(EvaluateExpression(copy.get()), expected) << input;
    }
    // The original call is a temporary destroyed at the end of this statement, so the clone must
    // own its operands, the nested table lookup included.
    std::unique_ptr<ExprNode> call = Compile("sum ( x, tbl ( expr.table.linear, 0.125 ) )")->Clone();
    x = 1.0f;
    // The table gives 5 at 0.125, and x was set to 1 only after compiling: 1 + 5 = 6.
    EXPECT_EQ(EvaluateExpression(call.get()), 6.0f);
}

TEST_F(ExpressionTest, UnknownNamesAreLoggedAndGiveZero)
{
    // A bare name that is no number counts as a variable, while a name with operands counts as a
    // function. Each failure leaves its own message, and the order of the calls is the order of
    // the lines expected below.
    EXPECT_EQ(Evaluate("speed"), 0.0f);
    EXPECT_EQ(Evaluate("shake ( 1 )"), 0.0f);
    EXPECT_EQ(Evaluate("tbl ( expr.table.none, 1 )"), 0.0f);
    EXPECT_EQ(Evaluate("tbl"), 0.0f);
    EXPECT_EQ(logs.Lines(), (std::vector<std::string>{
                                "No such variable registered with name 'speed'",
                                "No function registered with name 'shake'",
                                "No such table 'expr.table.none'",
                                "CreateTable: tbl() missing table name",
                            }));
}

TEST_F(ExpressionTest, SampledTablesWithAndWithoutClamping)
{
    const ExprTable* linear = GetExprTable("expr.table.linear");
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(GetExprTable("expr.table.linear"), linear);  // loaded once
    EXPECT_FALSE(linear->clamp);
    EXPECT_EQ(linear->filter, ExprTable::kLinear);
    EXPECT_EQ(linear->Sample(0.125f), 5.0f);
    // The results fit four values 0, 10, 20 and 30 spread over one period. At 7/8 the position is
    // 3.5, halfway from the last value 30 back to the first 0, hence 15.
    EXPECT_EQ(linear->Sample(7.0f / 8.0f), 15.0f);  // blends into the first value
    EXPECT_EQ(linear->Sample(-0.25f), 30.0f);
    EXPECT_EQ(linear->Sample(1.125f), 5.0f);  // wraps around

    const ExprTable* clamped = GetExprTable("expr.table.linearClamped");
    ASSERT_NE(clamped, nullptr);
    EXPECT_TRUE(clamped->clamp);
    // With clamping there is no blend across the end, so the last value holds from its own
    // position onwards and the first one holds below 0.
    EXPECT_EQ(clamped->Sample(7.0f / 8.0f), 30.0f);
    EXPECT_EQ(clamped->Sample(2.0f), 30.0f);
    EXPECT_EQ(clamped->Sample(-1.0f), 0.0f);

    const ExprTable* nearest = GetExprTable("expr.table.nearest");
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->filter, ExprTable::kNearest);
    EXPECT_EQ(nearest->Sample(0.5f), 2.0f);

    time = 0.125f;
    EXPECT_EQ(Evaluate("tbl ( expr.table.linear, time )"), 5.0f);
    // A direct lookup of an unknown table returns null without logging. The "No such table"
    // message appears when a tbl expression names it.
    EXPECT_EQ(GetExprTable("expr.table.none"), nullptr);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(ExpressionTest, BadTablesAreLoggedAndSampleSafely)
{
    const ExprTable* noValues = GetExprTable("expr.table.noValues");
    // A table without usable values is still returned, and it samples as 0 wherever it is read.
    ASSERT_NE(noValues, nullptr);
    EXPECT_EQ(noValues->Sample(0.3f), 0.0f);
    EXPECT_EQ(noValues->Sample(-5.0f), 0.0f);
    const ExprTable* emptyValues = GetExprTable("expr.table.emptyValues");
    ASSERT_NE(emptyValues, nullptr);
    EXPECT_EQ(emptyValues->Sample(0.7f), 0.0f);
    const ExprTable* badFilter = GetExprTable("expr.table.badFilter");
    ASSERT_NE(badFilter, nullptr);
    // An unknown filter name falls back to nearest.
    EXPECT_EQ(badFilter->filter, ExprTable::kNearest);
    EXPECT_EQ(badFilter->Sample(0.75f), 6.0f);
    const ExprTable* nonLeaf = GetExprTable("expr.table.nonLeaf");
    ASSERT_NE(nonLeaf, nullptr);
    // The value 2 has children of its own; that is reported, but the number is kept.
    EXPECT_EQ(nonLeaf->values, (std::vector<float>{1, 2, 4}));

    EXPECT_EQ(logs.Lines(), (std::vector<std::string>{
                                "Table 'expr.table.noValues' missing 'values' section.",
                                "Table 'expr.table.emptyValues' has empty 'values' section.",
                                "Bad filter type 'cubic' for table 'expr.table.badFilter'",
                                "Table 'expr.table.nonLeaf' has non-leaf value '2'",
                            }));

    // Whatever t is, the sample stays inside the values.
    const ExprTable* linear = GetExprTable("expr.table.linear");
    // A NaN result would fail both comparisons below. The input -1e-9 is a wrapping edge: adding 1
    // to it rounds to exactly 1.0 in float, one step past the last position of the period.
    for (float t : {INFINITY, -INFINITY, NAN, 1e30f, -1e30f, -1e-9f, 0.99999994f}) {
        float y = linear->Sample(t);
        EXPECT_GE(y, 0.0f) << t;
        EXPECT_LE(y, 30.0f) << t;
    }
}

TEST_F(ExpressionTest, DeepNestingIsRefused)
{
    DataNode root("neg");
    DataNode* tip = &root;
    // The chain holds 301 nested negations, the root included, above a final 1. Evaluated in full
    // it would give -1, so the 0 expected below shows that it was refused.
    for (int i = 0; i < 300; ++i) {
        DataNode* operand = new DataNode("neg");
        tip->AppendChild(operand);
        tip = operand;
    }
    tip->AppendChild(new DataNode("1"));
    EXPECT_EQ(EvaluateExpression(CreateExpression(&root).get()), 0.0f);
    // The refusal is logged once, at the level where the limit is passed, and not again by the
    // levels around it.
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Expression nested too deeply; depth=201"});
}

}  // namespace
