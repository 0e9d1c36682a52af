/*
 * Answers HTTP requests on loopback from one background thread, and also makes PNG images and
 * refused ports for tests. The constructor opens the listening socket and a wake pipe before
 * starting the thread, which polls both and finishes with one connection before accepting the
 * next. Recorded paths are shared with the test's thread under the mutex. The destructor wakes the
 * thread through the pipe and joins it before closing the descriptors.
 */
#include "tests/promotion/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

namespace promotion_test {

namespace {

int loopbackSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port at bind; getsockname then reads back which one, in
    // network byte order.
    a.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        throw std::runtime_error("cannot bind 127.0.0.1");
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed
        // connection an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away (as after a size cap)
        at += std::size_t(n);
    }
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

TestServer::TestServer(std::map<std::string, Route> routes) : routes_(std::move(routes)) {
    listen_ = loopbackSocket(port_);
    if (listen(listen_, 16) != 0 || pipe(wake_) != 0) throw std::runtime_error("cannot listen");
    // Started last, since serve() uses the socket and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

TestServer::~TestServer() {
    const char stop = 'x';
    (void)!write(wake_[1], &stop, 1);
    // Joined before anything is closed: the thread polls these descriptors and fills silent_
    // without a lock.
    thread_.join();
    for (int fd : silent_) close(fd);
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
}

std::string TestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TestServer::wasAsked(const std::string& path) const {
    for (const auto& r : requests())
        if (r == path) return true;
    return false;
}

void TestServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // Checked before the listener, so a stop wins over connections still waiting.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) answer(fd);
    }
}

void TestServer::answer(int fd) {
    // The request line and headers, up to the blank line.
    std::string request;
    // The whole text is searched each time because the blank line may be split between two reads.
    // Reading also ends at the size limit, after two seconds without data, or when the client
    // closes.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) break;
        char buf[2048];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, std::size_t(n));
    }
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving "/a". A query stays part of the
    // path, so a route must include it to match. Without two spaces the path is empty.
    const auto sp1 = request.find(' ');
    const auto sp2 = request.find(' ', sp1 + 1);
    const std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                                 ? ""
                                 : request.substr(sp1 + 1, sp2 - sp1 - 1);
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply, so a client that has its answer can already find its path in
        // requests().
        requests_.push_back(path);
    }
    auto it = routes_.find(path);
    const Route route = it != routes_.end() ? it->second : Route{404, "not here", {}};
    if (route.mode == Route::Mode::Silent) {
        // Kept open until the destructor, so the client sees silence and not a closed connection.
        silent_.push_back(fd);
        return;
    }
    std::string head =
        "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
    for (const auto& h : route.headers) head += h + "\r\n";
    if (route.mode != Route::Mode::NoLength)
        head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    sendAll(fd, head);
    // A 101-byte body cut short is announced as 101 bytes, but only 50 are sent.
    sendAll(fd, route.mode == Route::Mode::CutShort ? route.body.substr(0, route.body.size() / 2)
                                                    : route.body);
    shutdown(fd, SHUT_WR);
    close(fd);
}

int closedPort() {
    int port = 0;
    const int fd = loopbackSocket(port);
    close(fd);  // bound once, never listened on: connecting is refused
    return port;
}

std::string pngImage(int width, int height, bool noisy) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    // The fixed seed gives the same noise on every call.
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel, row by row: in an image 40 wide, the pixel at (2, 1) starts at
            // byte 168.
            unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = noisy ? rng() & 0xff : 0xf0;
            p[1] = noisy ? rng() & 0xff : static_cast<unsigned char>(80 + y % 120);
            p[2] = noisy ? rng() & 0xff : static_cast<unsigned char>(x % 256);
            p[3] = 0xff;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the bytes. A
    // row stride of 0 means the rows are packed without gaps.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot size the PNG");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write the PNG");
    out.resize(size);
    return out;
}

}  // namespace promotion_test
