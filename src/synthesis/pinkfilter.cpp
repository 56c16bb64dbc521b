#include "synthesis/pinkfilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synthesis {

namespace {

constexpr double LowestPoleHz = 1.0;
constexpr double SectionsPerDecade = 3.0;
constexpr double TopOfBandHz = 20000.0;
constexpr double TopOfBandShare = 0.45; // of the rate, where 20 kHz is beyond it
constexpr double OutOfBandWeight = 0.01; // keeps the FIR tame between the band and Nyquist

using std::numbers::pi;

// The coefficient whose first-order term has its corner at `hz` on the u scale:
// (1 - c)^2 / (4 c) = (pi hz / rate)^2.
double coefficient(double hz, double rate)
{
    return std::exp(-2.0 * std::asinh(pi * hz / rate));
}

// Least squares fit of h0 + 2 sum hk cos(k w) to sqrt(sin(w/2) / (w/2)), weighted to the band.
std::array<double, PinkFilter::FirHalf + 1> fitCorrection(double rate)
{
    constexpr int N = PinkFilter::FirHalf + 1;
    const double bandTop = 2 * pi * std::min(TopOfBandHz, TopOfBandShare * rate) / rate;
    double normal[N][N + 1] = {};
    constexpr int Points = 2000;
    for (int g = 0; g <= Points; ++g) {
        const double w = pi * g / Points;
        const double weight = w <= bandTop ? 1.0 : OutOfBandWeight;
        const double x = w / 2;
        const double target = x == 0 ? 1.0 : std::sqrt(std::sin(x) / x);
        double basis[N];
        for (int k = 0; k < N; ++k)
            basis[k] = k == 0 ? 1.0 : 2.0 * std::cos(k * w);
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j)
                normal[i][j] += weight * basis[i] * basis[j];
            normal[i][N] += weight * basis[i] * target;
        }
    }
    // The normal equations are symmetric and positive definite: elimination needs no pivots.
    for (int i = 0; i < N; ++i)
        for (int j = i + 1; j < N; ++j) {
            const double factor = normal[j][i] / normal[i][i];
            for (int k = i; k <= N; ++k)
                normal[j][k] -= factor * normal[i][k];
        }
    std::array<double, N> taps{};
    for (int i = N - 1; i >= 0; --i) {
        double sum = normal[i][N];
        for (int j = i + 1; j < N; ++j)
            sum -= normal[i][j] * taps[j];
        taps[i] = sum / normal[i][i];
    }
    return taps;
}

} // namespace

PinkFilter::PinkFilter(double rate) : rate_(rate)
{
    const double ratio = std::pow(10.0, 1.0 / SectionsPerDecade);
    const double top = rate / pi * ratio * ratio; // u never exceeds rate / pi
    for (double pole = LowestPoleHz; pole < top; pole *= ratio)
        sections_.push_back({coefficient(pole * std::sqrt(ratio), rate), coefficient(pole, rate)});
    fir_ = fitCorrection(rate);

    // Unit RMS for unit white input: the power gain (1/pi) * integral of |H|^2 over [0, pi],
    // taken on a logarithmic scale of w, as the response changes per octave, not per hertz.
    const double lowest = 2 * pi * 1e-3 / rate;
    constexpr int Steps = 20000;
    const double step = std::log(pi / lowest) / Steps;
    double area = std::norm(response(lowest * rate / (2 * pi))) * lowest; // below: flat
    double previous = 0;
    for (int s = 0; s <= Steps; ++s) {
        const double w = lowest * std::exp(s * step);
        const double value = std::norm(response(w * rate / (2 * pi))) * w;
        if (s > 0) area += (previous + value) / 2 * step;
        previous = value;
    }
    gain_ = 1.0 / std::sqrt(area / pi);
}

std::complex<double> PinkFilter::response(double hz) const
{
    const std::complex<double> delay = std::polar(1.0, -2 * pi * hz / rate_);
    std::complex<double> h = gain_;
    for (const Section &s : sections_)
        h *= (1.0 - s.zero * delay) / (1.0 - s.pole * delay);
    double fir = fir_[0];
    for (int k = 1; k <= FirHalf; ++k)
        fir += 2 * fir_[k] * std::cos(2 * pi * hz / rate_ * k);
    return h * fir * std::pow(delay, FirHalf);
}

double PinkFilter::next(double white)
{
    double v = white;
    for (Section &s : sections_) {
        const double y = v - s.zero * s.x1 + s.pole * s.y1;
        s.x1 = v;
        s.y1 = y;
        v = y;
    }
    constexpr int Taps = 2 * FirHalf + 1;
    history_[at_] = v;
    // The newest sample sits at at_; the centre tap is FirHalf samples older.
    const auto past = [&](int age) { return history_[(at_ - age + Taps) % Taps]; };
    double out = fir_[0] * past(FirHalf);
    for (int k = 1; k <= FirHalf; ++k)
        out += fir_[k] * (past(FirHalf - k) + past(FirHalf + k));
    at_ = (at_ + 1) % Taps;
    return out * gain_;
}

} // namespace synthesis
