list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DispatchMsgNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeManager.cpp)
