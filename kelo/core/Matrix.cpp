#include "kelo/core/Matrix.h"

#include "kelo/core/LargeStore.h"
#include "kelo/core/ProfileSolver.h"
#include "kelo/core/TextWriter.h"
#include "kelo/parallel/Pipeline.h"
#include "platform/Error.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
thread_local int g_failedPivot = 0;

std::string Shape(const CMatrix& m) { return std::to_string(m.Rows()) + " x " + std::to_string(m.Cols()); }

[[noreturn]] void ShapeError(const char* op, const CMatrix& a, const CMatrix& b)
{
    platform::Fail(std::string("matrix ") + op + ": shapes do not agree (" + Shape(a) + " and " + Shape(b) + ")");
}
} // namespace

CMatrix::CMatrix(int rows, int cols) { Resize(rows, cols); }

CMatrix::CMatrix(const CMatrix& other) : rows_(other.rows_), cols_(other.cols_)
{
    if (other.data_) {
        data_ = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(other.Size())));
        if (!data_) throw std::bad_alloc();
        kelo::AdviseHugePages(data_, sizeof(double) * static_cast<size_t>(other.Size()));
        kelo::AdviseHeapGrowth();
        std::memcpy(data_, other.data_, sizeof(double) * other.Size());
    }
}

CMatrix::CMatrix(CMatrix&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), rows_(std::exchange(other.rows_, 0)),
      cols_(std::exchange(other.cols_, 0))
{
}

CMatrix::~CMatrix() { std::free(data_); }

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    if (this != &other) {
        CMatrix copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CMatrix& CMatrix::operator=(CMatrix&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        rows_ = std::exchange(other.rows_, 0);
        cols_ = std::exchange(other.cols_, 0);
    }
    return *this;
}

int CMatrix::Resize(int rows, int cols)
{
    Allocate(rows, cols, true);
    return 1;
}

void CMatrix::ResizeUnset(int rows, int cols) { Allocate(rows, cols, false); }

// A zero store comes from calloc: a large one is then made of fresh zero pages, not cleared a second time.
void CMatrix::Allocate(int rows, int cols, bool zero)
{
    if (rows < 0 || cols < 0)
        platform::Fail("matrix resize: negative size " + std::to_string(rows) + " x " + std::to_string(cols));
    std::free(data_);
    data_ = nullptr;
    rows_ = rows;
    cols_ = cols;
    long n = static_cast<long>(rows) * cols;
    if (n > 0) {
        data_ = static_cast<double*>(zero ? std::calloc(static_cast<size_t>(n), sizeof(double))
                                          : std::malloc(sizeof(double) * static_cast<size_t>(n)));
        if (!data_) {
            rows_ = cols_ = 0;
            throw std::bad_alloc();
        }
        kelo::AdviseHugePages(data_, sizeof(double) * static_cast<size_t>(n));
        kelo::AdviseHeapGrowth();
    }
}

void CMatrix::Zero()
{
    if (data_) std::memset(data_, 0, sizeof(double) * Size());
}

CMatrix CMatrix::operator+(const CMatrix& b) const
{
    if (!data_ || !b.data_ || rows_ != b.rows_ || cols_ != b.cols_) ShapeError("+", *this, b);
    CMatrix r(*this);
    for (long k = 0; k < Size(); ++k) r.data_[k] += b.data_[k];
    return r;
}

CMatrix CMatrix::operator-(const CMatrix& b) const
{
    if (!data_ || !b.data_ || rows_ != b.rows_ || cols_ != b.cols_) ShapeError("-", *this, b);
    CMatrix r(*this);
    for (long k = 0; k < Size(); ++k) r.data_[k] -= b.data_[k];
    return r;
}

CMatrix CMatrix::Negate()
{
    for (long k = 0; k < Size(); ++k) data_[k] = -data_[k];
    return *this;
}

// Products: the plain loops for element-sized matrices, BLAS dgemm (row-major data seen as the
// transposed column-major matrices) for the large ones.
namespace {

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc, std::size_t, std::size_t);

bool LargeProduct(long m, long n, long k) { return m > 0 && n > 0 && k > 0 && m * n * k >= 48L * 48 * 48; }

// Row-major C (rows x cols) = op(A) op(B), computed as the column-major C^T = op(B)^T op(A)^T.
void RowMajorGemm(char transA, char transB, int rows, int cols, int inner, const double* a, int lda, const double* b,
                  int ldb, double* c)
{
    const double one = 1.0, zero = 0.0;
    dgemm_(&transB, &transA, &cols, &rows, &inner, &one, b, &ldb, a, &lda, &zero, c, &cols, 1, 1);
}

} // namespace

CMatrix CMatrix::operator*(const CMatrix& b) const
{
    if (cols_ != b.rows_) ShapeError("*", *this, b);
    CMatrix r(rows_, b.cols_);
    if (LargeProduct(rows_, b.cols_, cols_)) {
        RowMajorGemm('N', 'N', rows_, b.cols_, cols_, data_, cols_, b.data_, b.cols_, r.data_);
        return r;
    }
    for (int i = 0; i < rows_; ++i) {
        double* ri = r.data_ + static_cast<long>(i) * b.cols_;
        const double* ai = data_ + static_cast<long>(i) * cols_;
        for (int k = 0; k < cols_; ++k) {
            const double aik = ai[k];
            if (aik == 0.0) continue;
            const double* bk = b.data_ + static_cast<long>(k) * b.cols_;
            for (int j = 0; j < b.cols_; ++j) ri[j] += aik * bk[j];
        }
    }
    return r;
}

CMatrix CMatrix::TransMul(const CMatrix& b) const
{
    if (!data_ || !b.data_ || rows_ != b.rows_) ShapeError("TransMul", *this, b);
    CMatrix r(cols_, b.cols_);
    if (LargeProduct(cols_, b.cols_, rows_)) {
        RowMajorGemm('T', 'N', cols_, b.cols_, rows_, data_, cols_, b.data_, b.cols_, r.data_);
        return r;
    }
    for (int k = 0; k < rows_; ++k) {
        const double* ak = data_ + static_cast<long>(k) * cols_;
        const double* bk = b.data_ + static_cast<long>(k) * b.cols_;
        for (int i = 0; i < cols_; ++i) {
            const double aki = ak[i];
            if (aki == 0.0) continue;
            double* ri = r.data_ + static_cast<long>(i) * b.cols_;
            for (int j = 0; j < b.cols_; ++j) ri[j] += aki * bk[j];
        }
    }
    return r;
}

CMatrix CMatrix::MulTrans(const CMatrix& b) const
{
    if (!data_ || !b.data_ || cols_ != b.cols_) ShapeError("MulTrans", *this, b);
    CMatrix r(rows_, b.rows_);
    if (LargeProduct(rows_, b.rows_, cols_)) {
        RowMajorGemm('N', 'T', rows_, b.rows_, cols_, data_, cols_, b.data_, cols_, r.data_);
        return r;
    }
    for (int i = 0; i < rows_; ++i) {
        const double* ai = data_ + static_cast<long>(i) * cols_;
        for (int j = 0; j < b.rows_; ++j) {
            const double* bj = b.data_ + static_cast<long>(j) * cols_;
            double s = 0.0;
            for (int k = 0; k < cols_; ++k) s += ai[k] * bj[k];
            r.data_[static_cast<long>(i) * b.rows_ + j] = s;
        }
    }
    return r;
}

namespace {
// Rows [first, last] of `m` as Print writes them.
void PrintRows(const CMatrix& m, TextWriter& out, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        for (int j = 1; j <= m.Cols(); ++j) out.Fixed(m.At(i, j), 20, 10).Char(' ');
        out.Char('\n');
    }
}

// A matrix of this many terms or more (a stiffness dump) is formatted by helper threads.
constexpr long kPrintTogetherTerms = 1L << 18;
constexpr long kPrintChunkTerms = 1L << 15; // about 700 kB of text
constexpr int kPrintHelpers = 3;
// Text formatted ahead of its writing while the rows become final: at most this many chunks (about
// 17 MB), whose stores are used again for the chunks after them.
constexpr long kPrintAheadChunks = 24;

} // namespace

// A large matrix is formatted in chunks of rows by helper threads, each chunk into a text of its
// own, while the writing thread writes the texts out in order: writing the file no longer waits for
// the numbers to be formatted, and the file is the one a single pass writes. At most `ahead` texts
// are held that are not yet written. With `rowsFinal`, a chunk is formatted only once its rows are
// final.
struct PrintAhead::State {
    const CMatrix& m;
    const std::function<bool(long)> rowsFinal;
    long rowsPerChunk = 1, chunks = 0;
    std::vector<std::string> texts; // one a slot of the pipeline
    std::optional<kelo::parallel::OrderedPipeline> pipeline;

    State(const CMatrix& matrix, std::function<bool(long)> final, long ahead) : m(matrix), rowsFinal(std::move(final))
    {
        rowsPerChunk = std::max(1L, kPrintChunkTerms / std::max(1, m.Cols()));
        chunks = (m.Rows() + rowsPerChunk - 1) / rowsPerChunk;
        const long slots = std::max(1L, std::min(chunks, ahead));
        texts.resize(static_cast<size_t>(slots));
        pipeline.emplace(chunks, slots, kPrintHelpers, [this](long c, long slot) { return Format(c, slot); });
    }
    bool Format(long c, long slot)
    {
        const long first = c * rowsPerChunk + 1;
        const long last = std::min<long>(m.Rows(), first + rowsPerChunk - 1);
        if (rowsFinal && !rowsFinal(last)) return false;
        // Room for the chunk at once (21 characters a term, one a row, more only for wide numbers), so
        // that the text is not moved as it grows.
        std::string& text = texts[static_cast<size_t>(slot)];
        text.clear();
        text.reserve(static_cast<size_t>(last - first + 1) * (21 * static_cast<size_t>(m.Cols()) + 1));
        TextWriter out(text);
        PrintRows(m, out, static_cast<int>(first), static_cast<int>(last));
        return true;
    }
    // Writes the texts in order as they are formed; false when the rows did not all become final.
    bool Write(std::FILE* f)
    {
        bool shortWrite = false;
        const bool all = pipeline->Take([&](long, long slot) {
            const std::string& text = texts[static_cast<size_t>(slot)];
            // A short write leaves the stream's error indicator set for the caller.
            shortWrite = std::fwrite(text.data(), 1, text.size(), f) != text.size();
            return !shortWrite;
        });
        return all || shortWrite;
    }
};

PrintAhead::PrintAhead(const CMatrix& m, std::function<bool(long rows)> rowsFinal)
    : s_(std::make_unique<State>(m, std::move(rowsFinal), kPrintAheadChunks))
{
}

PrintAhead::~PrintAhead() = default;

bool PrintAhead::WriteTo(std::FILE* f) { return s_->Write(f); }

void CMatrix::Print(std::FILE* f) const
{
    if (!data_) return;
    if (Size() >= kPrintTogetherTerms) {
        // Formatted by the helpers, a few chunks ahead of the writing.
        PrintAhead::State(*this, nullptr, 2 * kPrintHelpers).Write(f);
        return;
    }
    TextWriter out(f);
    PrintRows(*this, out, 1, rows_);
}

void CMatrix::WriteBinary(const std::string& path) const
{
    if (!data_) return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) platform::Fail("cannot create the scratch file \"" + path + "\"");
    platform::ReserveFileRoom(f, 8.0 * static_cast<double>(Size()));
    size_t n = static_cast<size_t>(Size());
    size_t w = std::fwrite(data_, sizeof(double), n, f);
    bool ok = (w == n);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) platform::Fail("cannot write the scratch file \"" + path + "\"");
}

void CMatrix::WriteBinaryColumnsReversed(const std::string& path, const CMatrix& maxa) const
{
    if (!data_) return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) platform::Fail("cannot create the scratch file \"" + path + "\"");
    const long size = Size();
    std::vector<double> block;
    block.reserve(1 << 16);
    bool ok = true;
    auto flush = [&] {
        if (ok && !block.empty()) ok = std::fwrite(block.data(), sizeof(double), block.size(), f) == block.size();
        block.clear();
    };
    long first = 0;
    for (int j = 1; j <= maxa.Rows() && ok; ++j) {
        const long end = std::min(static_cast<long>(maxa.At(j, 1)), size);
        for (long t = end - 1; t >= first; --t) {
            block.push_back(data_[t]);
            if (block.size() == block.capacity()) flush();
        }
        first = std::max(first, end);
    }
    for (long t = first; t < size && ok; ++t) {
        block.push_back(data_[t]);
        if (block.size() == block.capacity()) flush();
    }
    flush();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) platform::Fail("cannot write the scratch file \"" + path + "\"");
}

void CMatrix::ReadBinary(const std::string& path)
{
    if (!data_) return;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) platform::Fail("cannot open the scratch file \"" + path + "\"");
    size_t n = static_cast<size_t>(Size());
    size_t r = std::fread(data_, sizeof(double), n, f);
    std::fclose(f);
    if (r != n)
        platform::Fail("the scratch file \"" + path + "\" is short: " + std::to_string(r) + " of " + std::to_string(n) +
                       " values");
}

void CMatrix::ReadBanded(const std::string& path, int nb)
{
    if (!data_) return;
    const int n = rows_;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) platform::Fail("cannot open the scratch file \"" + path + "\"");
    std::vector<double> row(static_cast<size_t>(nb > 0 ? nb : 0));
    bool ok = true;
    for (int r = 1; r <= n && ok; ++r) {
        if (nb > 0 && std::fread(row.data(), sizeof(double), row.size(), f) != row.size()) {
            ok = false;
            break;
        }
        int m = std::min(nb, n - r + 1);
        for (int k = 0; k < m; ++k) At(r, r + k) = row[static_cast<size_t>(k)];
    }
    std::fclose(f);
    if (!ok)
        platform::Fail("the scratch file \"" + path + "\" is short for a band of " + std::to_string(n) + " x " +
                       std::to_string(nb));
    MirrorUpper();
}

void CMatrix::SetBanded(const double* band, int nb)
{
    if (!data_) return;
    const int n = rows_;
    for (int r = 1; r <= n; ++r) {
        const int m = std::min(nb, n - r + 1);
        const double* row = band + static_cast<long>(r - 1) * nb;
        for (int k = 0; k < m; ++k) At(r, r + k) = row[k];
    }
    MirrorUpper();
}

void CMatrix::MirrorUpper()
{
    for (int r = 1; r <= rows_; ++r)
        for (int c = r + 1; c <= rows_; ++c) At(c, r) = At(r, c);
}

int CMatrix::Cholesky() { return CholeskyInPlace(data_, rows_, cols_); }

int CholeskyInPlace(double* a, int n, int stride)
{
    g_failedPivot = 0;
    auto A = [&](int i, int j) -> double& { return a[static_cast<long>(i) * stride + j]; };
    if (n >= 64 && stride >= n) {
        // Large matrices: the blocked L D L^T of the full store (its pivots are the s of the rows,
        // tested in the same order), then U(i, j) = sqrt(d(i)) L(i, j). After a failure at column f
        // the columns before f hold their factor and the others their input values.
        const int failed = profile::FactorFull(a, n, 64, stride);
        const int done = failed ? failed - 1 : n; // columns with their final factor
        for (int i = 0; i < done; ++i) {
            const double d = std::sqrt(A(i, i));
            A(i, i) = d;
            for (int j = i + 1; j < done; ++j) A(i, j) *= d;
        }
        for (int i = 0; i < (failed ? failed : n); ++i)
            for (int j = 0; j < i; ++j) A(i, j) = 0.0;
        if (failed) {
            g_failedPivot = failed;
            return -1;
        }
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) A(i, j) = 0.0;
        double s = A(i, i);
        for (int k = 0; k < i; ++k) s -= A(k, i) * A(k, i);
        if (!(s > 0.0)) {
            g_failedPivot = i + 1;
            return -1;
        }
        const double d = std::sqrt(s);
        A(i, i) = d;
        const double r = 1.0 / d;
        for (int j = i + 1; j < n; ++j) {
            double t = A(i, j);
            for (int k = 0; k < i; ++k) t -= A(k, i) * A(k, j);
            A(i, j) = t * r;
        }
    }
    return 1;
}

void InvertTriangular(double* a, int n)
{
    std::vector<double> x(static_cast<size_t>(n) * n, 0.0);
    auto U = [&](int i, int j) { return a[static_cast<long>(i) * n + j]; };
    auto X = [&](int i, int j) -> double& { return x[static_cast<size_t>(i) * n + j]; };
    for (int i = 0; i < n; ++i) {
        X(i, i) = 1.0 / U(i, i);
        for (int j = i + 1; j < n; ++j) {
            double s = 0.0;
            for (int k = i; k < j; ++k) s += X(i, k) * U(k, j);
            X(i, j) = -s / U(j, j);
        }
    }
    std::memcpy(a, x.data(), sizeof(double) * x.size());
}

void InvertUpperTriangular(CMatrix& u)
{
    if (u.Empty()) return;
    InvertTriangular(u.Data(), u.Rows());
}

int LastCholeskyFailedPivot() { return g_failedPivot; }

int CholeskyInPlaceJudged(double* a, int n, int stride, int& weak, int& weakCount)
{
    auto at = [&](int i) -> double& { return a[static_cast<long>(i) * stride + i]; };
    std::vector<double> diagonal(static_cast<size_t>(n)), pivots(diagonal.size());
    for (int i = 0; i < n; ++i) diagonal[static_cast<size_t>(i)] = at(i);
    const int failed = CholeskyInPlace(a, n, stride) >= 0 ? 0 : LastCholeskyFailedPivot();
    const int valid = failed ? failed - 1 : n;
    for (int i = 0; i < valid; ++i) pivots[static_cast<size_t>(i)] = at(i) * at(i);
    const profile::PivotReport r = profile::CheckPivots(diagonal.data(), pivots.data(), valid);
    weak = r.weak;
    weakCount = r.weakCount;
    return r.mechanism ? r.mechanism : failed;
}
