// The rasters drawn so far, by look key, shared by the renderers and the
// warm-up worker. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "render/disk_cache.h"
#include "render/raster.h"

namespace render {

class RasterCache {
  public:
    // The default budget holds the screen shown and those either side of it.
    static constexpr std::size_t kDefaultBudget = std::size_t(48) << 20;
    explicit RasterCache(std::size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // The raster of a key if it is drawn.
    std::shared_ptr<const Raster> find(std::uint64_t key);
    // The raster of a key, drawn now when missing (waiting for another
    // frame thread that is drawing the same key, not for a worker drawing
    // it ahead), a large drawing on the group's threads.
    std::shared_ptr<const Raster> get(std::uint64_t key, const Look& look,
                                      JobGroup* jobs = nullptr);
    // Where a look drawn ahead is kept: in memory (the screens next to the
    // one shown), or only on disk where there is a disk cache (screens
    // further off, read back in a millisecond or two when they show), so
    // that foreseeing them pushes nothing out of the memory budget.
    enum class Keep { Memory, Disk };
    // For workers: draws a look unless it is drawn or being drawn; true when
    // this call drew it. A key kept in memory is then listed by
    // takePrepared().
    bool prepare(std::uint64_t key, const Look& look, Keep keep = Keep::Memory);
    bool contains(std::uint64_t key) const;
    // Counts a raster held as just used (wanted again soon: kept before the
    // others when the budget is full); false when it is not held.
    bool touch(std::uint64_t key);
    // Keys drawn by prepare() since the last call, oldest first.
    std::deque<std::uint64_t> takePrepared();

    // A plain raster of a drawing (no colour, no filter, not turned), for
    // hit tests: the one drawn to show it when there is one (any scale of
    // a quarter or more; a second copy would cost the drawing's time again
    // on the first touch), else one drawn at scale 1.
    std::shared_ptr<const Raster> drawingShape(
        const std::shared_ptr<const rt::DrawingAsset>& asset);

    // A point in the use of the rasters, and letting go of every raster
    // not used since (after a resize, the looks of the old size).
    std::uint64_t mark() const;
    void releaseUnusedSince(std::uint64_t mark);

    // Rasters missing here are read from disk when there, and those drawn
    // are stored there (set before use).
    void setDisk(std::shared_ptr<DiskCache> disk) { disk_ = std::move(disk); }
    // Looks read back from disk since the start.
    std::size_t readBack() const;

    // Bytes of the rasters held, and of the spare pixel memory kept for
    // the next pictures (together within the budget).
    std::size_t bytes() const;
    std::size_t spareBytes() const;
    std::size_t budget() const { return budget_; }
    std::size_t count() const;
    // Number of looks drawn since the start (by any thread).
    std::size_t drawn() const;
    void clear();

  private:
    struct Entry {
        // Not const here: the pixels of one let go while nothing else holds
        // it become spare memory.
        std::shared_ptr<Raster> raster;
        std::uint64_t lastUse = 0;
    };
    std::shared_ptr<const Raster> insertLocked(std::uint64_t key, Raster r);
    // From disk, else drawn now (and stored).
    Raster draw(std::uint64_t key, const Look& look, bool& fromDisk, JobGroup* jobs = nullptr);
    void evictLocked();
    // Lets a raster go: its pixel memory (no pixels, only capacity) when
    // nothing else holds it (not shown, not waiting to be written), else
    // none.
    Pixels dropLocked(std::unordered_map<std::uint64_t, Entry>::iterator it);
    // A look drawn for the disk only is held in memory too while the
    // budget has room for it without letting anything go (the screens a
    // menu leads to, drawn ahead while the cache is filling): the oldest,
    // so that it is the first to go.
    void keepWhileRoomLocked(std::uint64_t key, const Look& look, std::shared_ptr<Raster> raster);
    // Spare pixel memory: the buffers of large rasters let go, reused for
    // the pictures read back or drawn next of about their size (a page
    // turn's pictures otherwise fault in fresh pages: up to half of a
    // read-back's time, a quarter of a drawing's).
    Pixels takeSpare(std::size_t pixels);
    void keepSpareLocked(Pixels&& pixels);
    Pixels fromOldestLocked(std::size_t pixels);
    // Drops the oldest spares while the rasters and the spares together
    // exceed the budget.
    void trimSparesLocked();
    // The key no longer being drawn; those waiting for it are woken.
    void releaseLocked(std::uint64_t key);
    // Notes the key of a look that is a plain drawing, for drawingShape().
    void notePlainLocked(std::uint64_t key, const Look& look);

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_set<std::uint64_t> busy_;   // being drawn
    std::unordered_set<std::uint64_t> ahead_;  // of those, by prepare()
    std::deque<std::uint64_t> prepared_;
    // Drawings' content keys to the key of a plain raster of them (which
    // may have left the cache since).
    std::unordered_map<std::uint64_t, std::uint64_t> plainOf_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::deque<Pixels> spare_;  // oldest first, each with no pixels (only capacity)
    std::size_t spareBytes_ = 0;
    std::size_t drawn_ = 0;
    std::size_t readBack_ = 0;
    std::shared_ptr<DiskCache> disk_;
    std::uint64_t clock_ = 0;
};

}  // namespace render
