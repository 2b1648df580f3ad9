# The browser's window logic (no widgets: the search run and the layout
# arithmetic, driven by tests directly) and its windows (Qt Widgets): the main
# window, the About window and their artwork. Included from this folder's
# CMakeLists.txt.
add_library(kobbrowserlogic STATIC
  catalogue_search.cpp
  main_window_layout.cpp
  result_actions.cpp
  row_selection.cpp
)
target_include_directories(kobbrowserlogic PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kobbrowserlogic PUBLIC kobsearch kobcatalog Qt6::Core PRIVATE kob_options)

add_library(kobbrowser STATIC
  about_window.cpp
  extent_list_view.cpp
  main_window.cpp
  result_list_accessible.cpp
  result_list_model.cpp
  result_list_view.cpp
  result_menu.cpp
  text_width.cpp
)
set_target_properties(kobbrowser PROPERTIES AUTOMOC ON)
target_link_libraries(kobbrowser
  PUBLIC kobbrowserlogic kobplatformui Qt6::Widgets
  PRIVATE kob_options kob_build_info)
