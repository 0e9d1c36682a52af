/*
 * Runs HTTP requests on one worker thread and brings their outcomes back to the book's thread as
 * tasks for the player. A request enters as a job through send(), becomes a transfer in begin(),
 * ends in finish(), and its answer leaves through the closure made by toBook(). When held, both
 * ends stop: jobs stay in `waiting` and outcomes in `answers` until deliver() moves them on. One
 * mutex guards these queues, while the transfers belong to the worker alone until it is joined.
 * Browser and web view calls skip the worker and go straight to the platform's functions.
 */
#include "hosts/web.h"

#include <curl/curl.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "runtime/player.h"

namespace host {

namespace {

// What came back for one request, read on the worker thread.
struct Answer {
    long status = 0;  // 0: no status report
    bool redirect = false;
    bool complete = false;  // the whole body arrived, within the cap
    std::vector<unsigned char> body;
};

struct Job {
    std::string url;
    bool image = false;
    std::function<void(Answer)> answered;  // runs on the worker thread
};

// One transfer in flight: its easy handle and what it has received.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    std::size_t cap = 0;
    bool overCap = false;
    Answer answer;
};

// Returning less than n makes libcurl abort the transfer with a write error. That ends a probe
// early on purpose, and finish() can still read its status; for an image it enforces the cap even
// when the server announced no length.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A probe's body is not used: once it starts, the status is known.
    if (!t->job.image) return 0;
    if (t->answer.body.size() + n > t->cap) {
        t->overCap = true;
        return 0;
    }
    t->answer.body.insert(t->answer.body.end(), data, data + n);
    return n;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool decodesAsPng(const std::vector<unsigned char>& bytes, int maxSide) {
    if (bytes.empty()) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // This step reads only the header, so the sides are checked before memory for the pixels is
    // taken: 2048 by 2048 in RGBA already needs 16 MiB.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(maxSide) ||
        image.height > png_uint_32(maxSide)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The worker thread and its libcurl multi handle.
struct Web::Worker {
    Worker(rt::Player& p, bool h, WebLimits l) : player(&p), held(h), limits(l) {
        initCurlOnce();
        multi = curl_multi_init();
        // Started last, in the constructor's body, because run() uses the multi handle and the
        // members declared below, which must all exist by then.
        thread = std::thread([this] { run(); });
    }
    ~Worker() {
        // The order matters: the flag is set before the wakeup, so the loop sees it without
        // sitting out its poll, and the transfers are touched only after the join. Requests still
        // in flight are dropped without calling `answered`.
        stop = true;
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [easy, t] : transfers) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi);
    }

    // Book's thread: a job goes out now, or waits for deliver() when held.
    void send(Job job) {
        std::lock_guard lock(mutex);
        (held ? waiting : outgoing).push_back(std::move(job));
        if (!held) curl_multi_wakeup(multi);
    }
    // The book's side of an answer, run on the book's thread: posted to the
    // player at once, or kept for deliver() when held.
    std::function<void(Answer)> toBook(std::function<void(Answer)> onBookThread) {
        // The returned closure runs on the worker thread and only wraps the answer into a task;
        // onBookThread itself runs later, when the player gets to that task.
        return [this, onBookThread](Answer a) {
            auto task = [onBookThread, a = std::move(a)]() mutable { onBookThread(std::move(a)); };
            if (!held) {
                player->post(std::move(task));
                return;
            }
            std::lock_guard lock(mutex);
            answers.push_back(std::move(task));
            answeredCv.notify_all();
        };
    }
    void release() {
        std::lock_guard lock(mutex);
        for (auto& j : waiting) outgoing.push_back(std::move(j));
        waiting.clear();
        curl_multi_wakeup(multi);
    }

    void run() {
        while (!stop) {
            std::deque<Job> jobs;
            {
                // The queue is swapped out so that begin() runs without the lock. begin() may
                // answer at once when no handle can be made, and a held answer takes this same
                // mutex.
                std::lock_guard lock(mutex);
                jobs.swap(outgoing);
            }
            for (auto& job : jobs) begin(std::move(job));
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            // Sleeps until there is network activity, a wakeup or 500 ms have passed. A wakeup
            // sent just before the poll still ends it, so a job queued after the swap is not
            // delayed.
            curl_multi_poll(multi, nullptr, 0, 500, nullptr);
        }
    }

    void begin(Job job) {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(job);
        t->cap = limits.imageBytes;
        CURL* e = curl_easy_init();
        if (!e) {
            t->job.answered(Answer{});
            return;
        }
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect is the answer itself
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);  // never wait for a name lookup at the end
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->job.image ? limits.imageMs : limits.probeMs);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Fumbo04");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        // libcurl keeps this raw pointer for the whole transfer. The Transfer sits behind a
        // unique_ptr, so moving it into the map does not change its address.
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        if (t->job.image)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.imageBytes));
        curl_multi_add_handle(multi, e);
        transfers.emplace(e, std::move(t));
    }

    void finish(CURL* e, CURLcode result) {
        auto it = transfers.find(e);
        if (it == transfers.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        // The string belongs to the easy handle, so it is only tested for null, before the
        // cleanup. A 302 with a target counts as a redirect; a 304 without one does not.
        curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
        curl_multi_remove_handle(multi, e);
        t->answer.status = status >= 100 ? status : 0;
        t->answer.redirect = status >= 300 && status < 400 && location;
        // A probe cut off by onBody is not complete, though its status is valid; probe() therefore
        // looks at the status alone.
        t->answer.complete = result == CURLE_OK && !t->overCap;
        curl_easy_cleanup(e);
        t->job.answered(std::move(t->answer));
    }

    rt::Player* player;
    const bool held;
    WebLimits limits;
    CURLM* multi = nullptr;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable answeredCv;
    std::deque<Job> waiting;                               // held until deliver()
    std::deque<Job> outgoing;                              // for the worker to send
    std::vector<std::function<void()>> answers;            // held answers, for the book's thread
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;  // worker thread only
    std::thread thread;
    // Requests not yet answered on the book's thread; shared with the
    // answers, which may still sit in the player's queue.
    std::shared_ptr<std::atomic<int>> pending = std::make_shared<std::atomic<int>>(0);
};

Web::Web(rt::Player& player, WebPlatform platform, bool held, WebLimits limits)
    : player_(player),
      platform_(std::move(platform)),
      worker_(std::make_unique<Worker>(player, held, limits)) {}

// Defined here, where Worker is a complete type, as the unique_ptr needs to destroy it.
Web::~Web() = default;

void Web::probe(const std::string& url, std::function<void(bool)> report) {
    Worker& w = *worker_;
    // Counted before the job is sent, so an answer can never be subtracted first. The closure
    // holds the shared counter itself rather than reaching it through the worker.
    ++*w.pending;
    rt::Player& player = player_;
    auto pending = w.pending;
    w.send({url, false, w.toBook([&player, pending, report](Answer a) {
                --*pending;
                if (!a.status) {
                    player.log("web probe no-report");
                    return;
                }
                player.log(a.redirect ? "web probe redirected" : "web probe not-redirected");
                if (report) report(a.redirect);
            })});
}

void Web::fetchImage(const std::string& url, std::function<void(std::vector<unsigned char>)> done) {
    Worker& w = *worker_;
    ++*w.pending;
    rt::Player& player = player_;
    auto pending = w.pending;
    auto toBook = w.toBook([&player, pending, done, url](Answer a) {
        --*pending;
        if (!a.complete) {
            player.warn("web: no image from " + url);
            return;
        }
        if (done) done(std::move(a.body));
    });
    // Decoding happens on the worker thread; only its outcome reaches the book.
    const int side = w.limits.imageSide;
    w.send({url, true, [toBook, side](Answer a) {
                // From here `complete` means usable: status 200, whole body and a decodable PNG. A
                // 404 page carrying a valid image fails, and its body is emptied before the answer
                // moves on.
                a.complete = a.status == 200 && a.complete && decodesAsPng(a.body, side);
                if (!a.complete) a.body.clear();
                toBook(std::move(a));
            }});
}

void Web::openBrowser(const std::string& url) {
    player_.log("open " + url);
    if (platform_.openBrowser) platform_.openBrowser(url);
}

void Web::showWebView(Viewport v, const PrivateAddress& url) {
    // The web view is for the local store service only.
    if (url.address.rfind("http://127.0.0.1:", 0) != 0) {
        player_.warn("web: the web view refused " + url.shown);
        return;
    }
    player_.log("webview show " + std::to_string(v.x) + "," + std::to_string(v.y) + "," +
                std::to_string(v.width) + "," + std::to_string(v.height) + " " + url.shown);
    if (platform_.showWebView) platform_.showWebView(v, url.address);
}

void Web::hideWebView() {
    player_.log("webview hide");
    if (platform_.hideWebView) platform_.hideWebView();
}

int Web::pending() const {
    // Drops only when the player runs the posted task, so an answer already delivered but still
    // queued counts as pending.
    return *worker_->pending;
}

void Web::deliver(double waitMs) {
    Worker& w = *worker_;
    w.release();
    std::vector<std::function<void()>> ready;
    {
        // The first answer ends the wait, and later ones stay for the next call. The predicate
        // guards against spurious wakeups. Posting happens after the lock is released, so the
        // worker can go on storing answers meanwhile.
        std::unique_lock lock(w.mutex);
        if (w.answers.empty() && waitMs > 0)
            w.answeredCv.wait_for(lock, std::chrono::duration<double, std::milli>(waitMs),
                                  [&] { return !w.answers.empty(); });
        ready.swap(w.answers);
    }
    for (auto& task : ready) player_.post(std::move(task));
}

}  // namespace host
