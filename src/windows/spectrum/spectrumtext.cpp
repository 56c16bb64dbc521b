/*
 * Writes a spectrum result as a text table for export. SpectrumAsText puts the settings from the
 * result's own configuration into the header, converts each channel's power to the chosen unit and
 * then writes one line per bin. AveragingText words the averaging for that header and can be used
 * alone.
 */
#include "windows/spectrum/spectrumtext.h"

#include "instrument/spectrumrange.h"
#include "instrument/spectrumworker.h"
#include "platform/numtext.h"
#include "screen/textexport.h"

#include <vector>

namespace {

// Decibels with three decimals, volts in six significant digits.
QByteArray ValueText(double v, analysis::SpectrumUnit unit)
{
    return VoltAxis(unit) ? QByteArray::number(v, 'e', 5) : Str(v, 3).toLatin1();
}

} // namespace

QString AveragingText(const TSpectrumResult &result)
{
    // The configuration stored with the result is used, so the text describes how this spectrum
    // was made even if the settings have changed since.
    const TSpectrumConfig &c = result.config;
    switch (c.averaging) {
    // Gives both the target and the count reached, such as "linear over 8 spectra (3 in)".
    case analysis::AverageMode::Linear:
        return QStringLiteral("linear over %1 spectra (%2 in)").arg(c.averageCount).arg(result.averaged);
    case analysis::AverageMode::Exponential:
        return QStringLiteral("exponential, time constant %1 s (%2 spectra in)")
            .arg(c.timeConstantSeconds)
            .arg(result.averaged);
    case analysis::AverageMode::PeakHold:
        return QStringLiteral("peak hold (%1 spectra)").arg(result.averaged);
    case analysis::AverageMode::MinHold:
        return QStringLiteral("minimum hold (%1 spectra)").arg(result.averaged);
    case analysis::AverageMode::None:
        break;
    }
    return QStringLiteral("none");
}

QByteArray SpectrumAsText(const TSpectrumResult &result, analysis::SpectrumUnit unit,
                          const analysis::UnitScale &scale, const QString &separatorSetting)
{
    const QByteArray separator = ExportSeparator(separatorSetting).toUtf8();
    const QByteArray unitName(analysis::unitName(unit));
    QByteArray text;
    const auto header = [&text](const QString &line) {
        text += "# " + line.toUtf8() + "\r\n";
    };
    header(QStringLiteral("FFT size: %1").arg(result.config.fftSize));
    // A result may come without its window, and the bandwidth then reads "?".
    header(QStringLiteral("Window: %1, noise bandwidth %2 bins")
               .arg(QString::fromUtf8(analysis::windowName(result.config.window)),
                    result.window ? Str(result.window->enbwBins, 4) : QStringLiteral("?")));
    header(QStringLiteral("Averaging: ") + AveragingText(result));
    header(QStringLiteral("Sample rate: %1 Hz, bin width %2 Hz")
               .arg(Str(result.sampleRate, 0), Str(result.BinHz(), 6)));
    header(QStringLiteral("Unit: ") + QString::fromUtf8(unitName));
    text += "Frequency [Hz]" + separator + "Channel 1 [" + unitName + "]" + separator +
            "Channel 2 [" + unitName + "]\r\n";

    // A channel without power keeps an empty vector, which the loop over the bins takes as the
    // sign for empty fields.
    std::array<std::vector<double>, 2> values;
    std::size_t bins = 0;
    for (size_t c = 0; c < 2; ++c) {
        const std::vector<double> &power = result.power[c];
        if (power.empty()) continue;
        values[c].resize(power.size());
        analysis::binsInUnit(power, values[c], unit, scale);
        // Channels that have data must have the same number of bins, as one count serves both.
        // Without any data it stays 0 and the text ends after the column names.
        bins = power.size();
    }
    for (std::size_t k = 0; k < bins; ++k) {
        // Multiplying instead of adding up the bin width keeps rounding errors from growing along
        // the table.
        text += Str(double(k) * result.BinHz(), 6).toLatin1();
        for (size_t c = 0; c < 2; ++c) {
            // Written for an empty channel too, so channel 2 stays in the third column when
            // channel 1 is missing.
            text += separator;
            if (!values[c].empty()) text += ValueText(values[c][k], unit);
        }
        text += "\r\n";
    }
    return text;
}
