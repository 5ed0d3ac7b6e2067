# The whole program as a user starts it ("morvane e", "morvane d") beside
# "openssl enc" with "sha1sum" running at the same time, and "gpg
# --symmetric", every side flushing its own outputs with "sync FILE", and a
# bare Qt Widgets program that opens one window and quits (the floor of any
# start).
add_executable(program_bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/program_bench_bare_window.cpp)
target_link_libraries(program_bench_bare_window PRIVATE Qt6::Widgets)
add_executable(program_bench ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp)
target_link_libraries(program_bench PRIVATE engine platform)
add_dependencies(program_bench morvane program_bench_bare_window)
