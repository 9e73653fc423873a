list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BadgePop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChangeNamePop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DailyActivitiesPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmailPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FashionWeekPeople.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FashionWeekScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MedalItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Photo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhotoWall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PulldownMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SignInScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SocialUi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WeChatShare.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WeChatSharePop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WeiBoPop.cpp)
