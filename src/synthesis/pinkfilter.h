// Turns white noise into pink noise (power falling 3.01 dB per octave) at any sample rate.
//
// A cascade of first-order sections whose poles and zeros alternate three to a decade from
// 1 Hz to above the top of the band. Each section's coefficient is chosen so that its response
// is exactly that of the analog section at the frequency u = (rate / pi) sin(pi f / rate); the
// cascade therefore follows 1 / sqrt(u), and a short symmetric FIR multiplies in
// sqrt(sin(x) / x), x = pi f / rate, fitted up to 20 kHz (or 0.45 of the rate), which turns
// that into 1 / sqrt(f). Within 0.1 dB of the law from 20 Hz up, at 8 to 384 kHz.
// The output has unit RMS for white input of unit RMS.
#pragma once

#include <array>
#include <complex>
#include <vector>

namespace synthesis {

class PinkFilter
{
  public:
    static constexpr int FirHalf = 6; // the FIR has 2 * FirHalf + 1 taps

    explicit PinkFilter(double rate);

    double next(double white);

    // The filter's gain at a frequency (unit RMS output scaling included), for checks.
    std::complex<double> response(double hz) const;

  private:
    struct Section
    {
        double zero, pole; // y = x - zero x[-1] + pole y[-1]
        double x1 = 0, y1 = 0;
    };

    double rate_;
    std::vector<Section> sections_;
    std::array<double, FirHalf + 1> fir_{}; // centre tap first, then each symmetric pair
    std::array<double, 2 * FirHalf + 1> history_{};
    int at_ = 0;
    double gain_ = 1; // makes the output unit RMS
};

} // namespace synthesis
