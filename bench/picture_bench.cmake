# Hostile pictures (huge drawings, a huge declared size, an animated cursor
# of huge frames) through the thumbnail, the browser's preview and the
# picture viewer, each in a child process: time and peak memory per row.
add_executable(picture_bench ${CMAKE_CURRENT_LIST_DIR}/picture_bench.cpp)
target_include_directories(picture_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(picture_bench PRIVATE viewers browser settings)
