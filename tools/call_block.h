// A block of calls for the tool's commands that answer many values through
// the array interface (vrqwuerf/batch.h): arrays for each argument and each
// result, allocated once.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vrqcli {

// How many calls a block holds.
constexpr std::size_t kCallBlock = 512;

struct CallBlock {
    std::vector<double> storage;
    std::array<double *, 4> in{};  // in[k][i]: argument k of call i
    std::array<double *, 4> out{}; // out[k][i]: result k of call i
    std::size_t size = 0;          // calls held

    CallBlock(std::size_t inputs, std::size_t outputs)
        : storage((inputs + outputs) * kCallBlock)
    {
        for (std::size_t k = 0; k < inputs; ++k)
            in[k] = storage.data() + k * kCallBlock;
        for (std::size_t k = 0; k < outputs; ++k)
            out[k] = storage.data() + (inputs + k) * kCallBlock;
    }
};

} // namespace vrqcli
