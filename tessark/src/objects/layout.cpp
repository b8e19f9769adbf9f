#include "objects/layout.hpp"

namespace tessark {

PlotLayoutFlags split_plot_layout_flags(std::int16_t word) {
    const auto w = static_cast<std::uint16_t>(word);
    PlotLayoutFlags f;
    f.residual = static_cast<std::uint16_t>(w & 0x8100u);
    std::size_t k = 0;
    for (unsigned bit = 0; bit < 15; ++bit) {
        if (bit == 8) continue;
        f.bits[k++] = ((w >> bit) & 1u) != 0;
    }
    return f;
}

}  // namespace tessark
