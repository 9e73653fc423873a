find_package(CURL REQUIRED)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetHandler.cpp)
list(APPEND GAME_DEPS protodata CURL::libcurl)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/HandlerGame.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FileDownLoadHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhotoSign.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextureAsyncLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UPYunHelper.cpp)
