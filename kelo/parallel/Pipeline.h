#pragma once
// Work formed ahead by helper threads and taken in order by the calling thread: items 0, 1, ... are
// formed into a ring of `slots` stores (item i into slot i % slots), each helper taking every
// helpers-th item, and the caller takes each one in turn once it is formed, after which its slot is
// free for the item `slots` places later. The caller's result is the one a single pass that forms
// and takes each item in turn gives. No lock is left to the user: a slot is the helper's until it is
// formed and the caller's until it is taken.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kelo::parallel {

class OrderedPipeline {
public:
    // Forms item `item` into slot `slot`; false when the item will never be ready (the pipeline ends
    // there). A failure it raises ends the pipeline and is raised by Take.
    using Form = std::function<bool(long item, long slot)>;
    // Takes the formed item; false ends the pipeline.
    using TakeItem = std::function<bool(long item, long slot)>;

    // Starts up to `helpers` helpers (no more than Cores() - 1, none when there are no items);
    // Started() says whether any did.
    OrderedPipeline(long items, long slots, long helpers, Form form);
    // Stops the helpers and waits for them.
    ~OrderedPipeline();
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    bool Started() const { return !threads_.empty(); }
    // Takes every item in order as it is formed; without helpers each is formed here first. True when
    // every item was formed and taken; raises the first failure of the forming.
    bool Take(const TakeItem& take);

private:
    void Help(long helper);
    void EndAll();
    void JoinAll();

    const long items_, slots_;
    long helpers_ = 0;
    const Form form_;
    std::vector<long> held_; // the item each slot holds, once formed
    long taken_ = 0;         // items taken
    bool stop_ = false;
    bool unready_ = false; // an item will not be ready
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

} // namespace kelo::parallel
