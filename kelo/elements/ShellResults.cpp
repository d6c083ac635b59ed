// Shell rows of the static result files: four node-force rows per top-level shell in ".frc" and nine
// stress rows in ".str". Both read the case's node displacements from nodeDisp.
#include "kelo/engine/TextWriter.h"
#include "kelo/engine/Analysis.h"

#include "platform/Error.h"

namespace {

// Local displacements T u of a shell, u = the six displacements of N1, N2, N3, N4 from nodeDisp.
CMatrix LocalShellDisplacements(const CAnalysis& a, const CShell& s)
{
    int ids[4];
    s.GetNodes(ids[0], ids[1], ids[2], ids[3]);
    CMatrix u(24, 1);
    for (int c = 0; c < 4; ++c) {
        if (ids[c] < 1 || ids[c] > a.nodeDisp.Rows() || a.nodeDisp.Cols() < 6)
            platform::Fail("shell " + std::to_string(s.id) + ": no displacements for node " + std::to_string(ids[c]));
        for (int j = 1; j <= 6; ++j) u.At(6 * c + j, 1) = a.nodeDisp.At(ids[c], j);
    }
    return s.T * u;
}

} // namespace

void CAnalysis::WriteShellForceRows(int)
{
    TextWriter out(printFlag == 1 ? frcFile.get() : nullptr);
    const int n = static_cast<int>(shells.size());
    if (shellForce.Rows() != n || shellForce.Cols() != 24) shellForce.Resize(n, 24);
    for (int q = 1; q <= n; ++q) {
        const CShell& s = shells[static_cast<size_t>(q - 1)];
        const CMatrix f = s.k * LocalShellDisplacements(*this, s);
        for (int j = 1; j <= 24; ++j) shellForce.At(q, j) = f.At(j, 1);
        if (!frcFile || printFlag != 1) continue;
        int ids[4];
        s.GetNodes(ids[0], ids[1], ids[2], ids[3]);
        for (int c = 0; c < 4; ++c) {
            if (c == 0)
                out.Text("   ").Int(q, 3).Text("     ").Int(ids[c], 3);
            else
                out.Text("           ").Int(ids[c], 3);
            for (int j = 1; j <= 6; ++j) out.Char(' ').Fixed(shellForce.At(q, 6 * c + j), 12, 4);
            out.Text(c == 3 ? "\n\n" : "\n");
        }
    }
}

void CAnalysis::WriteShellStressRows(int)
{
    // Local (u, v, thz) of N4, N3, N1, N2 and the stress-table column of each printed row.
    static const int kInPlane[12] = {19, 20, 24, 13, 14, 18, 1, 2, 6, 7, 8, 12};
    static const int kColumn[9] = {7, 9, 3, 1, 2, 4, 5, 6, 8};
    static const char* const kInner[5] = {"           #2 ", "           #4 ", "           #5 ", "           #6 ",
                                          "           #8 "};
    TextWriter out(printFlag == 1 ? strFile.get() : nullptr);
    for (size_t q = 0; q < shells.size(); ++q) {
        CShell& s = shells[q];
        const CMatrix local = LocalShellDisplacements(*this, s);
        double d[12];
        for (int i = 0; i < 12; ++i) d[i] = local.At(kInPlane[i], 1);
        s.CalStress(d);
        if (!strFile || printFlag != 1) continue;
        int ids[4];
        s.GetNodes(ids[0], ids[1], ids[2], ids[3]);
        for (int row = 0; row < 9; ++row) {
            if (row == 0)
                out.Text("   ").Int(static_cast<long>(q + 1), 3).Text("     ").Int(ids[0], 3);
            else if (row < 4)
                out.Text("           ").Int(ids[row], 3);
            else
                out.Text(kInner[row - 4]);
            for (int r = 1; r <= 3; ++r) out.Char(' ').Scientific(s.stress.At(r, kColumn[row]), 12, 4);
            out.Text(row == 8 ? "\n\n" : "\n");
        }
    }
}
