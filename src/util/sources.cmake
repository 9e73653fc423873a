find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Calculate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Encoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutsidePicture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TaskText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WeakHandle.cpp)
list(APPEND GAME_DEPS ZLIB::ZLIB CURL::libcurl OpenSSL::Crypto)
