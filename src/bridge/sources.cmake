list(APPEND GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AndroidPlatformInterface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AndroidPlatform_yijie.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClientInfoDB.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPlusCallJava.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImagePicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JavaCallCplusFuncs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SFNativeOnlineExitCallbackImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SFNativeOnlineLoginCallbackImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SFNativeOnlinePayResultCallbackImpl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThirdInterHelper.cpp)
