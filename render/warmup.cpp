#include "render/warmup.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

#include "render/coverage.h"
#include "render/parallel.h"
#include "render/pictures.h"
#include "runtime/player.h"

namespace render {

namespace {

// Frames after which a clip frame warmed once is warmed again (its rasters
// may have left the cache meanwhile).
constexpr long kRewarmFrames = 900;
// How deep nested symbols are followed.
constexpr int kMaxDepth = 8;
// Most workers; fewer where the machine has fewer cores (one is the book's).
constexpr unsigned kMaxWorkers = 3;

double axisScale(double a, double b) {
    return std::sqrt(a * a + b * b);
}

// A leaf as the renderer first shows it: holding still, at its exact scale,
// turned and faded into its pixels.
void addLeaf(std::vector<Warmer::Job>& out, Look look, std::uint64_t content, const rt::Matrix& m,
             const rt::ColorTransform& ct, double alpha) {
    if (!content || !(alpha > 0)) return;
    const LeafPlan plan = planLeaf(content, m, ct, alpha, look.filters, true, true);
    if (!plan.key) return;
    look.color = plan.pixels;
    look.scaleX = plan.sx;
    look.scaleY = plan.sy;
    look.turn = plan.turn;
    look.opacity = plan.opacity;
    out.push_back({plan.key, std::move(look)});
}

// The key of a shape's content; 0 when it draws nothing visible.
std::uint64_t shapeContent(const std::vector<rt::Shape::Command>& cmds) {
    std::uint64_t key = shapeSeed();
    bool shows = false;
    for (const auto& cmd : cmds) {
        key = foldCommand(key, cmd);
        shows = shows || commandShows(cmd);
    }
    return shows ? key : 0;
}

// The opacity a placement gives its child at the start of its span.
double placedAlpha(const rt::Placement& p) {
    if (p.keys.empty()) return 1;
    const rt::Keyframe& k = p.keys.front();
    if (k.visible && !*k.visible) return 0;
    return k.alpha.value_or(1);
}

// The state a placement gives its child at the start of its span.
rt::Matrix placedMatrix(const rt::Placement& p) {
    double x = 0, y = 0, sx = 1, sy = 1, rot = 0;
    if (!p.keys.empty()) {
        const rt::Keyframe& k = p.keys.front();
        x = k.x.value_or(0);
        y = k.y.value_or(0);
        sx = k.scaleX.value_or(1);
        sy = k.scaleY.value_or(1);
        rot = k.rotation.value_or(0);
    }
    return rt::Matrix::compose(x, y, sx, sy, rot);
}

void placements(const rt::Library& lib, const rt::SymbolDef& sym, int frame, bool allFrames,
                const rt::Matrix& toScreen, const rt::ColorTransform& ct, double alpha,
                const std::string& language, int depth, std::vector<Warmer::Job>& out) {
    if (depth > kMaxDepth) return;
    // Shapes that mask a sibling are painted as coverage, never as rasters.
    std::vector<const std::string*> masks;
    for (const auto& p : sym.placements)
        if (!p.mask.empty()) masks.push_back(&p.mask);
    for (const rt::Placement& p : sym.placements) {
        if (!allFrames && !p.spans(frame)) continue;
        const rt::Matrix m = toScreen * placedMatrix(p);
        const rt::ColorTransform c = p.color ? ct.concat(*p.color) : ct;
        const double a = alpha * placedAlpha(p);
        bool isMask = false;
        for (const std::string* name : masks)
            isMask = isMask || (!p.name.empty() && *name == p.name);
        Look look;
        look.filters = p.filters;
        switch (p.kind) {
            case rt::Placement::Kind::Symbol: {
                const rt::SymbolDef* nested = lib.find(p.symbol);
                if (!nested) break;
                // A clip that stops on its first frame shows that frame on
                // arrival; one that plays shows all it holds in time.
                const bool stepped = nested->stops.contains(1);
                placements(lib, *nested, 1, !stepped, m, c, a, language, depth + 1, out);
                break;
            }
            case rt::Placement::Kind::Drawing:
                if (!p.drawing) break;
                look.kind = Look::Kind::Drawing;
                look.drawing = p.drawing;
                addLeaf(out, std::move(look), drawingContent(*p.drawing), m, c, a);
                break;
            case rt::Placement::Kind::Shape: {
                if (isMask || p.shape.empty()) break;
                look.kind = Look::Kind::Shape;
                look.shape = p.shape;
                addLeaf(out, std::move(look), shapeContent(p.shape), m, c, a);
                break;
            }
            case rt::Placement::Kind::Text: {
                // The text as the artwork shows it.
                Look text = placedTextLook(lib, p.text, language);
                text.filters = std::move(look.filters);
                look = std::move(text);
                const std::uint64_t content =
                    textContent(look.text, look.format, look.language, look.width, look.height);
                addLeaf(out, std::move(look), content, m, c, a);
                break;
            }
        }
    }
}

void treeJobs(const rt::DisplayObject& o, const rt::Matrix& parent, const rt::ColorTransform& ct,
              double alpha, std::vector<Warmer::Job>& out) {
    if (o.usedAsMask() && dynamic_cast<const rt::Shape*>(&o)) return;
    const rt::Matrix m = parent * o.localMatrix();
    const rt::ColorTransform c =
        o.colorTransform().isIdentity() ? ct : ct.concat(o.colorTransform());
    const double a = alpha * (o.visible() ? o.alpha() : 0);
    if (auto* box = const_cast<rt::DisplayObject&>(o).asContainer()) {
        for (const auto& child : box->children()) treeJobs(*child, m, c, a, out);
        return;
    }
    Look look = lookOfLeaf(o);
    look.filters = o.filters();
    if (auto* d = dynamic_cast<const rt::Drawing*>(&o)) {
        addLeaf(out, std::move(look), drawingContent(d->asset()), m, c, a);
    } else if (auto* s = dynamic_cast<const rt::Shape*>(&o)) {
        if (s->commands().empty()) return;
        addLeaf(out, std::move(look), shapeContent(s->commands()), m, c, a);
    } else if (auto* t = dynamic_cast<const rt::TextField*>(&o)) {
        addLeaf(out, std::move(look),
                textContent(t->text(), t->format(), t->language(), t->width(), t->height()), m, c,
                a);
    } else if (auto* b = dynamic_cast<const rt::Bitmap*>(&o)) {
        addLeaf(out, std::move(look), bitmapContent(b->png()), m, c, a);
    }
}

}  // namespace

Warmer::Warmer(std::shared_ptr<RasterCache> cache) : cache_(std::move(cache)) {
    const unsigned cores = usableCores();
    const unsigned workers = std::clamp(cores > 1 ? cores - 1 : 1, 1u, kMaxWorkers);
    for (unsigned i = 0; i < workers; ++i)
        threads_.emplace_back([this](std::stop_token st) { run(st); });
}

Warmer::~Warmer() {
    for (auto& t : threads_) t.request_stop();
    wake_.notify_all();
    threads_.clear();
}

void Warmer::submit(std::vector<Job> jobs) {
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& j : jobs) jobs_.push_back(std::move(j));
    }
    wake_.notify_all();
}

void Warmer::run(std::stop_token stop) {
    runInBackground();
    for (;;) {
        Job job;
        std::optional<FramePlan> plan;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return !jobs_.empty() || !plans_.empty(); })) return;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else {
                plan = std::move(plans_.front());
                plans_.pop_front();
            }
            ++working_;
        }
        if (plan)
            expand(*plan);
        else
            cache_->prepare(job.key, job.look, job.keep);
        std::lock_guard lock(mutex_);
        --working_;
        if (jobs_.empty() && plans_.empty() && working_ == 0) idle_.notify_all();
    }
}

void Warmer::expand(const FramePlan& plan) {
    std::vector<Job> jobs =
        jobsForFrame(*plan.lib, *plan.symbol, plan.frame, plan.toScreen, plan.color, plan.language);
    // Whether a look is on disk already prepare() finds out. Those held
    // already and wanted in memory count as used now, so that the budget
    // lets older ones go first.
    std::erase_if(jobs, [&](const Job& j) {
        return plan.keep == RasterCache::Keep::Memory ? cache_->touch(j.key)
                                                      : cache_->contains(j.key);
    });
    for (Job& j : jobs) j.keep = plan.keep;
    submit(std::move(jobs));
}

void Warmer::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && plans_.empty() && working_ == 0; });
}

std::size_t Warmer::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + plans_.size() + std::size_t(working_);
}

std::vector<Warmer::Job> Warmer::jobsForTree(const rt::DisplayObject& root,
                                             const rt::Matrix& parentToScreen,
                                             const rt::ColorTransform& parentColor) {
    std::vector<Job> out;
    treeJobs(root, parentToScreen, parentColor, 1, out);
    return out;
}

std::vector<Warmer::Job> Warmer::jobsForFrame(const rt::Library& lib, const rt::SymbolDef& symbol,
                                              int frame, const rt::Matrix& toScreen,
                                              const rt::ColorTransform& color,
                                              const std::string& language) {
    std::vector<Job> out;
    placements(lib, symbol, frame, false, toScreen, color, 1, language, 0, out);
    return out;
}

void Warmer::warmAround(rt::Player& player, int outW, int outH) {
    rt::Stage& stage = player.stage();
    if (stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    const rt::Matrix fit{double(outW) / stage.stageWidth(),  0, 0,
                         double(outH) / stage.stageHeight(), 0, 0};
    std::vector<FramePlan> plans;
    for (const auto& child : stage.children()) around(player, *child, fit, {}, plans);
    // Clips gone from the stage a while ago.
    std::erase_if(shown_, [&](const auto& e) {
        return player.frameCount() - e.second.seen >= kRewarmFrames;
    });
    if (plans.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& p : plans) plans_.push_back(std::move(p));
    }
    wake_.notify_all();
}

void Warmer::around(rt::Player& player, const rt::DisplayObject& o, const rt::Matrix& parent,
                    const rt::ColorTransform& ct, std::vector<FramePlan>& out) {
    if (!o.visible()) return;
    auto* box = const_cast<rt::DisplayObject&>(o).asContainer();
    if (!box) return;
    const rt::Matrix m = parent * o.localMatrix();
    const rt::ColorTransform c =
        o.colorTransform().isIdentity() ? ct : ct.concat(o.colorTransform());
    if (auto* clip = dynamic_cast<const rt::MovieClip*>(&o);
        clip && clip->symbol() && !clip->isPlaying() && clip->library()) {
        const rt::SymbolDef& sym = *clip->symbol();
        auto plan = [&](int frame, RasterCache::Keep keep) {
            out.push_back({clip->library(), &sym, frame, m, c, player.language(), keep});
        };
        auto consider = [&](int frame, RasterCache::Keep keep) {
            if (frame < 1 || frame > sym.totalFrames || frame == clip->currentFrame()) return;
            KeyHash k;
            k.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&sym)));
            k.add(std::uint64_t(frame));
            k.add(rasterScale(axisScale(m.a, m.b), true));
            k.add(rasterScale(axisScale(m.c, m.d), true));
            k.add(player.language());
            k.add(std::uint64_t(keep));  // one warmed to disk may be wanted in memory later
            auto it = warmed_.find(k.value());
            if (it != warmed_.end() && player.frameCount() - it->second < kRewarmFrames) return;
            warmed_[k.value()] = player.frameCount();
            plan(frame, keep);
        };
        // The frames next to this one and the one it came from (the menu,
        // while a story's pages show: a child goes back to it from any
        // page); then every screen the clip can show further off: its
        // labelled frames and those it stops on.
        const int here = clip->currentFrame();
        auto next = [&](int frame) { return frame == here + 1 || frame == here - 1; };
        Shown& shown = shown_[clip];
        if (shown.symbol != &sym) shown = {&sym};  // another clip where a gone one was
        shown.seen = player.frameCount();
        if (shown.now != here) {
            shown.before = shown.now;
            shown.now = here;
            ++turns_;
        }
        consider(here + 1, RasterCache::Keep::Memory);
        consider(here - 1, RasterCache::Keep::Memory);
        const bool cameFromFar =
            shown.before >= 1 && shown.before <= sym.totalFrames && !next(shown.before);
        // Warmed again after each turn on the stage, so that it stays among
        // the rasters used last while the pages change.
        if (cameFromFar && shown.warmedAt != turns_) {
            shown.warmedAt = turns_;
            plan(shown.before, RasterCache::Keep::Memory);
        }
        auto far = [&](int frame) {
            if (!next(frame) && !(cameFromFar && frame == shown.before))
                consider(frame, RasterCache::Keep::Disk);
        };
        for (const auto& [label, frame] : sym.labels) far(frame);
        for (int frame : sym.stops) far(frame);
    }
    for (const auto& child : box->children()) around(player, *child, m, c, out);
}

}  // namespace render
