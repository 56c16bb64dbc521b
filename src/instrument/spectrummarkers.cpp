/*
 * Keeps each channel's marker frequencies in the order they were placed, and an active key that
 * indexes one of those lists. Place, RemoveActive and Clear adjust the key together with the list,
 * so it never points past the end. SelectNext steps the key across both lists.
 */
#include "instrument/spectrummarkers.h"

#include <algorithm>

void TSpectrumMarkers::Place(int channel, double frequency)
{
    std::vector<double> &own = markers_[size_t(channel)];
    if (int(own.size()) < PerChannel) {
        own.push_back(frequency);
        active_ = Key{channel, int(own.size()) - 1};
        return;
    }
    if (!active_ || active_->channel != channel) active_ = Key{channel, PerChannel - 1};
    own[size_t(active_->index)] = frequency;
}

void TSpectrumMarkers::MoveActive(double frequency)
{
    if (active_) markers_[size_t(active_->channel)][size_t(active_->index)] = frequency;
}

void TSpectrumMarkers::RemoveActive()
{
    if (!active_) return;
    std::vector<double> &own = markers_[size_t(active_->channel)];
    // Later markers move down, so the index now names the next one.
    own.erase(own.begin() + active_->index);
    if (own.empty())
        active_.reset();
    else
        active_->index = std::min(active_->index, int(own.size()) - 1);
    // The channel is empty: the other channel's first marker takes over, if there is one.
    if (!active_) SelectNext();
}

void TSpectrumMarkers::Clear()
{
    for (std::vector<double> &own : markers_)
        own.clear();
    active_.reset();
}

void TSpectrumMarkers::SelectNext()
{
    // All markers in one row: channel 1's, then channel 2's.
    std::vector<Key> all;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < int(markers_[size_t(c)].size()); ++i)
            all.push_back({c, i});
    if (all.empty()) {
        active_.reset();
        return;
    }
    // Stays 0 without an active marker.
    size_t next = 0;
    for (size_t k = 0; k < all.size(); ++k)
        if (active_ && all[k] == *active_) next = (k + 1) % all.size();
    active_ = all[next];
}
