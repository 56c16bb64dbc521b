#pragma once
// The window functions of the spectrum and the figures that describe each: gain, noise
// bandwidth, scalloping loss and the shape of its spectral main lobe.

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

enum class WindowKind { Rectangular, Hann, Hamming, Blackman, BlackmanHarris4, BlackmanHarris7, FlatTop, Kaiser };

struct WindowShape {
    WindowKind kind = WindowKind::Hann;
    double kaiserBeta = 0.0;
    // Periodic (DFT-even): w[m] for m = 0 .. n-1 of a window of period n.
    std::vector<double> w;
    // Mean of w: a bin-centred sine of amplitude A gives |X| = A * n * coherentGain / 2.
    double coherentGain = 0.0;
    // Equivalent noise bandwidth in bins: n * sum(w^2) / sum(w)^2.
    double enbwBins = 0.0;
    // How much lower (positive dB) the peak bin reads for a tone half a bin off its centre.
    double scallopLossDb = 0.0;
    // Bins from the centre of the main lobe to its first null, rounded up.
    int mainLobeHalfWidthBins = 0;
    // The share of a tone's power beyond its main lobe (the bins farther than the half width
    // from its highest), for a tone half a bin off a bin's centre, where it is largest: what
    // the window's leakage can at most put into the rest of a spectrum.
    double leakageBeyondLobe = 0.0;
};

// Throws std::invalid_argument for n < 2, or a Kaiser beta outside 0 .. 100.
WindowShape makeWindow(WindowKind kind, std::size_t n, double kaiserBeta = 9.0);

const char* windowName(WindowKind kind);

// w[m] = a0 - a1 cos(2 pi m/n) + a2 cos(4 pi m/n) - ...: the terms a0, a1, ... of a cosine-sum
// window; empty for Kaiser.
std::span<const double> cosineTerms(WindowKind kind);

}  // namespace analysis
