# The browser frame (offscreen) opening, listing and sorting a folder of
# 20 000 files, beside "ls -la", "ls -laS" and "ls -lat" on the same folder,
# and the longest time each step holds the event loop.
add_executable(browser_bench ${CMAKE_CURRENT_LIST_DIR}/browser_bench.cpp)
target_link_libraries(browser_bench PRIVATE browser)
