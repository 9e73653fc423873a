#include "engine/data/PlistValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace engine {

namespace {

// Dictionaries up to this many entries are looked up by a scan: a frame's few keys need no index.
constexpr std::size_t kScanLimit = 16;

const std::string kNoText;
const std::vector<PlistEntry> kNoEntries;
const std::vector<PlistValue> kNoElements;

std::uint32_t hashOf(std::string_view key) {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Keys of a small dictionary tend to differ in length or first letter: both are checked before the rest.
bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

} // namespace

struct PlistValue::Dict {
    std::vector<PlistEntry> entries;
    // Once a dictionary outgrows a short scan: open addressing over a power-of-two table at most half full,
    // each slot the key's 32-bit hash over the entry's position + 1 (0: empty; no text that fits in memory
    // holds 2^32 entries). Positions, not pointers, so copies and moves stay true.
    std::vector<std::uint64_t> index;

    // The slot of `index` that holds `key` (of that hash), or the empty slot where it would go.
    std::size_t slotOf(std::string_view key, std::uint32_t hash) const {
        const std::size_t mask = index.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = index[slot];
            // The hash beside the position spares reading the keys of the other entries on the way.
            if (held == 0 || (static_cast<std::uint32_t>(held >> 32) == hash &&
                              entries[static_cast<std::uint32_t>(held) - 1].key == key))
                return slot;
        }
    }

    // Files the entry at `position` in the first empty slot from its hash's.
    void place(std::uint32_t hash, std::size_t position) {
        const std::size_t mask = index.size() - 1;
        std::size_t slot = hash & mask;
        while (index[slot] != 0)
            slot = (slot + 1) & mask;
        index[slot] = std::uint64_t(hash) << 32 | (position + 1);
    }

    // Builds the index anew with room for `count` entries (at least the entries there are).
    void rebuildIndex(std::size_t count) {
        // Slots for four times the entries: the table is rebuilt, twice as large, once it is half full.
        std::size_t slots = 64;
        while (slots < std::max(count, entries.size()) * 4)
            slots *= 2;
        std::vector<std::uint64_t> old(slots, 0);
        old.swap(index);
        if (old.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                place(hashOf(entries[i].key), i);
            return;
        }
        for (const std::uint64_t held : old) // the hashes kept are placed again, no key read
            if (held != 0)
                place(static_cast<std::uint32_t>(held >> 32), static_cast<std::uint32_t>(held) - 1);
    }

    const PlistValue* find(std::string_view key) const {
        if (!index.empty()) {
            const auto position = static_cast<std::uint32_t>(index[slotOf(key, hashOf(key))]);
            return position ? &entries[position - 1].value : nullptr;
        }
        for (const auto& e : entries)
            if (e.key == key)
                return &e.value;
        return nullptr;
    }

    PlistValue& slotFor(std::string&& key) {
        std::size_t slot = 0;
        std::uint32_t hash = 0;
        if (!index.empty()) {
            hash = hashOf(key);
            slot = slotOf(key, hash);
            if (index[slot] != 0) {
                PlistValue& kept = entries[static_cast<std::uint32_t>(index[slot]) - 1].value;
                kept = PlistValue();
                return kept;
            }
        } else {
            for (auto& e : entries)
                if (sameKey(e.key, key)) {
                    e.value = PlistValue();
                    return e.value;
                }
        }
        entries.push_back(PlistEntry{std::move(key), PlistValue()});
        if (!index.empty())
            index[slot] = std::uint64_t(hash) << 32 | entries.size();
        if (entries.size() > kScanLimit && (index.empty() || entries.size() * 2 > index.size()))
            rebuildIndex(entries.size());
        return entries.back().value;
    }

    void settle() {
        std::size_t kept = 0;
        if (entries.size() <= kScanLimit) {
            std::vector<std::uint64_t>().swap(index); // one made ahead by `reserve` would not hold them
            for (std::size_t i = 0; i < entries.size(); ++i) {
                std::size_t first = 0;
                while (first < kept && !sameKey(entries[first].key, entries[i].key))
                    ++first;
                if (first < kept)
                    entries[first].value = std::move(entries[i].value);
                else if (kept++ != i)
                    entries[kept - 1] = std::move(entries[i]);
            }
            entries.erase(entries.begin() + std::ptrdiff_t(kept), entries.end());
            return;
        }
        // The hashes first, in one pass over the keys, so that each slot can be fetched ahead of its turn: the
        // table of a large dictionary is far larger than the cache, and a probe that waits for memory would
        // cost more than the rest of the work.
        std::vector<std::uint32_t> hashes(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            hashes[i] = hashOf(entries[i].key);
        std::size_t slots = 64;
        while (slots < entries.size() * 4)
            slots *= 2;
        index.assign(slots, 0);
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i + kAhead < entries.size())
                __builtin_prefetch(&index[hashes[i + kAhead] & (slots - 1)]);
            // Only the entries kept so far are in the index, each at its final position.
            const std::size_t slot = slotOf(entries[i].key, hashes[i]);
            if (index[slot] != 0) {
                entries[static_cast<std::uint32_t>(index[slot]) - 1].value = std::move(entries[i].value);
                continue;
            }
            if (kept != i)
                entries[kept] = std::move(entries[i]);
            index[slot] = std::uint64_t(hashes[i]) << 32 | ++kept;
        }
        entries.erase(entries.begin() + std::ptrdiff_t(kept), entries.end());
    }

    void reserve(std::size_t count) {
        entries.reserve(count);
        if (count > kScanLimit && index.size() < count * 2)
            rebuildIndex(count);
    }
};

struct PlistValue::Unreadable {
    Element element;
    std::string text;
};

namespace {

// A copy of what `held` points to, null for null.
template <class T> std::unique_ptr<T> copyOf(const std::unique_ptr<T>& held) {
    return held ? std::make_unique<T>(*held) : nullptr;
}

} // namespace

PlistValue::PlistValue() = default;

PlistValue::PlistValue(Storage storage) : storage_(std::move(storage)) {}

PlistValue::PlistValue(const PlistValue& other) {
    switch (other.type()) {
    case Type::Dict:
        storage_.emplace<std::size_t(Type::Dict)>(copyOf(std::get<std::size_t(Type::Dict)>(other.storage_)));
        break;
    case Type::Array:
        storage_.emplace<std::size_t(Type::Array)>(copyOf(std::get<std::size_t(Type::Array)>(other.storage_)));
        break;
    case Type::String:
        storage_.emplace<std::size_t(Type::String)>(copyOf(std::get<std::size_t(Type::String)>(other.storage_)));
        break;
    case Type::Unreadable:
        storage_.emplace<std::size_t(Type::Unreadable)>(
            copyOf(std::get<std::size_t(Type::Unreadable)>(other.storage_)));
        break;
    case Type::Integer:
        storage_.emplace<std::size_t(Type::Integer)>(std::get<std::size_t(Type::Integer)>(other.storage_));
        break;
    case Type::Real:
        storage_.emplace<std::size_t(Type::Real)>(std::get<std::size_t(Type::Real)>(other.storage_));
        break;
    case Type::Boolean:
        storage_.emplace<std::size_t(Type::Boolean)>(std::get<std::size_t(Type::Boolean)>(other.storage_));
        break;
    }
}

PlistValue::PlistValue(PlistValue&& other) noexcept = default;

PlistValue& PlistValue::operator=(const PlistValue& other) {
    if (this != &other)
        *this = PlistValue(other);
    return *this;
}

PlistValue& PlistValue::operator=(PlistValue&& other) noexcept = default;

PlistValue::~PlistValue() = default;

PlistValue PlistValue::dict() {
    return PlistValue();
}

PlistValue PlistValue::array() {
    return PlistValue(Storage(std::in_place_index<std::size_t(Type::Array)>));
}

PlistValue PlistValue::string(std::string text) {
    return PlistValue(Storage(std::in_place_index<std::size_t(Type::String)>,
                              text.empty() ? nullptr : std::make_unique<std::string>(std::move(text))));
}

PlistValue PlistValue::integer(std::int64_t number) {
    return PlistValue(Storage(std::in_place_index<std::size_t(Type::Integer)>, number));
}

PlistValue PlistValue::real(double number) {
    return PlistValue(Storage(std::in_place_index<std::size_t(Type::Real)>, number));
}

PlistValue PlistValue::boolean(bool flag) {
    return PlistValue(Storage(std::in_place_index<std::size_t(Type::Boolean)>, flag));
}

PlistValue PlistValue::unreadable(Element element, std::string text) {
    return PlistValue(Storage(std::in_place_index<std::size_t(Type::Unreadable)>,
                              std::make_unique<Unreadable>(Unreadable{element, std::move(text)})));
}

const std::string& PlistValue::stringValue() const {
    const auto* text = std::get_if<std::size_t(Type::String)>(&storage_);
    return text && *text ? **text : kNoText;
}

PlistValue::Element PlistValue::unreadableElement() const {
    const auto* odd = std::get_if<std::size_t(Type::Unreadable)>(&storage_);
    return odd ? (*odd)->element : Element::Data;
}

const char* PlistValue::unreadableElementName() const {
    switch (unreadableElement()) {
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

const std::string& PlistValue::unreadableText() const {
    const auto* odd = std::get_if<std::size_t(Type::Unreadable)>(&storage_);
    return odd ? (*odd)->text : kNoText;
}

std::int64_t PlistValue::intValue() const {
    switch (type()) {
    case Type::Integer:
        return std::get<std::size_t(Type::Integer)>(storage_);
    case Type::Boolean:
        return std::get<std::size_t(Type::Boolean)>(storage_) ? 1 : 0;
    case Type::Real: {
        const double real = std::get<std::size_t(Type::Real)>(storage_);
        if (std::isnan(real))
            return 0;
        if (real >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (real <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(real);
    }
    default:
        return 0;
    }
}

double PlistValue::realValue() const {
    switch (type()) {
    case Type::Real:
        return std::get<std::size_t(Type::Real)>(storage_);
    case Type::Integer:
        return static_cast<double>(std::get<std::size_t(Type::Integer)>(storage_));
    case Type::Boolean:
        return std::get<std::size_t(Type::Boolean)>(storage_) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool PlistValue::boolValue() const {
    if (const bool* flag = std::get_if<std::size_t(Type::Boolean)>(&storage_))
        return *flag;
    return intValue() != 0;
}

const std::vector<PlistEntry>& PlistValue::entries() const {
    const auto* dict = std::get_if<std::size_t(Type::Dict)>(&storage_);
    return dict && *dict ? (*dict)->entries : kNoEntries;
}

const PlistValue* PlistValue::find(std::string_view key) const {
    const auto* dict = std::get_if<std::size_t(Type::Dict)>(&storage_);
    return dict && *dict ? (*dict)->find(key) : nullptr;
}

template <PlistValue::Type kind> PlistValue::HeldBy<kind>& PlistValue::held() {
    auto* slot = std::get_if<std::size_t(kind)>(&storage_);
    if (!slot)
        slot = &storage_.emplace<std::size_t(kind)>();
    if (!*slot)
        *slot = std::make_unique<HeldBy<kind>>();
    return **slot;
}

PlistValue& PlistValue::set(std::string key, PlistValue value) {
    PlistValue& slot = slotFor(std::move(key));
    slot = std::move(value);
    return slot;
}

PlistValue& PlistValue::slotFor(std::string&& key) {
    return held<Type::Dict>().slotFor(std::move(key));
}

PlistValue& PlistValue::append(std::string&& key) {
    Dict& dict = held<Type::Dict>();
    PlistEntry& entry = dict.entries.emplace_back();
    entry.key = std::move(key);
    return entry.value;
}

void PlistValue::settle() {
    if (auto* dict = std::get_if<std::size_t(Type::Dict)>(&storage_); dict && *dict)
        (*dict)->settle();
}

void PlistValue::setInteger(std::int64_t number) {
    storage_.emplace<std::size_t(Type::Integer)>(number);
}

void PlistValue::setReal(double number) {
    storage_.emplace<std::size_t(Type::Real)>(number);
}

const std::vector<PlistValue>& PlistValue::elements() const {
    const auto* elements = std::get_if<std::size_t(Type::Array)>(&storage_);
    return elements && *elements ? **elements : kNoElements;
}

const PlistValue* PlistValue::at(std::size_t index) const {
    const std::vector<PlistValue>& all = elements();
    return index < all.size() ? &all[index] : nullptr;
}

PlistValue& PlistValue::push(PlistValue value) {
    Elements& all = held<Type::Array>();
    all.push_back(std::move(value));
    return all.back();
}

void PlistValue::reserve(std::size_t count) {
    if (count == 0)
        return;
    if (type() == Type::Array)
        held<Type::Array>().reserve(count);
    else if (type() == Type::Dict)
        held<Type::Dict>().reserve(count);
}

std::size_t PlistValue::size() const {
    if (type() == Type::Dict)
        return entries().size();
    if (type() == Type::Array)
        return elements().size();
    return 0;
}

} // namespace engine
