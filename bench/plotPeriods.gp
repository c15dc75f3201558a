# The distribution of frame periods, game beside the plain floor, from bench/report.py's periods.txt, each
# as a share of its own frames (the game's run is longer than the floor's).
# Usage: gnuplot -e "periods='periods.txt'; output='frame-periods.png'" plotPeriods.gp
stats periods index 0 using 1 nooutput
floorFrames = STATS_records
stats periods index 1 using 1 nooutput
gameFrames = STATS_records
set terminal pngcairo size 900,500 font ",11"
set output output
set title "Time between presented frames under Xvfb (steady part of each run)"
set xlabel "frame period (ms)"
set ylabel "share of frames (log scale)"
set logscale y
set format y "%g"
set xrange [10:30]
set yrange [0.0002:1]
set key top right
binwidth = 0.1
bin(x) = binwidth * floor(x / binwidth) + binwidth / 2
set boxwidth binwidth
set style fill transparent solid 0.5 noborder
plot periods index 0 using (bin($1)):(1.0 / floorFrames) smooth frequency with boxes \
         lc rgb "#3070c0" title sprintf("plain floor, bare SDL2 (%d frames)", floorFrames), \
     periods index 1 using (bin($1)):(1.0 / gameFrames) smooth frequency with boxes \
         lc rgb "#d04020" title sprintf("Zuvelo, game scene (%d frames)", gameFrames)
