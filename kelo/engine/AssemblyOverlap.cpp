#include "kelo/engine/AssemblyOverlap.h"

#include "kelo/engine/Analysis.h"

namespace kelo {

bool AssemblyOverlap::Suits(const CAnalysis& a)
{
    return a.SkylinePath() && a.nf > 0 && std::thread::hardware_concurrency() >= 2;
}

AssemblyOverlap::AssemblyOverlap(CAnalysis& a) : a_(a)
{
    // Set before the factor starts, as SKY_FAC sets it before it factorises.
    a_.skylineFactor.KeepMatrix(a_.analysisType != 0);
    a_.formedElements = &formed_;
    a_.overlap = this;
    try {
        assembly_ = std::thread([this] {
            try {
                a_.CalGlobalStiffMassMatrix(&formed_, &columns_);
            } catch (...) {
                assemblyFailure_ = std::current_exception();
            }
            // A failed or stopped assembly leaves columns that never become final.
            if (assemblyFailure_) columns_.Stop();
        });
        factor_ = std::thread([this] {
            try {
                factorResult_ = a_.FactoriseFollowing(columns_);
            } catch (...) {
                factorFailure_ = std::current_exception();
            }
        });
    } catch (...) {
        Stop();
        if (assembly_.joinable()) assembly_.join();
        a_.formedElements = nullptr;
        a_.overlap = nullptr;
        throw;
    }
}

AssemblyOverlap::~AssemblyOverlap()
{
    Stop();
    if (assembly_.joinable()) assembly_.join();
    if (factor_.joinable()) factor_.join();
    a_.formedElements = nullptr;
    a_.overlap = nullptr;
}

void AssemblyOverlap::Stop() noexcept
{
    formed_.Stop();
    columns_.Stop();
}

void AssemblyOverlap::FinishAssembly()
{
    if (assembly_.joinable()) assembly_.join();
    a_.formedElements = nullptr;
    if (assemblyFailure_) {
        DropFactor();
        std::rethrow_exception(assemblyFailure_);
    }
}

int AssemblyOverlap::TakeFactor()
{
    FinishAssembly();
    // The columns the elements leave open until the end (the last ones, and every column a
    // profile-reducing order would move) are factorised only once the factor is wanted.
    columns_.Raise(a_.nf);
    if (factor_.joinable()) factor_.join();
    a_.overlap = nullptr;
    if (factorFailure_) std::rethrow_exception(factorFailure_);
    return factorResult_;
}

void AssemblyOverlap::StopFactor() noexcept { columns_.Stop(); }

void AssemblyOverlap::DropFactor() noexcept
{
    columns_.Stop();
    if (factor_.joinable()) factor_.join();
    a_.overlap = nullptr;
}

} // namespace kelo
