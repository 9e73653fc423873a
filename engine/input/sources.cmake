list(APPEND ENGINE_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EventDispatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Touch.cpp)
