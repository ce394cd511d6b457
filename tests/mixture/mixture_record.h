// A NormalMixture together with the component arrays it points into, for
// the mixture tests.
#pragma once

#include <vrqwuerf/kernel.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace mixtest {

// Holds a mixture as the kernel takes it: the vectors own the numbers, NormalMixture only points
// into them, and components() turns them back into a list that same_components can compare with
// another.
struct Component {
    double weight, location, scale;
};

struct Record {
    std::vector<double> weight, location, scale;
    NormalMixture m{};

    explicit Record(const std::vector<Component> &components, std::uint32_t request = 0)
    {
        for (const Component &c : components) {
            weight.push_back(c.weight);
            location.push_back(c.location);
            scale.push_back(c.scale);
        }
        m.count = static_cast<std::int32_t>(components.size());
        m.request = request;
        // Must follow the last push_back, because growth can move a vector's storage.
        point_arrays();
    }
    // The copied m still points into the other record's vectors until point_arrays() redirects it
    // to this one's.
    Record(const Record &other) : weight(other.weight), location(other.location), scale(other.scale), m(other.m)
    {
        point_arrays();
    }
    Record &operator=(const Record &) = delete;

    // Reads the vectors, so any reordering done through m's pointers shows in the result.
    std::vector<Component> components() const
    {
        std::vector<Component> out;
        for (std::size_t i = 0; i < weight.size(); ++i)
            out.push_back({weight[i], location[i], scale[i]});
        return out;
    }

  private:
    void point_arrays()
    {
        m.weight = weight.data();
        m.location = location.data();
        m.scale = scale.data();
    }
};

inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Order matters, and bit patterns decide: identical NaNs match, while 0.0 and -0.0 differ.
inline bool same_components(const std::vector<Component> &a, const std::vector<Component> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bits(a[i].weight) != bits(b[i].weight) || bits(a[i].location) != bits(b[i].location) ||
            bits(a[i].scale) != bits(b[i].scale))
            return false;
    return true;
}

} // namespace mixtest
