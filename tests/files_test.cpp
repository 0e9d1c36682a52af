// Assets read through a file source that is no folder, as a tablet app
// reads them from its package: the fixture's files and a sound held in
// memory under a root that does not exist on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/duration_audio.h"
#include "audio/mp3.h"
#include "render/raster.h"
#include "runtime/artwork.h"
#include "runtime/files.h"
#include "runtime/loader.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPackage = "/no-such-folder/package";
const fs::path kSound = "AS/soundAS/MAIN/onglets.mp3";

class PackageFiles : public rt::Files {
  public:
    // Every file under from, kept under to.
    void add(const fs::path& from, const fs::path& to) {
        for (const auto& e : fs::recursive_directory_iterator(from))
            if (e.is_regular_file())
                files_[(to / fs::relative(e.path(), from)).generic_string()] =
                    *rt::diskFiles()->read(e.path());
    }
    void addFile(const fs::path& from, const fs::path& to) {
        files_[to.generic_string()] = *rt::diskFiles()->read(from);
    }
    std::optional<std::string> read(const fs::path& file, std::string* why) const override {
        const auto it = files_.find(file.lexically_normal().generic_string());
        if (it != files_.end()) return it->second;
        if (why) *why = "not in the package";
        return std::nullopt;
    }
    std::optional<std::uintmax_t> size(const fs::path& file) const override {
        const auto it = files_.find(file.lexically_normal().generic_string());
        if (it == files_.end()) return std::nullopt;
        return it->second.size();
    }
    std::optional<std::vector<std::string>> list(const fs::path& folder) const override {
        std::vector<std::string> names;
        const std::string prefix = folder.lexically_normal().generic_string() + "/";
        for (const auto& [path, bytes] : files_)
            if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos)
                names.push_back(path.substr(prefix.size()));
        if (names.empty()) return std::nullopt;
        return names;
    }

  private:
    std::map<std::string, std::string> files_;
};

std::shared_ptr<PackageFiles> package() {
    auto p = std::make_shared<PackageFiles>();
    p->add(FIXTURE_DIR, kPackage);
    p->addFile(fs::path(ASSET_DIR) / kSound, kPackage / kSound);
    return p;
}

TEST(PackagedAssets, ArtworkDrawingsTheLoaderAndSoundsNeedNoFolder) {
    ASSERT_FALSE(fs::exists(kPackage));
    const auto files = package();

    // The artwork reads as it does from its folder, drawings and all.
    const auto fromDisk = rt::loadLibrary(fs::path(FIXTURE_DIR) / "artwork");
    const auto packaged = rt::loadLibrary(kPackage / "artwork", files);
    ASSERT_EQ(packaged->symbols.size(), fromDisk->symbols.size());
    ASSERT_EQ(packaged->drawings.size(), fromDisk->drawings.size());
    ASSERT_FALSE(packaged->drawings.empty());
    EXPECT_EQ(packaged->texts, fromDisk->texts);
    for (const auto& [id, drawing] : packaged->drawings) {
        const auto& disk = *fromDisk->drawings.at(id);
        EXPECT_EQ(drawing->width, disk.width) << id;
        EXPECT_EQ(drawing->height, disk.height) << id;
        // Drawn from the package, the same pixels as from the folder.
        render::Look look, diskLook;
        look.kind = diskLook.kind = render::Look::Kind::Drawing;
        look.drawing = drawing;
        diskLook.drawing = fromDisk->drawings.at(id);
        const render::Raster r = render::rasterise(look);
        EXPECT_FALSE(r.empty()) << id;
        EXPECT_TRUE(r.pixels == render::rasterise(diskLook).pixels) << id;
    }

    // The player's loader takes a separately packaged asset from the package,
    // and its sounds are read from there too.
    rt::PlayerOptions options;
    options.assetRoot = kPackage;
    options.files = files;
    rt_test::Harness h{packaged, {}, options, std::make_unique<audio::DurationAudio>()};
    auto loader = std::make_shared<rt::Loader>(h.player);
    loader->load("Balloon");
    h.player.advanceTo(100);
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(loader->content());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->child<rt::DisplayObject>("balloon"));

    rt::AudioDevice& audio = h.player.audio();
    EXPECT_EQ(audio.load(kPackage / "AS/soundAS/MAIN/missing.mp3"), -1);
    const int sound = audio.load(kPackage / kSound);
    ASSERT_GE(sound, 0);
    EXPECT_NEAR(audio.durationMs(sound), *audio::mp3DurationMs(fs::path(ASSET_DIR) / kSound), 0.5);
}

}  // namespace
