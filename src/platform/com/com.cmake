# The component runtime, part of the platform library. dispatch.cmake and
# hosting.cmake list the files of its two halves.
target_sources(kobplatform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/com_types.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/dispatch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/hosting.cmake)
