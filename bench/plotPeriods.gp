# The distribution of frame periods, game beside floor, from bench/report.py's periods.txt.
# Usage: gnuplot -e "periods='periods.txt'; output='frame-periods.png'" plotPeriods.gp
set terminal pngcairo size 900,500 font ",11"
set output output
set title "Time between presented frames under Xvfb (steady part of each run)"
set xlabel "frame period (ms)"
set ylabel "frames (log scale)"
set logscale y
set xrange [14:20]
set yrange [0.8:*]
set key top right
binwidth = 0.05
bin(x) = binwidth * floor(x / binwidth) + binwidth / 2
set style fill transparent solid 0.5 noborder
plot periods index 0 using (bin($1)):(1) smooth frequency with boxes lc rgb "#3070c0" title "floor (bare SDL2)", \
     periods index 1 using (bin($1)):(1) smooth frequency with boxes lc rgb "#d04020" title "Zuvelo"
