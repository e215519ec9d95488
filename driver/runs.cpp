// SPDX-License-Identifier: MIT
// The runs of one start of the program: `jobs` computations at once, one to a
// thread, each `repeat` times back to back.  Every computation is the
// single-threaded one, with its own result vectors and work areas; the layers
// below keep no state between calls, so the threads share nothing but the
// cached code tier and the console.
//
// The first run of job 1 writes kx_pi.txt; every other run checks its digits
// the same way and writes nothing.  A failure anywhere ends the process with
// its fixed message (after "job <j> run <r>: " when the runs are labelled).
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "bignum/fatal.h"
#include "driver/driver.h"
#include "fft/cpu_tier.h"
#include "series/series.h"

void pi_compute(Fixed8* P, Fixed8* Q) {
  arctan_series(10, 32, P);  // P = frac(32 atan(1/10))
  arctan_series(239, 4, Q);  // Q = frac(4 atan(1/239))
  fixed8_sub(P, Q, Q);       // Q = P - Q
  arctan_series(515, 16, P); // P = frac(16 atan(1/515))
  fixed8_sub(Q, P, P);       // P = Q - P: the fractional digits of pi
}

// The runs of job `job` (1-based): ms[r - 1] := the milliseconds of run r.
static void job_runs(const RunPlan* plan, int job, int64_t* ms) {
  for (int r = 1; r <= plan->repeat; r++) {
    char label[64] = "";
    if (plan->labelled && plan->jobs > 1)
      snprintf(label, sizeof label, "job %d run %d: ", job, r);
    else if (plan->labelled)
      snprintf(label, sizeof label, "run %d: ", r);
    fatal_set_prefix(label);
    const int64_t t0 = clock_ms();
    // Cleared, so that the never-computed word 0 takes part in the
    // subtractions as a defined value.
    Fixed8* P = (Fixed8*)calloc(1, FIXED8_BYTES);
    if (P == nullptr) fatal_exit("Memory Allocation Failure!\n");
    Fixed8* Q = (Fixed8*)calloc(1, FIXED8_BYTES);
    if (Q == nullptr) fatal_exit("Memory Allocation Failure!\n");
    pi_compute(P, Q);
    if (job == 1 && r == 1)
      write_digits_file(P);
    else
      check_digits(P);
    const int64_t t1 = clock_ms();
    free(P);
    free(Q);
    ms[r - 1] = t1 - t0;
    console_lock();
    printf("%stime is %.2f sec.\n", label, (double)(t1 - t0) * 0.001);
    fflush(stdout);
    console_unlock();
  }
}

int run_plan(const RunPlan* plan) {
  if (plan->tier >= 0) {
    // The command line admits only a tier that runs here, which is never refused.
    const bool forced = cpu_tier_force((CpuTier)plan->tier);
    assert(forced);
    (void)forced;
  }
  const int runs = plan->jobs * plan->repeat;
  int64_t* ms = (int64_t*)malloc((size_t)runs * sizeof(int64_t));
  if (ms == nullptr) fatal_exit("Memory Allocation Failure!\n");
  if (plan->jobs == 1) {
    job_runs(plan, 1, ms);
  } else {
    std::vector<std::thread> threads;
    try {
      threads.reserve((size_t)plan->jobs);
      for (int j = 1; j <= plan->jobs; j++) threads.emplace_back(job_runs, plan, j, ms + (size_t)(j - 1) * plan->repeat);
    } catch (const std::exception&) {
      // A thread is its stack and its areas: refused like any other memory.
      fatal_exit("Memory Allocation Failure!\n");
    }
    for (std::thread& t : threads) t.join();
  }
  if (plan->labelled) {
    std::sort(ms, ms + runs);
    const double median = runs % 2 == 1 ? (double)ms[runs / 2] : 0.5 * (double)(ms[runs / 2 - 1] + ms[runs / 2]);
    printf("%d %s: fastest %.2f sec., median %.2f sec., slowest %.2f sec.\n", runs, runs == 1 ? "run" : "runs",
           (double)ms[0] * 0.001, median * 0.001, (double)ms[runs - 1] * 0.001);
  }
  free(ms);
  return 0;
}
