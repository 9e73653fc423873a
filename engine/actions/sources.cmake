list(APPEND ENGINE_CORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Action.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActionManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EaseActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstantActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IntervalActions.cpp)
