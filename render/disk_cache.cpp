#include "render/disk_cache.h"

#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "render/parallel.h"

namespace render {

namespace fs = std::filesystem;

namespace {

// Raised whenever rasterising or this file's layout changes, so that files
// drawn by an older build are never read.
constexpr std::uint32_t kFormat = 2;
constexpr char kMagic[4] = {'F', 'R', 'Z', '1'};
// Fast compression: the pictures are mostly flat colour, which even the
// fastest level packs some forty times.
constexpr int kLevel = 1;
// Largest side a stored raster may claim (a corrupt file claims anything).
constexpr int kMaxSide = 8192;
// Largest file read back: the compressed bound of the largest raster.
constexpr std::streamoff kMaxFileBytes = std::streamoff(kMaxSide) * kMaxSide * 4 + (1 << 20);

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

std::uint64_t fnv(const char* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ std::uint8_t(p[i])) * 0x100000001b3ull;
    return h;
}

template <class T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool take(const std::string& in, std::size_t& at, T& v) {
    if (at + sizeof v > in.size()) return false;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

DiskCache::DiskCache(fs::path dir, std::size_t budget) : dir_(std::move(dir)), budget_(budget) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    ok_ = fs::is_directory(dir_, ec);
    if (!ok_) return;
    std::lock_guard lock(mutex_);
    for (const auto& e : fs::directory_iterator(dir_, ec))
        if (e.path().extension() == ".zr") bytes_ += e.file_size(ec);
    trimLocked();
    writer_ = std::jthread([this](std::stop_token st) { run(st); });
}

DiskCache::~DiskCache() {
    flush();
    writer_.request_stop();
    wake_.notify_all();
}

void DiskCache::store(std::uint64_t key, const Look& look, std::shared_ptr<const Raster> r) {
    if (!ok_ || !keeps(look) || !r || r->empty()) return;
    fs::path file = fileOf(key, look);
    {
        std::lock_guard lock(mutex_);
        queuedBytes_ += r->bytes();
        queue_.push_back({std::move(file), key, std::move(r)});
    }
    wake_.notify_one();
}

void DiskCache::flush() {
    std::unique_lock lock(mutex_);
    written_all_.wait(lock, [&] { return idleLocked(); });
}

void DiskCache::waitForRoom() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queuedBytes_ <= kMaxQueuedBytes / 2; });
}

void DiskCache::run(std::stop_token stop) {
    // Compressing takes the time the book's own threads leave, so that on
    // one core it takes next to nothing of a page turn's or a frame's.
    runInBackground();
    for (;;) {
        Pending p;
        std::vector<fs::path> touched;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return !queue_.empty() || !touched_.empty(); }))
                return;
            touched.swap(touched_);
            busy_ = true;
            if (!queue_.empty()) {
                p = std::move(queue_.front());
                queue_.pop_front();
                queuedBytes_ -= p.raster->bytes();
                current_ = p;
            }
        }
        // Read back just now: the last to go when the folder is trimmed.
        std::error_code ec;
        for (const fs::path& file : touched)
            fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
        if (p.raster) write(p.file, p.key, *p.raster);
        // Let go before saying so: once written, the raster may be only
        // the raster cache's (whose memory it then reuses).
        p = {};
        std::lock_guard lock(mutex_);
        current_ = {};
        busy_ = false;
        room_.notify_all();
        if (idleLocked()) written_all_.notify_all();
    }
}

bool DiskCache::keeps(const Look& look) {
    return look.kind == Look::Kind::Drawing || look.kind == Look::Kind::Text;
}

std::uint64_t DiskCache::fileHash(const rt::DrawingAsset& drawing) {
    // Read through the files the drawing came from (a package has no
    // times: its files do not change while the book runs).
    const rt::Files& source = drawing.files ? *drawing.files : *rt::diskFiles();
    const std::string& path = drawing.path;
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    const auto size = source.size(path).value_or(0);
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        if (it != files_.end() && it->second.time == time && it->second.size == size)
            return it->second.hash;
    }
    const std::string bytes = source.read(path).value_or(std::string());
    const std::uint64_t hash = fnv(bytes.data(), bytes.size());
    std::lock_guard lock(mutex_);
    files_[path] = {time, size, hash};
    return hash;
}

fs::path DiskCache::fileOf(std::uint64_t key, const Look& look) {
    // The look key names a drawing by its file; the file's bytes say what
    // it draws.
    std::uint64_t id = mix(key ^ kFormat);
    if (look.kind == Look::Kind::Drawing && look.drawing) id = mix(id ^ fileHash(*look.drawing));
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.zr", static_cast<unsigned long long>(id));
    return dir_ / name;
}

std::shared_ptr<const Raster> DiskCache::queuedLocked(std::uint64_t key) const {
    if (current_.raster && current_.key == key) return current_.raster;
    for (const Pending& p : queue_)
        if (p.key == key) return p.raster;
    return nullptr;
}

bool DiskCache::has(std::uint64_t key, const Look& look) {
    if (!ok_ || !keeps(look)) return false;
    {
        std::lock_guard lock(mutex_);
        if (queuedLocked(key)) return true;
    }
    std::error_code ec;
    return fs::exists(fileOf(key, look), ec);
}

std::optional<Raster> DiskCache::load(std::uint64_t key, const Look& look,
                                      const PixelSource& memory) {
    if (!ok_ || !keeps(look)) return std::nullopt;
    {
        // Not written yet: a copy of what waits to be.
        std::lock_guard lock(mutex_);
        if (auto queued = queuedLocked(key)) return *queued;
    }
    const fs::path file = fileOf(key, look);
    // Read whole at once (through a stream iterator, a byte at a time, a
    // background's 200 KB took a millisecond).
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFileBytes) return std::nullopt;
    std::string data(std::size_t(size), '\0');
    in.seekg(0);
    if (!in.read(data.data(), size)) return std::nullopt;
    std::size_t at = 0;
    char magic[4];
    std::uint32_t format = 0;
    std::uint64_t storedKey = 0;
    std::int32_t w = 0, h = 0;
    std::uint8_t turned = 0;
    Raster r;
    rt::Matrix m;
    std::uint64_t packed = 0;
    bool good = take(data, at, magic) && std::memcmp(magic, kMagic, 4) == 0 &&
                take(data, at, format) && format == kFormat && take(data, at, storedKey) &&
                storedKey == key && take(data, at, w) && take(data, at, h) && w > 0 && h > 0 &&
                w <= kMaxSide && h <= kMaxSide && take(data, at, r.originX) &&
                take(data, at, r.originY) && take(data, at, r.scaleX) && take(data, at, r.scaleY) &&
                take(data, at, turned) && take(data, at, m.a) && take(data, at, m.b) &&
                take(data, at, m.c) && take(data, at, m.d) && take(data, at, m.tx) &&
                take(data, at, m.ty);
    // The tiles' kinds as the picture was drawn, or none: classified here.
    if (good) r.tiles.reset(w, h);
    std::uint32_t kinds = 0;
    good = good && take(data, at, kinds) &&
           (kinds == 0 || (kinds == r.tiles.kinds.size() && at + kinds <= data.size()));
    if (good && kinds > 0) {
        std::memcpy(r.tiles.kinds.data(), data.data() + at, kinds);
        at += kinds;
        good = std::all_of(r.tiles.kinds.begin(), r.tiles.kinds.end(),
                           [](std::uint8_t k) { return k <= Tiles::Mixed; });
    }
    good = good && take(data, at, packed) && packed == data.size() - at;
    if (!good) return std::nullopt;
    r.width = w;
    r.height = h;
    if (turned) r.turned = m;
    const std::size_t count = std::size_t(w) * std::size_t(h);
    r.pixels = roomFor(count, memory);
    r.pixels.resize(count);
    const auto n = decompressor_.decompress(r.pixels.data(), r.bytes(), data.data() + at, packed);
    const bool whole = n && *n == r.bytes();
    if (whole) {
        std::lock_guard lock(mutex_);
        touched_.push_back(file);
    }
    if (!whole) return std::nullopt;
    wake_.notify_one();
    if (kinds == 0) r.tiles.classify(r.pixels.data(), w, 0, 0, w, h);
    return r;
}

void DiskCache::write(const fs::path& file, std::uint64_t key, const Raster& r) {
    std::string header;
    header.append(kMagic, 4);
    put(header, kFormat);
    put(header, key);
    put(header, std::int32_t(r.width));
    put(header, std::int32_t(r.height));
    put(header, r.originX);
    put(header, r.originY);
    put(header, r.scaleX);
    put(header, r.scaleY);
    const rt::Matrix m = r.turned.value_or(rt::Matrix{});
    put(header, std::uint8_t(r.turned ? 1 : 0));
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) put(header, v);
    // Stored, the kinds spare the reader a pass over every pixel.
    const bool kinds = r.tiles.fits(r.width, r.height);
    put(header, std::uint32_t(kinds ? r.tiles.kinds.size() : 0));
    if (kinds) header.append(r.tiles.kinds.begin(), r.tiles.kinds.end());
    // One buffer for every file, grown and never shrunk or cleared: a fresh
    // one a picture faulted in megabytes of new pages on this thread, and
    // handing them back stalled the threads drawing the page beside it.
    const std::size_t start = header.size() + sizeof(std::uint64_t);
    const std::size_t need = start + ZSTD_compressBound(r.bytes());
    if (outSize_ < need) {
        out_ = std::make_unique_for_overwrite<char[]>(need);
        outSize_ = need;
    }
    const std::size_t n =
        ZSTD_compress(out_.get() + start, need - start, r.pixels.data(), r.bytes(), kLevel);
    if (ZSTD_isError(n)) return;
    std::memcpy(out_.get(), header.data(), header.size());
    const std::uint64_t packed = n;
    std::memcpy(out_.get() + header.size(), &packed, sizeof packed);
    const std::size_t size = start + n;
    // Written aside, then renamed: a reader never sees half a file.
    std::uint64_t serial;
    {
        std::lock_guard lock(mutex_);
        serial = ++written_;
    }
    const fs::path temp =
        dir_ / ("tmp-" + std::to_string(serial) + "-" +
                std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    {
        std::ofstream f(temp, std::ios::binary);
        f.write(out_.get(), std::streamsize(size));
        if (!f) {
            std::error_code ec;
            fs::remove(temp, ec);
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return;
    }
    std::lock_guard lock(mutex_);
    bytes_ += size;
    if (bytes_ > budget_) trimLocked();
}

std::size_t DiskCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void DiskCache::trimLocked() {
    if (bytes_ <= budget_) return;
    // Used longest ago first, down to three quarters of the budget.
    struct File {
        fs::file_time_type time;
        fs::path path;
        std::uintmax_t size;
    };
    std::vector<File> files;
    std::error_code ec;
    std::size_t total = 0;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        if (e.path().extension() != ".zr") continue;
        files.push_back({e.last_write_time(ec), e.path(), e.file_size(ec)});
        total += files.back().size;
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.time < b.time; });
    for (const File& f : files) {
        if (total <= budget_ / 4 * 3) break;
        if (fs::remove(f.path, ec)) total -= f.size;
    }
    bytes_ = total;
}

}  // namespace render
