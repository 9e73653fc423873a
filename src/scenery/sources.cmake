list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneryTaskLayer.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AutoPeople.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BranchTaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MPointerTaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/People.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PeoplePositionManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RewardShellManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryNode.cpp)
