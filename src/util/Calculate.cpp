/*
 * Evaluates arithmetic text with one stack of numbers and one of operators, a character at a time.
 * evaluteValues writes the values over the letters, appends the closing "#" and calls run, which
 * resets the state and feeds evaluate. An incoming operator is pushed, cancels its partner on the
 * stack, or makes reduce apply the operator on top. Errors set _malformed or leave the stacks
 * unfinished, and run turns both into 0. The stacks are members of a shared instance, so one
 * evaluation must end before the next begins.
 */
#include "src/util/Calculate.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"

namespace {

const char* const kTag = "Calculate";
const int kMaxValues = 5;
// Characters that repeated replacement may rewrite before it is taken for endless (some pairs never end,
// such as "ab" by "bbaa" in "aab").
const size_t kReplaceWork = size_t(1) << 26;

bool isVariable(char c) {
    return c >= 'a' && c <= 'z';
}

std::string valueText(float v) {
    char buffer[64];
    // Six decimals are kept, so 0.0000001 becomes "0.000000", and -2.5 becomes "(0-2.500000)". The
    // largest float needs 46 characters, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(std::signbit(v) ? -v : v));
    return std::signbit(v) ? "(0-" + std::string(buffer) + ")" : std::string(buffer);
}

} // namespace

const char Calculate::_optr[] = "#(+-*/)";
// Runs parallel to _optr: "#" is 0, "(" is 1, "+" and "-" are 2, "*" and "/" are 3, ")" is 4. A
// change to one array needs the same change in the other.
const int Calculate::_level[] = {0, 1, 2, 2, 3, 3, 4};

Calculate* Calculate::getInstance() {
    return engine::processSingleton<Calculate>();
}

float Calculate::evaluteValues(std::string formula, const double* values, int count) {
    std::vector<float> list;
    for (int i = 0; i < count && i < kMaxValues; ++i) {
        list.push_back(static_cast<float>(values[i]));
    }
    if (formula.empty()) {
        ENGINE_LOGW(kTag, "empty formula, evaluating to 0");
        return 0.0f;
    }
    std::string distinct;
    for (char c : formula) {
        if (isVariable(c) && distinct.find(c) == std::string::npos) {
            distinct += c;
        }
    }
    // Repeated letters count once. A letter without a value would stay in the text and be
    // collected as part of a number, so the formula is given up here.
    if (distinct.size() > list.size()) {
        ENGINE_LOGW(kTag, "formula %s has more letters than the %zu values given, evaluating to 0", formula.c_str(),
                    list.size());
        return 0.0f;
    }
    replace_all(formula, list);
    formula += '#';
    return run(formula);
}

float Calculate::evaluteExpr(const char* expression) {
    // Null becomes an empty text, which leaves the bottom "#" on the stack and so gives 0.
    return run(expression == nullptr ? "" : expression);
}

float Calculate::run(const std::string& text) {
    // Fresh stacks for every formula: a bad one must not leave anything for the next.
    _readingNumber = false;
    _malformed = false;
    _values = {};
    _operators = {};
    _number.clear();
    // The bottom marker that the closing "#" cancels. In "2+3#" the last character first reduces
    // 2+3 to 5, then removes this marker, leaving no operator and one value.
    _operators.push('#');
    for (char c : text) {
        evaluate(c);
        if (_malformed) {
            break;
        }
    }
    // A text without its closing "#" leaves operators behind, and "()#" ends with no value at all.
    if (_malformed || _readingNumber || !_operators.empty() || _values.size() != 1) {
        ENGINE_LOGW(kTag, "malformed formula %s, evaluating to 0", text.c_str());
        return 0.0f;
    }
    return _values.top();
}

std::string Calculate::replace_all(std::string& formula, const std::vector<float>& values) {
    // One pass over the original text: an inserted value ("inf", "nan") is never read as letters again.
    std::map<char, std::string> bound;
    std::string out;
    for (char c : formula) {
        if (!isVariable(c)) {
            out += c;
            continue;
        }
        auto it = bound.find(c);
        if (it == bound.end()) {
            if (bound.size() >= values.size()) {
                out += c; // no value left for it
                continue;
            }
            // The map's size before the insertion is the index of the next unused value. In
            // "b*2+a" with 4 and 7, b takes 4 and a takes 7.
            it = bound.emplace(c, valueText(values[bound.size()])).first;
        }
        out += it->second;
    }
    formula = out;
    return formula;
}

std::string Calculate::areplace_alls(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return text;
    }
    if (to.find(from) != std::string::npos) {
        // Repeating would never end: one pass, left to right.
        ENGINE_LOGW(kTag, "\"%s\" holds \"%s\": replaced in one pass", to.c_str(), from.c_str());
        // The search continues behind the inserted text, which holds a match of its own.
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
            text.replace(pos, from.size(), to);
        }
        return text;
    }
    // Until none is left, as if every search started at the beginning: nothing before the last replacement
    // matched, so a new match can only reach into what it put in, and the search resumes just before that.
    size_t work = 0;
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + 1 > from.size() ? pos + 1 - from.size() : 0)) {
        text.replace(pos, from.size(), to);
        work += text.size();
        if (work > kReplaceWork) {
            ENGINE_LOGW(kTag, "replacing \"%s\" by \"%s\" does not end: stopped at %zu characters", from.c_str(),
                        to.c_str(), text.size());
            break;
        }
    }
    return text;
}

bool Calculate::evaluate(char c) {
    // Every character that is no operator is collected, and strtod later reads the number at its
    // start, or 0 if there is none.
    if (!isOperator(c)) {
        _readingNumber = true;
        _number += c;
        return true;
    }
    if (_readingNumber) {
        pushNumber();
    }
    // Each reduce uncovers the next operator, so c is compared again. In "2*3+4#" the "+" first
    // reduces 2*3 to 6 and is then pushed above "#".
    while (!_malformed) {
        // The markers have already cancelled each other, so this operator comes after the end of
        // the formula.
        if (_operators.empty()) {
            _malformed = true;
            break;
        }
        int action = compareOpteratorLevel(c, _operators.top());
        if (action == 1) {
            _operators.push(c);
            break;
        }
        if (action == 0) {
            _operators.pop();
            break;
        }
        reduce();
    }
    return false;
}

void Calculate::pushNumber() {
    _readingNumber = false;
    _values.push(static_cast<float>(std::strtod(_number.c_str(), nullptr)));
    _number.clear();
}

void Calculate::reduce() {
    // Also catches unpaired brackets: a lone ")" reduces down to "#", and an unclosed "(" is on
    // top when the closing "#" arrives.
    if (_values.size() < 2 || _operators.empty() || std::strchr("+-*/", _operators.top()) == nullptr) {
        _malformed = true;
        return;
    }
    // The right operand was pushed last, so it comes off first; the order matters for "-" and "/".
    float b = _values.top();
    _values.pop();
    float a = _values.top();
    _values.pop();
    char op = _operators.top();
    _operators.pop();
    _values.push(calc(a, b, op));
}

int Calculate::compareOpteratorLevel(char c, char top) const {
    if (c == '(') {
        return 1;
    }
    if (c == ')') {
        // A closing bracket reduces back to its "(" and removes it, and is itself not pushed.
        return top == '(' ? 0 : -1;
    }
    if (c == '#' && top == '#') {
        return 0;
    }
    // Equal levels reduce, which groups from the left: 8-3-2 gives 3, not 7.
    return getLevel(c) > getLevel(top) ? 1 : -1;
}

int Calculate::getLevel(char c) const {
    for (int i = 0; _optr[i] != '\0'; ++i) {
        if (_optr[i] == c) {
            return _level[i];
        }
    }
    return -1;
}

bool Calculate::isOperator(char c) const {
    // strchr also finds the terminating zero, so that character is ruled out first.
    return c != '\0' && std::strchr(_optr, c) != nullptr;
}

float Calculate::calc(float a, float b, char op) const {
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    case '/':
        return a / b;
    default:
        return -1.0f;
    }
}

int Calculate::cutTowardZero(float value) {
    if (std::isnan(value))
        return 0;
    // As a float this limit rounds up to 2147483648, the first value beyond int. Converting an
    // out-of-range float is undefined, so both ends are cut off before the cast.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}
