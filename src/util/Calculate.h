#pragma once
// Evaluator of the data-driven rule formulas: numbers, + - * /, brackets, and lower-case letters that
// stand for the given values (the first distinct letter from the left takes the first value, and so on).
// All arithmetic is single precision. A malformed formula evaluates to 0. Engine thread only.
//
//     Calculate::getInstance()->evaluteExpr("15+a", level);        // 15 + level
//     Calculate::getInstance()->evaluteExpr("b*2+a", 4.0, 7.0);    // 15

#include <stack>
#include <string>
#include <vector>

class Calculate {
public:
    static Calculate* getInstance();

    // Evaluates `formula` with up to five values (further ones are ignored).
    template <class... More> float evaluteExpr(std::string formula, double first, More... more) {
        const double values[] = {first, static_cast<double>(more)...};
        return evaluteValues(std::move(formula), values, static_cast<int>(sizeof...(More)) + 1);
    }
    // Evaluates `formula` with `count` values from `values`.
    float evaluteValues(std::string formula, const double* values, int count);
    // Evaluates a text without letters that already ends in "#".
    float evaluteExpr(const char* expression);
    // A formula's value cut toward zero, held in the 32-bit range (NaN reads 0): how callers take its integer
    // part.
    static int cutTowardZero(float value);

    // Substitutes the values for the letters of `formula` (changed in place); returns it. A value is written
    // with "%f"; a negative one as "(0-v)", since there is no unary minus.
    std::string replace_all(std::string& formula, const std::vector<float>& values);
    // Replaces `from` in `text` (changed in place) by `to` until none is left, each search starting again at
    // the beginning ("aab" with "ab" by "b" gives "b"); returns it. A `to` holding `from` is replaced in one
    // pass left to right instead, and a replacement that never ends is stopped; both are logged.
    std::string areplace_alls(std::string& text, const std::string& from, const std::string& to);

    // Feeds one character to the running evaluation; true for a number character.
    bool evaluate(char c);
    // What incoming operator `c` does against the stack top: 1 push, 0 pop, -1 reduce.
    int compareOpteratorLevel(char c, char top) const;
    // The operator's level, -1 for a number character.
    int getLevel(char c) const;
    bool isOperator(char c) const;
    // a + b, a - b, a * b, a / b; -1 for any other operator.
    float calc(float a, float b, char op) const;

private:
    float run(const std::string& text);
    void pushNumber();
    void reduce();

    static const char _optr[];
    static const int _level[];

    bool _readingNumber = false;
    bool _malformed = false;
    std::stack<float> _values;
    std::stack<char> _operators;
    std::string _number;
};
