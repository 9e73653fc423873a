list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChangeScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChooseServerScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadResScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadingScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoginClientScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoginScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoginSheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetTestScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NewCreateRoleScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResPackageBook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectServerPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerListPop.cpp)
