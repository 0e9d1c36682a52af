/*
 * Turns rasters into one pack file and reads them back by look. Writing gathers compressed
 * pictures in memory under a mutex, then lays out header, pictures and index in one pass, so the
 * adding must be done before write(). Opening checks the index in full and builds a table from
 * name hash to entries, sorted by scale; find() depends on that order to choose a picture to
 * rescale. pictureName() is the link between the two sides: a picture is found only under the name
 * it was added with. After open() a pack's entries no longer change, and the mutex guards just its
 * counters.
 */
#include "render/pack.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "render/blit.h"

namespace render {

namespace {

constexpr char kMagic[8] = {'F', 'U', 'M', 'B', 'O', 'P', 'K', '1'};
constexpr std::uint32_t kVersion = 3;  // 2: the drawings' file hashes; 3: tile kinds
// The magic, four 32-bit fields (version, width, height, picture count) and two 64-bit ones (where
// the index starts, its unpacked size): 40 bytes. The first picture starts right after, so write()
// and open() must both change when a field is added.
constexpr std::size_t kHeaderBytes = 8 + 4 * 4 + 8 * 2;
// zstd level of the pictures: made once at build time, read on every start.
constexpr int kLevel = 9;
// What a reader accepts before allocating: bounds no real pack comes near.
constexpr std::size_t kMaxIndexBytes = std::size_t(64) << 20;
constexpr int kMaxSide = 8192;

// Little-endian writing and reading of the index.
void putU32(std::string& out, std::uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void putF64(std::string& out, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    putU64(out, u);
}

// Reads the fields back in the order they were put. A read past the end returns zero or an empty
// string, leaves the position alone and clears ok, which nothing sets again, so a caller may read
// a run of fields and test ok once. It refers to the string without copying it, so the string must
// outlive it.
struct Reader {
    const std::string& s;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t u(int bytes) {
        if (at + std::size_t(bytes) > s.size()) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        // The cast to an unsigned byte comes first: where char is signed, 0xff would otherwise
        // widen to all ones and spoil the higher bytes.
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(std::uint8_t(s[at + i])) << (8 * i);
        at += std::size_t(bytes);
        return v;
    }
    double f64() {
        const std::uint64_t v = u(8);
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    std::string str(std::size_t n) {
        // Checked before the copy, so a damaged length allocates nothing.
        if (at + n > s.size()) {
            ok = false;
            return {};
        }
        std::string out = s.substr(at, n);
        at += n;
        return out;
    }
};

// Seventeen significant digits tell any two different doubles apart, so two sizes share a name
// only when they are equal. 640 stays "640", while 0.1 becomes "0.10000000000000001".
std::string number(double v) {
    std::ostringstream o;
    o.precision(17);
    o << v;
    return o.str();
}

}  // namespace

// The scale is left out on purpose of the lookup: the same picture at several scales has one name,
// and find() picks among them. A drawing look without a drawing, or a look of another kind, gives
// an empty name.
std::string pictureName(const Look& look) {
    std::ostringstream o;
    if (look.kind == Look::Kind::Drawing) {
        if (!look.drawing) return {};
        // The artwork folder the drawing belongs to ("artwork", "quit-50fps")
        // and its id there: separately packaged artwork may reuse an id.
        const rt::DrawingAsset& d = *look.drawing;
        // With path "data/artwork/drawings/7.svg" and id "7.svg", cutting the id leaves
        // "data/artwork/drawings/". The first parent_path() only drops the final slash, the second
        // gives "data/artwork", and its filename is "artwork". When the path does not end in the
        // id, the folder stays empty.
        std::filesystem::path folder;
        if (d.path.size() > d.id.size() &&
            d.path.compare(d.path.size() - d.id.size(), d.id.size(), d.id) == 0)
            folder = std::filesystem::path(d.path.substr(0, d.path.size() - d.id.size()))
                         .parent_path()   // .../artwork/drawings
                         .parent_path();  // .../artwork
        o << "drawing " << folder.filename().string() << "/" << d.id << " " << number(d.width)
          << "x" << number(d.height);
    } else if (look.kind == Look::Kind::Text) {
        const rt::TextFormat& f = look.format;
        o << "text " << look.language << " " << number(look.width) << "x" << number(look.height)
          << " font=" << f.font << " size=" << number(f.size) << " colour=" << f.color
          << " bold=" << f.bold << " align=" << int(f.align) << " " << look.text;
    }
    return o.str();
}

std::uint64_t pictureId(const std::string& name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Taken as unsigned char, so that bytes from 0x80 up, as in accented text, hash alike whether
    // or not char is signed. The ids are not stored in the pack; open() works them out from the
    // names.
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t drawingFileHash(const rt::DrawingAsset& drawing) {
    const rt::Files& files = drawing.files ? *drawing.files : *rt::diskFiles();
    const auto bytes = files.read(drawing.path);
    // An empty file hashes to the starting value of pictureId(), not to 0, so it is not mistaken
    // for one that cannot be read.
    return bytes ? pictureId(*bytes) : 0;
}

// --- writing ---

void PackWriter::add(const std::string& name, const Raster& r) {
    // Classifying and compressing happen before the lock is taken, so several threads can do this
    // slow part at once and wait for each other only to insert.
    Item item;
    item.entry.name = name;
    item.entry.scaleX = r.scaleX;
    item.entry.scaleY = r.scaleY;
    item.entry.width = r.width;
    item.entry.height = r.height;
    item.entry.originX = r.originX;
    item.entry.originY = r.originY;
    // Tile kinds the raster already carries are reused when they match its size; otherwise they
    // are worked out here, once, to spare the reader.
    if (r.tiles.fits(r.width, r.height)) {
        item.entry.tiles = r.tiles.kinds;
    } else if (!r.empty()) {
        Tiles t;
        t.reset(r.width, r.height);
        t.classify(r.pixels.data(), r.width, 0, 0, r.width, r.height);
        item.entry.tiles = std::move(t.kinds);
    }
    // An empty raster is still entered, with no bytes, so a reader can tell a picture with nothing
    // in it from one the pack lacks.
    if (!r.empty()) {
        // The bound is zstd's worst case for this input; the string is cut to the real length
        // afterwards.
        item.bytes.resize(ZSTD_compressBound(r.bytes()));
        const std::size_t n =
            ZSTD_compress(item.bytes.data(), item.bytes.size(), r.pixels.data(), r.bytes(), kLevel);
        if (ZSTD_isError(n)) return;
        item.bytes.resize(n);
    }
    std::lock_guard lock(mutex_);
    // The scale is part of the key, so one name may have several entries. When the key is already
    // there try_emplace changes nothing, and the raw size is not counted twice.
    auto [it, fresh] = items_.try_emplace({name, r.scaleX, r.scaleY}, std::move(item));
    if (fresh) raw_ += r.bytes();
}

void PackWriter::addSource(const std::string& name, std::uint64_t fileHash) {
    std::lock_guard lock(mutex_);
    sources_.try_emplace(name, fileHash);
}

std::size_t PackWriter::count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

std::size_t PackWriter::rawBytes() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

bool PackWriter::write(const std::filesystem::path& file, std::string* why) const {
    // Held to the end: the pictures are walked twice, first for their offsets and later for their
    // bytes, and both walks must see the same map.
    std::lock_guard lock(mutex_);
    std::string index;
    // Offsets are summed in map order, which must be the order the bytes are written in below.
    // With pictures of 100 and 60 bytes, the first lies at 40, the second at 140, and the index
    // starts at 200.
    std::uint64_t offset = kHeaderBytes;
    for (const auto& [key, item] : items_) {
        const PackEntry& e = item.entry;
        // open() reads these fields in just this order and with these widths; a change here needs
        // the same change there and a new kVersion.
        putU32(index, std::uint32_t(e.name.size()));
        index += e.name;
        putF64(index, e.scaleX);
        putF64(index, e.scaleY);
        putU32(index, std::uint32_t(e.width));
        putU32(index, std::uint32_t(e.height));
        putF64(index, e.originX);
        putF64(index, e.originY);
        putU64(index, offset);
        putU32(index, std::uint32_t(item.bytes.size()));
        putU32(index, std::uint32_t(e.tiles.size()));
        index.append(e.tiles.begin(), e.tiles.end());
        offset += item.bytes.size();
    }
    putU32(index, std::uint32_t(sources_.size()));
    for (const auto& [name, hash] : sources_) {
        putU32(index, std::uint32_t(name.size()));
        index += name;
        putU64(index, hash);
    }
    std::string packedIndex(ZSTD_compressBound(index.size()), '\0');
    const std::size_t n =
        ZSTD_compress(packedIndex.data(), packedIndex.size(), index.data(), index.size(), kLevel);
    if (ZSTD_isError(n)) {
        if (why) *why = "cannot compress the index";
        return false;
    }
    packedIndex.resize(n);

    std::string header(kMagic, 8);
    putU32(header, kVersion);
    putU32(header, std::uint32_t(width_));
    putU32(header, std::uint32_t(height_));
    putU32(header, std::uint32_t(items_.size()));
    // After the loop the offset is the end of the last picture, hence the start of the index. Its
    // compressed size is not stored, as it runs to the end of the file.
    putU64(header, offset);
    putU64(header, index.size());

    // Written beside the target and renamed once complete, so that a failed write leaves an
    // earlier pack in place. The inner block closes the stream before the rename.
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(header.data(), std::streamsize(header.size()));
        for (const auto& [key, item] : items_)
            out.write(item.bytes.data(), std::streamsize(item.bytes.size()));
        out.write(packedIndex.data(), std::streamsize(packedIndex.size()));
        if (!out) {
            if (why) *why = "cannot write " + part.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        if (why) *why = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// --- reading ---

std::shared_ptr<const PicturePack> PicturePack::open(std::shared_ptr<const rt::Files> files,
                                                     const std::filesystem::path& file,
                                                     std::string* why) {
    auto fail = [&](const std::string& reason) -> std::shared_ptr<const PicturePack> {
        if (why) *why = file.string() + ": " + reason;
        return nullptr;
    };
    if (!files) files = rt::diskFiles();
    const auto total = files->size(file);
    if (!total) return fail("no such file");
    const auto header = files->readRange(file, 0, kHeaderBytes);
    if (!header || header->size() != kHeaderBytes || header->compare(0, 8, kMagic, 8) != 0)
        return fail("not a picture pack");
    // Starts after the magic. The header's full length was checked above, so these reads cannot
    // run short and ok needs no test.
    Reader h{*header, 8};
    if (h.u(4) != kVersion) return fail("a picture pack of another version");
    std::shared_ptr<PicturePack> pack(new PicturePack);
    pack->files_ = files;
    pack->file_ = file;
    pack->width_ = int(h.u(4));
    pack->height_ = int(h.u(4));
    const std::uint64_t count = h.u(4);
    const std::uint64_t indexAt = h.u(8);
    const std::uint64_t indexSize = h.u(8);
    // An index start past the end of the file would make the subtraction below wrap round to a
    // huge length; the other bound limits what is allocated for the unpacked index.
    if (indexAt > *total || indexSize > kMaxIndexBytes) return fail("a damaged index");
    const auto packed = files->readRange(file, indexAt, std::size_t(*total - indexAt));
    if (!packed) return fail("cannot read the index");
    std::string index(indexSize, '\0');
    const std::size_t n =
        ZSTD_decompress(index.data(), index.size(), packed->data(), packed->size());
    if (ZSTD_isError(n) || n != indexSize) return fail("a damaged index");
    Reader r{index};
    // The count comes from the file, so no more than 1048576 entries are reserved up front; a
    // larger count would still work, the vector growing as entries are read.
    pack->entries_.reserve(std::size_t(std::min<std::uint64_t>(count, 1 << 20)));
    for (std::uint64_t i = 0; i < count && r.ok; ++i) {
        PackEntry e;
        e.name = r.str(std::size_t(r.u(4)));
        e.scaleX = r.f64();
        e.scaleY = r.f64();
        e.width = int(r.u(4));
        e.height = int(r.u(4));
        e.originX = r.f64();
        e.originY = r.f64();
        e.offset = r.u(8);
        e.size = std::uint32_t(r.u(4));
        const std::string kinds = r.str(std::size_t(r.u(4)));
        e.tiles.assign(kinds.begin(), kinds.end());
        Tiles fit;
        fit.reset(e.width, e.height);
        // No kinds at all is accepted, and read() then works them out from the pixels. If there
        // are some, their number must match the grid for this size.
        if (!e.tiles.empty() && (e.tiles.size() != fit.kinds.size() ||
                                 !std::all_of(e.tiles.begin(), e.tiles.end(),
                                              [](std::uint8_t k) { return k <= Tiles::Mixed; })))
            return fail("a damaged index");
        if (e.width < 0 || e.height < 0 || e.width > kMaxSide || e.height > kMaxSide ||
            e.offset + e.size > indexAt)
            return fail("a damaged index");
        pack->entries_.push_back(std::move(e));
    }
    const std::uint64_t sources = r.u(4);
    for (std::uint64_t i = 0; i < sources && r.ok; ++i) {
        std::string name = r.str(std::size_t(r.u(4)));
        const std::uint64_t hash = r.u(8);
        if (r.ok) pack->sources_.emplace(std::move(name), hash);
    }
    // The index must be used up exactly: bytes left over count as damage just as a short read
    // does.
    if (!r.ok || r.at != index.size()) return fail("a damaged index");
    for (std::size_t i = 0; i < pack->entries_.size(); ++i)
        pack->byId_[pictureId(pack->entries_[i].name)].push_back(i);
    // Ascending by the product of the two scales: 0.5x0.5 (0.25) comes before 1x1 (1) and 2x2 (4).
    // find() takes the first that is large enough and the last as the largest.
    for (auto& [id, list] : pack->byId_)
        std::sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
            return pack->entries_[a].scaleX * pack->entries_[a].scaleY <
                   pack->entries_[b].scaleX * pack->entries_[b].scaleY;
        });
    return pack;
}

bool PicturePack::has(const std::string& name) const {
    const auto it = byId_.find(pictureId(name));
    if (it == byId_.end()) return false;
    // Different names may share a hash, so the name itself is compared too.
    for (std::size_t i : it->second)
        if (entries_[i].name == name) return true;
    return false;
}

bool PicturePack::hasAt(const std::string& name, double scaleX, double scaleY) const {
    const auto it = byId_.find(pictureId(name));
    if (it == byId_.end()) return false;
    // Exact comparison works for scales because the pack stores a double's bits unchanged, with no
    // rounding through text.
    for (std::size_t i : it->second)
        if (entries_[i].name == name && entries_[i].scaleX == scaleX &&
            entries_[i].scaleY == scaleY)
            return true;
    return false;
}

std::optional<std::uint64_t> PicturePack::sourceHash(const std::string& name) const {
    const auto it = sources_.find(name);
    if (it == sources_.end()) return std::nullopt;
    return it->second;
}

std::optional<Raster> PicturePack::read(const PackEntry& e, const PixelSource& memory) const {
    Raster r;
    r.width = e.width;
    r.height = e.height;
    r.originX = e.originX;
    r.originY = e.originY;
    r.scaleX = e.scaleX;
    r.scaleY = e.scaleY;
    const std::size_t count = std::size_t(e.width) * std::size_t(e.height);
    r.pixels = roomFor(count, memory);
    r.pixels.resize(count);  // decompressed over whole
    // A picture without pixels is returned as it is, without touching the file.
    if (!r.pixels.empty()) {
        const auto bytes = files_->readRange(file_, e.offset, e.size);
        if (!bytes || bytes->size() != e.size) return std::nullopt;
        const auto n = decompressor_.decompress(r.pixels.data(), r.bytes(), bytes->data(), e.size);
        // Anything but exactly the expected number of bytes is refused, so a partly filled picture
        // is never returned.
        if (!n || *n != r.bytes()) return std::nullopt;
        r.tiles.reset(r.width, r.height);
        if (!e.tiles.empty())
            r.tiles.kinds = e.tiles;
        else
            r.tiles.classify(r.pixels.data(), r.width, 0, 0, r.width, r.height);
    }
    return r;
}

std::optional<Raster> PicturePack::find(const Look& look, const PixelSource& memory,
                                        bool enlarge) const {
    const std::string name = pictureName(look);
    const auto it = byId_.find(pictureId(name));
    if (it == byId_.end()) return std::nullopt;
    const PackEntry* exact = nullptr;
    const PackEntry* above = nullptr;
    const PackEntry* largest = nullptr;
    for (std::size_t i : it->second) {
        const PackEntry& e = entries_[i];
        if (e.name != name) continue;
        if (e.scaleX == look.scaleX && e.scaleY == look.scaleY) exact = &e;
        // Both scales must be at least the look's, so that neither direction is enlarged. With
        // 0.5, 1 and 2 stored, a look at 0.8 takes 1; a look at 3 finds none above and falls back
        // to 2, if enlarge allows it.
        if (!above && e.scaleX >= look.scaleX && e.scaleY >= look.scaleY) above = &e;
        largest = &e;
    }
    if (exact) {
        auto r = read(*exact, memory);
        std::lock_guard lock(mutex_);
        ++exact_;
        return r;
    }
    const PackEntry* from = above ? above : enlarge ? largest : nullptr;
    if (!from) return std::nullopt;
    // The caller's memory is not used here, since these pixels are only the source for the
    // rescaled raster.
    auto r = read(*from);
    if (!r) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        ++rescaled_;
    }
    return rescaled(*r, look.scaleX, look.scaleY, 0);
}

std::size_t PicturePack::exactFinds() const {
    std::lock_guard lock(mutex_);
    return exact_;
}

std::size_t PicturePack::rescaledFinds() const {
    std::lock_guard lock(mutex_);
    return rescaled_;
}

// --- choosing ---

std::string packName(int width, int height) {
    return "pictures-" + std::to_string(width) + "x" + std::to_string(height) + ".pack";
}

std::vector<std::filesystem::path> packsIn(const rt::Files& files,
                                           const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    const auto names = files.list(folder);
    if (!names) return out;
    for (const std::string& n : *names) {
        int w = 0, h = 0;
        // sscanf ignores what follows the second number and accepts leading zeros, so the name is
        // rebuilt and compared whole. This skips "pictures-800x600.pack.part", which write() uses
        // while it works, and "pictures-0800x600.pack".
        if (std::sscanf(n.c_str(), "pictures-%dx%d", &w, &h) == 2 && w > 0 && h > 0 &&
            n == packName(w, h))
            out.push_back(folder / n);
    }
    return out;
}

std::optional<std::filesystem::path> packFor(const rt::Files& files,
                                             const std::filesystem::path& folder, int width,
                                             int height) {
    std::optional<std::filesystem::path> above, largest;
    long aboveArea = 0, largestArea = 0;
    for (const auto& p : packsIn(files, folder)) {
        int w = 0, h = 0;
        // The result needs no check: packsIn() lets through only names that parse to two positive
        // numbers.
        std::sscanf(p.filename().c_str(), "pictures-%dx%d", &w, &h);
        if (w == width && h == height) return p;
        const long area = long(w) * h;
        // For 1280x720 with packs of 800x600, 1920x1080 and 2560x1440, the second wins with
        // 2073600 pixels against 3686400. For 3000x2000 none is large enough in both directions,
        // and 2560x1440 is returned as the largest.
        if (w >= width && h >= height && (!above || area < aboveArea)) {
            above = p;
            aboveArea = area;
        }
        if (!largest || area > largestArea) {
            largest = p;
            largestArea = area;
        }
    }
    return above ? above : largest;
}

std::shared_ptr<const PicturePack> openPackFor(std::shared_ptr<const rt::Files> files,
                                               const std::filesystem::path& folder, int width,
                                               int height, std::string* why) {
    // Replaced here, although open() does the same, because packFor() needs the files first; they
    // are moved on only after that call.
    if (!files) files = rt::diskFiles();
    const auto file = packFor(*files, folder, width, height);
    if (!file) {
        if (why) *why = "no picture pack in " + folder.string();
        return nullptr;
    }
    return PicturePack::open(std::move(files), *file, why);
}

}  // namespace render
