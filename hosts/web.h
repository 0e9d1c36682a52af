// The web of the device, as the book's store promotion uses it: a probe
// whose status report says whether the address redirected, an image fetched
// into memory, an address opened in the device's browser and an embedded web
// view with a viewport.
//
// Requests run on a worker thread (libcurl); their answers come back as
// events on the book's thread, through the player's queue. Every answer is
// data: a probe answer is only looked at for its status, an image is only
// handed on once it decodes as a whole PNG within the limits below.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Player;
}

namespace host {

// An address that holds a secret: `address` is loaded, `shown` (the secret
// replaced by a placeholder) is the only form that may reach a log.
struct PrivateAddress {
    std::string address;
    std::string shown;
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

// What a host does with the browser and the web view.
struct WebPlatform {
    std::function<void(const std::string& url)> openBrowser;
    std::function<void(Viewport, const std::string& url)> showWebView;
    std::function<void()> hideWebView;
};

// The limits of the requests.
struct WebLimits {
    long connectMs = 4000;                     // connecting to the server
    long probeMs = 8000;                       // the whole probe, status report included
    long imageMs = 15000;                      // the whole image download
    std::size_t imageBytes = 2 * 1024 * 1024;  // a larger answer is dropped
    int imageSide = 2048;                      // pixels; a wider or taller image is dropped
};

class Web {
  public:
    // When held, answers wait (and requests do not even go out) until
    // deliver() is asked for them: the scenario driver's virtual clock then
    // decides when the network answers.
    Web(rt::Player& player, WebPlatform platform, bool held, WebLimits limits = {});
    ~Web();
    Web(const Web&) = delete;
    Web& operator=(const Web&) = delete;

    // Addresses given on the command line instead of the build settings.
    std::optional<std::string> probeUrl;
    std::optional<std::string> storeServer;

    // Sends a request to url and listens to its status report only: report
    // runs with true when the address answered with a redirect, false for
    // any other answer, and not at all when no answer came (no connection,
    // a time limit).
    void probe(const std::string& url, std::function<void(bool redirected)> report);
    // Fetches a PNG image; done runs with its bytes only when the answer was
    // a success, complete, within the limits and decodes as a whole image.
    void fetchImage(const std::string& url, std::function<void(std::vector<unsigned char>)> done);

    void openBrowser(const std::string& url);
    void showWebView(Viewport viewport, const PrivateAddress& url);
    void hideWebView();

    // Requests sent and not yet answered on the book's thread.
    int pending() const;
    // Held mode: sends what waits, waits up to waitMs of real time for an
    // answer when none is there yet, and posts the answers that have come.
    void deliver(double waitMs);

  private:
    struct Worker;
    rt::Player& player_;
    WebPlatform platform_;
    std::unique_ptr<Worker> worker_;
};

// Whether bytes are one whole PNG image no larger than maxSide pixels each
// way (decoded completely, so a cut or corrupt file fails).
bool decodesAsPng(const std::vector<unsigned char>& bytes, int maxSide);

}  // namespace host
