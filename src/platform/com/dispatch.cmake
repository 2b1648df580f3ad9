# Variants, the type library and dispatch by identifier.
target_sources(kobplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/variant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatcher.cpp)
