// Tests of the sound catalogues and outputs: the playback slots on the event
// log (overlap, stop, stop-all, completion once, detaching through a slot),
// the catalogue tables and files, unusable files, and the mixer's reports
// of natural ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/duration_audio.h"
#include "audio/mixer_audio.h"
#include "audio/mp3.h"
#include "runtime/player.h"
#include "sound/soundFumbo.h"
#include "sound/soundFumboV04.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = ASSET_DIR;

std::string formatLine(double t, const std::string& line) {
    return std::to_string(long(std::lround(t))) + " " + line;
}

double fileLengthMs(const std::string& rel) {
    auto ms = audio::mp3DurationMs(kAssets / "AS/soundAS" / rel);
    EXPECT_TRUE(ms) << rel;
    return ms.value_or(0);
}

// A player without artwork whose sounds come from the given asset root,
// with both catalogues bound to it and its event log recorded.
class BoundPlayer {
  public:
    explicit BoundPlayer(fs::path assetRoot = kAssets, std::unique_ptr<rt::AudioDevice> audio =
                                                           std::make_unique<audio::DurationAudio>())
        : player(std::make_shared<rt::Library>(), rt::ClassRegistry{}, options(assetRoot),
                 std::move(audio)) {
        player.onLog = [this](double t, const std::string& line) {
            log.push_back(formatLine(t, line));
        };
        soundFumboV04::attach(&player);
        soundFumbo::attach(&player);
    }
    ~BoundPlayer() {
        soundFumboV04::attach(nullptr);
        soundFumbo::attach(nullptr);
    }
    BoundPlayer(const BoundPlayer&) = delete;
    BoundPlayer& operator=(const BoundPlayer&) = delete;

    rt::Player player;
    std::vector<std::string> log;

  private:
    static rt::PlayerOptions options(const fs::path& root) {
        rt::PlayerOptions o;
        o.assetRoot = root;
        return o;
    }
};

// A page-like owner of completion handlers that follows the book's
// pattern: detach the handler from the slot inside the handler.
struct Listener : rt::Object {
    std::vector<double> heard;
    rt::Player* player = nullptr;
    bool detach = true;

    void ecoutestopintro(rt::Event&) {
        heard.push_back(player->now());
        if (detach)
            soundFumboV04::stopintro.removeEventListener(rt::EventType::SoundComplete, this,
                                                         &Listener::ecoutestopintro);
    }
    void listen() {
        soundFumboV04::stopintro.addEventListener(rt::EventType::SoundComplete, this,
                                                  &Listener::ecoutestopintro);
    }
};

class SoundSlot : public testing::Test {
  protected:
    SoundSlot() { listener->player = &bound.player; }
    BoundPlayer bound;
    rt::Player& player = bound.player;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    const double intro = fileLengthMs("MAIN/intro.mp3");
};

TEST_F(SoundSlot, OverlappingPlaybacksStopOnlyTheNewest) {
    ASSERT_GT(intro, 1000);
    soundFumboV04::playintro();
    player.advanceTo(100);
    soundFumboV04::playintro();
    EXPECT_EQ(player.activeSounds().size(), 2u);
    soundFumboV04::stopintro.stop();
    // The first playback sounds on to its own end.
    ASSERT_EQ(player.activeSounds().size(), 1u);
    EXPECT_TRUE(player.activeSounds()[0]->isPlaying());
    player.advanceTo(intro + 500);
    const long end = std::lround(intro);
    EXPECT_EQ(bound.log,
              (std::vector<std::string>{"0 play intro", "100 play intro", "100 stop intro",
                                        std::to_string(end) + " end intro"}));
    EXPECT_TRUE(player.activeSounds().empty());
}

TEST_F(SoundSlot, CompletionReachesAHandlerOnceAtTheEnd) {
    listener->detach = false;  // even a handler left attached hears it once
    soundFumboV04::playintro();
    listener->listen();
    EXPECT_TRUE(soundFumboV04::stopintro.hasEventListener(
        rt::EventType::SoundComplete, listener.get(), &Listener::ecoutestopintro));
    player.advanceTo(intro - 1);
    EXPECT_TRUE(listener->heard.empty());
    player.advanceTo(3 * intro);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_DOUBLE_EQ(listener->heard[0], intro);
    // Stopping a playback that has ended does nothing.
    soundFumboV04::stopintro.stop();
    EXPECT_EQ(bound.log.back(), std::to_string(std::lround(intro)) + " end intro");
}

TEST_F(SoundSlot, DetachingThroughTheSlotActsOnTheNewestPlayback) {
    soundFumboV04::playintro();
    listener->listen();
    player.advanceTo(100);
    soundFumboV04::playintro();
    listener->listen();
    // The older playback keeps its handler and completes first; its handler
    // detaches through the slot, that is from the newer playback, which
    // then ends unheard.
    player.advanceTo(intro + 500);
    EXPECT_EQ(listener->heard, std::vector<double>{intro});
    EXPECT_EQ(bound.log.back(), std::to_string(std::lround(intro + 100)) + " end intro");
}

TEST_F(SoundSlot, CutPlaybacksRaiseNoCompletion) {
    struct Case {
        const char* name;
        void (*cut)(rt::Player&);
        const char* logged;
    };
    const Case cases[] = {
        {"slot stop", [](rt::Player&) { soundFumboV04::stopintro.stop(); }, "stop intro"},
        {"stop-all", [](rt::Player& p) { p.stopAllSounds(); }, "stopall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener->heard.clear();
        bound.log.clear();
        const double t0 = player.now();
        soundFumboV04::playintro();
        listener->listen();
        player.advanceTo(t0 + 200);
        c.cut(player);
        player.advanceTo(t0 + intro + 500);
        EXPECT_TRUE(listener->heard.empty());
        EXPECT_FALSE(soundFumboV04::stopintro.isPlaying());
        const long at = std::lround(t0 + 200);
        EXPECT_EQ(bound.log,
                  (std::vector<std::string>{std::to_string(std::lround(t0)) + " play intro",
                                            std::to_string(at) + " " + c.logged}));
    }
}

TEST_F(SoundSlot, StopAllStopsTheSoundsOfBothCatalogues) {
    soundFumboV04::playstarWin();
    soundFumbo::playquit();
    soundFumbo::playonglets();
    ASSERT_EQ(player.activeSounds().size(), 3u);
    player.stopAllSounds();
    EXPECT_TRUE(player.activeSounds().empty());
    player.advanceTo(5000);
    EXPECT_EQ(bound.log, (std::vector<std::string>{"0 play starWin", "0 play soundFumbo.quit",
                                                   "0 play soundFumbo.onglets", "0 stopall"}));
}

TEST_F(SoundSlot, ASlotThatNeverHeldAPlaybackDoesNothing) {
    soundFumboV04::stopstarWin.stop();
    soundFumboV04::stopintro.addEventListener(rt::EventType::SoundComplete, listener.get(),
                                              &Listener::ecoutestopintro);
    soundFumboV04::stopintro.removeEventListener(rt::EventType::SoundComplete, listener.get(),
                                                 &Listener::ecoutestopintro);
    EXPECT_EQ(soundFumboV04::stopintro.playback(), nullptr);
    EXPECT_FALSE(soundFumboV04::stopintro.hasEventListener(
        rt::EventType::SoundComplete, listener.get(), &Listener::ecoutestopintro));
    // A handler offered to the empty slot is not kept for a later playback.
    soundFumboV04::playintro();
    player.advanceTo(intro + 100);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(bound.log.front(), "0 play intro");
    EXPECT_EQ(bound.log.size(), 2u);
}

TEST_F(SoundSlot, NamesOfPlayOperationsAndSlots) {
    soundFumboV04::playPersoCredit();
    EXPECT_TRUE(soundFumboV04::stopPersoCredit.isPlaying());
    soundFumboV04::stopPersoCredit.stop();
    // The two catalogues' sounds of one file have slots of their own.
    soundFumboV04::playquit();
    soundFumbo::playquit();
    soundFumbo::stopquit.stop();
    EXPECT_TRUE(soundFumboV04::stopquit.isPlaying());
    EXPECT_EQ(bound.log,
              (std::vector<std::string>{"0 play persoCredit", "0 stop persoCredit", "0 play quit",
                                        "0 play soundFumbo.quit", "0 stop soundFumbo.quit"}));
}

// ---------------------------------------------------------------------------

// Records what a catalogue asks of its output.
class RecordingAudio : public rt::AudioDevice {
  public:
    explicit RecordingAudio(std::vector<fs::path>& loads) : loads_(&loads) {}
    int load(const fs::path& path) override {
        loads_->push_back(path);
        return int(loads_->size()) - 1;
    }
    double durationMs(int) const override { return 1000; }
    void start(int, int) override {}
    void stop(int) override {}
    void stopAll() override {}
    bool reportsEnds() const override { return false; }

  private:
    std::vector<fs::path>* loads_;
};

TEST(SoundCatalogue, MakesEverySoundInDeclarationOrderAtItsFirstUse) {
    std::vector<fs::path> loads;
    const fs::path root = "/book";
    BoundPlayer bound(root, std::make_unique<RecordingAudio>(loads));
    EXPECT_TRUE(loads.empty());  // binding makes nothing yet
    soundFumboV04::playstarWin();
    ASSERT_EQ(loads.size(), 116u);
    EXPECT_EQ(loads.front(), root / "AS/soundAS/MAIN/intro.mp3");
    EXPECT_EQ(loads[8], root / "AS/soundAS/PERSO/fumboNormal.mp3");
    EXPECT_EQ(loads[37], root / "AS/soundAS/PERSO/cochonRire.mp3");
    EXPECT_EQ(loads[38], root / "AS/soundAS/HIST/HIST-4-01/applaudissements.mp3");
    EXPECT_EQ(loads.back(), root / "AS/soundAS/BONUS/BONUS04/ronfler.mp3");
    soundFumboV04::playintro();  // no second creation
    EXPECT_EQ(loads.size(), 116u);

    // The series catalogue: its own sounds of the same first 38 files.
    soundFumbo::playonglets();
    ASSERT_EQ(loads.size(), 116u + 38u);
    for (std::size_t i = 0; i < 38; ++i) EXPECT_EQ(loads[116 + i], loads[i]);
    EXPECT_EQ(soundFumbo::quit->key(), "soundFumbo.quit");
    EXPECT_EQ(soundFumboV04::quit->key(), "quit");

    // Binding to no player forgets everything; the next player gets new sounds.
    soundFumboV04::attach(nullptr);
    EXPECT_EQ(soundFumboV04::intro.get(), nullptr);
    EXPECT_EQ(soundFumboV04::stopstarWin.playback(), nullptr);
    soundFumboV04::playintro();  // bound to nothing: nothing happens
    soundFumboV04::attach(&bound.player);
    soundFumboV04::playintro();
    EXPECT_EQ(loads.size(), 116u + 38u + 116u);
}

TEST(SoundCatalogue, KeysAndFiles) {
    struct Case {
        sound::SoundMember<soundFumboV04> sound;
        const char* key;
        const char* path;
    };
    const Case cases[] = {
        {soundFumboV04::prendProduitChiffond, "prendProduitChiffond",
         "AS/soundAS/HIST/HIST-4-02/prendProduitChiffon.mp3"},
        {soundFumboV04::tremperBonus, "tremperBonus", "AS/soundAS/BONUS/BONUS03/tremper.mp3"},
        {soundFumboV04::tremper, "tremper", "AS/soundAS/HIST/HIST-4-05/tremper.mp3"},
        {soundFumboV04::persoCredit, "persoCredit", "AS/soundAS/MAIN/persoCredit.mp3"},
        {soundFumboV04::rideauxImmobile, "rideauxImmobile",
         "AS/soundAS/HIST/HIST-4-01/rideauxImmobile.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sound.key(), c.key);
        EXPECT_EQ(c.sound.path(), c.path);
    }
    EXPECT_EQ(soundFumbo::quit.path(), soundFumboV04::quit.path());
    EXPECT_EQ(soundFumbo::onglets.path(), soundFumboV04::onglets.path());

    // Keys are unique in each catalogue, and the sound files too.
    for (const sound::Catalogue* cat : {&soundFumboV04::catalogue(), &soundFumbo::catalogue()}) {
        std::set<std::string> keys, paths;
        for (std::size_t i = 0; i < cat->size(); ++i) {
            keys.emplace(cat->entry(i).key);
            paths.insert(cat->entry(i).path().string());
        }
        EXPECT_EQ(keys.size(), cat->size());
        EXPECT_EQ(paths.size(), cat->size());
    }
    EXPECT_EQ(soundFumboV04::size(), 116u);
    EXPECT_EQ(soundFumbo::size(), 38u);

    // A bound catalogue's sound reads its file under the player's asset root.
    BoundPlayer bound("/book", std::make_unique<rt::SilentAudio>());
    EXPECT_EQ(soundFumboV04::tremperBonus->path(),
              fs::path("/book/AS/soundAS/BONUS/BONUS03/tremper.mp3"));
}

TEST(SoundFiles, EveryKeyHasAFileThatDecodes) {
    audio::DurationAudio device;
    const sound::Catalogue& cat = soundFumboV04::catalogue();
    for (std::size_t i = 0; i < cat.size(); ++i) {
        const auto& e = cat.entry(i);
        SCOPED_TRACE(std::string(e.key));
        const fs::path file = kAssets / e.path();
        ASSERT_TRUE(fs::is_regular_file(file));
        const int id = device.load(file);
        ASSERT_GE(id, 0);
        const double scanned = device.durationMs(id);
        EXPECT_GT(scanned, 0);
        const auto pcm = audio::decodeMp3(file);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->rate, 44100);
        EXPECT_EQ(pcm->channels, 2);
        // What is heard on the desktop lasts what the headless clock says.
        EXPECT_NEAR(pcm->durationMs(), scanned, 1.0);
    }
}

// ---------------------------------------------------------------------------

// A folder of its own under the system's temporary folder, removed at the end.
class TempAssets {
  public:
    TempAssets() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("fumbo_sound_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempAssets() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;
    const fs::path& root() const { return root_; }
    void write(const fs::path& rel, const std::string& bytes) const {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << bytes;
    }

  private:
    fs::path root_;
};

// A hotspot that hides while its voice plays and comes back at its end.
struct Hotspot : rt::Shape {
    using rt::Shape::Shape;
    void onTouchTapACTintro() {
        setVisible(false);
        soundFumboV04::playintro();
        soundFumboV04::stopintro.addEventListener(rt::EventType::SoundComplete, this,
                                                  &Hotspot::ecoutestopintro);
    }
    void ecoutestopintro(rt::Event&) {
        setVisible(true);
        soundFumboV04::stopintro.removeEventListener(rt::EventType::SoundComplete, this,
                                                     &Hotspot::ecoutestopintro);
    }
};

TEST(SoundMissing, AnUnusableFilePlaysAsSilenceThatEndsOnTheNextTurn) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nullopt: no file
    };
    const Case cases[] = {{"missing", std::nullopt},
                          {"empty", ""},
                          {"text", "not a sound at all\n"},
                          {"zeros", std::string(4096, '\0')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAssets assets;
        if (c.bytes) assets.write("AS/soundAS/MAIN/intro.mp3", *c.bytes);
        BoundPlayer bound(assets.root());
        auto spot = std::make_shared<Hotspot>(bound.player);
        bound.player.advanceTo(500);
        spot->onTouchTapACTintro();
        EXPECT_FALSE(spot->visible());
        bound.player.runFrames(1);
        EXPECT_TRUE(spot->visible());
        EXPECT_EQ(bound.log, (std::vector<std::string>{"500 play intro", "500 end intro"}));
    }
}

// ---------------------------------------------------------------------------

// The mixer on SDL's "disk" driver: real mixing on an audio thread, written
// to a file instead of a sound card.
class SoundMixer : public testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        std::string why;
        device = audio::MixerAudio::open(&why);
        if (!device) GTEST_SKIP() << "no mixer: " << why;
        device->onEnded = [this](int voice) {
            std::lock_guard lock(mutex);
            ended.push_back(voice);
            changed.notify_all();
        };
    }
    void TearDown() override {
        device.reset();
        std::error_code ec;
        fs::remove(output, ec);
    }
    // Waits until n ends were reported (or 5 s passed); returns them.
    std::vector<int> waitEnds(std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return ended.size() >= n; });
        return ended;
    }
    int load(const std::string& rel) { return device->load(kAssets / "AS/soundAS" / rel); }

    const fs::path output =
        fs::temp_directory_path() / ("fumbo_mixer_" + std::to_string(::getpid()) + ".raw");
    std::unique_ptr<audio::MixerAudio> device;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> ended;
};

TEST_F(SoundMixer, ReportsOnlyNaturalEndsOfTheCurrentVoice) {
    const int onglets = load("MAIN/onglets.mp3");  // about 0.1 s
    const int intro = load("MAIN/intro.mp3");      // about 5 s
    ASSERT_GE(onglets, 0);
    ASSERT_GE(intro, 0);
    EXPECT_NEAR(device->durationMs(onglets), fileLengthMs("MAIN/onglets.mp3"), 1.0);
    device->start(intro, 1);
    device->start(onglets, 2);
    device->start(intro, 3);
    device->stop(1);  // a halt: no end
    device->stop(1);  // again: nothing
    EXPECT_EQ(waitEnds(1), std::vector<int>{2});
    // The next play takes a freed channel (the halted one first); voice 3
    // is then cut by a halt of everything.
    device->start(onglets, 4);
    EXPECT_EQ(waitEnds(2), (std::vector<int>{2, 4}));
    device->stopAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ended, (std::vector<int>{2, 4}));
}

TEST_F(SoundMixer, TheDecodedSoundReachesTheOutput) {
    const int star = load("MAIN/starWin.mp3");
    device->start(star, 1);
    ASSERT_EQ(waitEnds(1), std::vector<int>{1});
    device.reset();  // closes the output file
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // At least the sound's length was written, and it is no silence.
    EXPECT_GE(double(samples.size()) / 2 / 44.1, fileLengthMs("MAIN/starWin.mp3") - 50);
    int loudest = 0;
    for (auto s : samples) loudest = std::max(loudest, std::abs(int(s)));
    EXPECT_GT(loudest, 8000);
}

TEST_F(SoundMixer, OverlappingVoicesGetMoreChannels) {
    const int onglets = load("MAIN/onglets.mp3");
    const int channels = device->mixerChannels();
    const int voices = 2 * channels + 3;
    for (int v = 1; v <= voices; ++v) device->start(onglets, v);
    EXPECT_GE(device->mixerChannels(), voices);
    auto ends = waitEnds(std::size_t(voices));
    std::sort(ends.begin(), ends.end());
    std::vector<int> all(static_cast<std::size_t>(voices));
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(ends, all);  // every voice sounded to its end: none was cut
}

TEST_F(SoundMixer, AnUndecodableSoundEndsAtOnce) {
    TempAssets assets;
    assets.write("bad.mp3", "not a sound at all\n");
    EXPECT_EQ(device->load(assets.root() / "missing.mp3"), -1);
    const int bad = device->load(assets.root() / "bad.mp3");
    ASSERT_GE(bad, 0);
    EXPECT_EQ(device->durationMs(bad), 0);
    device->start(bad, 7);
    std::lock_guard lock(mutex);
    EXPECT_EQ(ended, std::vector<int>{7});
}

TEST_F(SoundMixer, LowMemoryLetsGoOfTheSoundsNotPlaying) {
    const int onglets = load("MAIN/onglets.mp3");
    const int intro = load("MAIN/intro.mp3");
    device->waitReady();
    device->start(intro, 1);
    device->releaseCaches();
    // Only the playing sound's samples stay (16-bit stereo at 44.1 kHz).
    EXPECT_NEAR(double(device->decodedBytes()) / 4 / 44.1, fileLengthMs("MAIN/intro.mp3"), 1.0);
    // A sound let go of plays again, decoded anew, to its end.
    device->start(onglets, 2);
    EXPECT_EQ(waitEnds(1), std::vector<int>{2});
    device->stop(1);
    device->releaseCaches();
    EXPECT_EQ(device->decodedBytes(), 0u);
}

TEST_F(SoundMixer, ThePlayerHearsTheSlotsThroughTheMixer) {
    BoundPlayer bound(kAssets, std::move(device));
    auto listener = std::make_shared<Listener>();
    listener->player = &bound.player;
    soundFumboV04::playonglets();
    soundFumboV04::playintro();
    listener->listen();
    soundFumboV04::playintro();
    soundFumboV04::stopintro.stop();
    // The host's loop: deliver what the audio thread reported, as time goes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (listener->heard.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bound.player.advanceTo(bound.player.now() + 20);
    }
    // The first intro's end, heard once; the second was stopped at once.
    EXPECT_EQ(listener->heard.size(), 1u);
    std::vector<std::string> lines;
    for (const auto& line : bound.log) lines.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"play onglets", "play intro", "play intro",
                                               "stop intro", "end onglets", "end intro"}));
}

}  // namespace
