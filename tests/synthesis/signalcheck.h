#pragma once
// Independent looks at generated signals: a least-squares fit of a tone of known frequency
// (its amplitude, phase and what is left over), output words decoded back to full-scale units,
// and noise spectra averaged over many blocks.

#include "analysis/fft.h"
#include "synthesis/generator.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace synthesis::check {

struct ToneFit
{
    double amplitude = 0;
    double turns = 0;    // phase at sample `first`, in turns: x = A sin(2 pi (turns + f n))
    double residual = 0; // RMS of what the tone and a constant leave
};

// Fits a sin(...) + b cos(...) + c to x[first, first + count) at `turnsPerSample`; the phase of
// each sample is reduced to a turn in long double first, so long records keep full precision.
inline ToneFit FitTone(const std::vector<double> &x, size_t first, size_t count,
                       long double turnsPerSample)
{
    // Normal equations of the three functions, solved by Cramer's rule.
    double m[3][3] = {}, r[3] = {};
    std::vector<double> s(count), c(count);
    for (size_t i = 0; i < count; ++i) {
        const long double t = turnsPerSample * static_cast<long double>(i);
        const double angle = 2 * std::numbers::pi * static_cast<double>(t - std::floor(t));
        s[i] = std::sin(angle);
        c[i] = std::cos(angle);
        const double f[3] = {s[i], c[i], 1.0};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b)
                m[a][b] += f[a] * f[b];
            r[a] += f[a] * x[first + i];
        }
    }
    const auto det = [](double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
               q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const double d = det(m);
    double p[3];
    for (int k = 0; k < 3; ++k) {
        double q[3][3];
        std::memcpy(q, m, sizeof q);
        for (int a = 0; a < 3; ++a)
            q[a][k] = r[a];
        p[k] = det(q) / d;
    }
    ToneFit fit;
    fit.amplitude = std::hypot(p[0], p[1]);
    fit.turns = std::atan2(p[1], p[0]) / (2 * std::numbers::pi);
    double square = 0;
    for (size_t i = 0; i < count; ++i) {
        const double e = x[first + i] - (p[0] * s[i] + p[1] * c[i] + p[2]);
        square += e * e;
    }
    fit.residual = std::sqrt(square / static_cast<double>(count));
    return fit;
}

// Turns in (-0.5, 0.5].
inline double WrappedTurns(double turns)
{
    return turns - std::ceil(turns - 0.5);
}

// Interleaved stereo words back to full-scale samples of one channel.
inline std::vector<double> Decode(const std::vector<char> &bytes, SampleFormat format,
                                  int channel)
{
    const size_t width = BytesPerSample(format);
    const double scale = std::ldexp(1.0, int(WordBits(format)) - 1) - 1.0;
    std::vector<double> out(bytes.size() / (2 * width));
    for (size_t i = 0; i < out.size(); ++i) {
        const char *at = bytes.data() + (2 * i + channel) * width;
        switch (format) {
        case SampleFormat::Int16: {
            int16_t v;
            std::memcpy(&v, at, 2);
            out[i] = v / scale;
            break;
        }
        case SampleFormat::Int24: {
            const int32_t v = (int32_t(uint8_t(at[0])) | int32_t(uint8_t(at[1])) << 8 |
                               int32_t(uint8_t(at[2])) << 16) << 8 >> 8;
            out[i] = v / scale;
            break;
        }
        case SampleFormat::Int32: {
            int32_t v;
            std::memcpy(&v, at, 4);
            out[i] = v / scale;
            break;
        }
        case SampleFormat::Float32: {
            float v;
            std::memcpy(&v, at, 4);
            out[i] = v;
            break;
        }
        }
    }
    return out;
}

// Renders `frames` frames of a started generator into words of a format.
inline std::vector<char> RenderWords(Generator &generator, SampleFormat format, size_t frames)
{
    Quantizer quantizer = generator.makeQuantizer(format);
    std::vector<char> bytes(frames * 2 * BytesPerSample(format));
    generator.render(quantizer, bytes.data(), frames);
    return bytes;
}

// One channel of `frames` samples in full-scale units.
inline std::vector<double> RenderChannel(Generator &generator, size_t frames, int channel = 0)
{
    std::vector<double> left(frames), right(frames);
    generator.render(left.data(), right.data(), frames);
    return channel == 0 ? left : right;
}

// The power spectral density (per bin, Hann window, one-sided) averaged over the signal's
// whole blocks of `size` samples, half overlapping.
inline std::vector<double> AveragedSpectrum(const std::vector<double> &x, size_t size)
{
    auto transform = analysis::makeFftwTransform(size, analysis::PlanEffort::Estimate);
    std::vector<double> window(size), block(size), power(size / 2 + 1, 0.0);
    std::vector<std::complex<double>> bins(size / 2 + 1);
    for (size_t i = 0; i < size; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size);
    size_t blocks = 0;
    for (size_t start = 0; start + size <= x.size(); start += size / 2, ++blocks) {
        for (size_t i = 0; i < size; ++i)
            block[i] = x[start + i] * window[i];
        transform->forward(block, bins);
        for (size_t k = 0; k < bins.size(); ++k)
            power[k] += std::norm(bins[k]);
    }
    for (double &p : power)
        p /= static_cast<double>(blocks);
    return power;
}

} // namespace synthesis::check
