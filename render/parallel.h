// Work shared out over a few threads for what a frame waits on: the looks
// of a page shown first, and the layers of its large drawings.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

// A set of threads, the caller's among them, that run jobs. A job may hand
// out jobs of its own (the layers of a drawing) and runs queued ones while
// it waits for them, so that the threads never outnumber those asked for
// and a job waiting on others never leaves a core idle.
class JobGroup {
  public:
    // threads: how many run jobs at once, the caller of run() among them;
    // the others start with the first run() of several jobs.
    explicit JobGroup(unsigned threads);
    ~JobGroup();
    JobGroup(const JobGroup&) = delete;
    JobGroup& operator=(const JobGroup&) = delete;

    unsigned threads() const { return threads_; }

    // Runs job(i) for every i in [0, n), first come first taken; returns
    // when all are done. Called from within a job, its jobs are taken
    // before those queued earlier (they are what that job waits for).
    void run(std::size_t n, const std::function<void(std::size_t)>& job);

  private:
    struct Batch;
    struct Task {
        Batch* batch;
        std::size_t index;
    };
    void work(std::stop_token stop);
    // Runs one queued task, the lock held on entry and on return.
    void runOne(std::unique_lock<std::mutex>& lock);

    const unsigned threads_;
    std::mutex mutex_;
    std::condition_variable_any wake_;  // a task queued, or a batch done
    std::deque<Task> queue_;
    std::vector<std::jthread> helpers_;  // last: they start once the rest is made
};

// Lowers the calling thread's priority for good (Linux's lowest, nice 19;
// elsewhere nothing): for work done ahead of need, which should take only
// the time the book's own thread leaves. Unlike running on idle cores
// alone (SCHED_IDLE), such a thread still gets a little time on a core
// that other programs keep busy, so that a lock it holds is never held up
// for long (with SCHED_IDLE, under a build on every core, the window once
// waited 0.8 s for the warm-up's queue).
void runInBackground();

// Runs job(i) for every i in [0, n) on the group's threads, or on this
// thread alone where there is no group.
inline void runJobs(JobGroup* group, std::size_t n, const std::function<void(std::size_t)>& job) {
    if (group && group->threads() > 1 && n > 1) return group->run(n, job);
    for (std::size_t i = 0; i < n; ++i) job(i);
}

}  // namespace render
