#pragma once

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

namespace ondrel::bench {

// The fastest of `runs` timings of fn, in milliseconds.
template <typename Fn> double bestOf(int runs, Fn fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Runs a and b in turns (a, b, a, b …) `runs` times each, and gives each one's median in
// milliseconds: both meet the same state of the machine, which a loaded one changes by the second.
// `before`, untimed, runs ahead of each `a`.
template <typename A, typename B, typename Before = void (*)()>
std::pair<double, double> interleavedMedians(
    int runs, A a, B b, Before before = [] {})
{
    std::vector<double> as, bs;
    for (int i = 0; i < runs; ++i) {
        before();
        as.push_back(bestOf(1, a));
        bs.push_back(bestOf(1, b));
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    return {median(as), median(bs)};
}

void benchStorage(int runs);
// Resident memory of the app after load and after a first search, its peak, and the CLI import's
// peak, each over an empty run, against the JSON size; 10k and 100k blocks, and 1M when `million`.
void benchMemory(bool million);
int memoryChild(const QString& storePath);
// Runs the command and prints its peak resident memory in bytes.
int peakOf(const QStringList& command);
void benchSearch(int runs);
// Reading objects of 30,000 and 120,000 keys, against the quadratic insert of ordered_json.
void benchWideObjects(int runs);
// Loads a 100,000-block workspace `runs` times and nothing else, for a profiler.
void profileLoad(int runs);
// Exporting the generated workspaces as Markdown against exporting them as JSON: time and memory.
void benchExport(int runs, bool million);
void profileExport(int runs);
// The peak resident memory of a program run to its end, in bytes (measured by a fresh copy of the bench).
double peakOfRun(const QString& program, const QStringList& args);
void profileSave(int runs);

} // namespace ondrel::bench
