#include "engine/data/PlistValue.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace engine {

namespace {

// Dictionaries up to this many entries are looked up by a scan: a frame's few keys need no index.
constexpr std::size_t kScanLimit = 16;

} // namespace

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

PlistValue PlistValue::unreadable(Element element, std::string text) {
    PlistValue v(Type::Unreadable);
    v.element_ = element;
    v.text_ = std::move(text);
    return v;
}

const std::string& PlistValue::stringValue() const {
    static const std::string kNone;
    return type_ == Type::String ? text_ : kNone;
}

const char* PlistValue::unreadableElementName() const {
    switch (element_) {
    case Element::Data:
        return "data";
    case Element::Date:
        return "date";
    case Element::Integer:
        return "integer";
    case Element::Real:
        return "real";
    }
    return "data";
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

std::uint32_t PlistValue::hashOf(std::string_view key) {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t PlistValue::slotOf(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t held = index_[slot];
        // The hash beside the position spares reading the keys of the other entries on the way.
        if (held == 0 || (static_cast<std::uint32_t>(held >> 32) == hash &&
                          entries_[static_cast<std::uint32_t>(held) - 1].key == key))
            return slot;
    }
}

void PlistValue::place(std::uint32_t hash, std::size_t position) {
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hash & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = std::uint64_t(hash) << 32 | (position + 1);
}

void PlistValue::rebuildIndex(std::size_t count) {
    // Slots for four times the entries: the table is rebuilt, twice as large, once it is half full.
    std::size_t slots = 64;
    while (slots < std::max(count, entries_.size()) * 4)
        slots *= 2;
    std::vector<std::uint64_t> old(slots, 0);
    old.swap(index_);
    if (old.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            place(hashOf(entries_[i].key), i);
        return;
    }
    for (const std::uint64_t held : old) // the hashes kept are placed again, no key read
        if (held != 0)
            place(static_cast<std::uint32_t>(held >> 32), static_cast<std::uint32_t>(held) - 1);
}

const PlistValue* PlistValue::find(std::string_view key) const {
    if (!index_.empty()) {
        const auto position = static_cast<std::uint32_t>(index_[slotOf(key, hashOf(key))]);
        return position ? &entries_[position - 1].value : nullptr;
    }
    for (const auto& e : entries_)
        if (e.key == key)
            return &e.value;
    return nullptr;
}

PlistValue& PlistValue::set(std::string key, PlistValue value) {
    PlistValue& slot = slotFor(std::move(key));
    slot = std::move(value);
    return slot;
}

PlistValue& PlistValue::slotFor(std::string&& key) {
    std::size_t slot = 0;
    std::uint32_t hash = 0;
    if (!index_.empty()) {
        hash = hashOf(key);
        slot = slotOf(key, hash);
        if (index_[slot] != 0) {
            PlistValue& kept = entries_[static_cast<std::uint32_t>(index_[slot]) - 1].value;
            kept = PlistValue();
            return kept;
        }
    } else {
        for (auto& e : entries_)
            if (e.key == key) {
                e.value = PlistValue();
                return e.value;
            }
    }
    entries_.emplace_back();
    entries_.back().key = std::move(key);
    if (!index_.empty())
        index_[slot] = std::uint64_t(hash) << 32 | entries_.size();
    if (entries_.size() > kScanLimit && (index_.empty() || entries_.size() * 2 > index_.size()))
        rebuildIndex(entries_.size());
    return entries_.back().value;
}

const PlistValue* PlistValue::at(std::size_t index) const {
    return index < elements_.size() ? &elements_[index] : nullptr;
}

PlistValue& PlistValue::push(PlistValue value) {
    elements_.push_back(std::move(value));
    return elements_.back();
}

void PlistValue::reserve(std::size_t count) {
    if (type_ == Type::Array) {
        elements_.reserve(count);
    } else if (type_ == Type::Dict) {
        entries_.reserve(count);
        if (count > kScanLimit && index_.size() < count * 2)
            rebuildIndex(count);
    }
}

std::size_t PlistValue::size() const {
    if (type_ == Type::Dict)
        return entries_.size();
    if (type_ == Type::Array)
        return elements_.size();
    return 0;
}

} // namespace engine
