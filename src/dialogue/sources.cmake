list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DialoguePhone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IncomingTelegramBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialoguePop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogueTalk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerTalkDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TalkDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TalkScript.cpp)
