#pragma once
// An ordered list of protocol records owned by a store: every record put in is copied, so the list never
// points into a reply message that has gone. The pointers it hands out stay valid until the list is
// replaced or emptied; the records are shared, so two lists of a store may hold the same record.

#include <memory>
#include <vector>

template <class T> class RecordList {
public:
    // Pointers to the held records, in order.
    std::vector<T*> get() const {
        std::vector<T*> out;
        out.reserve(_items.size());
        for (const std::shared_ptr<T>& item : _items)
            out.push_back(item.get());
        return out;
    }
    // Replaces the list with copies of the records (null entries skipped).
    void set(const std::vector<T*>& records) {
        std::vector<std::shared_ptr<T>> copies;
        copies.reserve(records.size());
        for (const T* record : records) {
            if (record)
                copies.push_back(std::make_shared<T>(*record));
        }
        _items = std::move(copies);
    }
    // Replaces the list with copies of a repeated field's records, in message order.
    template <class Repeated> void assign(const Repeated& records) {
        std::vector<std::shared_ptr<T>> copies;
        copies.reserve(static_cast<size_t>(records.size()));
        for (const T& record : records)
            copies.push_back(std::make_shared<T>(record));
        _items = std::move(copies);
    }
    // The held records themselves, for a second list sharing them.
    const std::vector<std::shared_ptr<T>>& shared() const { return _items; }
    void setShared(std::vector<std::shared_ptr<T>> items) { _items = std::move(items); }
    void clear() { _items.clear(); }
    bool empty() const { return _items.empty(); }
    size_t size() const { return _items.size(); }

private:
    std::vector<std::shared_ptr<T>> _items;
};
