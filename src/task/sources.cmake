list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Guide.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuideManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShowRoom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskProgressBar.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ManagerTaskMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemporaryTaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TriggerTaskVecManager.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainTaskManagement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TriggerTaskManager.cpp)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/MenuStatueManager.cpp)
