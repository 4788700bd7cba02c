# Tests of the host program (included by tests/CMakeLists.txt). They link the
# host's library; the ones that start the real program get its path and wait
# for it to be built.
if(TARGET qvn_viewer_host)
  file(GLOB QVN_HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
  foreach(src ${QVN_HOST_TESTS})
    get_filename_component(name ${src} NAME_WE)
    target_link_libraries(test_viewer_host_${name} PRIVATE qvn_viewer_host)
    if(TARGET quorvane-viewer)
      add_dependencies(test_viewer_host_${name} quorvane-viewer)
      target_compile_definitions(test_viewer_host_${name} PRIVATE
        QVN_VIEWER_BINARY="$<TARGET_FILE:quorvane-viewer>")
    endif()
  endforeach()
endif()

# The generator of the sample packages in examples/ (scripts/make-examples runs it).
add_executable(qvn_make_examples
  ${CMAKE_CURRENT_LIST_DIR}/../examples/make_examples.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../examples/mjpeg_avi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../examples/mjpeg_avi.h)
target_link_libraries(qvn_make_examples PRIVATE qvn_test_support Qt6::Gui)

# The end-to-end test drives the real program on an X server of its own.
if(TARGET quorvane-viewer)
  add_executable(test_viewer_host_e2e_viewer ${CMAKE_CURRENT_LIST_DIR}/e2e_viewer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/viewer_process.h)
  target_link_libraries(test_viewer_host_e2e_viewer PRIVATE qvn_test_support)
  target_compile_definitions(test_viewer_host_e2e_viewer PRIVATE
    QVN_VIEWER_BINARY="$<TARGET_FILE:quorvane-viewer>")
  set_target_properties(test_viewer_host_e2e_viewer PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  add_dependencies(test_viewer_host_e2e_viewer quorvane-viewer)
  add_test(NAME viewer_host/e2e_viewer
    COMMAND xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" $<TARGET_FILE:test_viewer_host_e2e_viewer>)
  set_tests_properties(viewer_host/e2e_viewer PROPERTIES TIMEOUT 300)
endif()
