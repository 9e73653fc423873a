list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetHandler.cpp)
list(APPEND GAME_DEPS protodata)
