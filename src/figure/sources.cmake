list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClothesDataFileManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkeletonDataPro.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserSkeletonModel.cpp)
