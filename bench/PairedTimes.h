#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Our time and the floor's, measured in the same iteration; the benchmark's
// counters are the medians of both and of the ratio taken pair by pair, so
// a drift of the machine's speed moves both sides of each ratio alike.
struct PairedTimes {
    std::vector<double> ours, floors, ratios;

    void add(double oursMs, double floorMs)
    {
        ours.push_back(oursMs);
        floors.push_back(floorMs);
        ratios.push_back(oursMs / floorMs);
    }

    void report(benchmark::State &state) const
    {
        state.counters["median_ms"] = median(ours);
        state.counters["floor_ms"] = median(floors);
        state.counters["ratio"] = median(ratios);
    }
};
