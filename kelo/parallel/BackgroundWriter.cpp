/*
 * Runs posted jobs one at a time on a single thread, with the queue, the counters and the failure
 * state guarded by mutex_. Post appends a job, Loop takes it from the front and runs it unlocked,
 * and the waiting calls sleep on changed_ until Loop reports progress. As jobs end in posting
 * order, ended_ is also the number of the last job finished. thread_ is partly handled outside the
 * lock, so Post, Start and Close belong to one calling thread.
 */
#include "kelo/parallel/BackgroundWriter.h"

#include <system_error>
#include <utility>

namespace kelo {

BackgroundWriter::~BackgroundWriter() { Close(); }

BackgroundWriter::Ticket BackgroundWriter::Post(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    if (failed_) return posted_; // a failed file stops the writing, as it would stop the run
    jobs_.push_back(std::move(job));
    const Ticket ticket = ++posted_;
    // After a Close the flag is still set; left so, a new thread would leave Loop as soon as the
    // queue ran empty.
    closing_ = false;
    if (thread_.joinable()) {
        changed_.notify_all();
        return ticket;
    }
    lock.unlock();
    try {
        thread_ = std::thread(&BackgroundWriter::Loop, this);
    } catch (const std::system_error&) {
        // No thread to be had: the jobs run here, in order, as they would without the writer.
        lock.lock();
        std::deque<std::function<void()>> jobs;
        jobs.swap(jobs_);
        lock.unlock();
        for (std::function<void()>& j : jobs) {
            j();
            lock.lock();
            ++ended_;
            lock.unlock();
        }
    }
    return ticket;
}

bool BackgroundWriter::Start()
{
    std::lock_guard lock(mutex_);
    closing_ = false;
    if (thread_.joinable()) return true;
    try {
        thread_ = std::thread(&BackgroundWriter::Loop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void BackgroundWriter::Loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !jobs_.empty() || closing_; });
        // Reached with an empty queue only when closing, so jobs still queued at Close are run
        // first.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        job = nullptr; // what the job holds goes before the caller is told it has ended
        lock.lock();
        running_ = false;
        ++ended_;
        if (failure && !failed_) {
            failed_ = true;
            failure_ = failure;
            jobs_.clear();
            // If job 2 of 5 fails, ended_ jumps from 2 to 5, so a WaitFor(4) wakes and raises
            // instead of sleeping forever.
            ended_ = posted_; // the rest is dropped
        }
        changed_.notify_all();
    }
}

void BackgroundWriter::Raise()
{
    // Called with mutex_ held. The failure is never cleared, so every later Wait, WaitFor or Check
    // raises it again.
    if (failed_) std::rethrow_exception(failure_);
}

void BackgroundWriter::Wait()
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: Loop removes a job before running it.
    changed_.wait(lock, [&] { return jobs_.empty() && !running_; });
    Raise();
}

void BackgroundWriter::WaitFor(Ticket ticket)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ >= ticket; });
    Raise();
}

void BackgroundWriter::Drain() noexcept
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return jobs_.empty() && !running_; });
}

void BackgroundWriter::Check()
{
    std::lock_guard lock(mutex_);
    Raise();
}

void BackgroundWriter::Close() noexcept
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    // Joined after the lock is released, since Loop needs mutex_ to finish.
    if (thread_.joinable()) thread_.join();
}

} // namespace kelo
