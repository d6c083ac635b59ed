#pragma once
// Stiffness of a prismatic 3-D frame member along a global axis, written out independently of the
// element code: for tests and benchmarks that build structures by hand.
#include <array>
#include <cstddef>

namespace kelotest {

// Global 12 x 12 stiffness of a prismatic member along global axis `axis` (0 X, 1 Y, 2 Z); local y and
// z are the next axes in cyclic order.
inline std::array<double, 144> MemberStiffness(int axis, double L, double EA, double EIy, double EIz, double GJ)
{
    double k[12][12] = {};
    const int u[2] = {0, 6}, v[2] = {1, 7}, w[2] = {2, 8}, tx[2] = {3, 9}, ty[2] = {4, 10}, tz[2] = {5, 11};
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const double s = a == b ? 1.0 : -1.0, sv = a == 0 ? 1.0 : -1.0;
            k[u[a]][u[b]] += s * EA / L;
            k[tx[a]][tx[b]] += s * GJ / L;
            k[v[a]][v[b]] += s * 12 * EIz / (L * L * L);
            k[w[a]][w[b]] += s * 12 * EIy / (L * L * L);
            k[v[a]][tz[b]] += sv * 6 * EIz / (L * L), k[tz[b]][v[a]] += sv * 6 * EIz / (L * L);
            k[w[a]][ty[b]] -= sv * 6 * EIy / (L * L), k[ty[b]][w[a]] -= sv * 6 * EIy / (L * L);
            k[tz[a]][tz[b]] += (a == b ? 4.0 : 2.0) * EIz / L;
            k[ty[a]][ty[b]] += (a == b ? 4.0 : 2.0) * EIy / L;
        }
    int map[12];
    for (int node = 0; node < 2; ++node)
        for (int i = 0; i < 3; ++i) {
            map[node * 6 + i] = node * 6 + (axis + i) % 3;
            map[node * 6 + 3 + i] = node * 6 + 3 + (axis + i) % 3;
        }
    std::array<double, 144> g{};
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) g[static_cast<size_t>(map[i] * 12 + map[j])] = k[i][j];
    return g;
}

} // namespace kelotest
