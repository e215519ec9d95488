// SPDX-License-Identifier: MIT
// Pi to 1048576 decimal places with GMP integers: a yardstick for whole runs
// of kxpi, timed beside it by bench/run_times.sh.  Benchmark only; nothing of
// the program links it.
//
//   chudnovsky [FILE]        writes "3." and the 1048576 places, then "\n",
//                            to FILE (default chud_pi.txt), and prints
//                            "time is S sec." covering computation and file.
//
// Method.  The series
//
//   1/pi = 12 * sum_{k>=0} (-1)^k (6k)! (13591409 + 545140134 k)
//                          / ((3k)! (k!)^3 640320^(3k + 3/2))
//
// has the term ratio  t_k / t_{k-1} = -p(k) / q(k)  with
//
//   p(k) = (6k-5)(2k-1)(6k-1),   q(k) = k^3 * 640320^3 / 24,
//
// because (6k)!/(6k-6)! = 8 (3k)(3k-1)(3k-2) (6k-1)(6k-3)(6k-5).  With
// a(k) = 13591409 + 545140134 k and S = sum_k (-1)^k a(k) prod_{j=1..k} p(j)/q(j),
// 640320^(3/2) = 640320 * 8 * sqrt(10005) gives  pi = 426880 sqrt(10005) / S.
// Each term adds log10(640320^3 / 24 / 72), about 14.18 places.
//
// Binary splitting over [a, b):  P = prod p(k),  Q = prod q(k),  and T with
// T/Q = sum_{k=a}^{b-1} (-1)^k a(k) prod_{j=a}^{k} p(j)/q(j),  where the leaf
// k = 0 stands for p/q = 1.  Halves [a, m) and [m, b) combine as
//
//   P = P1 P2,   Q = Q1 Q2,   T = T1 Q2 + P1 T2.
//
// Then  floor(pi 10^D) = floor(426880 * isqrt(10005 * 10^(2D)) * Q / T)  up to
// the truncation of the root, which guard places absorb.
#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr unsigned long kPlaces = 1048576;  // decimal places written after "3."
constexpr unsigned long kGuard = 16;         // extra places computed, then dropped
constexpr unsigned long kQFactor = 10939058860032000UL;  // 640320^3 / 24
constexpr unsigned long kA0 = 13591409;
constexpr unsigned long kA1 = 545140134;

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// P, Q, T of the terms [a, b), b > a; P is left unset when need_p is false
// (the right edge of the whole range never needs it).
void split(unsigned long a, unsigned long b, mpz_t P, mpz_t Q, mpz_t T, bool need_p)
{
    if (b - a == 1) {
        if (a == 0) {
            mpz_set_ui(P, 1);
            mpz_set_ui(Q, 1);
            mpz_set_ui(T, kA0);
            return;
        }
        // p(a) < 2^64 and a^3 < 2^64 for every a this program reaches (a < 10^5)
        unsigned long p = (6 * a - 5) * (2 * a - 1) * (6 * a - 1);
        mpz_set_ui(P, p);
        mpz_set_ui(Q, a * a * a);
        mpz_mul_ui(Q, Q, kQFactor);
        mpz_mul_ui(T, P, kA0 + kA1 * a);
        if (a & 1)
            mpz_neg(T, T);
        return;
    }
    unsigned long m = a + (b - a) / 2;
    mpz_t P2, Q2, T2;
    mpz_inits(P2, Q2, T2, nullptr);
    split(a, m, P, Q, T, true);
    split(m, b, P2, Q2, T2, need_p);
    mpz_mul(T, T, Q2);       // T1 Q2
    mpz_mul(T2, T2, P);      // P1 T2
    mpz_add(T, T, T2);
    mpz_mul(Q, Q, Q2);
    if (need_p)
        mpz_mul(P, P, P2);
    mpz_clears(P2, Q2, T2, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "chud_pi.txt";
    const unsigned long places = kPlaces + kGuard;
    // 14.1816... places a term; two spare terms cover the rounding of the count
    const unsigned long terms = (unsigned long)(places / 14.181647462725477) + 2;

    double t0 = now();
    mpz_t P, Q, T;
    mpz_inits(P, Q, T, nullptr);
    split(0, terms, P, Q, T, false);
    double t1 = now();

    // x = floor(sqrt(10005) 10^places), then pi 10^places = 426880 x Q / T
    mpz_t x, scale;
    mpz_inits(x, scale, nullptr);
    mpz_ui_pow_ui(scale, 10, 2 * places);
    mpz_mul_ui(x, scale, 10005);
    mpz_sqrt(x, x);
    mpz_mul(x, x, Q);
    mpz_mul_ui(x, x, 426880);
    mpz_tdiv_q(x, x, T);
    mpz_ui_pow_ui(scale, 10, kGuard);
    mpz_tdiv_q(x, x, scale);
    double t2 = now();

    char* digits = mpz_get_str(nullptr, 10, x);
    double t3 = now();
    if (std::strlen(digits) != kPlaces + 1 || digits[0] != '3') {
        std::printf("chudnovsky: unexpected result\n");
        return 1;
    }

    std::FILE* f = std::fopen(path, "w");
    if (!f) {
        std::printf("chudnovsky: cannot create %s\n", path);
        return 1;
    }
    bool ok = std::fputs("3.", f) >= 0 &&
              std::fwrite(digits + 1, 1, kPlaces, f) == kPlaces &&
              std::fputc('\n', f) == '\n';
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::printf("chudnovsky: cannot write %s\n", path);
        return 1;
    }
    double t4 = now();

    std::printf("chudnovsky: %lu places, %lu terms; series %.3f s, root and quotient %.3f s, "
                "decimal %.3f s, file %.3f s\n",
                kPlaces, terms, t1 - t0, t2 - t1, t3 - t2, t4 - t3);
    std::printf("time is %.3f sec.\n", t4 - t0);

    void (*gmp_free)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &gmp_free);
    gmp_free(digits, std::strlen(digits) + 1);
    mpz_clears(P, Q, T, x, scale, nullptr);
    return 0;
}
