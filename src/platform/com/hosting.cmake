# Registry, library loading, hosting, property bags and window descriptions.
target_sources(kobplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_bag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_tokens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_description.cpp
)
target_link_libraries(kobplatform PRIVATE ${CMAKE_DL_LIBS})
