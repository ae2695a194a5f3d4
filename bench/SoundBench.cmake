# Sound cue benchmarks: reading the cues, finding one by name, and how long a sync cue holds the
# caller beyond its length (into nothing unless TILEMOOR_AUDIO says otherwise).
add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/SoundBench.cpp)
target_link_libraries(sound_bench PRIVATE tilemoor_sound tilemoor_warnings benchmark::benchmark)
