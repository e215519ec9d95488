#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Scans a linked x86-64 program for instructions beyond baseline x86-64 (the
# first AMD64 processors: x87, MMX, SSE, SSE2, CMOV, CMPXCHG8B, FXSR) outside
# the code of its wide objects (*_<tier>.cpp for each tier named), whose
# functions run only once the CPU has been asked for that tier's features.
# Every other function may run on any x86-64 CPU, so it must hold none of:
#   - a ymm, zmm, mask (k0-k7) or tile register;
#   - a VEX or EVEX instruction (every mnemonic that starts with v, but the
#     baseline verr and verw): AVX, AVX2, FMA, F16C, AVX-512, VEX forms of BMI;
#   - SSE3, SSSE3, SSE4.1, SSE4.2, SSE4a, AES, PCLMULQDQ, SHA, 3DNow! ones;
#   - POPCNT, LZCNT, BMI1, BMI2, ADX, MOVBE, CRC32, RDRAND, RDSEED, RDTSCP,
#     PREFETCHW, CMPXCHG16B, LAHF/SAHF in 64-bit mode, the XSAVE family.
# One exception: xgetbv in the CPU queries (libgcc's cpuinfo.o, behind
# __builtin_cpu_supports, and the program's own fft/cpu_tier.cpp), which run
# it only after CPUID has reported OSXSAVE.
#
# A tier named with =vex (AVX2) runs on CPUs without AVX-512: its objects may
# hold VEX instructions on xmm and ymm registers but nothing of AVX-512 (a
# zmm, mask or 17th to 32nd vector register, an EVEX decoration in braces, a
# mnemonic only AVX-512 has).  A tier named with =evex may hold those too.
#
# The wide objects are found from the link map (ld -Map): every input section
# of a *_avx2.cpp object is exempt, by address, so that a static function of a
# wide object and a portable one of the same name are told apart.  A shared
# inline function (a weak definition) emitted by a wide object and also by a
# portable one is an error in itself: the linker keeps one copy for both.
#
#   baseline_scan.sh [--expect-only <function>,...] [--tier <tier>=vex|evex]... <objdump> <nm> <program> <link map> <archive or object>...
# The archives and objects are those linked into the program, to look for such
# shared definitions.  Prints each offending function with its first
# instructions and the object it came from; exits 1 if there is any, 2 on a
# usage or tool error, 0 otherwise.  With --expect-only (the scan's own test,
# on a program with such functions planted) it exits 0 if the scan found those
# functions and no other, else 1.
set -uo pipefail
usage="usage: baseline_scan.sh [--expect-only <function>,...] [--tier <tier>=vex|evex]... <objdump> <nm> <program> <link map> [<archive or object>...]"
if [ "${1:-}" = --expect-only ] && [ $# -ge 2 ]; then
  expect=$2
  shift 2
  report=$(bash "$0" "$@")
  status=$?
  printf '%s\n' "$report"
  found=$(printf '%s\n' "$report" | sed -n 's/^beyond baseline x86-64 in <\(.*\)> (from .*$/\1/p' | sort | paste -sd, -)
  want=$(printf '%s\n' "${expect//,/$'\n'}" | sort | paste -sd, -)
  if [ $status -eq 1 ] && [ "$found" = "$want" ]; then
    echo "baseline_scan: found the planted functions ($want) and nothing else"
    exit 0
  fi
  echo "baseline_scan: expected exactly the planted functions ($want), found ($found), status $status"
  exit 1
fi
# The wide tiers: a regular expression of their object names, and of those of
# the tiers that may hold AVX-512.
wide_re="" evex_re=""
while [ "${1:-}" = --tier ] && [ $# -ge 2 ]; do
  case $2 in
    *=vex) t=${2%=vex} ;;
    *=evex) t=${2%=evex}; evex_re="${evex_re:+$evex_re|}$t" ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  wide_re="${wide_re:+$wide_re|}$t"
  shift 2
done
if [ $# -lt 4 ]; then
  echo "$usage" >&2
  exit 2
fi
# An object of one of the tiers: <name>_<tier>.cpp.o (.obj for MinGW), in an
# archive's member name or alone.
obj_re() { [ -n "$1" ] && printf '_(%s)\\.cpp\\.o(bj)?' "$1" || printf '^$'; }
# The same for awk, whose -v values take backslashes as escapes.
awk_re() { obj_re "$1" | sed 's/\\/\\\\/g'; }
wide_obj=$(awk_re "$wide_re") evex_obj=$(awk_re "$evex_re")
objdump=$1 nm=$2 program=$3 map=$4
shift 4
for f in "$program" "$map"; do
  [ -r "$f" ] || { echo "baseline_scan: cannot read $f" >&2; exit 2; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kxpi_scan_XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT

# The .text input sections of the map: start, size, object (hex start, hex size).
awk '
  function emit(a, s, f) { if (s != "0x0") print a, s, f }
  pending != "" {
    if ($1 ~ /^0x/ && NF >= 3) emit($1, $2, $3)
    pending = ""
    next
  }
  /^ \.text/ {
    if (NF >= 4 && $2 ~ /^0x/) emit($2, $3, $4)
    else if (NF == 1) pending = $1
  }
' "$map" >"$scratch/sections"
[ -s "$scratch/sections" ] || { echo "baseline_scan: no .text input sections in $map" >&2; exit 2; }
grep -Eq "$(obj_re "$wide_re")\\)?\$" "$scratch/sections" ||
  echo "baseline_scan: note: no wide objects in $program (a build without wide tiers)"

# Weak definitions both in a wide object and in a portable one.
status=0
if [ $# -gt 0 ]; then
  "$nm" -A --defined-only "$@" >"$scratch/nm" 2>/dev/null || { echo "baseline_scan: $nm failed" >&2; exit 2; }
  # The tier of an object: the suffix before .cpp.o, or portable.
  awk -v wide="$wide_obj:" '
    NF >= 3 && $(NF-1) ~ /^[WV]$/ {
      tier = "portable"
      if (match($1, wide)) { tier = substr($1, RSTART + 1, RLENGTH); sub(/\.cpp\.o(bj)?:$/, "", tier) }
      if (!(($NF, tier) in seen)) { seen[$NF, tier] = 1; where[$NF] = where[$NF] " " $1; tiers[$NF]++ }
    }
    END { for (s in tiers) if (tiers[s] > 1) print s " in" where[s] }
  ' "$scratch/nm" >"$scratch/shared"
  if [ -s "$scratch/shared" ]; then
    echo "baseline_scan: shared inline functions defined by objects of two tiers:"
    cat "$scratch/shared"
    status=1
  fi
fi

"$objdump" -d --no-show-raw-insn "$program" >"$scratch/dis" || { echo "baseline_scan: $objdump failed" >&2; exit 2; }
awk -v sections="$scratch/sections" -v wide_obj="$wide_obj\\\\)?\$" -v evex_obj="$evex_obj\\\\)?\$" '
  function hex(s,   i, c, v) {
    s = tolower(s); sub(/^0x/, "", s); v = 0
    for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); v = v * 16 + c - 1 }
    return v
  }
  BEGIN {
    n = 0
    while ((getline line < sections) > 0) {
      split(line, f, " ")
      n++; lo[n] = hex(f[1]); hi[n] = lo[n] + hex(f[2]); obj[n] = f[3]
      wide[n] = (f[3] ~ wide_obj); evex[n] = (f[3] ~ evex_obj)
    }
    prefix["rep"] = prefix["repz"] = prefix["repnz"] = prefix["repe"] = prefix["repne"] = 1
    prefix["lock"] = prefix["bnd"] = prefix["notrack"] = prefix["data16"] = prefix["data32"] = 1
    prefix["addr32"] = prefix["cs"] = prefix["ds"] = prefix["es"] = prefix["fs"] = prefix["gs"] = prefix["ss"] = 1
    split("addsubpd addsubps haddpd haddps hsubpd hsubps lddqu movddup movshdup movsldup fisttp fisttps fisttpl fisttpll monitor mwait " \
          "pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd phsubsw pmaddubsw pmulhrsw pshufb psignb psignw psignd " \
          "blendpd blendps blendvpd blendvps dppd dpps extractps insertps movntdqa mpsadbw packusdw pblendvb pblendw pcmpeqq " \
          "pextrb pextrd pextrq phminposuw pinsrb pinsrd pinsrq pmaxsb pmaxsd pmaxud pmaxuw pminsb pminsd pminud pminuw " \
          "pmovsxbw pmovsxbd pmovsxbq pmovsxwd pmovsxwq pmovsxdq pmovzxbw pmovzxbd pmovzxbq pmovzxwd pmovzxwq pmovzxdq " \
          "pmuldq pmulld ptest roundpd roundps roundsd roundss " \
          "pcmpestri pcmpestrm pcmpistri pcmpistrm pcmpgtq extrq insertq movntsd movntss " \
          "aesenc aesenclast aesdec aesdeclast aesimc aeskeygenassist pclmulqdq pclmullqlqdq pclmulhqlqdq pclmullqhqdq pclmulhqhqdq " \
          "sha1rnds4 sha1nexte sha1msg1 sha1msg2 sha256rnds2 sha256msg1 sha256msg2 " \
          "femms pavgusb pi2fd pi2fw pf2id pf2iw pmulhrw pswapd " \
          "rdrand rdseed rdtscp rdpid prefetchw prefetchwt1 cmpxchg16b lahf sahf " \
          "xgetbv xsetbv xsave xsave64 xrstor xrstor64 xsaveopt xsaveopt64 xsavec xsavec64 xsaves xsaves64 xrstors xrstors64 " \
          "clflushopt clwb rdfsbase rdgsbase wrfsbase wrgsbase", beyond, " ")
    for (i in beyond) isbeyond[beyond[i]] = 1
    bad = 0
  }
  # A function label: "<address> <name>:".
  /^[0-9a-f]+ <.*>:$/ {
    fn = $2; sub(/:$/, "", fn); a = hex($1); exempt = 0; vexonly = 0; from = "?"
    for (i = 1; i <= n; i++) if (a >= lo[i] && a < hi[i]) { from = obj[i]; exempt = evex[i]; vexonly = wide[i] && !evex[i]; break }
    shown = 0
    next
  }
  # An instruction: "<address>:" then blanks (GNU objdump a tab, llvm-objdump
  # spaces and a tab), the mnemonic and its operands.
  /^ *[0-9a-f]+:[ \t]/ {
    if (exempt) next
    ins = $0; sub(/^ *[0-9a-f]+:[ \t]+/, "", ins); gsub(/\t/, " ", ins)
    nw = split(ins, w, " "); k = 1
    while (k < nw && (w[k] in prefix)) k++
    m = w[k]; ops = ""
    for (j = k + 1; j <= nw; j++) ops = ops " " w[j]
    why = ""
    if (vexonly) {
      # A wide object of a tier without AVX-512: only what AVX-512 adds.
      if (ops ~ /%zmm[0-9]/ || ops ~ /%k[0-7]([^0-9]|$)/ || ops ~ /%[xy]mm(1[6-9]|2[0-9]|3[01])([^0-9]|$)/ || ops ~ /[{]/) why = "AVX-512 register or decoration"
      else if (m ~ /^k[a-z]/ && m !~ /^k$/) why = "AVX-512 mask instruction"
      else if (m ~ /^v(pternlog|perm[it]2|align[dq]|pmov[dqwb]2m|pmovm2|compress|pcompress|expand|pexpand|scalef|getexp|getmant|rndscale|range|reduce|fixupimm|fpclass|pconflict|plzcnt|pro[lr]v?[dq]|psraq|psravq|pabsq|p(max|min)[su]q|cvt[a-z0-9]*2u|cvtu|cvt[a-z]*qq|extract[fi](32x4|64x2|32x8|64x4)|insert[fi](32x4|64x2|32x8|64x4)|broadcast[fi](32x[248]|64x[24])|shuf[fi](32x4|64x2)|movdq[au](8|16|32|64)|p(and|andn|or|xor)[dq]$|pcmpu?[bwdq]$|pblendm|blendm|rcp14|rsqrt14|rcp28|rsqrt28|exp2|dbpsadbw|pmultishift|permb|permw|pshufbitqmb|popcnt|p2intersect|cvtne|dpbf16)/) why = "AVX-512 instruction"
      if (why == "") next
    } else if (ops ~ /%[yz]mm[0-9]/ || ops ~ /%tmm[0-7]/ || ops ~ /%k[0-7]([^0-9]|$)/) why = "wide register"
    else if (m ~ /^v/ && m != "verr" && m != "verw") why = "VEX/EVEX"
    else if (m in isbeyond) why = "beyond baseline"
    else if (m ~ /^(popcnt|lzcnt|tzcnt|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|adcx|adox|movbe|crc32)[bwlq]?$/) why = "beyond baseline"
    else if (m ~ /^pf(acc|add|cmpeq|cmpge|cmpgt|max|min|mul|nacc|pnacc|rcp|rcpit1|rcpit2|rsqit1|rsqrt|sub|subr)$/) why = "3DNow!"
    if (why == "") next
    if (m == "xgetbv" && from ~ /(libgcc\.a\(cpuinfo|[(\/]cpu_tier\.cpp)\.o(bj)?\)?$/) next
    if (shown == 0) { print "beyond baseline x86-64 in " fn " (from " from "):"; bad++ }
    if (shown < 5) print "    " ins "    [" why "]"
    shown++
  }
  END { if (bad) { print bad " function(s) outside the wide objects use instructions beyond baseline x86-64"; exit 1 } }
' "$scratch/dis" || status=1
[ $status -eq 0 ] && echo "baseline_scan: $(basename "$program"): no instruction beyond baseline x86-64 outside the wide objects"
exit $status
