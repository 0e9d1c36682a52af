// Decompressing zstd frames with contexts kept for the next call: one made
// for each picture read back was an allocation of a hundred KB or more.
// Thread-safe; each call takes a context of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct ZSTD_DCtx_s;

namespace render {

class Decompressor {
  public:
    // Decompresses the frame of size bytes at in into out, which holds
    // capacity bytes: the bytes written, or nullopt when the frame is
    // damaged or too large.
    std::optional<std::size_t> decompress(void* out, std::size_t capacity, const void* in,
                                          std::size_t size);

  private:
    struct FreeContext {
        void operator()(ZSTD_DCtx_s* c) const noexcept;
    };
    std::mutex mutex_;
    std::vector<std::unique_ptr<ZSTD_DCtx_s, FreeContext>> contexts_;
};

}  // namespace render
