#pragma once

#include <array>
#include <optional>
#include <vector>

// The user's markers: up to four per channel, each kept as the frequency it was set to (its
// reading is measured anew in each spectrum), and one of them active for the keys.
class TSpectrumMarkers
{
  public:
    static constexpr int PerChannel = 4;

    struct Key
    {
        int channel;
        int index;
        bool operator==(const Key &) const = default;
    };

    // A new marker of the channel at frequency while it has fewer than four, else its active
    // (or last) marker moves there; either way it becomes the active one.
    void Place(int channel, double frequency);
    // Moves the active marker to frequency.
    void MoveActive(double frequency);
    void RemoveActive();
    void Clear();
    // The next marker (across both channels) becomes the active one.
    void SelectNext();

    const std::vector<double> &Frequencies(int channel) const { return markers_[channel]; }
    std::optional<Key> Active() const { return active_; }
    bool Empty() const { return markers_[0].empty() && markers_[1].empty(); }

  private:
    std::array<std::vector<double>, 2> markers_;
    std::optional<Key> active_;
};
