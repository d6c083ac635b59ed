#pragma once
// On the skyline path a run assembles the stiffness on a thread of its own while the main thread forms
// the element matrices, and a third thread factorises it in the equations' own order as its leading
// columns become final. SKY_FAC takes that factor when no other order pays, and stops it otherwise
// (the order sought from the elements' equation lists stops it as soon as it is found to pay); the
// columns that no element counted final wait for that decision (with rigid floors they are the
// masters' tall columns, the costly ones, which a reordering moves).
// An order that pays, handed over by the search, is then factorised in on the same thread as the
// assembly goes on: the assembly thread takes each column of that order from K once the elements
// that reach it are in, and the factorisation follows.
// The results are those of the same steps one after another: each column is added in the same order
// and factorised from the same final terms.
#include "kelo/core/ProfileSolver.h"
#include "kelo/parallel/Progress.h"
#include "kelo/parallel/Threads.h"

#include <exception>
#include <memory>
#include <vector>

class CAnalysis;

namespace kelo {

class AssemblyOverlap {
public:
    // Starts both threads; the run's element matrices are then counted into `formed`. `finalColumns`,
    // when given, counts the leading columns of K that are final as the assembly goes on (all of them
    // once it has ended, K complete) and is stopped when the assembly fails or is stopped.
    explicit AssemblyOverlap(CAnalysis& a, std::shared_ptr<SharedProgress> finalColumns = nullptr);
    // Stops what still runs and waits for both threads, whichever way the run leaves.
    ~AssemblyOverlap();
    AssemblyOverlap(const AssemblyOverlap&) = delete;
    AssemblyOverlap& operator=(const AssemblyOverlap&) = delete;

    // Waits for the assembly; raises its failure.
    void FinishAssembly();
    // Counts the last columns final (after the assembly, which it waits for) and waits for the
    // factorisation; returns what it returned (-1: none made); raises its failure.
    int TakeFactor();
    // Stops the factorisation and waits for it to end; its outcome is dropped.
    void DropFactor() noexcept;
    // Has the factorisation end at its next step, from any thread, without waiting for it: once a
    // profile-reducing order is found to pay, its outcome will not be taken.
    void StopFactor() noexcept;

    // The order found to pay (CAnalysis::OrderFromElements: its tops, needs and pairs), from any
    // thread, once: the factorisation stopped in the equations' own order goes on in this one.
    void GiveOrder(const std::vector<int>& order, const std::vector<int>& tops, std::vector<int> needs,
                   profile::ListCouplings couplings);
    // No order will be given.
    void NoOrder() noexcept;
    // Waits for the assembly (raising its failure) and for the factorisation in the order given;
    // returns what it returned: 0, or -1 when none was given or it did not succeed (the factor is then
    // unusable). Stops a factorisation in the equations' own order.
    int TakeOrderedFactor();

    // Whether a run takes this way: the skyline path with equations to solve and a second core.
    static bool Suits(const CAnalysis& a);

private:
    void Stop() noexcept;
    // The assembly thread's count of elements in (LONG_MAX: all, and everything after them), and the
    // leading columns of K then final.
    void Assembled(long added, int finalColumns);
    // Takes the columns of the order given that `added` elements make final (the lock held).
    void GatherTo(long added);
    // The factorisation in the order given, once it is (on the factorisation's thread).
    int FollowOrder();

    CAnalysis& a_;
    std::shared_ptr<SharedProgress> final_;
    Progress formed_, columns_;
    parallel::Thread assembly_, factor_;
    std::exception_ptr assemblyFailure_, factorFailure_;
    int factorResult_ = -1;

    // The order given, and the columns of it taken from K so far (ordered_ counts them).
    enum class OrderState { Awaited, Given, None };
    parallel::Lock orderLock_;
    Progress orderDecided_; // raised to 1 once orderState_ has left Awaited
    OrderState orderState_ = OrderState::Awaited;
    std::vector<int> order_, tops_, needs_;
    profile::ListCouplings couplings_;
    std::vector<long> diag_;
    bool feeding_ = false;  // the factor is ready for the columns
    bool released_ = false; // the factor is wanted: its last column may go too
    long added_ = 0;
    int taken_ = 0;
    Progress ordered_;
    bool followed_ = false; // the factorisation in the order given ran to its end
};

} // namespace kelo
