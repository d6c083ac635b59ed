#pragma once
// Kernels of the modal time history and the response spectrum over plain data: time-function curves,
// the exact response of one damped mode to a piecewise-linear load, spectrum look-up and the SRSS and
// CQC modal combinations. The analysis object's stages (AnalysisDynamics.cpp) gather their inputs from
// the model and call these.
#include <string>
#include <vector>

namespace dynamics {

// One time function's data as read from its file. Sampled form (dt > 0): values at 0, dt, 2 dt, ...;
// times stay empty. Pair form (dt <= 0): times[k] and values[k], times strictly increasing.
// The analysis object owns the curves; records borrow pointers into them.
struct TimeCurve {
    std::string fileName;
    double dt = 0.0;
    std::vector<double> times;
    std::vector<double> values;
    bool loaded = false;

    int Count() const { return static_cast<int>(values.size()); }
    bool HasTimes() const { return dt <= 0.0; }
    double TimeAt(int k) const { return HasTimes() ? times[static_cast<size_t>(k)] : k * dt; }
    // The load function: linear between points, held at the first value before the first point and at
    // the last value after the last.
    double ValueAt(double t) const;
};

// Largest number of values one data file may hold.
constexpr long kMaxCurveValues = 50'000'000;

// Reads the data file of a time function: whitespace-separated numbers in the "C" locale, one value per
// sample (dt > 0) or a time and a value per point (dt <= 0). Returns an empty string on success, else a
// message naming the file (and the line) and what is wrong. Fewer than two points is an error.
std::string ReadCurve(const std::string& path, double dt, TimeCurve& out);

// Modal displacement q(j dt), j = 1 .. nstep, of q'' + 2 xi w q' + w^2 q = p f(t) from rest at t = 0,
// with f the piecewise-linear curve: exact between the curve's points and the output times.
// Requires w > 0, 0 <= xi < 1, dt > 0. q receives nstep values.
void ModalHistory(double w, double xi, double p, const TimeCurve& f, int nstep, double dt, double* q);

// State of one damped mode advanced over an interval h under the load r0 + r1 t (t from the interval
// start): exact solution of u'' + 2 xi w u' + w^2 u = r0 + r1 t.
void AdvanceMode(double w, double xi, double h, double r0, double r1, double& u, double& v);

// Spectrum curve value at the period t: first point whose period exceeds t gives the interval; before
// the first point the first value, at or beyond the last point the last value.
double SpectrumValue(const double* periods, const double* values, int count, double t);

// CQC correlation of two modes with the frequency ratio r = w_j / w_k and damping xi; 1 for r = 1
// (a mode with itself, or two modes of equal frequency), whatever the damping.
double CqcCorrelation(double r, double xi);

// Modal combination of the modal responses x (row-major, rows equations x cols modes):
// styp 0 SRSS, 1 CQC with the modes' angular frequencies w and damping xi. Returns one peak per row.
std::vector<double> CombineModes(const std::vector<double>& x, int rows, int cols, int styp,
                                 const std::vector<double>& w, double xi);

} // namespace dynamics
