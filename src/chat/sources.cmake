list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChatRoomScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChatViewPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FriendAndRoomLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InfoCell.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerChat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerFriendChat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SearchFriendLayer.cpp)
