#include "engine/data/PlistValue.h"

#include <cmath>
#include <limits>

namespace engine {

PlistValue::PlistValue() = default;

PlistValue PlistValue::dict() {
    return PlistValue(Type::Dict);
}

PlistValue PlistValue::array() {
    return PlistValue(Type::Array);
}

PlistValue PlistValue::string(std::string text) {
    PlistValue v(Type::String);
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::integer(std::int64_t number) {
    PlistValue v(Type::Integer);
    v.int_ = number;
    return v;
}

PlistValue PlistValue::real(double number) {
    PlistValue v(Type::Real);
    v.real_ = number;
    return v;
}

PlistValue PlistValue::boolean(bool flag) {
    PlistValue v(Type::Boolean);
    v.flag_ = flag;
    return v;
}

std::int64_t PlistValue::intValue() const {
    switch (type_) {
    case Type::Integer:
        return int_;
    case Type::Boolean:
        return flag_ ? 1 : 0;
    case Type::Real:
        if (std::isnan(real_))
            return 0;
        if (real_ >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (real_ <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(real_);
    default:
        return 0;
    }
}

double PlistValue::realValue() const {
    switch (type_) {
    case Type::Real:
        return real_;
    case Type::Integer:
        return static_cast<double>(int_);
    case Type::Boolean:
        return flag_ ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

const PlistValue* PlistValue::find(std::string_view key) const {
    for (const auto& e : entries_)
        if (e.key == key)
            return &e.value;
    return nullptr;
}

PlistValue& PlistValue::set(std::string key, PlistValue value) {
    for (auto& e : entries_)
        if (e.key == key) {
            e.value = std::move(value);
            return e.value;
        }
    entries_.push_back(PlistEntry{std::move(key), std::move(value)});
    return entries_.back().value;
}

const PlistValue* PlistValue::at(std::size_t index) const {
    return index < elements_.size() ? &elements_[index] : nullptr;
}

PlistValue& PlistValue::push(PlistValue value) {
    elements_.push_back(std::move(value));
    return elements_.back();
}

std::size_t PlistValue::size() const {
    if (type_ == Type::Dict)
        return entries_.size();
    if (type_ == Type::Array)
        return elements_.size();
    return 0;
}

} // namespace engine
