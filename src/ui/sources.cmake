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
list(APPEND GAME_DEPS ZLIB::ZLIB PkgConfig::GAME_TINYXML2 engine)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AlertPop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BaseButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BasePop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BaseScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClothesDataFileManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameSceneManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetLoadLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SceneMusicManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundCtrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WarnPopup.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionShake.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutoText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MyActionManager.cpp)
list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SkeletonDataPro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserSkeletonModel.cpp)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/TabButtonGroup.cpp ${CMAKE_CURRENT_LIST_DIR}/ListCutoverView.cpp)
list(APPEND GAME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeneralPop.cpp)
