// Drawing rasters ahead of need on worker threads, so that turning a page
// or reaching the menu never waits for rasterising: the looks of a live
// subtree, or of what a symbol of the artwork shows on a frame (pages that
// do not exist yet as display objects). The workers run at the lowest
// priority, so that drawing ahead takes only the time the frames leave.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "render/cache.h"
#include "runtime/symbol.h"

namespace rt {
class MovieClip;
class Player;
}  // namespace rt

namespace render {

class Warmer {
  public:
    struct Job {
        std::uint64_t key = 0;
        Look look;
        RasterCache::Keep keep = RasterCache::Keep::Memory;
    };

    explicit Warmer(std::shared_ptr<RasterCache> cache);
    ~Warmer();
    Warmer(const Warmer&) = delete;
    Warmer& operator=(const Warmer&) = delete;

    // Queues looks to draw; those drawn already are passed over.
    void submit(std::vector<Job> jobs);

    // The looks of a live subtree whose parent maps to the output by
    // parentToScreen, with the colour its ancestors give it.
    static std::vector<Job> jobsForTree(const rt::DisplayObject& root,
                                        const rt::Matrix& parentToScreen,
                                        const rt::ColorTransform& parentColor = {});
    // The looks a symbol shows on one frame (and nested clips: a stepped
    // clip, stopped on frame 1, its first frame; any other all it holds),
    // for a clip that maps to the output by toScreen.
    static std::vector<Job> jobsForFrame(const rt::Library& lib, const rt::SymbolDef& symbol,
                                         int frame, const rt::Matrix& toScreen,
                                         const rt::ColorTransform& color,
                                         const std::string& language);

    // Warms, once each, the frames next to the one every stopped clip on the
    // stage shows, its labelled frames and those it stops on (the menu
    // while the logo plays, the pages either side of the one shown, the
    // stories and the bonus games from the menu). Those next to it are kept
    // in memory, those further off on disk where there is a disk cache.
    // Cheap when nothing changed.
    void warmAround(rt::Player& player, int outputWidth, int outputHeight);

    // Blocks until the queue is empty and the worker idle.
    void waitIdle();
    std::size_t pending() const;

  private:
    // A clip frame whose looks a worker lists and then draws: walking the
    // artwork of a screen further off took up to 7 ms, which the book's
    // thread should not spend on a page turn.
    struct FramePlan {
        std::shared_ptr<const rt::Library> lib;  // keeps the symbol alive
        const rt::SymbolDef* symbol = nullptr;
        int frame = 0;
        rt::Matrix toScreen;
        rt::ColorTransform color;
        std::string language;
        RasterCache::Keep keep = RasterCache::Keep::Memory;
    };

    void run(std::stop_token stop);
    void expand(const FramePlan& plan);
    void around(rt::Player& player, const rt::DisplayObject& o, const rt::Matrix& parent,
                const rt::ColorTransform& ct, std::vector<FramePlan>& out);

    std::shared_ptr<RasterCache> cache_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<FramePlan> plans_;  // taken once no look waits
    int working_ = 0;              // workers drawing a look or listing a plan's
    // Clip frames already warmed, by (symbol, frame, scale), with the frame
    // count when they were, so that long-gone ones are warmed again.
    std::unordered_map<std::uint64_t, long> warmed_;
    // For each clip stopped on the stage (by address only, never followed):
    // the frame it shows, the one shown before it, the count of turns when
    // that one was last warmed, and the player's frame when the clip was
    // last seen (a clip gone is forgotten after a while).
    struct Shown {
        const rt::SymbolDef* symbol = nullptr;
        int now = 0;
        int before = 0;
        std::uint64_t warmedAt = 0;
        long seen = 0;
    };
    std::unordered_map<const rt::MovieClip*, Shown> shown_;
    std::uint64_t turns_ = 0;            // frames newly shown by stopped clips
    std::vector<std::jthread> threads_;  // last, so they start after the rest is made
};

}  // namespace render
