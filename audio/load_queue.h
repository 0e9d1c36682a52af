// Work on sound files done by worker threads, in the order asked, with a
// way to get one result at once.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace audio {

// Runs work(path) for every added path on a few worker threads, first
// added first. get(id) returns that result: at once when it is done, after
// waiting when a worker is on it, and computed on the calling thread when
// no worker has taken it yet, so that whatever is needed first never waits
// behind the queue. Results stay in memory, in place, until the queue ends
// or release() lets them go (they are then made again by the next get).
template <class Result>
class LoadQueue {
  public:
    using Work = std::function<Result(const std::filesystem::path&)>;

    explicit LoadQueue(Work work, unsigned threads = 0) : work_(std::move(work)) {
        if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        threads_ = threads;
    }
    // Workers finish the item in hand; items never started are dropped.
    ~LoadQueue() {
        {
            // Under the lock, so that no worker misses the stop between its
            // look at the queue and its wait.
            std::lock_guard lock(mutex_);
            for (auto& w : workers_) w.request_stop();
        }
        wake_.notify_all();
        workers_.clear();  // joins
    }
    LoadQueue(const LoadQueue&) = delete;
    LoadQueue& operator=(const LoadQueue&) = delete;

    // Queues a path; returns its id (0, 1, 2... in the order of adding).
    int add(std::filesystem::path path) {
        std::unique_lock lock(mutex_);
        items_.push_back(Item{std::move(path)});
        const int id = int(items_.size()) - 1;
        // Workers start with the first item, so an idle queue costs no thread.
        while (workers_.size() < threads_)
            workers_.emplace_back([this](std::stop_token stop) { run(stop); });
        lock.unlock();
        wake_.notify_one();
        return id;
    }

    // The result of an item (see above). The reference stays valid while
    // the queue lives.
    const Result& get(int id) {
        std::unique_lock lock(mutex_);
        Item& item = items_.at(std::size_t(id));
        if (item.state == State::Queued || item.state == State::Released) {
            item.state = State::Working;
            lock.unlock();
            Result r = work_(item.path);
            lock.lock();
            finish(item, std::move(r));
        }
        done_.wait(lock, [&] { return item.state == State::Done; });
        return item.result;
    }

    // True when every item added so far is done.
    bool idle() const {
        std::lock_guard lock(mutex_);
        return std::all_of(items_.begin(), items_.end(), [](const Item& i) {
            return i.state == State::Done || i.state == State::Released;
        });
    }
    // Waits until every item added so far is done.
    void waitAll() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] {
            return std::all_of(items_.begin(), items_.end(), [](const Item& i) {
                return i.state == State::Done || i.state == State::Released;
            });
        });
    }
    // Lets go of the result of every finished item for which keep(id) is
    // false; its next get() makes it again on the calling thread. A
    // reference that get() returned for such an item is then invalid.
    template <class Keep>
    void release(Keep keep) {
        std::lock_guard lock(mutex_);
        for (std::size_t id = 0; id < items_.size(); ++id) {
            Item& item = items_[id];
            if (item.state != State::Done || keep(int(id))) continue;
            item.result = Result{};
            item.state = State::Released;
        }
    }
    // f(result) summed over the finished items.
    template <class F>
    std::size_t sum(F f) const {
        std::lock_guard lock(mutex_);
        std::size_t total = 0;
        for (const Item& i : items_)
            if (i.state == State::Done) total += f(i.result);
        return total;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

  private:
    // Released: done once, its result let go; no worker takes it again.
    enum class State { Queued, Working, Done, Released };
    struct Item {
        std::filesystem::path path;
        State state = State::Queued;
        Result result{};
    };

    void finish(Item& item, Result r) {
        item.result = std::move(r);
        item.state = State::Done;
        done_.notify_all();
    }

    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            Item* next = nullptr;
            wake_.wait(lock, [&] {
                if (stop.stop_requested()) return true;
                while (next_ < items_.size() && items_[next_].state != State::Queued) ++next_;
                if (next_ < items_.size()) next = &items_[next_];
                return next != nullptr;
            });
            if (stop.stop_requested()) return;
            next->state = State::Working;
            lock.unlock();
            Result r = work_(next->path);
            lock.lock();
            finish(*next, std::move(r));
        }
    }

    Work work_;
    unsigned threads_ = 2;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Item> items_;             // a deque: items stay in place as it grows
    std::size_t next_ = 0;               // no item before this one is queued
    std::vector<std::jthread> workers_;  // last member: joined first
};

}  // namespace audio
