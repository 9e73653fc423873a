#include "src/util/Calculate.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/testing/LogCapture.h"

namespace {

class CalculateTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetRegistry::resetAll(); }
    Calculate* calc = Calculate::getInstance();
};

struct Case {
    const char* formula;
    std::vector<double> values;
    float expected;
};

// Precedence, left association, brackets, decimals, and letters bound in order of first appearance.
TEST_F(CalculateTest, WellFormedFormulasTable) {
    const Case cases[] = {
        {"15+a", {3}, 18},
        {"b*2+a", {4, 7}, 15},
        {"a*a", {3}, 9},
        {"2+3*4", {1}, 14},
        {"2*(3+4)", {1}, 14},
        {"(1+2)*(3+4)", {1}, 21},
        {"8-3-2", {1}, 3},
        {"8/4/2", {1}, 1},
        {"7/2", {1}, 3.5f},
        {"2.5*a", {2}, 5},
        {"15", {9}, 15},
        {"a", {0.0000004}, 0},
        {"a+b", {2, 100000}, 100002},
    };
    for (const Case& c : cases) {
        float result = calc->evaluteValues(c.formula, c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_FLOAT_EQ(result, c.expected) << c.formula;
    }
}

TEST_F(CalculateTest, VariadicFormTakesAtMostFiveValues) {
    EXPECT_FLOAT_EQ(calc->evaluteExpr("15+a", 3.0), 18);
    EXPECT_FLOAT_EQ(calc->evaluteExpr("b*2+a", 4, 7), 15);
    EXPECT_FLOAT_EQ(calc->evaluteExpr("a+b+c+d+e", 1, 2, 3, 4, 5, 6), 15);
    // A sixth letter has no value: the formula is malformed.
    EXPECT_FLOAT_EQ(calc->evaluteExpr("a+b+c+d+e+f", 1, 2, 3, 4, 5, 6), 0);
}

TEST_F(CalculateTest, DivisionByZeroIsInfinity) {
    EXPECT_EQ(calc->evaluteExpr("1/0", 1.0), std::numeric_limits<float>::infinity());
}

// Negative values are written "(0-v)", so they work after an operator and at the start.
TEST_F(CalculateTest, NegativeValues) {
    EXPECT_FLOAT_EQ(calc->evaluteExpr("15+a", -3.0), 12);
    EXPECT_FLOAT_EQ(calc->evaluteExpr("a*2", -3.0), -6);
    EXPECT_FLOAT_EQ(calc->evaluteExpr("a-b", 2.0, -1.0), 3);
}

// An infinite value must not have its "inf" text substituted again as letters.
TEST_F(CalculateTest, InfiniteValueIsNotResubstituted) {
    EXPECT_EQ(calc->evaluteExpr("a+b", std::numeric_limits<double>::infinity(), 1.0),
              std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(calc->evaluteExpr("a", std::nan(""))));
}

TEST_F(CalculateTest, MalformedFormulaGivesZeroAndLeavesNothingForTheNext) {
    const char* bad[] = {"", "(1+2", "1+2)", "+3", "2**3", "1#2", "a+b", "2(3)"};
    for (const char* formula : bad) {
        EXPECT_FLOAT_EQ(calc->evaluteExpr(formula, 1.0), 0) << formula;
        EXPECT_FLOAT_EQ(calc->evaluteExpr("15+a", 3.0), 18) << "after " << formula;
    }
}

TEST_F(CalculateTest, CharacterArrayFormNeedsTheEndMark) {
    EXPECT_FLOAT_EQ(calc->evaluteExpr("2*(3+4)#"), 14);
    EXPECT_FLOAT_EQ(calc->evaluteExpr("2*(3+4)"), 0);
}

// Replacement repeats until no match is left, also where a replacement makes a new one.
TEST_F(CalculateTest, ReplacementRepeatsUntilNoneIsLeft) {
    const struct {
        const char* what;
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    } cases[] = {
        {"a variable everywhere", "a*a+b", "a", "3.000000", "3.000000*3.000000+b"},
        {"a replacement that makes a new match", "aab", "ab", "b", "b"},
        {"nested matches removed", "aaabbb", "ab", "", ""},
        {"a new match ending inside the replacement", "xxyz", "xy", "y", "yz"},
        {"no match", "15+a", "b", "2", "15+a"},
        {"empty text", "", "a", "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        EXPECT_EQ(calc->areplace_alls(text, c.from, c.to), c.result);
        EXPECT_EQ(text, c.result);
    }
}

// A pair that would rewrite for ever is stopped with a log line.
TEST_F(CalculateTest, EndlessReplacementStops) {
    engine::testing::LogCapture log;
    log.install();
    std::string text = "aab";
    calc->areplace_alls(text, "ab", "bbaa");
    EXPECT_TRUE(log.contains("does not end"));
}

TEST_F(CalculateTest, ReplaceHelpers) {
    std::string formula = "a*b+a";
    EXPECT_EQ(calc->replace_all(formula, {3, 4}), "3.000000*4.000000+3.000000");
    std::string text = "xax";
    EXPECT_EQ(calc->areplace_alls(text, "x", "xx"), "xxaxx"); // an insert holding the pattern ends
    EXPECT_EQ(calc->calc(1, 2, '%'), -1);
    EXPECT_EQ(calc->getLevel('q'), -1);
}

} // namespace
