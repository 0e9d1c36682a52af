// Memory for the pixels of pictures. A full-screen picture is 4 MB of pages
// that are new each time one is drawn or read back (large blocks are mapped
// apart and given back whole when they go): faulting them in one 4 KB page
// at a time took 2.6 ms of a page turn's frame for each such picture. Where
// the system offers it (Linux), a block of 2 MB or more is aligned to 2 MB
// and asked to be backed by huge pages, which fault in a few times per
// picture instead (1.1 ms); elsewhere it is plain heap memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace render {

namespace detail {
void* allocatePixels(std::size_t bytes);
void freePixels(void* p, std::size_t bytes) noexcept;
}  // namespace detail

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(detail::allocatePixels(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { detail::freePixels(p, n * sizeof(T)); }

    // resize() leaves new pixels as they are: a picture is filled whole as
    // soon as it is made (decompressed, drawn, or given a value by
    // assign()), and clearing 4 MB first would only write them twice.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

// Premultiplied ARGB32 pixels, row after row.
using Pixels = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

// Where a picture of so many pixels may take its memory: a buffer of at
// least that capacity (memory already in use by the process, reused), or
// an empty one, and then fresh memory is taken.
using PixelSource = std::function<Pixels(std::size_t pixels)>;

// No pixels, with room for count of them: from source when it has such a
// buffer.
inline Pixels roomFor(std::size_t count, const PixelSource& source) {
    if (source) {
        Pixels given = source(count);
        if (given.capacity() >= count) {
            given.clear();
            return given;
        }
    }
    return {};
}

}  // namespace render
