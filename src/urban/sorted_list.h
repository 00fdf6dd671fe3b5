// Keyed records of the urban paths converter, in ascending order of their keys compared
// without regard to ASCII letter case. The key of a record is one of its own text fields (its
// TOID). Adding a record whose key is present does nothing, so a key keeps the record of its
// first addition.
//
// The records lie in one array with a hash index beside it (no node per record: a national
// urban layer has about a million of them); the array is sorted when the records are first
// visited in key order after a change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace itn {

struct TCaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = Fold(a[i]);
            const unsigned char y = Fold(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
    static unsigned char Fold(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') ? u - 32 : u;
    }
};

// Hash and equality of texts without regard to ASCII letter case, for look-ups by string_view.
struct TCaseInsensitiveHash {
    using is_transparent = void;
    size_t operator()(std::string_view Key) const {
        uint64_t h = 14695981039346656037ull;  // FNV-1a over the letter-case-folded bytes
        for (const char c : Key) h = (h ^ TCaseInsensitiveLess::Fold(c)) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
struct TCaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const {
        if (A.size() != B.size()) return false;
        for (size_t i = 0; i < A.size(); ++i)
            if (TCaseInsensitiveLess::Fold(A[i]) != TCaseInsensitiveLess::Fold(B[i])) return false;
        return true;
    }
};

template <typename TValue, std::string TValue::*KeyField>
class TSortedList {
public:
    // The hash a key is looked up by; callers that have it already pass it in.
    static uint64_t HashOf(std::string_view Key) { return TCaseInsensitiveHash()(Key); }

    // Adds the record unless its key is present: the record added, or nullptr (Value is then
    // left as it was). Hash is HashOf(the record's key).
    const TValue* Add(TValue&& Value, uint64_t Hash) {
        const std::string_view key = Value.*KeyField;
        size_t slot = SlotOf(key, Hash);
        if (FSlots.size() && FSlots[slot].At != 0) return nullptr;
        if ((FItems.size() + 1) * 2 > FSlots.size()) {
            Rehash(std::max<size_t>(64, FSlots.size() * 2));
            slot = SlotOf(key, Hash);
        }
        FItems.push_back(std::move(Value));
        FSlots[slot] = TSlot{static_cast<uint32_t>(FItems.size()), Fragment(Hash)};
        FSorted = FItems.size() <= 1 || (FSorted && Less(FItems[FItems.size() - 2], FItems.back()));
        return &FItems.back();
    }
    const TValue* Add(TValue&& Value) {
        const uint64_t hash = HashOf(Value.*KeyField);
        return Add(std::move(Value), hash);
    }

    // Room for Count records in all.
    void Reserve(size_t Count) {
        FItems.reserve(Count);
        if (Count * 2 > FSlots.size()) {
            size_t slots = 64;
            while (slots < Count * 2) slots *= 2;
            Rehash(slots);
        }
    }

    bool Contains(std::string_view Key) const { return Find(Key) != nullptr; }
    TValue* Find(std::string_view Key, uint64_t Hash) {
        return const_cast<TValue*>(static_cast<const TSortedList*>(this)->Find(Key, Hash));
    }
    const TValue* Find(std::string_view Key, uint64_t Hash) const {
        if (FSlots.empty()) return nullptr;
        const uint32_t at = FSlots[SlotOf(Key, Hash)].At;
        return at ? &FItems[at - 1] : nullptr;
    }
    TValue* Find(std::string_view Key) { return Find(Key, HashOf(Key)); }
    const TValue* Find(std::string_view Key) const { return Find(Key, HashOf(Key)); }

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }

    // Records by position in key order.
    const std::string& Key(int32_t Index) const { return Sorted()[static_cast<size_t>(Index)].*KeyField; }
    const TValue& Value(int32_t Index) const { return Sorted()[static_cast<size_t>(Index)]; }

    // (key, record) pairs in key order.
    class const_iterator {
    public:
        using value_type = std::pair<const std::string&, const TValue&>;
        explicit const_iterator(const TValue* At) : FAt(At) {}
        value_type operator*() const { return {FAt->*KeyField, *FAt}; }
        const_iterator& operator++() {
            ++FAt;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const TValue* FAt;
    };
    const_iterator begin() const { return const_iterator(Sorted().data()); }
    const_iterator end() const { return const_iterator(Sorted().data() + FItems.size()); }

    void Clear() {
        std::vector<TValue>().swap(FItems);
        std::vector<TSlot>().swap(FSlots);
        FSorted = true;
    }

private:
    // A slot of the index: the record's position + 1 (0: empty) and the high half of its key's
    // hash, so that most keys that differ are told apart without reading the record.
    struct TSlot {
        uint32_t At = 0;
        uint32_t Hash = 0;
    };
    static uint32_t Fragment(uint64_t Hash) { return static_cast<uint32_t>(Hash >> 32); }

    static bool Less(const TValue& A, const TValue& B) { return TCaseInsensitiveLess()(A.*KeyField, B.*KeyField); }

    // The slot of Key, or the empty slot where it would go.
    size_t SlotOf(std::string_view Key, uint64_t Hash) const {
        if (FSlots.empty()) return 0;
        const size_t mask = FSlots.size() - 1;
        const uint32_t fragment = Fragment(Hash);
        for (size_t slot = Hash & mask;; slot = (slot + 1) & mask) {
            const TSlot& s = FSlots[slot];
            if (s.At == 0 || (s.Hash == fragment && TCaseInsensitiveEqual()(FItems[s.At - 1].*KeyField, Key)))
                return slot;
        }
    }

    void Rehash(size_t Slots) const {
        FSlots.assign(Slots, TSlot{});
        const size_t mask = Slots - 1;
        for (size_t i = 0; i < FItems.size(); ++i) {
            const uint64_t hash = HashOf(FItems[i].*KeyField);
            size_t slot = hash & mask;
            while (FSlots[slot].At != 0) slot = (slot + 1) & mask;
            FSlots[slot] = TSlot{static_cast<uint32_t>(i + 1), Fragment(hash)};
        }
    }

    const std::vector<TValue>& Sorted() const {
        if (!FSorted) {
            std::sort(FItems.begin(), FItems.end(), Less);
            Rehash(FSlots.size());
            FSorted = true;
        }
        return FItems;
    }

    // Sorting on first ordered access changes neither the records nor the keys.
    mutable std::vector<TValue> FItems;
    mutable std::vector<TSlot> FSlots;
    mutable bool FSorted = true;
};

}  // namespace itn
