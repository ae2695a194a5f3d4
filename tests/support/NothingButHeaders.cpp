// Compiled only for the precompiled test headers that come with it (see tests/CMakeLists.txt).
