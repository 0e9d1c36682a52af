#include "render/pixel_memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace render::detail {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

void* allocatePixels(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
        // Only whole huge pages inside the block: the tail keeps small
        // pages, so that no memory past the picture is made resident.
        madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
        return p;
    }
#endif
    return ::operator new(bytes);
}

void freePixels(void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        std::free(p);
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace render::detail
