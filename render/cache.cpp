#include "render/cache.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

#include "render/pictures.h"

namespace render {

namespace {
// Buffers smaller than this come and go through the heap cheaply enough.
constexpr std::size_t kSmallestSpare = std::size_t(64) << 10;  // pixels (256 KB)
// A buffer is reused for a picture of at least four fifths of its size,
// so that little of it lies unused.
bool fitsIn(std::size_t capacity, std::size_t pixels) {
    return capacity >= pixels && capacity - pixels <= pixels / 4;
}

// Memory a buffer holds (a spare reused may be a little larger than the
// pixels it holds).
std::size_t held(const Pixels& p) {
    return p.capacity() * sizeof(std::uint32_t);
}
std::size_t held(const Raster& r) {
    return held(r.pixels);
}
}  // namespace

std::shared_ptr<const Raster> RasterCache::find(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUse = ++clock_;
    return it->second.raster;
}

bool RasterCache::contains(std::uint64_t key) const {
    std::lock_guard lock(mutex_);
    return entries_.contains(key);
}

bool RasterCache::touch(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    it->second.lastUse = ++clock_;
    return true;
}

std::shared_ptr<const Raster> RasterCache::get(std::uint64_t key, const Look& look,
                                               JobGroup* jobs) {
    bool mine = true;  // this call marks the key busy
    {
        // A look another frame's thread draws is waited for; one a worker
        // draws ahead is drawn here as well: a worker may get little time
        // (a low priority, other programs busy) and a frame must not wait
        // on it.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return !busy_.contains(key) || ahead_.contains(key); });
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            it->second.lastUse = ++clock_;
            return it->second.raster;
        }
        mine = !busy_.contains(key);
        if (mine) busy_.insert(key);
    }
    bool fromDisk = false;
    Raster r = draw(key, look, fromDisk, jobs);
    std::shared_ptr<const Raster> raster;
    {
        std::lock_guard lock(mutex_);
        if (mine) releaseLocked(key);
        raster = insertLocked(key, std::move(r));
        notePlainLocked(key, look);
    }
    if (disk_ && !fromDisk && !packShowsAsIs(look)) disk_->store(key, look, raster);
    return raster;
}

bool RasterCache::prepare(std::uint64_t key, const Look& look, Keep keep) {
    {
        std::lock_guard lock(mutex_);
        if (entries_.contains(key) || busy_.contains(key)) return false;
        busy_.insert(key);
        ahead_.insert(key);
    }
    if (keep == Keep::Disk && disk_ && DiskCache::keeps(look)) {
        // One the pack shows as it is needs no copy on disk: read from the
        // pack, it is kept while there is room, as one drawn is.
        const bool inPack = packShowsAsIs(look);
        const bool drawNow = inPack || !disk_->has(key, look);
        std::shared_ptr<Raster> raster;
        if (drawNow) {
            if (!inPack) disk_->waitForRoom();
            raster = std::make_shared<Raster>(rasterise(look));
            if (!inPack) disk_->store(key, look, raster);
        }
        std::lock_guard lock(mutex_);
        releaseLocked(key);
        if (drawNow) {
            ++drawn_;
            keepWhileRoomLocked(key, look, std::move(raster));
        }
        return drawNow;
    }
    bool fromDisk = false;
    Raster r = draw(key, look, fromDisk);
    std::shared_ptr<const Raster> raster;
    {
        std::lock_guard lock(mutex_);
        releaseLocked(key);
        // Drawn meanwhile by a frame that did not wait: that one stays.
        if (!entries_.contains(key)) {
            raster = insertLocked(key, std::move(r));
            notePlainLocked(key, look);
            prepared_.push_back(key);
        }
    }
    if (disk_ && !fromDisk && !packShowsAsIs(look)) disk_->store(key, look, raster);
    return true;
}

void RasterCache::notePlainLocked(std::uint64_t key, const Look& look) {
    // Coarser than a quarter, a hit test would miss thin parts.
    constexpr double kFinestScale = 0.25;
    if (look.kind != Look::Kind::Drawing || !look.drawing || !look.color.isIdentity() ||
        !look.filters.empty() || look.turn || look.opacity != 1 || look.scaleX < kFinestScale ||
        look.scaleY < kFinestScale)
        return;
    plainOf_[drawingContent(*look.drawing)] = key;
}

void RasterCache::releaseLocked(std::uint64_t key) {
    busy_.erase(key);
    ahead_.erase(key);
    done_.notify_all();
}

Raster RasterCache::draw(std::uint64_t key, const Look& look, bool& fromDisk, JobGroup* jobs) {
    const PixelSource spare = [this](std::size_t n) { return takeSpare(n); };
    if (!disk_) return rasterise(look, jobs, spare);
    if (auto r = disk_->load(key, look, spare)) {
        std::lock_guard lock(mutex_);
        ++readBack_;
        fromDisk = true;
        return std::move(*r);
    }
    return rasterise(look, jobs, spare);
}

std::size_t RasterCache::readBack() const {
    std::lock_guard lock(mutex_);
    return readBack_;
}

std::deque<std::uint64_t> RasterCache::takePrepared() {
    std::lock_guard lock(mutex_);
    std::deque<std::uint64_t> out;
    out.swap(prepared_);
    return out;
}

std::shared_ptr<const Raster> RasterCache::drawingShape(
    const std::shared_ptr<const rt::DrawingAsset>& asset) {
    const std::uint64_t content = drawingContent(*asset);
    const std::uint64_t own = lookKey(content, {}, {}, 1, 1);
    {
        std::lock_guard lock(mutex_);
        auto shown = plainOf_.find(content);
        const std::uint64_t key = shown != plainOf_.end() ? shown->second : own;
        if (auto it = entries_.find(key); it != entries_.end()) {
            it->second.lastUse = ++clock_;
            return it->second.raster;
        }
        if (shown != plainOf_.end()) plainOf_.erase(shown);
    }
    Look look;
    look.kind = Look::Kind::Drawing;
    look.drawing = asset;
    return get(own, look);
}

void RasterCache::keepWhileRoomLocked(std::uint64_t key, const Look& look,
                                      std::shared_ptr<Raster> raster) {
    if (entries_.contains(key) || bytes_ + spareBytes_ + held(*raster) > budget_) return;
    bytes_ += held(*raster);
    Entry& e = entries_[key];
    e.raster = std::move(raster);
    e.lastUse = 0;  // the first to go when the budget is wanted
    notePlainLocked(key, look);
}

std::shared_ptr<const Raster> RasterCache::insertLocked(std::uint64_t key, Raster r) {
    auto raster = std::make_shared<Raster>(std::move(r));
    auto [it, fresh] = entries_.try_emplace(key);
    if (!fresh) bytes_ -= held(*it->second.raster);
    it->second.raster = raster;
    it->second.lastUse = ++clock_;
    bytes_ += held(*raster);
    ++drawn_;
    evictLocked();
    return raster;
}

void RasterCache::evictLocked() {
    trimSparesLocked();
    if (bytes_ <= budget_) return;
    // Looks kept only while the budget had room go first, and no more of
    // them than the budget needs: keeping them must never cost a look in
    // use (down to three quarters, they took the shown page with them).
    for (auto it = entries_.begin(); it != entries_.end() && bytes_ > budget_;) {
        const auto next = std::next(it);
        if (it->second.lastUse == 0) keepSpareLocked(dropLocked(it));
        it = next;
    }
    if (bytes_ <= budget_) {
        trimSparesLocked();
        return;
    }
    // Oldest first, down to three quarters of the budget.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byAge;
    byAge.reserve(entries_.size());
    for (auto& [key, e] : entries_) byAge.emplace_back(e.lastUse, key);
    std::sort(byAge.begin(), byAge.end());
    for (auto& [use, key] : byAge) {
        if (bytes_ <= budget_ / 4 * 3) break;
        if (use == clock_) continue;  // the one just added
        // Its memory serves the next picture.
        keepSpareLocked(dropLocked(entries_.find(key)));
    }
    trimSparesLocked();
}

Pixels RasterCache::dropLocked(std::unordered_map<std::uint64_t, Entry>::iterator it) {
    bytes_ -= held(*it->second.raster);
    Pixels out;
    if (it->second.raster.use_count() == 1) {
        // Whatever another thread last read of it comes before this.
        std::atomic_thread_fence(std::memory_order_acquire);
        out = std::move(it->second.raster->pixels);
        out.clear();
    }
    entries_.erase(it);
    return out;
}

Pixels RasterCache::takeSpare(std::size_t pixels) {
    std::lock_guard lock(mutex_);
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
        const std::size_t cap = it->capacity();
        if (fitsIn(cap, pixels) && (best == spare_.end() || cap < best->capacity())) best = it;
    }
    if (best == spare_.end()) return fromOldestLocked(pixels);
    Pixels out = std::move(*best);
    spare_.erase(best);
    spareBytes_ -= held(out);
    return out;
}

Pixels RasterCache::fromOldestLocked(std::size_t pixels) {
    // Only where the picture would push the cache over its budget, so that
    // one of the oldest rasters goes anyway: the oldest of a size it fits
    // in goes now, and gives its memory.
    if (pixels < kSmallestSpare || bytes_ + spareBytes_ + pixels * sizeof(std::uint32_t) <= budget_)
        return {};
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (fitsIn(it->second.raster->pixels.capacity(), pixels) &&
            it->second.raster.use_count() == 1 &&
            (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    }
    if (oldest == entries_.end()) return {};
    return dropLocked(oldest);
}

void RasterCache::keepSpareLocked(Pixels&& pixels) {
    if (pixels.capacity() < kSmallestSpare) return;
    pixels.clear();
    spareBytes_ += held(pixels);
    spare_.push_back(std::move(pixels));
}

void RasterCache::trimSparesLocked() {
    while (!spare_.empty() && bytes_ + spareBytes_ > budget_) {
        spareBytes_ -= held(spare_.front());
        spare_.pop_front();
    }
}

std::uint64_t RasterCache::mark() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

void RasterCache::releaseUnusedSince(std::uint64_t mark) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& e) {
        if (e.second.lastUse > mark) return false;
        bytes_ -= held(*e.second.raster);
        return true;
    });
    // Sized for the old looks.
    spare_.clear();
    spareBytes_ = 0;
}

std::size_t RasterCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t RasterCache::spareBytes() const {
    std::lock_guard lock(mutex_);
    return spareBytes_;
}

std::size_t RasterCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t RasterCache::drawn() const {
    std::lock_guard lock(mutex_);
    return drawn_;
}

void RasterCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    prepared_.clear();
    plainOf_.clear();
    spare_.clear();
    bytes_ = 0;
    spareBytes_ = 0;
}

}  // namespace render
