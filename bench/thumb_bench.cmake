# Thumbnails of 200 JPEG photos by the thumbnail maker, in a window and as a
# whole program, beside ImageMagick's "convert -thumbnail" and
# "vipsthumbnail" on the same files.
add_executable(thumb_bench ${CMAKE_CURRENT_LIST_DIR}/thumb_bench.cpp)
target_link_libraries(thumb_bench PRIVATE viewers settings)
add_dependencies(thumb_bench morvane)
