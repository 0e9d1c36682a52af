// The first use of soundFumboV04: how soon `intro` sounds, and how soon
// every sound of the catalogue is ready to play, on the desktop mixer and
// on the headless output; and, for comparison, decoding all its files one
// after another on one thread.
//
// The mixer runs on SDL's "dummy" driver unless SDL_AUDIODRIVER says
// otherwise, so that no sound card is needed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/duration_audio.h"
#include "audio/mixer_audio.h"
#include "audio/mp3.h"
#include "runtime/player.h"
#include "sound/soundFumboV04.h"

namespace {

const std::filesystem::path kAssets = ASSET_DIR;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::shared_ptr<const rt::Library> emptyLibrary() {
    return std::make_shared<rt::Library>();
}

rt::PlayerOptions bookOptions() {
    rt::PlayerOptions o;
    o.assetRoot = kAssets;
    return o;
}

// One first use per iteration, on a fresh output (nothing decoded yet):
// the time to the return of playintro() (intro decoded and started) and to
// the whole catalogue ready. The iteration's time is the latter.
template <class Device>
void firstUse(benchmark::State& state, std::unique_ptr<Device> (*make)()) {
    double introMs = 0, allMs = 0;
    for (auto _ : state) {
        auto owned = make();
        if (!owned) {
            state.SkipWithError("no sound output");
            return;
        }
        Device* device = owned.get();
        rt::Player player(emptyLibrary(), rt::ClassRegistry{}, bookOptions(), std::move(owned));
        soundFumboV04::attach(&player);
        const auto t0 = Clock::now();
        soundFumboV04::playintro();
        const double intro = msSince(t0);
        device->waitReady();
        const double all = msSince(t0);
        state.SetIterationTime(all / 1000.0);
        introMs += intro;
        allMs += all;
        soundFumboV04::stopintro.stop();
        soundFumboV04::attach(nullptr);
    }
    state.counters["intro_ms"] = benchmark::Counter(introMs, benchmark::Counter::kAvgIterations);
    state.counters["all_ms"] = benchmark::Counter(allMs, benchmark::Counter::kAvgIterations);
}

std::unique_ptr<audio::MixerAudio> makeMixer() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return audio::MixerAudio::open();
}

std::unique_ptr<audio::DurationAudio> makeHeadless() {
    return std::make_unique<audio::DurationAudio>();
}

void BM_FirstUseMixer(benchmark::State& state) {
    firstUse<audio::MixerAudio>(state, &makeMixer);
}
void BM_FirstUseHeadless(benchmark::State& state) {
    firstUse<audio::DurationAudio>(state, &makeHeadless);
}

// Every file of the catalogue decoded in turn on this thread.
void BM_DecodeAllOneByOne(benchmark::State& state) {
    const sound::Catalogue& cat = soundFumboV04::catalogue();
    for (auto _ : state) {
        std::size_t frames = 0;
        for (std::size_t i = 0; i < cat.size(); ++i)
            if (auto pcm = audio::decodeMp3(kAssets / cat.entry(i).path())) frames += pcm->frames();
        benchmark::DoNotOptimize(frames);
    }
}

}  // namespace

BENCHMARK(BM_FirstUseMixer)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstUseHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeAllOneByOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
