// Makes the picture packs of the device build: for each output size, every
// drawing and text the book can show, rasterised at the scales it shows
// them, in one file (render/pack.h).
//
//   fumbo_pack --out DIR [--size WxH]... [--assets DIR] [--frames N]
//
// What goes in, for each size:
// - what the book draws while it is played: every screen entered in each
//   language, left to play and every hotspot touched (the scales that code
//   gives, beside the artwork's);
// - every placement of every symbol of the artwork (and of the separately
//   packaged quit dialog), followed down from the main timeline and from
//   each symbol on its own, at each of its keyframes as a picture holding
//   still is drawn, and at each frame of a tween as a moving one is;
// - each drawing at scale 1 (input hits drawings where they are painted);
// - the parental gate's questions and answers in its text fields.
// Prints, per pack, its pictures, raw and packed size. Exit status 0 when
// every pack is written, 1 when one is not, 2 for wrong arguments.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "promotion/build_settings.h"
#include "render/pack.h"
#include "render/pictures.h"
#include "render/snapshot.h"
#include "render/source_art.h"
#include "runtime/artwork.h"
#include "tools/monkey/book_session.h"

namespace {

namespace fs = std::filesystem;

// Frames each screen is left to play, before and after its hotspots are
// touched: long enough for entrance animations and the answers to a touch.
constexpr long kDefaultFrames = 90;
// How deep nested symbols are followed, and how finely a turn or scale is
// told apart when the same symbol is reached twice.
constexpr int kMaxDepth = 10;
constexpr double kQuantum = 4096;

// The gate's text fields, which the promotion fills in from its table.
const std::set<std::string> kGateFields = {"questionTxt", "opt1Txt", "opt2Txt", "opt3Txt"};

struct Size {
    int width = 0, height = 0;
};

// Looks to draw, once each by name and scale.
class Wanted {
  public:
    void add(render::Look look) {
        if (!(look.scaleX > 0 && look.scaleY > 0)) return;
        const std::string name = render::pictureName(look);
        if (name.empty()) return;
        std::lock_guard lock(mutex_);
        looks_.try_emplace({name, look.scaleX, look.scaleY}, std::move(look));
    }
    std::vector<std::pair<std::string, render::Look>> take() {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<std::string, render::Look>> out;
        for (auto& [key, look] : looks_) out.emplace_back(std::get<0>(key), std::move(look));
        looks_.clear();
        return out;
    }

  private:
    std::mutex mutex_;
    std::map<std::tuple<std::string, double, double>, render::Look> looks_;
};

// The look of a leaf placed by m as the renderer draws it: holding still
// (exact scale; a turned one drawn plain at its axes' scales, then turned)
// or moving (the scale's bucket).
void addPlanned(Wanted& wanted, const render::Look& base, const rt::Matrix& m, bool steady) {
    const render::LeafPlan plan = render::planLeaf(1, m, {}, 1, base.filters, steady, true);
    if (!(plan.sx > 0 && plan.sy > 0)) return;
    render::Look look = base;
    look.filters.clear();
    look.turn.reset();
    if (plan.turn) {
        look.scaleX = std::hypot(plan.turn->a, plan.turn->b);
        look.scaleY = std::hypot(plan.turn->c, plan.turn->d);
    } else {
        look.scaleX = plan.sx;
        look.scaleY = plan.sy;
    }
    wanted.add(std::move(look));
}

class ArtworkWalk {
  public:
    ArtworkWalk(const rt::Library& lib, Wanted& wanted, std::vector<std::string> languages)
        : lib_(lib), wanted_(wanted), languages_(std::move(languages)) {}

    void symbol(const rt::SymbolDef& sym, const rt::Matrix& toScreen, int depth = 0) {
        if (depth > kMaxDepth) return;
        auto q = [](double v) { return std::llround(v * kQuantum); };
        if (!seen_.insert({sym.name, q(toScreen.a), q(toScreen.b), q(toScreen.c), q(toScreen.d)})
                 .second)
            return;
        for (const rt::Placement& p : sym.placements) placement(p, toScreen, depth);
    }

  private:
    void placement(const rt::Placement& p, const rt::Matrix& toScreen, int depth) {
        // Keyframes: states a child holds still at (and where tweens start
        // and end); tweened spans: every frame, as a moving child.
        std::set<int> keyFrames{p.from};
        std::set<int> moving;
        for (std::size_t i = 0; i < p.keys.size(); ++i) {
            keyFrames.insert(p.keys[i].frame);
            if (p.keys[i].tween || p.motion) {
                const int end = i + 1 < p.keys.size() ? p.keys[i + 1].frame : p.to;
                for (int f = p.keys[i].frame + 1; f < end; ++f) moving.insert(f);
            }
        }
        auto matrixAt = [&](int frame) {
            const rt::PlacedState s = rt::stateAt(p, frame);
            return toScreen * rt::Matrix::compose(s.x, s.y, s.scaleX, s.scaleY, s.rotation);
        };
        if (p.kind == rt::Placement::Kind::Symbol) {
            if (const rt::SymbolDef* nested = lib_.find(p.symbol))
                for (int f : keyFrames) symbol(*nested, matrixAt(f), depth + 1);
            return;
        }
        std::vector<render::Look> looks = leafLooks(p);
        for (const render::Look& look : looks) {
            // A keyframe's state as drawn holding still, and as drawn by a
            // page that moves the child from there.
            for (int f : keyFrames) {
                addPlanned(wanted_, look, matrixAt(f), true);
                addPlanned(wanted_, look, matrixAt(f), false);
            }
            // A tween's frames as drawn moving, and as the first frame drawn
            // of a child arriving mid-tween (drawn as it is shown then).
            for (int f : moving) {
                addPlanned(wanted_, look, matrixAt(f), false);
                addPlanned(wanted_, look, matrixAt(f), true);
            }
        }
    }

    std::vector<render::Look> leafLooks(const rt::Placement& p) const {
        std::vector<render::Look> out;
        if (p.kind == rt::Placement::Kind::Drawing && p.drawing) {
            render::Look look;
            look.kind = render::Look::Kind::Drawing;
            look.drawing = p.drawing;
            out.push_back(std::move(look));
        } else if (p.kind == rt::Placement::Kind::Text) {
            for (const std::string& lang : languages_)
                out.push_back(render::placedTextLook(lib_, p.text, lang));
            if (kGateFields.contains(p.name)) {
                for (const auto& q : promotion::BuildSettings::questions) {
                    std::vector<std::string> texts{std::string(q.text)};
                    for (auto a : q.answers) texts.emplace_back(a);
                    for (const std::string& t : texts) {
                        render::Look look = render::placedTextLook(lib_, p.text, "en");
                        look.text = t;
                        out.push_back(std::move(look));
                    }
                }
            }
        }
        return out;
    }

    const rt::Library& lib_;
    Wanted& wanted_;
    std::vector<std::string> languages_;
    std::set<std::tuple<std::string, long long, long long, long long, long long>> seen_;
};

// Plays the book at an output size in one language, keeping what it draws.
void playBook(const Size& size, const std::string& language, long frames) {
    monkey::SessionOptions options;
    options.language = language;
    options.realSoundLengths = false;
    options.soundMs = 300;
    monkey::BookSession book(options);
    render::Snapshot snap(size.width, size.height, std::make_shared<render::RasterCache>());
    auto play = [&](long n) {
        for (long i = 0; i < n; ++i) {
            book.frames(1);
            snap.draw(book.player().stage());
        }
    };
    play(frames);
    book.waitForMenu();
    play(frames);
    book.walkEveryScreen(book.census(), 0, [&] {
        play(frames);
        book.tapHotspots();
        play(frames);
    });
}

bool makePack(const Size& size, const fs::path& out, long frames) {
    const fs::path assets = monkey::BookSession::bookAssets();
    const auto lib = rt::loadLibrary(assets / "artwork");
    const auto quit = rt::loadLibraryFile(assets / "quit-50fps" / "quit-50fps.json");
    std::vector<std::string> languages;
    for (const auto& [lang, table] : lib->texts) languages.push_back(lang);

    render::PackWriter writer(size.width, size.height);
    // A picture, and for a drawing the file it was drawn from.
    auto keep = [&](const std::string& name, const render::Look& look, const render::Raster& r) {
        writer.add(name, r);
        if (look.kind == render::Look::Kind::Drawing && look.drawing)
            writer.addSource(name, render::drawingFileHash(*look.drawing));
    };
    std::mutex drawnMutex;
    std::set<std::tuple<std::string, double, double>> drawn;
    render::watchPictures([&](const render::Look& look, const render::Raster& r) {
        const std::string name = render::pictureName(look);
        {
            std::lock_guard lock(drawnMutex);
            if (!drawn.insert({name, r.scaleX, r.scaleY}).second) return;
        }
        keep(name, look, r);
    });
    for (const std::string& lang : languages) playBook(size, lang, frames);
    render::watchPictures({});
    const std::size_t played = writer.count();

    // The artwork's own placements, and every drawing at scale 1.
    Wanted wanted;
    const rt::Matrix fit{double(size.width) / lib->stage.width,   0, 0,
                         double(size.height) / lib->stage.height, 0, 0};
    for (const auto* l : {lib.get(), quit.get()}) {
        ArtworkWalk walk(*l, wanted, languages);
        if (const rt::SymbolDef* root = l->find(l->root)) walk.symbol(*root, fit);
        for (const auto& [name, sym] : l->symbols) walk.symbol(*sym, fit);
        for (const auto& [id, drawing] : l->drawings) {
            render::Look look;
            look.kind = render::Look::Kind::Drawing;
            look.drawing = drawing;
            wanted.add(look);
        }
    }
    std::vector<std::pair<std::string, render::Look>> todo;
    for (auto& [name, look] : wanted.take())
        if (!drawn.contains({name, look.scaleX, look.scaleY})) todo.emplace_back(name, look);
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> workers;
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            workers.emplace_back([&] {
                for (std::size_t k; (k = next++) < todo.size();)
                    keep(todo[k].first, todo[k].second, render::drawFromSource(todo[k].second));
            });
    }

    std::string why;
    if (!writer.write(out, &why)) {
        std::cerr << "fumbo_pack: " << why << "\n";
        return false;
    }
    std::error_code ec;
    const auto bytes = fs::file_size(out, ec);
    std::cout << out.string() << ": " << writer.count() << " pictures (" << played
              << " as the book drew them, " << todo.size() << " more from the artwork), "
              << writer.rawBytes() / (1 << 20) << " MB raw, " << (ec ? 0 : bytes) / 1024
              << " KB packed\n";
    return true;
}

std::optional<Size> parseSize(const std::string& s) {
    Size size;
    char x = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &size.width, &x, &size.height) != 3 || x != 'x' ||
        size.width <= 0 || size.height <= 0 || size.width > 8192 || size.height > 8192)
        return std::nullopt;
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out;
    std::vector<Size> sizes;
    long frames = kDefaultFrames;
    auto usage = [] {
        std::cerr << "usage: fumbo_pack --out DIR [--size WxH]... [--frames N]\n";
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string v = argv[++i];
        if (a == "--out") {
            out = v;
        } else if (a == "--size") {
            auto s = parseSize(v);
            if (!s) return usage();
            sizes.push_back(*s);
        } else if (a == "--frames") {
            frames = std::atol(v.c_str());
            if (frames < 0) return usage();
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();
    if (sizes.empty()) sizes.push_back({1280, 800});
    std::error_code ec;
    fs::create_directories(out, ec);
    bool ok = true;
    for (const Size& s : sizes) {
        try {
            ok = makePack(s, out / render::packName(s.width, s.height), frames) && ok;
        } catch (const std::exception& e) {
            std::cerr << "fumbo_pack: " << e.what() << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
