// The rule formulas the server and the tables send (`Calculate`): evaluated with values for their letters,
// as a bare expression, and the text replacement it uses. The input holds a formula, then after zero bytes
// a pattern and its replacement.

#include "src/util/Calculate.h"

#include <cmath>
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    const std::string_view input = fuzz::text(data, size);
    const size_t first = input.find('\0');
    const std::string formula(input.substr(0, first));
    Calculate* calculate = Calculate::getInstance();

    const double values[] = {3.0, -2.5, 0.0, 1e30, 7.0};
    calculate->evaluteValues(formula, values, 5);
    calculate->evaluteExpr(formula, 1.0);
    calculate->evaluteExpr((formula + "#").c_str());
    // The same formula gives the same value twice: nothing is left behind by the first evaluation.
    const float once = calculate->evaluteValues(formula, values, 5);
    const float twice = calculate->evaluteValues(formula, values, 5);
    fuzz::check(once == twice || (std::isnan(once) && std::isnan(twice)), "a formula evaluates the same twice");

    if (first == std::string_view::npos)
        return 0;
    const std::string_view rest = input.substr(first + 1);
    const size_t second = rest.find('\0');
    if (second == std::string_view::npos)
        return 0;
    std::string text = formula;
    calculate->areplace_alls(text, std::string(rest.substr(0, second)), std::string(rest.substr(second + 1)));
    return 0;
}
