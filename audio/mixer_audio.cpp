#include "audio/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "audio/duration_audio.h"
#include "audio/mp3.h"

namespace audio {

struct MixerAudio::Decoded {
    Pcm pcm;
    Mix_Chunk chunk{};  // points into pcm; never freed by the mixer (allocated = 0)
};

namespace {

// The mixer's finished callback takes no user data: it finds the open
// device here. Only one can be open, as the mixer itself is one device.
std::atomic<MixerAudio*> openDevice{nullptr};

// Set on this thread while it calls the mixer itself: a finished callback
// run synchronously by such a call is a halt or a reused channel, no end.
thread_local bool inOwnMixerCall = false;

struct OwnMixerCall {
    OwnMixerCall() { inOwnMixerCall = true; }
    ~OwnMixerCall() { inOwnMixerCall = false; }
    OwnMixerCall(const OwnMixerCall&) = delete;
    OwnMixerCall& operator=(const OwnMixerCall&) = delete;
};

// Keeps what the sound system's libraries write to standard error while a
// device is opened (a machine without a sound card makes them write a
// dozen lines); the book says in one line of its own why it plays silently.
class QuietStandardError {
  public:
    QuietStandardError() {
#if defined(__unix__)
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
#endif
    }
    ~QuietStandardError() {
#if defined(__unix__)
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
#endif
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(Settings settings, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<MixerAudio> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (openDevice.load()) return fail("a sound output is open already");
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return fail(SDL_GetError());
    // No format changes allowed: SDL converts for the device, so the mixer
    // runs at exactly the rate and layout the sounds are decoded to.
    if (Mix_OpenAudioDevice(settings.rate, AUDIO_S16SYS, 2, settings.bufferFrames, nullptr, 0) <
        0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    settings.channels = std::max(1, settings.channels);
    return std::make_unique<MixerAudio>(Opened{}, settings);
}

MixerAudio::MixerAudio(Opened, const Settings& settings)
    : settings_(settings),
      decoded_([this, rate = settings.rate](
                   const std::filesystem::path& path) -> std::unique_ptr<Decoded> {
          const auto bytes = files->read(path);
          if (!bytes) return nullptr;
          auto pcm = decodeMp3Bytes(*bytes, rate, 2);
          if (!pcm) return nullptr;
          auto d = std::make_unique<Decoded>();
          d->pcm = std::move(*pcm);
          d->chunk.allocated = 0;
          d->chunk.abuf = reinterpret_cast<Uint8*>(d->pcm.samples.data());
          d->chunk.alen = Uint32(d->pcm.samples.size() * sizeof(std::int16_t));
          d->chunk.volume = MIX_MAX_VOLUME;
          return d;
      }) {
    {
        OwnMixerCall own;
        const int n = Mix_AllocateChannels(settings_.channels);
        tags_.assign(std::size_t(std::max(n, 0)), 0);
    }
    voiceOn_.assign(tags_.size(), 0);
    openDevice.store(this);
    Mix_ChannelFinished(&MixerAudio::channelFinished);
}

MixerAudio::~MixerAudio() {
    {
        OwnMixerCall own;
        Mix_ChannelFinished(nullptr);
        openDevice.store(nullptr);
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The decoded sounds go with decoded_, now that nothing plays them.
}

int MixerAudio::load(const std::filesystem::path& path) {
    if (!worthLoading(*files, path)) return -1;
    if (auto it = ids_.find(path); it != ids_.end()) return it->second;
    const int id = decoded_.add(path);
    ids_.emplace(path, id);
    return id;
}

double MixerAudio::durationMs(int sound) const {
    if (sound < 0 || std::size_t(sound) >= decoded_.size()) return 0;
    const auto& d = decoded_.get(sound);
    return d ? d->pcm.durationMs() : 0.0;
}

int MixerAudio::mixerChannels() const {
    std::lock_guard lock(tagMutex_);
    return int(tags_.size());
}

void MixerAudio::reportEnd(int voice) {
    if (onEnded) onEnded(voice);
}

int MixerAudio::claimChannel(int voice) {
    std::unique_lock lock(tagMutex_);
    auto free = std::find(tags_.begin(), tags_.end(), 0);
    if (free == tags_.end()) {
        const std::size_t had = tags_.size();
        lock.unlock();
        int now;
        {
            OwnMixerCall own;
            now = Mix_AllocateChannels(int(std::max<std::size_t>(had, 1) * 2));
        }
        lock.lock();
        if (now <= int(had)) return -1;
        tags_.resize(std::size_t(now), 0);
        free = tags_.begin() + std::ptrdiff_t(had);
    }
    *free = voice;
    const int channel = int(free - tags_.begin());
    lock.unlock();

    voiceOn_.resize(std::max(voiceOn_.size(), std::size_t(channel) + 1), 0);
    if (voiceOn_[std::size_t(channel)] != 0) channelOf_.erase(voiceOn_[std::size_t(channel)]);
    voiceOn_[std::size_t(channel)] = voice;
    channelOf_[voice] = channel;
    return channel;
}

void MixerAudio::start(int sound, int voice) {
    const Decoded* d = nullptr;
    if (sound >= 0 && std::size_t(sound) < decoded_.size()) d = decoded_.get(sound).get();
    if (!d) {
        reportEnd(voice);
        return;
    }
    const int channel = claimChannel(voice);
    int played = -1;
    if (channel >= 0) {
        soundOn_.resize(std::max(soundOn_.size(), std::size_t(channel) + 1), -1);
        soundOn_[std::size_t(channel)] = sound;
        OwnMixerCall own;
        played = Mix_PlayChannel(channel, const_cast<Mix_Chunk*>(&d->chunk), 0);
    }
    if (played < 0) {
        // The mixer refused: the playback is silence that ends at once.
        if (channel >= 0) {
            std::lock_guard lock(tagMutex_);
            if (tags_[std::size_t(channel)] == voice) tags_[std::size_t(channel)] = 0;
        }
        reportEnd(voice);
    }
}

void MixerAudio::stop(int voice) {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end()) return;
    const int channel = it->second;
    channelOf_.erase(it);
    voiceOn_[std::size_t(channel)] = 0;
    bool halt = false;
    {
        // Untag first: the halt's callback, and a natural end racing with
        // it on the audio thread, then find no voice to report.
        std::lock_guard lock(tagMutex_);
        if (tags_[std::size_t(channel)] == voice) {
            tags_[std::size_t(channel)] = 0;
            halt = true;
        }
    }
    if (halt) {
        OwnMixerCall own;
        Mix_HaltChannel(channel);
    }
}

void MixerAudio::stopAll() {
    {
        std::lock_guard lock(tagMutex_);
        std::fill(tags_.begin(), tags_.end(), 0);
    }
    std::fill(voiceOn_.begin(), voiceOn_.end(), 0);
    channelOf_.clear();
    OwnMixerCall own;
    Mix_HaltChannel(-1);
}

void MixerAudio::releaseCaches() {
    // A channel still tagged may be mixing its sound's samples; an untagged
    // one has finished with them (the mixer reports the end after its last
    // use, and a halt is synchronous).
    std::set<int> playing;
    {
        std::lock_guard lock(tagMutex_);
        for (std::size_t c = 0; c < tags_.size() && c < soundOn_.size(); ++c)
            if (tags_[c] != 0) playing.insert(soundOn_[c]);
    }
    decoded_.release([&](int sound) { return playing.contains(sound); });
}

std::size_t MixerAudio::decodedBytes() const {
    return decoded_.sum([](const std::unique_ptr<Decoded>& d) {
        return d ? d->pcm.samples.size() * sizeof(std::int16_t) : std::size_t(0);
    });
}

void MixerAudio::channelFinished(int channel) {
    if (inOwnMixerCall) return;
    if (MixerAudio* self = openDevice.load()) self->naturalEnd(channel);
}

void MixerAudio::naturalEnd(int channel) {
    int voice = 0;
    {
        std::lock_guard lock(tagMutex_);
        if (channel >= 0 && std::size_t(channel) < tags_.size()) {
            voice = tags_[std::size_t(channel)];
            tags_[std::size_t(channel)] = 0;
        }
    }
    if (voice != 0) reportEnd(voice);
}

}  // namespace audio
