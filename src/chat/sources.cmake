list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ManagerChat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerFriendChat.cpp)
