list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GuideManager.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ManagerTaskMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemporaryTaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TriggerTaskVecManager.cpp)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainTaskManagement.cpp)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuStatueManager.cpp)
