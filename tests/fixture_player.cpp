// The fixture artwork with small behaviour classes, played by the real
// command line and scenario driver: the driver's own tests run through it.
#include <memory>
#include <string>
#include <vector>

#include "hosts/app.h"
#include "runtime/player.h"

namespace {

// Fumbo: a hotspot that speaks once per touch and comes back when his voice ends.
class TestFumbo : public rt::MovieClip {
  public:
    static rt::ClassNeeds needs() { return {{"eye"}, {"normal", "happy"}, 2}; }

    TestFumbo(rt::Player& p) : MovieClip(p) { addFrameScript(1, &TestFumbo::setup); }

    void setup() {
        stop();
        player().setInputMode(rt::InputMode::TouchPoint);
        trace(player().language());
        voice = std::make_shared<rt::Sound>(player(), "voice", "voice.mp3");
        addEventListener(rt::EventType::TouchBegin, this, &TestFumbo::onTouchTapFumbo);
        player().application().addEventListener(rt::EventType::KeyDown, this,
                                                &TestFumbo::handleKeys);
    }

    void onTouchTapFumbo(rt::Event&) {
        trace("touch fumbo");
        setVisible(false);
        channel = voice->play();
        channel->addEventListener(rt::EventType::SoundComplete, this, &TestFumbo::ecoutestopvoice);
    }

    void ecoutestopvoice(rt::Event&) {
        setVisible(true);
        gotoAndStop("happy");
        channel->removeEventListener(rt::EventType::SoundComplete, this,
                                     &TestFumbo::ecoutestopvoice);
    }

    // The first press of the back key is cancelled; the second quits.
    void handleKeys(rt::Event& e) {
        if (e.keyCode != rt::Key::Back || quitClick) return;
        e.preventDefault();
        quitClick = true;
        player().stopAllSounds();
        trace("back once");
    }

  private:
    std::shared_ptr<rt::Sound> voice;
    std::shared_ptr<rt::SoundChannel> channel;
    bool quitClick = false;
};

class TestButton : public rt::MovieClip {
  public:
    TestButton(rt::Player& p) : MovieClip(p) { addFrameScript(1, &TestButton::setup); }
    static rt::ClassNeeds needs() { return {{"face", "label"}, {}, 1}; }

    void setup() { addEventListener(rt::EventType::Click, this, &TestButton::onClick); }
    void onClick(rt::Event&) {
        trace("button");
        player().root()->gotoAndStop("middle");
    }
};

}  // namespace

int main(int argc, char** argv) {
    host::AppConfig config;
    config.registerClasses = [](rt::ClassRegistry& classes) {
        classes.add<TestFumbo>("TestFumbo");
        classes.add<TestButton>("TestButton");
    };
    config.defaultAssets = FIXTURE_DIR;
    // The fixture has no sound files: every sound lasts one second.
    config.headlessAudio = [] { return std::make_unique<rt::SilentAudio>(1000); };
    return host::runApp(std::vector<std::string>(argv + 1, argv + argc), config);
}
