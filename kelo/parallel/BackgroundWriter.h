#pragma once
// Writes files on a thread of its own while the caller goes on. Jobs run one after another in the
// order they were posted, so each sees the disk as it would if the caller wrote them itself. The
// first failure (a platform::FatalError naming the file) is kept, the jobs after it are dropped, and
// it is raised in the caller's thread by Wait or Check. The thread starts with the first job and is
// joined by Close, which the destructor calls; nothing is ever detached.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace kelo {

class BackgroundWriter {
public:
    BackgroundWriter() = default;
    ~BackgroundWriter(); // Close
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Starts the thread now, when it is not running. False when no thread can be had: every job then
    // runs in Post, on the caller, so a job that waits for what the caller does after posting it must
    // not be posted.
    bool Start();
    // Jobs are numbered 1, 2, ... in the order they are posted.
    using Ticket = unsigned long long;
    // Queues `job` and returns its number. What the job reads must stay as it is until a Wait (or a
    // WaitFor of its number) returns.
    Ticket Post(std::function<void()> job);
    // Blocks until every job posted so far has ended; raises the first failure.
    void Wait();
    // Blocks until job `ticket` and every job before it have ended (the jobs after it may still run);
    // raises the first failure.
    void WaitFor(Ticket ticket);
    // Blocks until every job posted so far has ended, without raising a failure.
    void Drain() noexcept;
    // Raises the first failure, if a job has failed by now; never blocks.
    void Check();
    // Lets the jobs already posted end (a failure drops the rest), then joins the thread. A failure
    // is not raised: Close is for the ways out of a run that has already failed or waited.
    void Close() noexcept;

private:
    void Loop();
    void Raise();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false; // a job is under way
    Ticket posted_ = 0;    // jobs posted
    Ticket ended_ = 0;     // jobs ended, or dropped after a failure
    bool closing_ = false;
    bool failed_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

// Ends every way out of the scope where it lives with writer.Drain() (or writer.Close()): a job may
// read a local of the scope, or a matrix the caller changes once the scope is left.
class WriterScope {
public:
    enum class End { Drain, Close };
    WriterScope(BackgroundWriter& w, End end) : w_(w), end_(end) {}
    ~WriterScope()
    {
        if (end_ == End::Close) w_.Close();
        else w_.Drain();
    }
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;

private:
    BackgroundWriter& w_;
    End end_;
};

} // namespace kelo
