#pragma once
// Dense row-major matrix of doubles with 1-based access, and the in-place Cholesky factor and
// upper-triangular inverse used by the condensations and the band eigen path.
#include <cassert>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class CMatrix {
public:
    CMatrix() = default;
    CMatrix(int rows, int cols);
    CMatrix(const CMatrix& other);
    CMatrix(CMatrix&& other) noexcept;
    virtual ~CMatrix();

    CMatrix& operator=(const CMatrix& other);
    CMatrix& operator=(CMatrix&& other) noexcept;

    double& At(int i, int j)
    {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return data_[static_cast<long>(i - 1) * cols_ + (j - 1)];
    }
    double At(int i, int j) const
    {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return data_[static_cast<long>(i - 1) * cols_ + (j - 1)];
    }

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    bool Empty() const { return data_ == nullptr; }
    double* Data() { return data_; }
    const double* Data() const { return data_; }
    long Size() const { return static_cast<long>(rows_) * cols_; }

    int Resize(int rows, int cols);
    // As Resize, with the values left unset: for a store that is filled before it is read.
    void ResizeUnset(int rows, int cols);
    void Zero();

    // Shape mismatches raise platform::FatalError naming the operation and both shapes.
    CMatrix operator+(const CMatrix& b) const;
    CMatrix operator-(const CMatrix& b) const;
    CMatrix operator*(const CMatrix& b) const;
    CMatrix TransMul(const CMatrix& b) const; // A^T B
    CMatrix MulTrans(const CMatrix& b) const; // A B^T
    CMatrix Negate();

    // Text dump: "%20.10f " per entry, "\n" per row; nothing for an empty matrix.
    void Print(std::FILE* f) const;
    // Raw little-endian image, row by row, no header. Failures to open, write or read the full image
    // raise platform::FatalError naming the file; an empty matrix touches no file.
    void WriteBinary(const std::string& path) const;
    void ReadBinary(const std::string& path);
    // The image WriteBinary writes of the skyline store this matrix holds with each column reversed:
    // column j (1-based) spans positions maxa(j - 1) to maxa(j) - 1 (maxa(0) = 0) of the image, and
    // terms after the last column are written as they are.
    void WriteBinaryColumnsReversed(const std::string& path, const CMatrix& maxa) const;
    // Reads the image of an n x nb band store into the upper triangle of this n x n matrix and
    // mirrors it into the lower triangle.
    void ReadBanded(const std::string& path, int nb);
    // The same from an n x nb band store held in memory (row by row, nb values a row).
    void SetBanded(const double* band, int nb);

    // In-place upper Cholesky factor (A = U^T U); 1 on success, -1 at the first non-positive pivot.
    int Cholesky();

private:
    void Allocate(int rows, int cols, bool zero);
    void MirrorUpper(); // lower triangle := upper triangle (square matrices)

    double* data_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
};

// Row-major raw-array forms. stride is the distance between rows in doubles.
int CholeskyInPlace(double* a, int n, int stride);
// Replaces the upper-triangular n x n array (row stride n) by its inverse.
void InvertTriangular(double* a, int n);
void InvertUpperTriangular(CMatrix& u);

// Row index of the first non-positive pivot met by the last failed Cholesky on this thread (1-based),
// 0 when the last call succeeded.
int LastCholeskyFailedPivot();

// CholeskyInPlace whose squared pivots are also judged against the original diagonal terms (the
// mechanism and weak-pivot ratios of the profile solvers). Returns 0, or the 1-based row of the first
// non-positive or mechanism pivot; `weak`/`weakCount` receive the first weak row (0 for none) and
// how many there are before the failure.
int CholeskyInPlaceJudged(double* a, int n, int stride, int& weak, int& weakCount);

// The text CMatrix::Print writes of a matrix whose rows become final over time (a stiffness still being
// assembled): helper threads format it in chunks of rows, each once `rowsFinal(rows)` has returned true
// for the first `rows` rows (it may wait, and is called from several threads at once), some 17 MB at
// most ahead of the writing; WriteTo writes the text in order. The matrix is not changed or moved
// meanwhile.
class PrintAhead {
public:
    PrintAhead(const CMatrix& m, std::function<bool(long rows)> rowsFinal);
    // Ends the helpers, waiting for those in rowsFinal to come back from it.
    ~PrintAhead();
    PrintAhead(const PrintAhead&) = delete;
    PrintAhead& operator=(const PrintAhead&) = delete;

    // Writes the whole text to `f` (a short write leaves its error indicator set); false, with the text
    // cut short, when rowsFinal returned false. A failure to format is raised here.
    bool WriteTo(std::FILE* f);

    struct State;

private:
    std::unique_ptr<State> s_;
};
