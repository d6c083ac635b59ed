// Kernels of the modal time history and the response spectrum.
#include "kelo/engine/Dynamics.h"

#include "kelo/core/Matrix.h"
#include "platform/Files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace dynamics {

// An empty curve gives 0. The two end tests come first, so the search below always has a point on
// either side of t and needs at least two points. With dt = 0.5 and t = 1.2 in a longer curve, k
// becomes 3 and the result lies 0.4 of the way from values[2] to values[3].
double TimeCurve::ValueAt(double t) const
{
    const int n = Count();
    if (n == 0) return 0.0;
    if (t <= TimeAt(0)) return values.front();
    if (t >= TimeAt(n - 1)) return values.back();
    int k; // first point with a time above t: 1 .. n-1
    if (HasTimes()) {
        k = static_cast<int>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    } else {
        // The quotient t / dt can round across a sample, so this k is only a first guess. The two
        // loops below move it until TimeAt(k - 1) <= t < TimeAt(k).
        k = static_cast<int>(std::floor(t / dt)) + 1;
        while (k > 1 && TimeAt(k - 1) > t) --k;
        while (k < n - 1 && TimeAt(k) <= t) ++k;
    }
    k = std::clamp(k, 1, n - 1);
    const double t0 = TimeAt(k - 1), t1 = TimeAt(k);
    const double v0 = values[static_cast<size_t>(k - 1)], v1 = values[static_cast<size_t>(k)];
    return v0 + (t - t0) * (v1 - v0) / (t1 - t0);
}

namespace {

// Longest line of a data file (characters).
constexpr size_t kMaxCurveLineLength = 1 << 20;
constexpr long long kMaxCurveFileBytes = 1LL << 30;

// One number of a data file in the "C" form (an optional sign, digits, a point, an exponent).
bool ParseNumber(const std::string& token, double& out)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // std::from_chars refuses a leading plus sign, so it is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto r = std::from_chars(first, last, out);
    // The whole token must be used up, so "1.5x" fails although 1.5 was parsed. from_chars also
    // accepts "inf" and "nan", which the last test turns away.
    return r.ec == std::errc() && r.ptr == last && std::isfinite(out);
}

} // namespace

// Numbers are gathered in one flat list and split into times and values only after the whole file
// has passed its checks. Every error return leaves out.loaded false, so callers can tell a usable
// curve by that flag.
std::string ReadCurve(const std::string& path, double dt, TimeCurve& out)
{
    out = TimeCurve();
    out.fileName = path;
    out.dt = dt;
    const std::string where = "the data file \"" + path + "\"";
    std::string why;
    // The deleter closes the file on each of the early returns below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenRegularFile(path, why), &std::fclose);
    if (!file) return where + " " + why;
    // The same test as TimeCurve::HasTimes, so the layout filled here is the one TimeAt expects.
    const bool pairs = dt <= 0.0;
    std::vector<double> numbers;
    std::string line;
    long lineNo = 0;
    bool more = true;
    long long bytes = 0;
    while (more) {
        // One line, bounded: a file without line ends cannot fill the memory.
        line.clear();
        int c;
        // The comma expression counts each character, line feeds included, before the line end is
        // tested.
        while ((c = std::getc(file.get())) != EOF && (++bytes, c != '\n')) {
            if (bytes > kMaxCurveFileBytes)
                return where + " is larger than " + std::to_string(kMaxCurveFileBytes) + " bytes";
            if (line.size() >= kMaxCurveLineLength)
                return where + ", line " + std::to_string(lineNo + 1) + ": longer than " +
                       std::to_string(kMaxCurveLineLength) + " characters";
            line.push_back(static_cast<char>(c));
        }
        more = c != EOF;
        // A last line without a line feed is still parsed; only an empty remainder after the final
        // line feed is dropped.
        if (!more && line.empty()) break;
        ++lineNo;
        std::istringstream words(line);
        std::string token;
        while (words >> token) {
            double x;
            if (!ParseNumber(token, x))
                return where + ", line " + std::to_string(lineNo) + ": \"" + token.substr(0, 40) + "\" is not a number";
            // The limit counts numbers, not points, so a file of pairs can hold half as many
            // points.
            if (static_cast<long>(numbers.size()) >= kMaxCurveValues)
                return where + " holds more than " + std::to_string(kMaxCurveValues) + " numbers";
            numbers.push_back(x);
            const size_t n = numbers.size();
            // An odd count means that the number just added is an abscissa, and the one before it
            // sits two places back. For "0 5 1 7" the test runs at n = 3 and compares 1 with 0.
            // Equal times are refused because ValueAt divides by their difference.
            if (pairs && n % 2 == 1 && n >= 3 && !(numbers[n - 1] > numbers[n - 3]))
                return where + ", line " + std::to_string(lineNo) + ": the abscissa " + token +
                       " does not follow the one before in increasing order";
        }
    }
    // getc returns EOF for a read error as well as for the end of the file; without this test a
    // partly read file would pass as a shorter curve.
    if (std::ferror(file.get())) return where + " cannot be read";
    if (pairs) {
        if (numbers.size() % 2 != 0) return where + " ends with an abscissa without its value";
        out.times.reserve(numbers.size() / 2);
        out.values.reserve(numbers.size() / 2);
        for (size_t i = 0; i < numbers.size(); i += 2) {
            out.times.push_back(numbers[i]);
            out.values.push_back(numbers[i + 1]);
        }
    } else {
        out.values = std::move(numbers);
    }
    if (out.Count() < 2)
        return where + " holds " + std::to_string(out.Count()) + (pairs ? " point" : " sample") +
               (out.Count() == 1 ? "" : "s") + "; at least two are needed";
    out.loaded = true;
    return {};
}

// Superposes three closed-form parts: free vibration from the old state, the response to the
// constant r0 and the response to the ramp r1 t. The result carries no time-stepping error,
// whatever the size of h. xi must stay below 1, since wd would otherwise be zero or not a number,
// and it is a divisor.
void AdvanceMode(double w, double xi, double h, double r0, double r1, double& u, double& v)
{
    const double a = xi * w;
    const double wd = w * std::sqrt(1.0 - xi * xi);
    const double e = std::exp(-a * h);
    const double c = std::cos(wd * h);
    const double s = std::sin(wd * h);
    const double w2 = w * w;
    // Free vibration from (u, v), the step r0 and the ramp r1 t, each from rest.
    const double step = 1.0 - e * (c + (a / wd) * s);
    const double uNew = e * (u * c + ((v + a * u) / wd) * s) + (r0 / w2) * step +
                        (r1 / (w2 * w2)) * (w2 * h - 2.0 * a + e * (2.0 * a * c - ((wd * wd - a * a) / wd) * s));
    // The ramp's velocity term is the unit step response, because a ramp is the time integral of a
    // step.
    const double vNew = e * (v * c - (wd * u + a * (v + a * u) / wd) * s) + (r0 / wd) * e * s + (r1 / w2) * step;
    // Both new values depend on the old u and v, so the state is overwritten only after both are
    // known.
    u = uNew;
    v = vNew;
}

void ModalHistory(double w, double xi, double p, const TimeCurve& f, int nstep, double dt, double* q)
{
    const int n = f.Count();
    // Points closer than this to an output time count as lying on it.
    const double eps = 1e-9 * dt;
    // u and v are the state at time tau and fTau is the curve value there; the three must move
    // forward together with tau.
    double u = 0.0, v = 0.0, tau = 0.0, fTau = f.ValueAt(0.0);
    int k = 0; // next curve point after tau
    while (k < n && f.TimeAt(k) <= eps) ++k;
    for (int j = 1; j <= nstep; ++j) {
        // Multiplying instead of adding dt repeatedly keeps rounding errors from building up over
        // many steps.
        const double tOut = j * dt;
        // The curve's corners inside the step: the load is linear only between them.
        while (k < n && f.TimeAt(k) < tOut - eps) {
            const double tk = f.TimeAt(k), fk = f.values[static_cast<size_t>(k)];
            const double h = tk - tau;
            AdvanceMode(w, xi, h, p * fTau, p * (fk - fTau) / h, u, v);
            tau = tk;
            fTau = fk;
            ++k;
        }
        double fOut;
        // A point lying on the output time is used up here. Left for the next step, it would
        // create a piece of almost no length, whose slope divides by that length.
        if (k < n && f.TimeAt(k) <= tOut + eps) {
            fOut = f.values[static_cast<size_t>(k)];
            ++k;
        } else {
            fOut = f.ValueAt(tOut);
        }
        const double h = tOut - tau;
        AdvanceMode(w, xi, h, p * fTau, p * (fOut - fTau) / h, u, v);
        tau = tOut;
        fTau = fOut;
        q[j - 1] = u;
    }
}

// Stepping past every period <= t makes periods[k] > t >= periods[k - 1], so the divisor is
// positive even when periods repeat. With periods 0.1 and 0.5 and values 2 and 1, t = 0.2 gives
// 1.75.
double SpectrumValue(const double* periods, const double* values, int count, double t)
{
    if (count <= 0) return 0.0;
    int k = 0;
    while (k < count && !(periods[k] > t)) ++k;
    if (k == 0) return values[0];
    if (k == count) return values[count - 1];
    return values[k - 1] + (t - periods[k - 1]) * (values[k] - values[k - 1]) / (periods[k] - periods[k - 1]);
}

double CqcCorrelation(double r, double xi)
{
    // Without damping, equal frequencies would make both num and den zero, so this case is settled
    // first.
    if (r == 1.0) return 1.0;
    const double x2 = xi * xi;
    // The result is the same for r and 1 / r, which makes the matrix in CombineModes symmetric.
    // For xi = 0.05, both r = 0.5 and r = 2 give about 0.0185.
    const double num = 8.0 * x2 * (1.0 + r) * std::pow(r, 1.5);
    const double den = (1.0 - r * r) * (1.0 - r * r) + 4.0 * x2 * r * (1.0 + r) * (1.0 + r);
    return den == 0.0 ? 1.0 : num / den;
}

std::vector<double> CombineModes(const std::vector<double>& x, int rows, int cols, int styp,
                                 const std::vector<double>& w, double xi)
{
    // The zeros are also the result for a styp other than 0 and 1, and for CQC without modes.
    std::vector<double> r(static_cast<size_t>(rows), 0.0);
    const auto at = [&](int i, int m) { return x[static_cast<size_t>(i) * cols + m]; };
    if (styp == 0) {
        for (int i = 0; i < rows; ++i) {
            double sum = 0.0;
            // SRSS treats the modes as uncorrelated: responses of 3 and 4 combine to 5.
            for (int m = 0; m < cols; ++m) sum += at(i, m) * at(i, m);
            r[static_cast<size_t>(i)] = std::sqrt(sum);
        }
    } else if (styp == 1 && rows > 0 && cols > 0) {
        // R(i)^2 = x_i^T rho x_i for every row at once: Y = X rho, then the row sums of X .* Y.
        CMatrix X(rows, cols), rho(cols, cols);
        std::copy(x.begin(), x.begin() + static_cast<long>(rows) * cols, X.Data());
        // At counts from 1 while w counts from 0. Each frequency serves as a divisor, so none may
        // be zero.
        for (int j = 1; j <= cols; ++j)
            for (int k = 1; k <= cols; ++k) rho.At(j, k) = CqcCorrelation(w[j - 1] / w[k - 1], xi);
        const CMatrix Y = X * rho;
        for (int i = 0; i < rows; ++i) {
            double sum = 0.0;
            for (int m = 0; m < cols; ++m) sum += at(i, m) * Y.Data()[static_cast<size_t>(i) * cols + m];
            // Rounding can take a sum that should be zero slightly below it, and sqrt would then
            // return NaN.
            r[static_cast<size_t>(i)] = std::sqrt(std::fabs(sum));
        }
    }
    return r;
}

} // namespace dynamics
