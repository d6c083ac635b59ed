// Shell results of a static case from nodeDisp, and their rows in the result files: four node-force
// rows per top-level shell in ".frc" and nine stress rows in ".str".
#include "kelo/core/TextWriter.h"
#include "kelo/engine/Analysis.h"

#include "platform/Error.h"

namespace {

// The six displacements of N1, N2, N3, N4 of a shell from nodeDisp.
void ShellNodeDisplacements(const CAnalysis& a, const CShell& s, double (&u)[24])
{
    int ids[4];
    s.GetNodes(ids[0], ids[1], ids[2], ids[3]);
    for (int c = 0; c < 4; ++c) {
        // At is 1-based and six columns are read below, so both the node number and the table
        // width are tested before the first access.
        if (ids[c] < 1 || ids[c] > a.nodeDisp.Rows() || a.nodeDisp.Cols() < 6)
            platform::Fail("shell " + std::to_string(s.id) + ": no displacements for node " + std::to_string(ids[c]));
        // Six values per corner, zero-based: the third displacement of N3 (c = 2, j = 3) lands in
        // u[14].
        for (int j = 1; j <= 6; ++j) u[6 * c + j - 1] = a.nodeDisp.At(ids[c], j);
    }
}

// Local displacements T u of a shell.
CMatrix LocalShellDisplacements(const CAnalysis& a, const CShell& s)
{
    double values[24];
    ShellNodeDisplacements(a, s, values);
    CMatrix u(24, 1);
    for (int j = 0; j < 24; ++j) u.At(j + 1, 1) = values[j];
    return s.T * u;
}

} // namespace

// Row q is the shell's position in `shells`, not its ID. Columns run corner by corner, six each,
// in the shell's local axes, because k is applied to T u.
void CAnalysis::CalShellForces()
{
    const int n = static_cast<int>(shells.size());
    // The table is kept from case to case while its shape fits; no old value survives, as the loop
    // writes all 24 columns of every row.
    if (shellForce.Rows() != n || shellForce.Cols() != 24) shellForce.Resize(n, 24);
    for (int q = 1; q <= n; ++q) {
        const CShell& s = shells[static_cast<size_t>(q - 1)];
        const CMatrix f = s.k * LocalShellDisplacements(*this, s);
        for (int j = 1; j <= 24; ++j) shellForce.At(q, j) = f.At(j, 1);
    }
}

void CAnalysis::CalShellStresses()
{
    for (CShell& s : shells) {
        double u[24], d[12];
        ShellNodeDisplacements(*this, s, u);
        // Stress needs only the 12 in-plane values out of the 24 displacements. CaseRows reads
        // s.stress, so it has to run after this for the same case.
        quadshell::LocalInPlane(s.T, u, d);
        s.CalStress(d);
    }
}

void CAnalysis::PrintShellForceRows(TextWriter& out, const StaticCaseRows& rows)
{
    const int n = rows.shellForce.Rows();
    for (int q = 1; q <= n; ++q) {
        const int* ids = &rows.shellNodes[4 * static_cast<size_t>(q - 1)];
        for (int c = 0; c < 4; ++c) {
            // The first row carries the shell's position number; the other three are indented by
            // 11 characters, the width of that number and its padding (3 + 3 + 5).
            if (c == 0) out.Text("   ").Int(q, 3).Text("     ").Int(ids[c], 3);
            else out.Text("           ").Int(ids[c], 3);
            // The corner picks a block of six columns: N3 (c = 2) prints columns 13 to 18.
            for (int j = 1; j <= 6; ++j) out.Char(' ').Fixed(rows.shellForce.At(q, 6 * c + j), 12, 4);
            out.Text(c == 3 ? "\n\n" : "\n");
        }
    }
}

void CAnalysis::PrintShellStressRows(TextWriter& out, const StaticCaseRows& rows)
{
    // Labels of rows 4 to 8, the points that are not corner nodes. They must match the last five
    // entries of kColumn in CaseRows: row 4 prints "#2" and holds stress column 2.
    static const char* const kInner[5] = {"           #2 ", "           #4 ", "           #5 ", "           #6 ",
                                          "           #8 "};
    const size_t n = rows.shellNodes.size() / 4;
    for (size_t q = 0; q < n; ++q) {
        const int* ids = &rows.shellNodes[4 * q];
        // 27 values per shell, nine rows of three, already in print order, so no column lookup is
        // needed here.
        const double* stress = &rows.shellStress[27 * q];
        for (int row = 0; row < 9; ++row) {
            if (row == 0) out.Text("   ").Int(static_cast<long>(q + 1), 3).Text("     ").Int(ids[0], 3);
            else if (row < 4) out.Text("           ").Int(ids[row], 3);
            else out.Text(kInner[row - 4]);
            for (int r = 0; r < 3; ++r) out.Char(' ').Scientific(stress[3 * row + r], 12, 4);
            out.Text(row == 8 ? "\n\n" : "\n");
        }
    }
}

// Gathers what the row printers need into one struct; they read nothing else of the analysis.
CAnalysis::StaticCaseRows CAnalysis::CaseRows(int loadCase) const
{
    // The stress-table column of each printed ".str" row.
    static const int kColumn[9] = {7, 9, 3, 1, 2, 4, 5, 6, 8};
    StaticCaseRows rows;
    rows.loadCase = loadCase;
    rows.lengthUnit = lengthUnit;
    rows.forceUnit = forceUnit;
    rows.nodeDisp = nodeDisp;
    rows.shellForce = shellForce;
    rows.shellNodes.resize(4 * shells.size());
    rows.shellStress.reserve(27 * shells.size());
    for (size_t q = 0; q < shells.size(); ++q) {
        const CShell& s = shells[q];
        int* ids = &rows.shellNodes[4 * q];
        s.GetNodes(ids[0], ids[1], ids[2], ids[3]);
        // Turns the stress table, three components by nine points, into print order. Row 1 (N2)
        // takes column 9 and fills the shell's values 3 to 5, counted from 0.
        for (int row = 0; row < 9; ++row)
            for (int r = 1; r <= 3; ++r) rows.shellStress.push_back(s.stress.At(r, kColumn[row]));
    }
    return rows;
}
