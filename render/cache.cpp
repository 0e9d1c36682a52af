#include "render/cache.h"

#include <algorithm>
#include <vector>

namespace render {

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
    if (disk_ && !fromDisk) disk_->store(key, look, raster);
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
        const bool drawNow = !disk_->has(key, look);
        if (drawNow) {
            disk_->waitForRoom();
            disk_->store(key, look, std::make_shared<const Raster>(rasterise(look)));
        }
        std::lock_guard lock(mutex_);
        releaseLocked(key);
        if (drawNow) ++drawn_;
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
    if (disk_ && !fromDisk) disk_->store(key, look, raster);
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
    if (!disk_) return rasterise(look, jobs);
    if (auto r = disk_->load(key, look)) {
        std::lock_guard lock(mutex_);
        ++readBack_;
        fromDisk = true;
        return std::move(*r);
    }
    return rasterise(look, jobs);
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

std::shared_ptr<const Raster> RasterCache::insertLocked(std::uint64_t key, Raster r) {
    auto raster = std::make_shared<const Raster>(std::move(r));
    auto [it, fresh] = entries_.try_emplace(key);
    if (!fresh) bytes_ -= it->second.raster->bytes();
    it->second.raster = raster;
    it->second.lastUse = ++clock_;
    bytes_ += raster->bytes();
    ++drawn_;
    evictLocked();
    return raster;
}

void RasterCache::evictLocked() {
    if (bytes_ <= budget_) return;
    // Oldest first, down to three quarters of the budget.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byAge;
    byAge.reserve(entries_.size());
    for (auto& [key, e] : entries_) byAge.emplace_back(e.lastUse, key);
    std::sort(byAge.begin(), byAge.end());
    for (auto& [use, key] : byAge) {
        if (bytes_ <= budget_ / 4 * 3) break;
        if (use == clock_) continue;  // the one just added
        auto it = entries_.find(key);
        bytes_ -= it->second.raster->bytes();
        entries_.erase(it);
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
        bytes_ -= e.second.raster->bytes();
        return true;
    });
}

std::size_t RasterCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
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
    bytes_ = 0;
}

}  // namespace render
