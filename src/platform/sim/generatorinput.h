// What the simulated mixer sets and the signal generator reads: the selected recording source
// and a recording level per source. Sources and their signals are described in
// docs/guide/builtin-signal-generator.md.
#pragma once

#include <array>

class GeneratorInput
{
  public:
    enum Source { Microphone = 0, Line = 1, CD = 2, SourceCount = 3 };

    // Item name of a source in the simulated mixer; empty for an index without a source.
    static const char *SourceName(int source);
    // The one instance the simulated mixer and the generator device share.
    static GeneratorInput &Shared();

    int source() const { return source_; }
    // Any index is kept; one without a source records silence.
    void setSource(int source) { source_ = source; }
    // Level 0..1 of a source (1 where never set); 0 for an index without a source.
    double level(int source) const;
    // Clamped to 0..1; ignored for an index without a source.
    void setLevel(int source, double level);

  private:
    int source_ = Line;
    std::array<double, SourceCount> levels_{1.0, 1.0, 1.0};
};
