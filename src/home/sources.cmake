list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BarCells.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BottomBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CarBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChatBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChatWorldPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FallCollect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FeedUpWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FurnitureBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FurnitureClearingPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HomeScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InterflowPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetCheckScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressTool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TopBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebViewAndroid.cpp)
