list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NewClothesScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RechargeShop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SalesPopup.cpp)
