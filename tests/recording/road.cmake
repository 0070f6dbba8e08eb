# The recording road: packaging and review (registered from tests/CMakeLists.txt).
vantorel_test(tst_packager ${CMAKE_CURRENT_LIST_DIR}/tst_packager.cpp
  LIBS vantorel_recording vantorel_platform_fakes vantorel_test_support)
vantorel_test(tst_review ${CMAKE_CURRENT_LIST_DIR}/tst_review.cpp
  LIBS vantorel_recording vantorel_platform_fakes vantorel_test_support TIMEOUT 120)
vantorel_test(tst_recording_controller ${CMAKE_CURRENT_LIST_DIR}/tst_recording_controller.cpp
  LIBS vantorel_recording vantorel_platform_fakes vantorel_test_support)
