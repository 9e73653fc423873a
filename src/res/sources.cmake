find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::GAME_TINYXML2)
    pkg_check_modules(GAME_TINYXML2 REQUIRED IMPORTED_TARGET GLOBAL tinyxml2)
endif()
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BaseXMLReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalizedString.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResPathManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SourceCtrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZipArchive.cpp)
list(APPEND GAME_DEPS ZLIB::ZLIB PkgConfig::GAME_TINYXML2)
