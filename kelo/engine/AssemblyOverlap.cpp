#include "kelo/engine/AssemblyOverlap.h"

#include "kelo/engine/Analysis.h"
#include "kelo/parallel/Threads.h"

#include <climits>
#include <functional>

namespace kelo {

bool AssemblyOverlap::Suits(const CAnalysis& a) { return a.SkylinePath() && a.nf > 0 && parallel::Cores() >= 2; }

AssemblyOverlap::AssemblyOverlap(CAnalysis& a, std::shared_ptr<SharedProgress> finalColumns)
    : a_(a), final_(std::move(finalColumns))
{
    // Set before the factor starts, as SKY_FAC sets it before it factorises.
    a_.skylineFactor.KeepMatrix(a_.analysisType != 0);
    a_.formedElements = &formed_;
    a_.overlap = this;
    try {
        assembly_ = parallel::Thread([this] {
            try {
                const std::function<void(long, int)> assembled = [this](long added, int finalColumns) {
                    Assembled(added, finalColumns);
                };
                a_.CalGlobalStiffMassMatrix(&formed_, &columns_, &assembled);
                Assembled(LONG_MAX, a_.nf);
            } catch (...) {
                assemblyFailure_ = std::current_exception();
            }
            // A failed or stopped assembly leaves columns that never become final.
            if (assemblyFailure_) {
                columns_.Stop();
                ordered_.Stop();
                if (final_) final_->Stop();
            }
        });
        factor_ = parallel::Thread([this] {
            try {
                factorResult_ = a_.FactoriseFollowing(columns_);
                // Stopped as an order pays: the factorisation goes on in that order once it is given.
                if (factorResult_ < 0) factorResult_ = FollowOrder();
            } catch (...) {
                factorFailure_ = std::current_exception();
            }
        });
    } catch (...) {
        Stop();
        assembly_.Join();
        a_.formedElements = nullptr;
        a_.overlap = nullptr;
        throw;
    }
}

AssemblyOverlap::~AssemblyOverlap()
{
    Stop();
    assembly_.Join();
    factor_.Join();
    a_.formedElements = nullptr;
    a_.overlap = nullptr;
}

void AssemblyOverlap::Stop() noexcept
{
    formed_.Stop();
    columns_.Stop();
    NoOrder();
    ordered_.Stop();
    if (final_) final_->Stop(); // (once K is complete, waits for it still return at once)
}

void AssemblyOverlap::FinishAssembly()
{
    assembly_.Join();
    a_.formedElements = nullptr;
    if (assemblyFailure_) {
        DropFactor();
        std::rethrow_exception(assemblyFailure_);
    }
}

int AssemblyOverlap::TakeFactor()
{
    FinishAssembly();
    NoOrder();
    // The columns the elements leave open until the end (the last ones, and every column a
    // profile-reducing order would move) are factorised only once the factor is wanted.
    columns_.Raise(a_.nf);
    factor_.Join();
    a_.overlap = nullptr;
    if (factorFailure_) std::rethrow_exception(factorFailure_);
    return factorResult_;
}

void AssemblyOverlap::StopFactor() noexcept { columns_.Stop(); }

void AssemblyOverlap::DropFactor() noexcept
{
    columns_.Stop();
    NoOrder();
    ordered_.Stop();
    factor_.Join();
    a_.overlap = nullptr;
}

void AssemblyOverlap::GiveOrder(const std::vector<int>& order, const std::vector<int>& tops, std::vector<int> needs,
                                profile::ListCouplings couplings)
{
    std::vector<int> ownOrder = order, ownTops = tops;
    {
        const parallel::Hold hold(orderLock_);
        if (orderState_ != OrderState::Awaited) return;
        order_ = std::move(ownOrder);
        tops_ = std::move(ownTops);
        needs_ = std::move(needs);
        couplings_ = std::move(couplings);
        orderState_ = OrderState::Given;
    }
    orderDecided_.Raise(1);
}

void AssemblyOverlap::NoOrder() noexcept
{
    {
        const parallel::Hold hold(orderLock_);
        if (orderState_ != OrderState::Awaited) return;
        orderState_ = OrderState::None;
    }
    orderDecided_.Raise(1);
}

int AssemblyOverlap::TakeOrderedFactor()
{
    columns_.Stop(); // a factorisation in the equations' own order is not wanted
    FinishAssembly();
    NoOrder();
    {
        // The last column goes to the factorisation now that it is wanted, after the load cases it is
        // to carry forward have been handed over.
        const parallel::Hold hold(orderLock_);
        released_ = true;
        GatherTo(added_);
    }
    factor_.Join();
    a_.overlap = nullptr;
    if (factorFailure_) std::rethrow_exception(factorFailure_);
    return followed_ ? factorResult_ : -1;
}

void AssemblyOverlap::Assembled(long added, int finalColumns)
{
    if (final_) final_->Raise(finalColumns);
    const parallel::Hold hold(orderLock_);
    added_ = added;
    GatherTo(added);
}

void AssemblyOverlap::GatherTo(long added)
{
    if (!feeding_) return;
    const int n = static_cast<int>(needs_.size());
    int columns = taken_;
    while (columns < n && needs_[static_cast<size_t>(columns)] <= added) ++columns;
    if (columns > taken_) {
        a_.skylineFactor.GatherFollowing(a_.K.Data(), diag_.data(), columns);
        taken_ = columns;
    }
    // The last column waits for TakeOrderedFactor, as the last ones of the equations' own order wait
    // for TakeFactor.
    ordered_.Raise(released_ ? taken_ : std::min(taken_, n - 1));
}

int AssemblyOverlap::FollowOrder()
{
    {
        orderDecided_.Await(1);
        const parallel::Hold hold(orderLock_);
        if (orderState_ != OrderState::Given) return -1;
    }
    // The order, its tops and needs stay as given from now on.
    const int n = a_.nf;
    if (static_cast<int>(needs_.size()) != n) return -1;
    diag_ = a_.SkylineDiagonals();
    a_.skylineFactor.KeepMatrix(a_.analysisType != 0);
    if (!a_.skylineFactor.BeginFollowing(diag_.data(), n, order_, tops_, std::move(couplings_))) return -1;
    {
        // The columns the elements already in make final are taken now; the assembly takes the rest.
        const parallel::Hold hold(orderLock_);
        feeding_ = true;
        GatherTo(added_);
    }
    int result = a_.skylineFactor.FactoriseFollowing(ordered_);
    // Every column was taken, so K is complete: the pivots are judged against its diagonal.
    if (result == 0 && !a_.skylineFactor.PivotsSound(a_.K.Data(), diag_.data())) result = -1;
    followed_ = true;
    return result;
}

} // namespace kelo
