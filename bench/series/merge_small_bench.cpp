// SPDX-License-Identifier: MIT
// The first exact levels of each of the program's three arguments, from its
// leaves: exact_levels_merge_small (1, 2 or 3 levels at once, in machine
// integers) next to the same levels merged one by one (exact_level_merge,
// or exact_level_merge_pow10 for x = 10, then divide_pairs_small) in the same
// run, for scale.  Arguments: x, levels, path (0 machine integers, 1 level by
// level).  Both paths read the leaves from a copy and write the same list.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "series/series_internal.h"

namespace {

constexpr int kDivisors[EXACT_LEVELS_SMALL_MAX] = {3, 35, 143};

struct Leaves {
  std::vector<ExactNum> list;                // the leaf pairs
  std::vector<std::vector<ExactNum>> power;  // R of levels 1 .. EXACT_LEVELS_SMALL_MAX
  int d;                                     // pair terms
};

// The leaves and powers of x as the series driver forms them.
Leaves leaves_of(int x, std::vector<double>& scratch) {
  Leaves l;
  l.d = x == 10 ? 262144 : x == 239 ? 110224 : 96672;
  std::vector<ExactNum> area(1 + 4 + 8 * (size_t)l.d);
  const ExactNum* end = gen_leaf_terms(area.data(), x, l.d);
  std::vector<ExactNum> R(area.begin(), area.begin() + area[0] + 1);
  l.list.assign(area.begin() + area[0] + 1, area.begin() + (end - area.data()));
  for (int i = 0; i < EXACT_LEVELS_SMALL_MAX; i++) {
    R.resize(2 * R[0] + 2);
    exact_square(R.data(), R.data(), R[0], 2 * R[0], scratch.data());
    R.resize(R[0] + 1);
    l.power.push_back(R);
  }
  return l;
}

void BM_first_levels(benchmark::State& state) {
  const int x = (int)state.range(0), levels = (int)state.range(1), path = (int)state.range(2);
  std::vector<double> scratch(FFT_SCRATCH_DOUBLES);
  const Leaves l = leaves_of(x, scratch);
  const size_t room = 2 * l.list.size() + 64;
  std::vector<ExactNum> area(room + l.list.size());
  ExactNum* const in = area.data() + room;
  const ExactNum* Rs[EXACT_LEVELS_SMALL_MAX];
  for (int i = 0; i < levels; i++) Rs[i] = l.power[i].data();
  for (auto _ : state) {
    std::memcpy(in, l.list.data(), l.list.size() * sizeof(ExactNum));
    ExactNum* end = nullptr;
    if (path == 0) {
      end = exact_levels_merge_small(area.data(), Rs, kDivisors, levels, in, l.d);
    } else {
      // Level by level, each level's list moved to the end of the area first.
      int k = l.d;
      const ExactNum* list = in;
      size_t size = l.list.size();
      for (int i = 0; i < levels; i++) {
        ExactNum* const from = area.data() + area.size() - size;
        std::memmove(from, list, size * sizeof(ExactNum));
        end = x == 10 ? exact_level_merge_pow10(area.data(), Rs[i], from, k, scratch.data())
                      : exact_level_merge(area.data(), Rs[i], from, k, scratch.data());
        end = divide_pairs_small(area.data(), area.data(), k, kDivisors[i]);
        k /= 2;
        list = area.data();
        size = (size_t)(end - area.data());
      }
    }
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void shapes(benchmark::internal::Benchmark* b) {
  for (int x : {10, 239, 515})
    for (int levels = 1; levels <= EXACT_LEVELS_SMALL_MAX; levels++)
      for (int path : {0, 1}) b->Args({x, levels, path});
  b->ArgNames({"x", "levels", "path"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_first_levels)->Apply(shapes);
