#pragma once

#include <QString>

// Texts of measured values with four significant digits in the unit that keeps the number
// below 1000 (the smallest unit below that), a point as decimal separator whatever the
// user's number settings: "701.4 mV", "1.122 V", "250.0 Hz", "1.000 kHz", "20.00 ms".
QString VoltText(double volts);       // µV, mV, V
QString FrequencyText(double hertz);  // Hz, kHz
QString PeriodText(double seconds);   // µs, ms
QString PercentText(double fraction); // "25.0 %"
QString DegreesText(double degrees);  // "47.3°"

// The unit of the RMS values: volts, or decibels against 1 V (dBV) or against 0.7746 V (dBu,
// the voltage that puts 1 mW into 600 Ω).
enum class RmsUnit { Volts, DBV, DBu };
constexpr int RmsUnitCount = 3;
// An RMS value in the unit: volts stay, decibels are 20 log10 of the ratio (-inf for 0 V).
double InRmsUnit(double volts, RmsUnit unit);
// A value already in the unit as text: "248.0 mV", "-12.11 dBV", "-∞ dBu".
QString RmsText(double value, RmsUnit unit);
// A difference of values in the unit (a standard deviation): "1.234 mV", "0.12 dB".
QString RmsDifferenceText(double value, RmsUnit unit);
QString RmsUnitName(RmsUnit unit); // "V", "dBV", "dBu"

// A value shown from repeated measurements, which keeps its shown value while the new ones
// differ from it by less than its own noise: three times the average change between
// successive measurements. A real change shows at once; a slow drift once it exceeds that.
class TSteadyValue
{
  public:
    // Takes a new measurement and returns the value to show.
    double Update(double value);
    // Forgets the history, as when the value could not be measured.
    void Reset() { started_ = false; }

  private:
    bool started_ = false;
    double shown_ = 0, last_ = 0, noise_ = 0;
};
