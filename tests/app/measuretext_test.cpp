// The measurements as the screen shows the channels, and the texts of their table: units,
// digits, reasons, the steadiness of values and the copy format.
#include "instrument/calibration.h"
#include "app/measuretable.h"
#include "instrument/scopesettings.h"

#include <QStringList>
#include <gtest/gtest.h>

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
        {VoltText, VoltsPerUnit, "701.4 mV"},
        {VoltText, 1.6 * VoltsPerUnit, "1.122 V"},
        {VoltText, -0.35, "-350.0 mV"},
        {VoltText, 0.00051234, "512.3 µV"},
        {VoltText, 0.99996, "1.000 V"}, // rounding carries into the next unit
        {VoltText, 5e-7, "0.500 µV"},
        {VoltText, 0, "0 V"},
        {VoltText, 12.3456, "12.35 V"},
        {FrequencyText, 1000, "1.000 kHz"},
        {FrequencyText, 250, "250.0 Hz"},
        {FrequencyText, 999.99, "1.000 kHz"},
        {FrequencyText, 47999.6, "48.00 kHz"},
        {PeriodText, 0.001, "1.000 ms"},
        {PeriodText, 0.00025, "250.0 µs"},
        {PeriodText, 1.5, "1500 ms"},
        {DutyText, 0.25, "25.0 %"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.text)) << c.value;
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

// A pass of two channels: a sine of amplitude 0.5 at 1 kHz on channel 1, a 25 % square of
// amplitude 0.25 at 250 Hz on channel 2, 96000 Hz.
struct TwoChannels
{
    TwoChannels()
    {
        for (size_t n = 0; n < ch1.size(); ++n) {
            ch1[n] = float(0.5 * std::sin(2 * std::numbers::pi * double(n) / 96));
            ch2[n] = (n % 384) < 96 ? 0.25f : -0.25f;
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
        {[](ScopeSettings &x) { x.Add12 = true; x.Cha1gnd = true; }, true, false},
        {[](ScopeSettings &x) { x.Add12 = true; x.Cha1gnd = x.Cha2gnd = true; }, false, false},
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
    const char *channel1[] = {"701.4 mV", "350.7 mV", "-350.7 mV", "0 V",       "248.0 mV",
                              "248.0 mV", "1.000 kHz", "1.000 ms", "50.0 %"};
    for (int row = 0; row < TMeasureTable::RowCount; ++row) {
        EXPECT_EQ(table.Cell(row, 0), QString::fromUtf8(channel1[row])) << row;
        EXPECT_EQ(table.Cell(row, 1), "—") << row;
    }

    // Reasons instead of a frequency, period and duty cycle, in the dialogs' language.
    std::vector<float> flat(16384, 0.1f), ramp(16384);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = float(n) / 16384;
    table.SetGerman(true);
    table.Update(measure.Measure({flat, ramp, 0, 1000, 1 / 8000.0}, ScopeSettings{},
                                 kDefaultEichFaktor));
    for (int row : {TMeasureTable::Frequency, TMeasureTable::Period, TMeasureTable::Duty}) {
        EXPECT_EQ(table.Cell(row, 0), "kein Signal");
        EXPECT_EQ(table.Cell(row, 1), "< 2 Perioden");
    }
    EXPECT_EQ(table.Cell(TMeasureTable::Vmean, 0), VoltText(0.1 * VoltsPerUnit));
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
    EXPECT_EQ(lines[1], "Vpp uncal.\t701.4 mV\t350.7 mV");
    EXPECT_EQ(lines[6], "Vrms AC uncal.\t248.0 mV\t" + VoltText(0.25 * std::sqrt(0.75) * VoltsPerUnit));
    EXPECT_EQ(lines[7], "Frequency\t1.000 kHz\t250.0 Hz");
    EXPECT_EQ(lines[9], "Duty cycle +\t50.0 %\t25.0 %");
    EXPECT_EQ(lines.last(), "");
}

} // namespace
