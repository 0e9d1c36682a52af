/*
 * Lends each call a context from a locked pool, or a new one when the pool is empty, so that the
 * decompression itself runs without the lock.
 */
#include "render/decompress.h"

#include <zstd.h>

namespace render {

void Decompressor::FreeContext::operator()(ZSTD_DCtx* c) const noexcept {
    ZSTD_freeDCtx(c);
}

std::optional<std::size_t> Decompressor::decompress(void* out, std::size_t capacity, const void* in,
                                                    std::size_t size) {
    std::unique_ptr<ZSTD_DCtx, FreeContext> context;
    {
        std::lock_guard lock(mutex_);
        if (!contexts_.empty()) {
            context = std::move(contexts_.back());
            contexts_.pop_back();
        }
    }
    if (!context) context.reset(ZSTD_createDCtx());
    if (!context) return std::nullopt;
    const std::size_t n = ZSTD_decompressDCtx(context.get(), out, capacity, in, size);
    {
        std::lock_guard lock(mutex_);
        // Handed back even after a damaged frame, since the next call starts afresh; the pool
        // grows to the most calls running at once.
        contexts_.push_back(std::move(context));
    }
    if (ZSTD_isError(n)) return std::nullopt;
    return n;
}

}  // namespace render
