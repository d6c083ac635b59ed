#pragma once
// On the skyline path a run assembles the stiffness on a thread of its own while the main thread forms
// the element matrices, and a third thread factorises it in the equations' own order as its leading
// columns become final. SKY_FAC takes that factor when no other order pays, and stops it otherwise
// (the order sought from the elements' equation lists stops it as soon as it is found to pay); the
// columns that no element counted final wait for that decision (with rigid floors they are the
// masters' tall columns, the costly ones, which a reordering moves).
// The results are those of the same steps one after another: each column is added in the same order
// and factorised from the same final terms.
#include "kelo/engine/Progress.h"

#include <exception>
#include <thread>

class CAnalysis;

namespace kelo {

class AssemblyOverlap {
public:
    // Starts both threads; the run's element matrices are then counted into `formed`.
    explicit AssemblyOverlap(CAnalysis& a);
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

    // Whether a run takes this way: the skyline path with equations to solve and a second core.
    static bool Suits(const CAnalysis& a);

private:
    void Stop() noexcept;

    CAnalysis& a_;
    Progress formed_, columns_;
    std::thread assembly_, factor_;
    std::exception_ptr assemblyFailure_, factorFailure_;
    int factorResult_ = -1;
};

} // namespace kelo
