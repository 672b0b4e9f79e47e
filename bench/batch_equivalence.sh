#!/usr/bin/env bash
# Two fourier-batch binaries on one battery of invocations: does NEW behave
# exactly as OLD? For every case both binaries run in turn in the same fresh
# working directory (so relative file names land there and any absolute path
# they print is the same), with the same environment, stdin from /dev/null
# and a private TMPDIR. Compared per case: standard output, standard error,
# exit status, the working directory afterwards (every name, its type and
# permission bits, every file's bytes) and what was left in TMPDIR.
#
#   bench/batch_equivalence.sh OLD NEW
#
#   SHOW=1     print the first lines of each difference under its case
#   KEEP=DIR   keep the outputs of differing cases under DIR/<case>/{old,new}
#   ONLY=RE    run only the cases whose label matches the extended regex RE
#
# One line per differing case, then "N cases, D differences"; exit status 0
# only when D = 0 (2 on bad usage).
#
# The one thing normalised: the save time that the spectral exports write
# ("// ФАЙЛ СОХРАНЕН : 12/16/26 20:53:20") becomes "<time>", in files and in
# standard output alike. The graph module (fourier-batch-graphs.so) is loaded
# from beside each binary, so each side draws with its own.
set -uo pipefail
shopt -s nullglob dotglob
if [ $# -ne 2 ]; then
  echo "usage: $0 OLD NEW" >&2
  exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
for b in "$old" "$new"; do
  [ -x "$b" ] || { echo "$0: not an executable: $b" >&2; exit 2; }
done

tmp=$(mktemp -d /tmp/batch-eq.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fx=$tmp/fixtures   # input files, copied into every working directory
w=$tmp/w           # the working directory, the same path for both sides
mkdir -p "$fx" "$tmp/home" "$tmp/xdg" "$tmp/t" "$tmp/old" "$tmp/new"
chmod 700 "$tmp/xdg"

# ---------------------------------------------------------------- fixtures
# shellcheck disable=SC2059  # the content is a printf format, for its escapes
mk() { printf -- "$2" >"$fx/$1"; }
awk 'BEGIN { for (i = 0; i < 33; i++) printf "%.17g\n", sin(i / 5) }' >"$fx/y1.txt"
awk 'BEGIN { for (i = 0; i < 33; i++) printf "%.5f\t%.17g\n", i / 32, exp(-i / 8) }' >"$fx/xy.txt"
awk 'BEGIN { print "# oscilloscope export"; print "t;U";
             for (i = 0; i <= 200; i++) printf "%.3f;%.4f\n", i * 0.005, (i > 80 && i < 120) - 0.01 * (i % 7) }' >"$fx/pulse.csv"
awk 'BEGIN { for (i = 0; i < 20; i++) printf "%g %g\n", (i < 10 ? i : i + 0.5), i * i }' >"$fx/uneven.txt"
awk 'BEGIN { for (i = 0; i < 20; i++) printf "%.12f %g\n", i * 0.1 + (i == 7 ? 1e-14 : 0), i }' >"$fx/nearly.txt"
awk 'BEGIN { for (i = 0; i < 20; i++) printf "%.12f %g\n", i * 0.1 + (i == 7 ? 1e-6 : 0), i }' >"$fx/beyond.txt"
awk 'BEGIN { for (i = 0; i < 12; i++) printf "%d,%d\n", i, i % 3 }' >"$fx/comma.txt"
awk 'BEGIN { for (i = 0; i < 12; i++) printf "%d,5;%d,25\n", i, i * i }' >"$fx/commadec.txt"
awk 'BEGIN { for (i = 0; i < 16; i++) printf "%.6e\r\n", cos(i) * 1e-3 }' >"$fx/crlf.txt"
awk 'BEGIN { for (i = 0; i < 600; i++) printf "%.17g\n", (i % 50 < 25) }' >"$fx/square600.txt"
: >"$fx/empty.txt"
mk blank.txt '# nothing here\n\n   \n# still nothing\n'
mk one.txt '1.5\n'
mk onexy.txt '0 1\n'
mk decreasing.txt '0 1\n1 2\n2 3\n1.5 4\n3 5\n'
mk repeated.txt '0 1\n0 2\n0 3\n'
mk notnum.txt '0.5\n1.5\n1,2,3\n2.5\n'
mk three.txt '0 1 2\n1 2 3\n2 3 4\n'
mk mixed.txt '0 1\n1 2\n5\n3 4\n'
mk nan.txt '1\n2\nNaN\n4\n'
mk inf.txt '1\n2\ninf\n4\n'
mk range.txt '-1e4931 1\n1e4931 2\n'
mk ctrl.txt '1\n2\n3\tx\001y\\z\n4\n'
mk longline.txt "1\n2\n$(printf 'x%.0s' $(seq 80))\n4\n"
mk bom.txt '\357\273\2770.25\n0.5\n0.75\n1\n0.5\n0.25\n0\n'
mk bomxy.txt '\357\273\277X Y\n0 1\n0.5 2\n1 3\n1.5 4\n2 5\n2.5 6\n3 7\n'
mk cp1251.txt '# \xc8\xe7\xec\xe5\xf0\xe5\xed\xe8\xe5\n\xc7\xed\xe0\xf7\xe5\xed\xe8\xe5\n1\n2\n3\n4\n5\n6\n7\n'
mk cp1251bad.txt '1\n2\n\xc4\xe2\xe0\n4\n'
mk utf8bad.txt '1\n2\n\xd0\xa2\xd1\n4\n'
mk exps.txt '1e-3 2E+2\n2e-3 -1.5e1\n3e-3 7\n4e-3 0\n5e-3 1\n6e-3 2\n7e-3 3\n'
mk tabs.txt '0\t\t1\n1 \t 2\n2\t3\n3\t4\n4\t5\n5\t6\n'
mk old_journal.txt 'old contents\n'
mk linktarget.txt 'target before\n'
ln -s linktarget.txt "$fx/link.txt"
mkdir "$fx/sub"

# ---------------------------------------------------------------- running
ncase=0
ndiff=0

# the save time of the spectral exports, in Windows-1251 ("ФАЙЛ СОХРАНЕН")
saved=$(printf '\xd4\xc0\xc9\xcb \xd1\xce\xd5\xd0\xc0\xcd\xc5\xcd')
normalise() {  # FILE|DIR...: only the files that hold the save line are rewritten
  local f
  f=$(LC_ALL=C grep -r -l -F -e "$saved" "$@" 2>/dev/null) || return 0
  # shellcheck disable=SC2086  # our own names, no blanks
  LC_ALL=C sed -i -E 's#^(// .* : )[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\r?)$#\1<time>\2#' $f
}

# run_side BIN SIDE: one side of the current case, into $tmp/SIDE:
# out, err, rc, list (the working directory's names, types, modes, sizes),
# tmpleft (what stayed in TMPDIR) and tree (the working directory).
# Processes are few on purpose: on a loaded 2-core machine each costs.
run_side() {
  local bin=$1 r=$tmp/$2 f
  rm -rf "$w" "$r/tree"
  cp -a "$fx" "$w"
  (
    cd "$w" || exit 99
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TZ=UTC \
      HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/xdg" TMPDIR="$tmp/t" \
      timeout 120 "$bin" "${args[@]}" <"${IN:-/dev/null}" >"${OUT:-$r/out}" 2>"$r/err"
  )
  echo $? >"$r/rc"
  [ -n "${OUT:-}" ] && : >"$r/out"
  (cd "$w" && exec ls -lAnR --time-style=+ .) >"$r/list"
  mv "$w" "$r/tree"
  # temporary names end in six random characters
  : >"$r/tmpleft"
  for f in "$tmp"/t/*; do echo "${f:0:-6}XXXXXX" >>"$r/tmpleft"; done
  [ -s "$r/tmpleft" ] && { rm -rf "$tmp/t"; mkdir "$tmp/t"; }
  [[ "${args[*]}" =~ harvex|lumivar ]] && normalise "$r/out" "$r/tree"
  return 0
}

# c LABEL ARG...: one case. IN=FILE feeds stdin, OUT=FILE takes stdout.
c() {
  local label=$1
  shift
  args=("$@")
  if [ -n "${ONLY:-}" ] && ! [[ $label =~ $ONLY ]]; then return 0; fi
  ncase=$((ncase + 1))
  [ $((ncase % 50)) -eq 0 ] && [ -t 2 ] && printf '%d cases...\r' "$ncase" >&2
  run_side "$old" old
  run_side "$new" new
  local d
  d=$(LC_ALL=C diff -rq --no-dereference "$tmp/old" "$tmp/new" 2>&1) && return 0
  local what=() files=() l f
  while IFS= read -r l; do
    case $l in
    "Files $tmp/old/out and"*) what+=(stdout) ;;
    "Files $tmp/old/err and"*) what+=(stderr) ;;
    "Files $tmp/old/rc and"*) what+=("status $(<"$tmp/old/rc")->$(<"$tmp/new/rc")") ;;
    "Files $tmp/old/tmpleft and"*) what+=("tmpdir leftovers") ;;
    "Files $tmp/old/list and"*) ;;
    "Files $tmp/old/tree/"*)
      f=${l#"Files $tmp/old/tree/"}
      files+=("~${f%% and *}")
      ;;
    "Only in $tmp/old/tree"*)
      f=${l#"Only in $tmp/old/tree"}
      f=${f#/}
      f=${f/: //}
      files+=("-${f#/}")
      ;;
    "Only in $tmp/new/tree"*)
      f=${l#"Only in $tmp/new/tree"}
      f=${f#/}
      f=${f/: //}
      files+=("+${f#/}")
      ;;
    *) files+=("?$l") ;;
    esac
  done <<<"$d"
  # same names and bytes, yet the listing differs: a type, a mode or a link
  if [ ${#files[@]} -eq 0 ] && ! cmp -s "$tmp/old/list" "$tmp/new/list"; then files+=("modes or links"); fi
  [ ${#files[@]} -gt 0 ] && what+=("files(${files[*]})")
  ndiff=$((ndiff + 1))
  printf 'case %d %s [%s]: %s\n' "$ncase" "$label" "${args[*]}" "$(IFS=,; echo "${what[*]}")"
  if [ -n "${SHOW:-}" ]; then
    for f in out err list tmpleft; do
      cmp -s "$tmp/old/$f" "$tmp/new/$f" || diff "$tmp/old/$f" "$tmp/new/$f" | head -8 | sed 's/^/    /'
    done
    diff -r "$tmp/old/tree" "$tmp/new/tree" 2>&1 | head -8 | sed 's/^/    /'
  fi
  if [ -n "${KEEP:-}" ]; then
    mkdir -p "$KEEP/$ncase"
    rm -rf "${KEEP:?}/$ncase/old" "${KEEP:?}/$ncase/new"
    cp -a "$tmp/old" "$tmp/new" "$KEEP/$ncase/"
  fi
  return 0
}

# ---------------------------------------------------------------- the battery
start=$(date +%s)

# usage, the catalogue, the calculator
c usage
c usage run
c usage --help
c usage run --help
c usage bogus
c usage run --bogus
c usage run --function
c usage run --function 1 --function 2
c usage run --points 9
c usage run --function 3 --formula X
c usage run --formula X --data y1.txt
for k in -1 30 abc 1.5 '' ' 3' 007; do c function-K run --function "$k"; done
c usage run --function 1 --method bogus
c usage run --function 1 --coeff bogus
c usage run --function 1 --report bogus
c usage run --function 1 --path bogus
c usage run --function 1 --degrees --degrees
c functions functions
c functions functions extra
calc_ops=(--add --sub --mul --div)
for op in "${calc_ops[@]}"; do
  c calc calc --op1 2.5 --op2 -4 "$op"
  c calc calc --op1 1e4000 --op2 1e4000 "$op"
done
c calc calc --op1 1 --op2 0 --div
c calc calc --op1 0 --op2 0 --div
c calc calc --op1 abc --op2 1 --add
c calc calc --op1 1,5 --op2 1 --add
c calc calc --op1 1,5 --op2 2,25 --mul --separator ,
c calc calc --op1 1 --op2 2
c calc calc --op1 1 --op2 2 --add --sub
for k in 0 4 10 11 16 25 29; do c calc-function calc --op1 0.5 --function "$k"; done
c calc-function calc --op1 -1 --function 1
c calc-function calc --op1 2 --op2 10 --function 2

# every catalogue entry with each method; then where most are defined, on the spectral path
for k in $(seq 0 29); do
  for m in trapezoid simpson none; do c catalogue run --function "$k" --method "$m"; done
  c catalogue-01 run --function "$k" --xb 0.1 --xe 0.9 --points 1000 --method simpson
done

# reports and coefficient forms, phases in degrees
for k in 3 10; do
  for m in trapezoid simpson; do
    for r in sums errors none; do
      for cf in cn-pn an-bn none; do c report-coeff run --function "$k" --points 33 --method "$m" --report "$r" --coeff "$cf"; done
    done
  done
done
for k in 0 3 12 22; do
  c degrees run --function "$k" --points 65 --degrees
  c degrees run --function "$k" --points 1025 --degrees --coeff cn-pn
  c degrees run --function "$k" --points 65 --degrees --coeff an-bn
done

# point counts
for n in 2 5 6 7 257 1000 4097; do
  for k in 0 10 22; do
    for m in trapezoid simpson; do c points run --function "$k" --points "$n" --method "$m"; done
  done
  c points-sums run --function 10 --points "$n" --report sums --method simpson
done
for n in abc 3e9 0 -5 1,5 '' 1 3 4 1.5 2.5 1e3 4294967297 ' 257' 257x 0x10; do c points-refused run --function 10 --points "$n"; done

# the path of the sums
for n in 6 257 513 1000 2234; do
  for p in direct spectral auto; do
    for m in trapezoid simpson; do c path run --function 22 --points "$n" --path "$p" --method "$m" --coeff cn-pn; done
  done
done
for p in direct spectral auto; do
  c path run --function 10 --points 4097 --path "$p" --report sums
  c path run --function 3 --xb 1000000 --xe 1000001 --points 514 --path "$p" --method simpson --coeff an-bn
done

# intervals
for iv in "1 1" "2 1" "abc 1" "0 abc" " 1" "1,5 2" "0 1,5" "1e5000 1e5001" "-1e5000 0" "nan 1" "0 inf" "0 1e-30" \
  "-1e4931 1e4931" "0 1" "1000 1001" "-3.14159265358979 3.14159265358979" "1 1.000000000001" "-1e-5 1e-5"; do
  read -r xb xe <<<"$iv"
  c interval run --function 0 --points 33 --xb "$xb" --xe "${xe:-}"
done
c interval run --function 0 --points 33 --xb "" --xe 1
c interval run --function 4 --points 33 --xb 0 --xe 1
c interval run --function 11 --points 33 --xb -2 --xe 2
c interval run --function 23 --points 33 --xb 1 --xe 3

# the parameter
for p in 0 0.5 2 -1 3.5 1e-300 1e4000 abc 1,5 '' 30 5000; do
  c parm run --function 2 --points 65 --xb 0.1 --xe 2 --parm "$p"
done
c parm run --function 2 --points 65 --parm 0.5
c parm run --function 2 --points 65 --parm 3
c parm run --function 10 --points 65 --parm abc
c parm run --formula "Power(X; Parm) + 1" --points 65 --xb 0 --xe 2 --parm 2.5
c parm run --formula "Parm * Sin(X)" --points 65 --parm -2

# the decimal separator
for s in ',' . "'" _ '~'; do
  c separator run --function 10 --points 17 --xb 0 --xe "1${s}5" --separator "$s"
  c separator run --function 2 --points 17 --xb 0 --xe 2 --parm "0${s}5" --separator "$s" --report sums
done
c separator run --function 10 --points 17 --xb 0 --xe 1.5 --separator ,
c separator run --function 10 --points 17 --xe 1,5
c separator run --formula "Min(X, 1,5)" --points 17 --separator ,
c separator run --formula "Min(X; 1,5)" --points 17 --separator ,
c separator run --formula "Min(X, 1.5)" --points 17
c separator run --function 10 --points 17 --separator , --journal j.txt --harvex h.txt --lumivar l.txt --convergence cv.txt
for s in 5 E e + - '*' / '^' '(' ')' ';' '#' ' ' '' ab é; do c separator-refused run --function 10 --separator "$s"; done
c separator-refused run --function 10 --separator , --separator .
c separator-refused calc --op1 1 --op2 2 --add --separator 7

# formulas
for f in "Sign(Sin(X))" "Power(X; Parm) + 1" "Step(X + 1) - Step(X - 1)" "X" "-X^2" "2^3^2" "Abs(X) * Floor(X)" \
  "Max(Sin(X); Cos(X))" "Квадрат(X) + Корень(Abs(X))" "sin(x) + COS(X)" "Exp(-X^2) * Pi" "E^X" "Log10(Abs(X) + 1)" \
  "ArcTan(X) + ArcSinH(X) + TanH(X)" "SecH(X) * CosH(X)" "1.5E-3 * X" "DegToRad(RadToDeg(X))" "Sin(X)" "0"; do
  c formula run --formula "$f"
  c formula-spectral run --formula "$f" --points 1025 --method simpson --report sums
done
for f in "1/X" "Ln(X)" "Корень(X - 1)" "ArcSin(X)" "Tan(X * 2)" "1/(X - 1)" "CoTan(X)" "SecH(ArcSec(X))" "Log2(Sin(X))"; do
  c formula-singular run --formula "$f" --xb -1 --xe 1 --points 33
  c formula-singular run --formula "$f" --xb -1 --xe 1 --points 34
done
for f in "Sin(X" "X +" "" " " "Foo(X)" "1..2" "Sin(X))" "X 2" "1,5 * X" "Power(X)" "Min(X; 1; 2)" "Sin X" \
  "$(printf 'A%.0s' $(seq 70))(X)" "X # 2" "3 +* X" "()" "Parm(" "X;X"; do
  c formula-error run --formula "$f"
done
c formula-error run --formula "1.5 * X" --separator ,

# floating-point failures and overflows
for f in "Exp(X*1000)" "Exp(X*3000)" "Exp(X*3615)" "Exp(X*4000)" "Power(10; X*1500)" "Exp(Abs(X)*3600) * Sign(X)" \
  "Exp(11356) * Sin(X)" "1E4931 * Sin(X*7)" "1E4932 * X" "Exp(X) - Exp(X)"; do
  c fp-failure run --formula "$f"
  c fp-failure run --formula "$f" --points 1025 --method simpson
done
c fp-failure run --function 3 --xb 11000 --xe 11356 --points 65
c fp-failure run --function 3 --xb 11000 --xe 11400 --points 65
c fp-failure run --function 20 --xb -11400 --xe 11400 --points 65
c fp-failure run --function 2 --parm 4000 --points 65
c fp-failure run --function 2 --parm 9000 --points 65 --xb 0 --xe 10
c fp-failure run --function 2 --parm 9000 --points 65 --xb 0 --xe 10 --report sums
c fp-failure run --function 2 --parm 9000 --points 65 --xb 0 --xe 10 --convergence cv.txt

# data files
for d in y1.txt xy.txt pulse.csv uneven.txt nearly.txt beyond.txt comma.txt crlf.txt square600.txt empty.txt blank.txt \
  one.txt onexy.txt decreasing.txt repeated.txt notnum.txt three.txt mixed.txt nan.txt inf.txt range.txt ctrl.txt \
  longline.txt bom.txt bomxy.txt cp1251.txt cp1251bad.txt utf8bad.txt exps.txt tabs.txt missing.txt sub /dev/null; do
  c data run --data "$d"
done
c data run --data commadec.txt
c data run --data commadec.txt --separator ,
c data run --data comma.txt --separator ,
c data run --data y1.txt --xb 0 --xe 1 --points 5 --parm 7 --method simpson
c data run --data xy.txt --xb 5 --xe 6
c data run --data y1.txt --xb 1 --xe 0
c data run --data square600.txt --path direct --report sums
c data run --data pulse.csv --harmonics 10 --convergence cv.txt --harvex h.txt
IN=$fx/y1.txt c data-stdin run --data /dev/stdin

# truncation after harmonic M
for m in 0 1 10 2.5 3.5 64 65 -1 abc '' 1,5 1e1; do c harmonics run --function 10 --xb 0 --xe 1 --points 257 --harmonics "$m"; done
c harmonics run --function 10 --points 257 --harmonics 10 --method none
c harmonics run --function 10 --points 5 --harmonics 0
c harmonics run --function 10 --points 4097 --harmonics 100 --method simpson
c harmonics run --function 10 --points 4097 --harmonics 100 --path direct --report sums

# the convergence study
for n in 6 33 257 1001 4097 65537; do c convergence run --function 10 --xb 0 --xe 1 --points "$n" --convergence cv.txt --report none; done
c convergence run --function 0 --points 257 --method simpson --convergence cv.txt --separator ,
c convergence run --function 0 --points 257 --method none --convergence cv.txt
c convergence run --function 0 --points 5 --convergence cv.txt
c convergence run --function 10 --points 257 --convergence cv.txt --harmonics 3
c convergence run --function 10 --points 257 --convergence sub/cv.txt
c convergence run --function 10 --points 257 --convergence nodir/cv.txt
c convergence run --function 10 --points 257 --convergence old_journal.txt

# exports and the journal
c export run --function 3 --points 33 --harvex h.txt --lumivar l.txt --journal j.txt
c export run --function 3 --points 33 --harvex h.txt --lumivar l.txt --journal j.txt --degrees
c export run --function 3 --points 33 --harvex h.txt --lumivar l.txt --journal j.txt --coeff an-bn --report sums
c export run --function 3 --points 33 --harvex h.txt --method none
c export run --function 3 --points 33 --lumivar l.txt --method none
c export run --function 3 --points 5 --lumivar l.txt
c export run --function 3 --points 5 --journal j.txt
c export run --function 3 --points 300000 --harvex h.txt --report none --coeff none
c export run --function 10 --points 33 --journal old_journal.txt
c export run --function 10 --points 33 --journal link.txt --harvex sub/h.txt
c export run --function 10 --points 33 --journal nodir/j.txt
c export run --function 10 --points 33 --harvex nodir/h.txt
c export run --function 10 --points 33 --harvex sub
c export run --function 10 --points 33 --journal /dev/stdout
c export run --function 10 --points 33 --journal /dev/null --harvex /dev/stdout
c export run --formula "Sign(Sin(X))" --points 257 --harvex h.txt --lumivar l.txt --journal j.txt --separator ,
c export run --formula "1/X" --xb -1 --xe 1 --points 33 --journal j.txt --harvex h.txt
c export run --formula "Exp(X*3615)" --journal j.txt --harvex h.txt
c export run --data cp1251.txt --journal j.txt --lumivar l.txt
c export run --function 10 --points 33 --journal "$(printf 'n%.0s' $(seq 250)).txt"
OUT=/dev/full c stdout-full run --function 10 --points 33
OUT=/dev/full c stdout-full run --function 10 --points 33 --journal j.txt --harvex h.txt
OUT=/dev/full c stdout-full calc --op1 1 --op2 2 --add
OUT=/dev/full c stdout-full functions

# graphs (the module beside the binary)
g_all=(--graph-function gf.jpg --graph-approx ga.jpg --graph-error ge.jpg --graph-spectrum gs.jpg --graph-convergence gc.jpg)
c graph run --function 10 --points 257 --graph-function f.jpg
c graph run --function 10 --points 257 --graph-approx plot.png
c graph run --function 10 --points 257 --graph-error e.x.y
c graph run --function 10 --xb 0 --xe 1 --points 1001 --graph-spectrum s.jpg --graph-convergence c.jpg --convergence cv.txt
c graph run --function 3 --points 33 "${g_all[@]}"
c graph run --function 3 --points 33 --method simpson --degrees "${g_all[@]}"
c graph run --function 3 --points 33 --method none "${g_all[@]}"
c graph run --function 3 --points 5 "${g_all[@]}"
c graph run --function 3 --points 33 --harmonics 2 "${g_all[@]}"
c graph run --function 22 --points 4097 "${g_all[@]}"
c graph run --formula "Sign(Sin(X))" --points 257 "${g_all[@]}"
c graph run --formula "1/X" --xb -1 --xe 1 --points 33 "${g_all[@]}"
c graph run --formula "Exp(X*3615)" "${g_all[@]}"
c graph run --formula "0" --points 33 "${g_all[@]}"
c graph run --data pulse.csv "${g_all[@]}"
c graph run --function 10 --points 33 --graph-function nodir/f.jpg
c graph run --function 10 --points 33 --graph-function old_journal.txt
c graph run --function 10 --points 33 --graph-function sub/f.jpg --separator ,

echo "$ncase cases, $ndiff differences ($(($(date +%s) - start)) s)"
[ "$ndiff" -eq 0 ]
