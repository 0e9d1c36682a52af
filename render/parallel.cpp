#include "render/parallel.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <exception>

namespace render {

struct JobGroup::Batch {
    const std::function<void(std::size_t)>* job = nullptr;
    std::size_t left = 0;      // tasks not finished
    std::exception_ptr error;  // the first a task threw
};

JobGroup::JobGroup(unsigned threads) : threads_(std::max(1u, threads)) {}

JobGroup::~JobGroup() {
    for (auto& h : helpers_) h.request_stop();
    wake_.notify_all();
}

void JobGroup::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wake_.wait(lock, stop, [&] { return !queue_.empty(); })) runOne(lock);
}

void JobGroup::runOne(std::unique_lock<std::mutex>& lock) {
    const Task t = queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr error;
    try {
        (*t.batch->job)(t.index);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (error && !t.batch->error) t.batch->error = error;
    if (--t.batch->left == 0) wake_.notify_all();
}

void JobGroup::run(std::size_t n, const std::function<void(std::size_t)>& job) {
    if (n == 0) return;
    Batch batch{&job, n, nullptr};
    std::unique_lock lock(mutex_);
    // The helpers, once a first batch can use them.
    if (helpers_.empty())
        for (unsigned i = 1; i < threads_; ++i)
            helpers_.emplace_back([this](std::stop_token stop) { work(stop); });
    // At the front, in order: a job's own jobs before those queued earlier.
    for (std::size_t i = n; i-- > 0;) queue_.push_front({&batch, i});
    wake_.notify_all();
    // Running queued tasks (its own first) until its own are all done.
    while (batch.left > 0) {
        if (!queue_.empty())
            runOne(lock);
        else
            wake_.wait(lock, [&] { return batch.left == 0 || !queue_.empty(); });
    }
    if (batch.error) std::rethrow_exception(batch.error);
}

void runInBackground() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
#endif
}

}  // namespace render
