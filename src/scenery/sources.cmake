list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AutoPeople.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BranchTaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoupleWorkButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FitmentBtnData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MPointerTaskManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/People.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PeoplePositionManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlaceNameBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RewardShellManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryBtnData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryHomeLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryMoveLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryTaskLayer.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PointTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PointerDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RelationPerson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryBarLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneryWorkLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VisitApartmentLayer.cpp)
