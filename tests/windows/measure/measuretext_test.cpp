// The measurements as the screen shows the channels, and the texts of their table: units,
// digits, reasons, the steadiness of values, the statistics and the copy format.
#include "windows/measure/measuretable.h"
#include "instrument/calibration.h"
#include "instrument/scopesettings.h"
#include "platform/numtext.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double VoltsPerUnit = 8 * kDefaultEichFaktor;

TEST(MeasureText, ScalesUnitsWithFourSignificantDigits)
{
    const struct
    {
        QString (*format)(double);
        double value;
        const char *text;
    } cases[] = {
        {VoltText, VoltsPerUnit, "701.4 mV"},  {VoltText, 1.6 * VoltsPerUnit, "1.122 V"},
        {VoltText, -0.35, "-350.0 mV"},        {VoltText, 0.00051234, "512.3 µV"},
        {VoltText, 0.99996, "1.000 V"}, // rounding carries into the next unit
        {VoltText, 5e-7, "0.500 µV"},          {VoltText, 0, "0 V"},
        {VoltText, 12.3456, "12.35 V"},        {FrequencyText, 1000, "1.000 kHz"},
        {FrequencyText, 250, "250.0 Hz"},      {FrequencyText, 999.99, "1.000 kHz"},
        {FrequencyText, 47999.6, "48.00 kHz"}, {PeriodText, 0.001, "1.000 ms"},
        {PeriodText, 0.00025, "250.0 µs"},     {PeriodText, 1.5, "1500 ms"},
        {PercentText, 0.25, "25.0 %"},         {DegreesText, -132.66, "-132.7°"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(MeasureText, RmsInVoltsOrDecibels)
{
    const struct
    {
        double volts;
        RmsUnit unit;
        const char *text;
    } cases[] = {
        {0.248, RmsUnit::Volts, "248.0 mV"},
        {1, RmsUnit::DBV, "0.00 dBV"},
        {0.1, RmsUnit::DBV, "-20.00 dBV"},
        {std::sqrt(0.6), RmsUnit::DBu, "0.00 dBu"}, // 1 mW into 600 Ω
        {std::sqrt(0.6) * 10, RmsUnit::DBu, "20.00 dBu"},
        {0, RmsUnit::DBV, "-∞ dBV"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RmsText(InRmsUnit(c.volts, c.unit), c.unit), QString::fromUtf8(c.text))
            << c.volts;
    EXPECT_EQ(RmsDifferenceText(0.123, RmsUnit::DBu), "0.12 dB");
    EXPECT_EQ(RmsDifferenceText(0.00123, RmsUnit::Volts), "1.230 mV");
}

TEST(MeasureText, AValueStaysWhileItChangesBelowItsNoiseAndFollowsARealChange)
{
    TSteadyValue value;
    std::vector<QString> shown;
    for (int i = 0; i < 40; ++i)
        shown.push_back(VoltText(value.Update(0.24800 + (i % 2 ? 2e-5 : -2e-5) * (i % 3))));
    for (size_t i = 4; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[3]) << i;
    EXPECT_EQ(VoltText(value.Update(0.3)), "300.0 mV");
    // A slow drift shows once it exceeds the noise.
    double v = 0.3;
    for (int i = 0; i < 20; ++i)
        value.Update(v += 1e-3);
    v += 1e-3;
    EXPECT_NEAR(value.Update(v), v, 4e-3);
}

// A pass of two channels at 96000 Hz: a sine of amplitude 0.5 at 1 kHz on channel 1, a 25 %
// square of amplitude 0.25 at 250 Hz on channel 2, or the sine 12 samples (45°) later.
struct TwoChannels
{
    explicit TwoChannels(bool delayedSine = false)
    {
        for (size_t n = 0; n < ch1.size(); ++n) {
            ch1[n] = float(0.5 * std::sin(2 * std::numbers::pi * double(n) / 96));
            ch2[n] = delayedSine
                         ? float(0.5 * std::sin(2 * std::numbers::pi * (double(n) - 12) / 96))
                     : (n % 384) < 96 ? 0.25f
                                      : -0.25f;
        }
    }
    TPassSamples Pass() const { return {ch1, ch2, 1000, 2000, 1 / 96000.0}; }

    std::vector<float> ch1 = std::vector<float>(16384), ch2 = std::vector<float>(16384);
};

TEST(MeasurePass, ChannelsAreMeasuredAsTheScreenShowsThem)
{
    const TwoChannels signal;
    TPassMeasure measure;
    ScopeSettings s;

    auto r = measure.Measure(signal.Pass(), s, kDefaultEichFaktor);
    ASSERT_TRUE(r[0] && r[1]);
    EXPECT_NEAR(r[0]->max, 0.5 * VoltsPerUnit, 1e-6);
    EXPECT_NEAR(r[1]->duty, 0.25, 1e-3);
    EXPECT_NEAR(r[1]->frequency, 250, 0.01);

    // Inversion: the extremes change places and the duty cycle turns into its complement.
    s.Cha2inv = true;
    r = measure.Measure(signal.Pass(), s, kDefaultEichFaktor);
    EXPECT_NEAR(r[1]->max, 0.25 * VoltsPerUnit, 1e-6);
    EXPECT_NEAR(r[1]->mean, 0.125 * VoltsPerUnit, 1e-6);
    EXPECT_NEAR(r[1]->duty, 0.75, 1e-3);

    // Sum: channel 1 holds channel 1 plus channel 2 at channel 1's volts per division, as the
    // exported file does; channel 2 is not shown.
    s.Add12 = true;
    s.PegCha1Idx = 12; // 1 V
    s.PegCha2Idx = 11; // 500 mV
    r = measure.Measure(signal.Pass(), s, kDefaultEichFaktor);
    EXPECT_FALSE(r[1]);
    ASSERT_TRUE(r[0]);
    EXPECT_NEAR(r[0]->mean, -2 * -0.125 * VoltsPerUnit, 1e-4);
    EXPECT_NEAR(r[0]->max, (0.5 + 2 * 0.25) * VoltsPerUnit, 1e-3);

    // Off, grounded or hidden: no measures.
    const struct
    {
        void (*change)(ScopeSettings &);
        bool has1, has2;
    } cases[] = {
        {[](ScopeSettings &x) { x.Cha1On = false; }, false, true},
        {[](ScopeSettings &x) { x.Cha2gnd = true; }, true, false},
        {[](ScopeSettings &x) { x.Cha1gnd = true; }, false, true},
        {[](ScopeSettings &x) {
             x.Add12 = true;
             x.Cha1gnd = true;
         },
         true, false},
        {[](ScopeSettings &x) {
             x.Add12 = true;
             x.Cha1gnd = x.Cha2gnd = true;
         },
         false, false},
    };
    for (const auto &c : cases) {
        ScopeSettings changed;
        c.change(changed);
        r = measure.Measure(signal.Pass(), changed, kDefaultEichFaktor);
        EXPECT_EQ(bool(r[0]), c.has1);
        EXPECT_EQ(bool(r[1]), c.has2);
    }
}

TEST(MeasureTable, CellsGiveValuesReasonsOrADash)
{
    const TwoChannels signal;
    TPassMeasure measure;
    TMeasureTable table;
    EXPECT_EQ(table.Cell(TMeasureTable::Vpp, 0), "—"); // nothing measured yet

    ScopeSettings s;
    s.Cha2gnd = true;
    table.Update(measure.Measure(signal.Pass(), s, kDefaultEichFaktor));
    // A sine's edge takes 295.17 µs; the straight line between samples meets the 10 and 90 %
    // levels where the sine bends, a hundredth of a sample late.
    const std::array<const char *, TMeasureTable::RowCount> channel1 = {
        "701.4 mV", "350.7 mV",  "-350.7 mV", "701.4 mV", nullptr,    "248.0 mV",
        "248.0 mV", "1.000 kHz", "1.000 ms",  "50.0 %",   "500.0 µs", "500.0 µs",
        "295.3 µs", "295.3 µs",  "0.0 %",     "",         ""};
    for (int row = 0; row < TMeasureTable::RowCount; ++row) {
        if (channel1[size_t(row)]) {
            EXPECT_EQ(table.Cell(row, 0), QString::fromUtf8(channel1[size_t(row)])) << row;
        }
        EXPECT_EQ(table.Cell(row, 1), "—") << row;
    }
    // The mean of whole periods is nought within a hundred-millionth of the sine's amplitude.
    EXPECT_NEAR(measure.Measure(signal.Pass(), s, kDefaultEichFaktor)[0]->mean, 0, 1e-8);

    // Channel 2 at another frequency has no phase; the delayed sine has one. The square's
    // edges are too fast to time at this rate.
    table.Update(measure.Measure(signal.Pass(), ScopeSettings{}, kDefaultEichFaktor));
    EXPECT_EQ(table.Cell(TMeasureTable::Phase, 1), "frequencies differ");
    EXPECT_EQ(table.Cell(TMeasureTable::RiseTime, 1), "< 20.83 µs");
    EXPECT_EQ(table.Cell(TMeasureTable::Amplitude, 1), VoltText(0.5 * VoltsPerUnit));
    const TwoChannels delayed(true);
    table.Update(measure.Measure(delayed.Pass(), ScopeSettings{}, kDefaultEichFaktor));
    EXPECT_EQ(table.Cell(TMeasureTable::Phase, 1), "45.0°");
    EXPECT_EQ(table.Cell(TMeasureTable::Delay, 1), "125.0 µs");
    EXPECT_EQ(table.Cell(TMeasureTable::Phase, 0), "");

    // Reasons instead of what needs a period, in the dialogs' language.
    std::vector<float> flat(16384, 0.1f), ramp(16384);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = float(n) / 16384;
    table.SetGerman(true);
    table.Update(
        measure.Measure({flat, ramp, 0, 1000, 1 / 8000.0}, ScopeSettings{}, kDefaultEichFaktor));
    for (int row : {TMeasureTable::Frequency, TMeasureTable::Period, TMeasureTable::Duty,
                    TMeasureTable::PositiveWidth, TMeasureTable::FallTime}) {
        EXPECT_EQ(table.Cell(row, 0), "kein Signal") << row;
        EXPECT_EQ(table.Cell(row, 1), "< 2 Perioden") << row;
    }
    EXPECT_EQ(table.Cell(TMeasureTable::Delay, 1), "kein Signal");
    EXPECT_EQ(table.Cell(TMeasureTable::Vmean, 0), VoltText(0.1 * VoltsPerUnit));
}

TEST(MeasureTable, FrequencyOfASlowSignalComesFromTheNewestSamplesAndTheHintSaysSo)
{
    // 61.7 Hz at 48000 Hz and 200 µs/div: the screen and the samples after it hold a third of
    // a period, the capture twenty.
    std::vector<float> slow(16384);
    for (size_t n = 0; n < slow.size(); ++n)
        slow[n] = float(0.5 * std::sin(2 * std::numbers::pi * 61.7 * double(n) / 48000));
    ScopeSettings off;
    off.Cha2On = false;
    TMeasureTable table;
    table.Update(TPassMeasure().Measure({slow, slow, 16384 - 300, 98, 1 / 48000.0}, off,
                                        kDefaultEichFaktor));
    EXPECT_EQ(table.Cell(TMeasureTable::Frequency, 0), "61.70 Hz");
    EXPECT_EQ(table.Cell(TMeasureTable::Period, 0), "16.21 ms");
    EXPECT_EQ(table.Cell(TMeasureTable::Duty, 0), "< 2 periods");
    EXPECT_EQ(table.Cell(TMeasureTable::PositiveWidth, 0), "< 2 periods");
    for (bool german : {false, true}) {
        table.SetGerman(german);
        const char *newest = german ? "halbe Sekunde" : "half second";
        EXPECT_TRUE(table.RowHint(TMeasureTable::Frequency).contains(newest))
            << table.RowHint(TMeasureTable::Frequency).toStdString();
        EXPECT_EQ(table.RowHint(TMeasureTable::Period).section('\n', 1),
                  table.RowHint(TMeasureTable::Frequency).section('\n', 1));
        EXPECT_FALSE(table.RowHint(TMeasureTable::Duty).contains(newest));
    }
}

TEST(MeasureTable, WidthsTheSamplesCannotResolveAreNotGivenAsNumbers)
{
    // Pulses of 1 kHz at 48000 Hz, sampled as they are or band-limited to half the rate: of
    // 1 % (0.48 samples, read as one or two samples high) and 10 % (4.8 samples) of the period,
    // high or low.
    const auto pulses = [](double duty, bool bandLimited, double sign) {
        std::vector<float> x(16384);
        for (size_t n = 0; n < x.size(); ++n) {
            const double phase = double(n) / 48 + 0.3;
            double v = phase - std::floor(phase) < duty ? 1 : 0;
            if (bandLimited) {
                v = duty;
                for (int h = 1; h < 24; ++h)
                    v += 2 * std::sin(std::numbers::pi * h * duty) / (std::numbers::pi * h) *
                         std::cos(2 * std::numbers::pi * h * (phase - duty / 2));
            }
            x[n] = float(sign * 0.5 * (v - 0.5));
        }
        return x;
    };
    ScopeSettings off;
    off.Cha2On = false;
    const struct
    {
        double duty;
        bool bandLimited;
        double sign;
        const char *width, *otherWidth, *dutyText;
    } cases[] = {
        {0.01, false, 1, "< 41.67 µs", nullptr, "< 4.2 %"},
        {0.01, true, 1, "< 41.67 µs", nullptr, "< 4.2 %"},
        {0.01, false, -1, nullptr, "< 41.67 µs", "> 95.8 %"},
        {0.01, true, -1, nullptr, "< 41.67 µs", "> 95.8 %"},
        // Five samples high.
        {0.1, false, 1, "104.2 µs", "895.8 µs", "10.4 %"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.duty) + (c.bandLimited ? " band-limited" : " sampled") +
                     (c.sign < 0 ? " low" : " high"));
        const std::vector<float> x = pulses(c.duty, c.bandLimited, c.sign);
        TMeasureTable table;
        table.Update(
            TPassMeasure().Measure({x, x, 5000, 2000, 1 / 48000.0}, off, kDefaultEichFaktor));
        EXPECT_EQ(table.Cell(TMeasureTable::Frequency, 0), "1.000 kHz");
        EXPECT_EQ(table.Cell(TMeasureTable::Duty, 0), QString::fromUtf8(c.dutyText));
        if (c.width) {
            EXPECT_EQ(table.Cell(TMeasureTable::PositiveWidth, 0), QString::fromUtf8(c.width));
        }
        if (c.otherWidth) {
            EXPECT_EQ(table.Cell(TMeasureTable::NegativeWidth, 0),
                      QString::fromUtf8(c.otherWidth));
        }
    }
}

TEST(MeasureTable, ASineTooNearHalfTheRateSaysSo)
{
    std::vector<float> x(16384);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = float(0.5 * std::sin(2 * std::numbers::pi * 0.49995 * double(n)));
    ScopeSettings off;
    off.Cha2On = false;
    TMeasureTable table;
    for (bool german : {false, true}) {
        table.SetGerman(german);
        table.Update(
            TPassMeasure().Measure({x, x, 5000, 2000, 1 / 48000.0}, off, kDefaultEichFaktor));
        for (int row : {TMeasureTable::Frequency, TMeasureTable::Duty})
            EXPECT_EQ(table.Cell(row, 0), german ? "zu nah an fs/2" : "too near fs/2");
    }
}

TEST(MeasureTable, StatisticsOfEveryValueSinceTheReset)
{
    // Channel 1's peak goes 0.1, 0.2, 0.3, 0.4 in full-scale units.
    std::vector<std::vector<float>> passes;
    for (int i = 1; i <= 4; ++i) {
        std::vector<float> sine(4096);
        for (size_t n = 0; n < sine.size(); ++n)
            sine[n] = float(0.1 * i * std::sin(2 * std::numbers::pi * double(n) / 64));
        passes.push_back(std::move(sine));
    }
    TPassMeasure measure;
    TMeasureTable table;
    table.ShowStatistics(true);
    ScopeSettings off;
    off.Cha2On = false;
    for (const auto &pass : passes)
        table.Update(measure.Measure({pass, pass, 0, 4096, 1 / 48000.0}, off, kDefaultEichFaktor));
    const auto text = [&](TMeasureTable::Statistic s) {
        return table.StatisticText(TMeasureTable::Vmax, 0, s);
    };
    // Mean 0.25, extremes 0.1 and 0.4, deviation sqrt(1/60) of a full-scale unit.
    EXPECT_EQ(text(TMeasureTable::Mean), VoltText(0.25 * VoltsPerUnit));
    EXPECT_EQ(text(TMeasureTable::Min), VoltText(0.1 * VoltsPerUnit));
    EXPECT_EQ(text(TMeasureTable::Max), VoltText(0.4 * VoltsPerUnit));
    EXPECT_EQ(text(TMeasureTable::Deviation), VoltText(std::sqrt(1.0 / 60) * VoltsPerUnit));
    EXPECT_EQ(text(TMeasureTable::Count), "4");
    EXPECT_EQ(table.StatisticText(TMeasureTable::Vmax, 1, TMeasureTable::Count), "0");
    EXPECT_EQ(table.StatisticText(TMeasureTable::Phase, 0, TMeasureTable::Count), "");

    // The columns follow each channel's value; the copy holds them as shown.
    ASSERT_EQ(table.ColumnCount(), 12);
    EXPECT_EQ(table.ColumnName(1), "mean");
    EXPECT_EQ(table.ColumnName(6), "Channel 2");
    EXPECT_EQ(table.ChannelOfColumn(7), 1);
    const QStringList lines = table.CopyText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], "\tChannel 1\tmean\tmin\tmax\tσ\tn\tChannel 2\tmean\tmin\tmax\tσ\tn");
    EXPECT_TRUE(lines[1 + TMeasureTable::Vmax].endsWith("\t4\t—\t\t\t\t\t0"))
        << lines[1 + TMeasureTable::Vmax].toStdString();

    // Another unit starts the RMS rows again, in decibels; a reset starts all.
    table.SetRmsUnit(RmsUnit::DBV);
    EXPECT_EQ(table.StatisticText(TMeasureTable::Vrms, 0, TMeasureTable::Count), "0");
    EXPECT_EQ(text(TMeasureTable::Count), "4");
    table.Update(
        measure.Measure({passes[0], passes[0], 0, 4096, 1 / 48000.0}, off, kDefaultEichFaktor));
    const double dBV = 20 * std::log10(0.1 / std::sqrt(2.0) * VoltsPerUnit);
    EXPECT_EQ(table.Cell(TMeasureTable::Vrms, 0), Str(dBV, 2) + " dBV");
    EXPECT_EQ(table.StatisticText(TMeasureTable::Vrms, 0, TMeasureTable::Deviation), "0.00 dB");
    table.ResetStatistics();
    EXPECT_EQ(text(TMeasureTable::Count), "0");
    EXPECT_EQ(text(TMeasureTable::Mean), "");
}

TEST(MeasureTable, CopyTextIsTabSeparatedWithUncalOnTheVoltsRows)
{
    const TwoChannels signal;
    TPassMeasure measure;
    TMeasureTable table;
    table.SetUncal(true);
    table.Update(measure.Measure(signal.Pass(), ScopeSettings{}, kDefaultEichFaktor));
    const QStringList lines = table.CopyText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), TMeasureTable::RowCount + 2); // header, rows, empty after the last
    EXPECT_EQ(lines[0], "\tChannel 1\tChannel 2");
    EXPECT_EQ(lines[1 + TMeasureTable::Vpp], "Vpp uncal.\t701.4 mV\t350.7 mV");
    EXPECT_EQ(lines[1 + TMeasureTable::VrmsAC],
              "Vrms AC uncal.\t248.0 mV\t" + VoltText(0.25 * std::sqrt(0.75) * VoltsPerUnit));
    EXPECT_EQ(lines[1 + TMeasureTable::Frequency], "Frequency\t1.000 kHz\t250.0 Hz");
    EXPECT_EQ(lines[1 + TMeasureTable::Duty], "Duty cycle +\t50.0 %\t25.0 %");
    EXPECT_EQ(lines.last(), "");
}

} // namespace
