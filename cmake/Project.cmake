# Build helpers shared by every layer.

set(GROVE_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wsuggest-override)
if(GROVE_WERROR)
    list(APPEND GROVE_WARNINGS -Werror)
endif()

if(GROVE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: every library carries libFuzzer's coverage and both sanitizers; the targets link libFuzzer.
if(GROVE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "GROVE_FUZZ needs clang (libFuzzer), for example CXX=clang++-14")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Project code: warnings on, headers found from the repository root.
function(grove_project_target target)
    target_compile_options(${target} PRIVATE ${GROVE_WARNINGS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# grove_library(NAME SOURCES ... [DEPS ...]): a static library of project code.
function(grove_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    grove_project_target(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# grove_header_checks(NAME [DIRS ...] [TREES ...] [DEPS ...]): an object library that compiles every
# header of the DIRS, and of each of the TREES with its direct subfolders (folders from the repository
# root), on its own, one generated source per header, so a header that forgets an include fails the
# build. DEPS give the include paths the headers need.
function(grove_header_checks name)
    cmake_parse_arguments(ARG "" "" "DIRS;TREES;DEPS" ${ARGN})
    set(dirs ${ARG_DIRS})
    foreach(tree ${ARG_TREES})
        list(APPEND dirs ${tree})
        file(GLOB subs LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
             ${PROJECT_SOURCE_DIR}/${tree}/*)
        foreach(sub ${subs})
            if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${sub})
                list(APPEND dirs ${sub})
            endif()
        endforeach()
    endforeach()
    set(sources "")
    foreach(dir ${dirs})
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(SORT headers)
        foreach(h ${headers})
            string(MAKE_C_IDENTIFIER ${h} id)
            set(check ${CMAKE_CURRENT_BINARY_DIR}/${name}/${id}.cpp)
            file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${h}\"\n")
            list(APPEND sources ${check})
        endforeach()
    endforeach()
    add_library(${name} OBJECT ${sources})
    grove_project_target(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# grove_test(NAME SOURCES ... [DEPS ...] [TIMEOUT seconds]): a GoogleTest executable registered with CTest; each
# test may take 120 s unless TIMEOUT says otherwise.
function(grove_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    grove_project_target(${name})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt, in name order.
function(grove_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(l ${lists})
        get_filename_component(dir ${l} DIRECTORY)
        add_subdirectory(${dir})
    endforeach()
endfunction()
