# The unpaced page transitions against plain full-screen blits.
vx31_bench(bench_cartoon SOURCES bench_cartoon.cpp LIBS tesli)
