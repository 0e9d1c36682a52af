// A picture pack: every drawing and text the book can show, rasterised
// ahead for one output size, in one file. The device build draws from it
// and links no drawing library; the full build makes it (tools/pack).
//
// The file: a header, the pictures (premultiplied ARGB rows, each
// compressed with zstd on its own) and, last, the index (zstd too), which
// names each picture and gives its scale, its pixel box and where its bytes
// lie (and the kinds of its tiles, so that a reader need not look at every
// pixel again), then the hash of each drawing's file as it was when the
// pack was made. Opening a pack reads the header and the index only; a picture is
// read and decompressed when it is first drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/decompress.h"
#include "render/raster.h"
#include "runtime/files.h"

namespace render {

// A name for what a drawing or text look shows, the same in every build
// and on every machine (no pointer, no folder, no hash of the C++
// library): "drawing ID WxH" or "text LANG SIZE COLOUR... TEXT".
std::string pictureName(const Look& look);
// The 64-bit FNV-1a hash of a name.
std::uint64_t pictureId(const std::string& name);
// The 64-bit FNV-1a hash of a drawing's file, read through the files it
// came from (0 when it cannot be read): a pack records it for each drawing
// so that a build that has the sources tells a drawing changed since.
std::uint64_t drawingFileHash(const rt::DrawingAsset& drawing);

struct PackEntry {
    std::string name;
    double scaleX = 1, scaleY = 1;  // the look's scale
    int width = 0, height = 0;      // pixels
    double originX = 0, originY = 0;
    std::uint64_t offset = 0;  // of its compressed bytes in the file
    std::uint32_t size = 0;
    std::vector<std::uint8_t> tiles;  // Tiles::kinds of its pixels
};

class PackWriter {
  public:
    PackWriter(int outputWidth, int outputHeight) : width_(outputWidth), height_(outputHeight) {}
    // Compresses and keeps a picture (thread-safe; the same name and scale
    // twice keeps the first).
    void add(const std::string& name, const Raster& r);
    // Records the hash of the file a drawing picture of this name was
    // drawn from (thread-safe).
    void addSource(const std::string& name, std::uint64_t fileHash);
    // Writes the pack; false, with the reason in *why, when it cannot.
    bool write(const std::filesystem::path& file, std::string* why = nullptr) const;
    std::size_t count() const;
    std::size_t rawBytes() const;

  private:
    int width_, height_;
    mutable std::mutex mutex_;
    struct Item {
        PackEntry entry;
        std::string bytes;
    };
    std::map<std::tuple<std::string, double, double>, Item> items_;
    std::map<std::string, std::uint64_t> sources_;
    std::size_t raw_ = 0;
};

class PicturePack {
  public:
    // Opens a pack through files; null, with the reason in *why, when it is
    // missing, damaged or not a picture pack.
    static std::shared_ptr<const PicturePack> open(std::shared_ptr<const rt::Files> files,
                                                   const std::filesystem::path& file,
                                                   std::string* why = nullptr);

    // The output size the pack was made for.
    int outputWidth() const { return width_; }
    int outputHeight() const { return height_; }
    const std::filesystem::path& file() const { return file_; }

    // Whether the pack holds the picture of this name at some scale, or at
    // this one.
    bool has(const std::string& name) const;
    bool hasAt(const std::string& name, double scaleX, double scaleY) const;
    // The hash of the file the drawing picture of this name was drawn
    // from, when the pack recorded it.
    std::optional<std::uint64_t> sourceHash(const std::string& name) const;
    // The picture of a drawing or text look at the look's scale: the one
    // stored at that scale, else the nearest stored one (the smallest
    // larger, or, when enlarge is set, the largest) rescaled; nullopt when
    // the pack does not hold the picture, or its bytes cannot be read.
    std::optional<Raster> find(const Look& look, const PixelSource& memory = {},
                               bool enlarge = true) const;
    std::size_t count() const { return entries_.size(); }
    // Pictures found at their own scale and rescaled from another, so far.
    std::size_t exactFinds() const;
    std::size_t rescaledFinds() const;

  private:
    PicturePack() = default;
    std::optional<Raster> read(const PackEntry& e, const PixelSource& memory = {}) const;

    std::shared_ptr<const rt::Files> files_;
    std::filesystem::path file_;
    int width_ = 0, height_ = 0;
    std::vector<PackEntry> entries_;
    // Entries by picture id, smallest scale first.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byId_;
    std::unordered_map<std::string, std::uint64_t> sources_;
    mutable std::mutex mutex_;
    mutable std::size_t exact_ = 0, rescaled_ = 0;
    mutable Decompressor decompressor_;
};

// The packs of a folder ("pictures-WxH.pack"), and the one for an output
// size: the pack made for that size, else the smallest larger one, else
// the largest. Empty when there is none.
std::vector<std::filesystem::path> packsIn(const rt::Files& files,
                                           const std::filesystem::path& folder);
std::optional<std::filesystem::path> packFor(const rt::Files& files,
                                             const std::filesystem::path& folder, int width,
                                             int height);
// That pack opened; null, with the reason in *why, when there is none or
// it cannot be read.
std::shared_ptr<const PicturePack> openPackFor(std::shared_ptr<const rt::Files> files,
                                               const std::filesystem::path& folder, int width,
                                               int height, std::string* why = nullptr);
// The file name of the pack of an output size.
std::string packName(int width, int height);

}  // namespace render
