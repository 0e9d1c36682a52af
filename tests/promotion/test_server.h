// A small web server for the promotion's tests, on 127.0.0.1 and a port the
// system chooses: each path answers as its route says, and every request
// is recorded.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace promotion_test {

struct Route {
    enum class Mode {
        Whole,     // status, headers and the whole body, with its length
        CutShort,  // announces the whole length, sends half, then closes
        NoLength,  // the body without a length, ended by closing
        Silent,    // reads the request and never answers
    };
    int status = 200;
    std::string body;
    std::vector<std::string> headers;
    Mode mode = Mode::Whole;
};

class TestServer {
  public:
    explicit TestServer(std::map<std::string, Route> routes);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path = "") const;
    // The paths asked for so far, in order.
    std::vector<std::string> requests() const;
    bool wasAsked(const std::string& path) const;

  private:
    void serve();
    void answer(int fd);

    std::map<std::string, Route> routes_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::vector<int> silent_;  // connections held open, never answered
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on which nothing listens.
int closedPort();

// A PNG image of width x height pixels; noisy pixels make it hard to compress.
std::string pngImage(int width, int height, bool noisy = false);

}  // namespace promotion_test
