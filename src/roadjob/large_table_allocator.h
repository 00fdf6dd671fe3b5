// Storage for the large tables of the road job (millions of TOIDs looked up in random order).
// Blocks of several megabytes are mapped on their own and marked for transparent huge pages,
// so that a look-up does not also miss the address translation cache on every access; small
// blocks come from the ordinary heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace itn {

template <typename T>
class TLargeTableAllocator {
public:
    using value_type = T;

    TLargeTableAllocator() = default;
    template <typename U>
    TLargeTableAllocator(const TLargeTableAllocator<U>&) noexcept {}

    T* allocate(size_t Count) {
        const size_t bytes = Count * sizeof(T);
        if (bytes < kLarge) return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, Rounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);  // a hint: without it the table still works
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* P, size_t Count) noexcept {
        const size_t bytes = Count * sizeof(T);
        if (bytes < kLarge) {
            ::operator delete(P);
        } else {
            ::munmap(P, Rounded(bytes));
        }
    }

    template <typename U>
    bool operator==(const TLargeTableAllocator<U>&) const noexcept {
        return true;
    }

private:
    static constexpr size_t kLarge = size_t{4} << 20;
    static constexpr size_t kHugePage = size_t{2} << 20;
    static size_t Rounded(size_t Bytes) { return (Bytes + kHugePage - 1) / kHugePage * kHugePage; }
};

}  // namespace itn
