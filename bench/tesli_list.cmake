# The list widget's look-ups and page drawing at the first and the last of
# 10,000 items.
vx31_bench(bench_tesli_list SOURCES bench_tesli_list.cpp LIBS tesli)
