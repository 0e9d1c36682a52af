// Rasters kept on disk between runs, compressed, so that a second start
// draws no picture anew: reading one back takes about a millisecond where
// drawing it takes ten or more. Each file is named by what the picture is
// made of (for a drawing, the bytes of its file) and its look. The folder
// is bounded by a budget: the files used longest ago go first.
// Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "render/decompress.h"
#include "render/raster.h"

namespace render {

class DiskCache {
  public:
    static constexpr std::size_t kDefaultBudget = std::size_t(64) << 20;
    // Keeps rasters in dir (made when missing). ok() is false when it
    // cannot be made.
    explicit DiskCache(std::filesystem::path dir, std::size_t budgetBytes = kDefaultBudget);
    // Writes what is still queued.
    ~DiskCache();
    DiskCache(const DiskCache&) = delete;
    DiskCache& operator=(const DiskCache&) = delete;

    bool ok() const { return ok_; }
    const std::filesystem::path& folder() const { return dir_; }

    // Whether looks of this kind are worth keeping (drawings and texts;
    // shapes draw faster than they read back).
    static bool keeps(const Look& look);
    // The raster of a look stored under key, if there is a sound one (or
    // one still waiting to be written); its pixels in memory from memory
    // when it has some.
    std::optional<Raster> load(std::uint64_t key, const Look& look, const PixelSource& memory = {});
    // Whether a look is stored, or waits to be written.
    bool has(std::uint64_t key, const Look& look);
    // Queues a raster to be written by the cache's own thread (compressing
    // takes a few ms a picture, never the frame's).
    void store(std::uint64_t key, const Look& look, std::shared_ptr<const Raster> r);
    // Waits until everything queued is written (and the files read back
    // are marked used).
    void flush();
    // Waits while more than 16 MB of pictures wait to be written: for
    // drawing ahead, which should not pile up pictures faster than they
    // are written.
    void waitForRoom();
    // Bytes of the files in the folder, as last counted.
    std::size_t bytes() const;

  private:
    std::filesystem::path fileOf(std::uint64_t key, const Look& look);
    std::uint64_t fileHash(const rt::DrawingAsset& drawing);
    void write(const std::filesystem::path& file, std::uint64_t key, const Raster& r);
    void run(std::stop_token stop);
    void trimLocked();

    std::filesystem::path dir_;
    std::size_t budget_;
    bool ok_ = false;
    mutable std::mutex mutex_;
    std::size_t bytes_ = 0;
    std::uint64_t written_ = 0;  // names of temporary files
    struct FileStamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::uint64_t hash = 0;
    };
    std::unordered_map<std::string, FileStamp> files_;  // drawings' content hashes
    struct Pending {
        std::filesystem::path file;
        std::uint64_t key = 0;
        std::shared_ptr<const Raster> raster;
    };
    std::deque<Pending> queue_;
    // Files read back, to be marked used by the writer (setting a file's
    // time is a write to the file system, not for a frame's thread).
    std::vector<std::filesystem::path> touched_;
    bool busy_ = false;  // the writer writes or marks what it took
    // Nothing queued, nothing to mark, the writer idle.
    bool idleLocked() const { return queue_.empty() && touched_.empty() && !busy_; }
    Decompressor decompressor_;
    Pending current_;  // the one being written; no raster while none is
    std::shared_ptr<const Raster> queuedLocked(std::uint64_t key) const;
    std::size_t queuedBytes_ = 0;  // pixels of the rasters queued
    // Drawing ahead waits while half of this waits to be written.
    static constexpr std::size_t kMaxQueuedBytes = std::size_t(32) << 20;
    // The writer's file being made (its thread only): never cleared, so that
    // only the pages a file fills are ever touched.
    std::unique_ptr<char[]> out_;
    std::size_t outSize_ = 0;
    std::condition_variable_any wake_;
    std::condition_variable_any written_all_;
    std::condition_variable_any room_;  // queuedBytes_ fell
    std::jthread writer_;               // last, so that it starts after the rest is made
};

}  // namespace render
