#pragma once
// Six values per node (restraint codes, loads, displacements, constraint flags, point results).
// The model keeps them per axis, translation before rotation:
//   X translation, X rotation, Y translation, Y rotation, Z translation, Z rotation.
// Files and the solver order them UX, UY, UZ, RX, RY, RZ. Callers name a degree of freedom with Dof
// and convert whole groups with InFileOrder / FromFileOrder; nobody indexes the storage by hand.
#include <array>

enum class Dof : int { UX = 0, UY = 1, UZ = 2, RX = 3, RY = 4, RZ = 5 };

// The six degrees of freedom in file order, for loops that walk a group.
inline constexpr std::array<Dof, 6> kAllDofs = {Dof::UX, Dof::UY, Dof::UZ, Dof::RX, Dof::RY, Dof::RZ};

template <class T>
class SixValues {
public:
    constexpr SixValues() = default;

    // Every value v.
    static constexpr SixValues Filled(T v)
    {
        SixValues s;
        s.v_.fill(v);
        return s;
    }
    // From six values in the order UX, UY, UZ, RX, RY, RZ.
    static constexpr SixValues FromFileOrder(const std::array<T, 6>& f)
    {
        SixValues s;
        for (int i = 0; i < 6; ++i) s.v_[kStorageOf[i]] = f[i];
        return s;
    }
    // The six values in the order UX, UY, UZ, RX, RY, RZ.
    constexpr std::array<T, 6> InFileOrder() const
    {
        std::array<T, 6> f{};
        for (int i = 0; i < 6; ++i) f[i] = v_[kStorageOf[i]];
        return f;
    }

    constexpr T& operator[](Dof d) { return v_[kStorageOf[static_cast<int>(d)]]; }
    constexpr const T& operator[](Dof d) const { return v_[kStorageOf[static_cast<int>(d)]]; }

    constexpr bool operator==(const SixValues&) const = default;

private:
    // Storage position of each degree of freedom, indexed by its file position.
    static constexpr int kStorageOf[6] = {0, 2, 4, 1, 3, 5};
    std::array<T, 6> v_{};
};
