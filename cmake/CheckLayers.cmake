# Fails when a source file includes a header its layer may not use.
#
#   cmake -DROOT=<source tree> [-DSTAMP=<file written on success>] -P CheckLayers.cmake
#
# The backends' headers are system headers every file can reach, so the compiler's include paths
# cannot keep them out of the game; this scan does. Each forbidden include is printed as
# "file:line: includes X: rule" and the script then fails.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "CheckLayers.cmake: pass -DROOT=<source tree>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# The layers, bottom up: each may include its own folders and those of the layers before it.
set(LAYERS platform kit game app)
set(FOLDERS_platform platform)
set(FOLDERS_kit character camera vehicle props input_hud)
set(FOLDERS_game game_flow level_play)
set(FOLDERS_app app)
set(LAYER_NAME_platform "platform/")
set(LAYER_NAME_kit "the kit (character/, camera/, vehicle/, props/, input_hud/)")
set(LAYER_NAME_game "the game (game_flow/, level_play/)")
set(LAYER_NAME_app "app/")

# Folders no layer includes from.
set(OUTSIDE_FOLDERS tests bench fuzz tools)

# Bullet, SQLite and the JSON library, and the layers that may include them.
set(BACKEND_HEADERS
    "^(bullet|Bullet[A-Za-z0-9]*|LinearMath)/"
    "^bt[A-Z][A-Za-z0-9]*\\.h$"
    "^sqlite3(ext)?\\.h$"
    "^nlohmann/")
set(BACKEND_LAYERS platform app)

# Inside platform/, bottom up: math/ and core/ know no file format and no server.
set(PLATFORM_BASES math core)
set(PLATFORM_USES_math math)
set(PLATFORM_USES_core math core)

set(SOURCE_GLOBS *.h *.hpp *.inl *.ipp *.cpp *.cc)

function(layer_of_path path out)
    set(result "")
    string(REGEX MATCH "^[^/]+" top "${path}")
    foreach(layer ${LAYERS})
        if(top IN_LIST FOLDERS_${layer})
            set(result ${layer})
        endif()
    endforeach()
    if(top IN_LIST OUTSIDE_FOLDERS)
        set(result outside)
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The include's path relative to ROOT: next to the including file first (quoted form), then from
# the root, as the compiler searches.
function(resolve_include file_dir header quoted out)
    set(result "${header}")
    if(quoted)
        get_filename_component(beside "${file_dir}/${header}" ABSOLUTE)
        if(EXISTS "${beside}")
            file(RELATIVE_PATH rel "${ROOT}" "${beside}")
            set(result "${rel}")
        endif()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(line_number file text out)
    file(READ "${file}" content)
    string(FIND "\n${content}" "\n${text}" at)
    set(number 0)
    if(at GREATER_EQUAL 0)
        string(SUBSTRING "\n${content}" 0 ${at} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines number)
        math(EXPR number "${number} + 1")
    endif()
    set(${out} ${number} PARENT_SCOPE)
endfunction()

# The rule the include breaks, or "" when it breaks none.
function(broken_rule rel layer target is_backend out)
    set(rule "")
    layer_of_path("${target}" target_layer)
    if(is_backend AND NOT layer IN_LIST BACKEND_LAYERS)
        set(rule "only platform/ and app/ include Bullet, SQLite or JSON headers")
    elseif(target_layer STREQUAL "outside")
        set(rule "no library includes tests/, bench/, fuzz/ or tools/")
    elseif(target_layer)
        list(FIND LAYERS ${layer} own_rank)
        list(FIND LAYERS ${target_layer} target_rank)
        if(target_rank GREATER own_rank)
            set(rule "${LAYER_NAME_${layer}} does not include ${LAYER_NAME_${target_layer}}")
        elseif(layer STREQUAL "platform")
            string(REGEX MATCH "^platform/([^/]+)/" _ "${rel}")
            set(own_part "${CMAKE_MATCH_1}")
            string(REGEX MATCH "^platform/([^/]+)/" _ "${target}")
            set(target_part "${CMAKE_MATCH_1}")
            if(own_part IN_LIST PLATFORM_BASES AND NOT target_part IN_LIST PLATFORM_USES_${own_part})
                string(REPLACE ";" "/ and platform/" uses "${PLATFORM_USES_${own_part}}")
                set(rule "platform/${own_part}/ includes only platform/${uses}/ (no scene or server)")
            endif()
        endif()
    endif()
    set(${out} "${rule}" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(layer ${LAYERS})
    foreach(folder ${FOLDERS_${layer}})
        set(globs "")
        foreach(glob ${SOURCE_GLOBS})
            list(APPEND globs "${ROOT}/${folder}/${glob}")
        endforeach()
        file(GLOB_RECURSE files ${globs})
        list(SORT files)
        foreach(file ${files})
            file(RELATIVE_PATH rel "${ROOT}" "${file}")
            get_filename_component(file_dir "${file}" DIRECTORY)
            file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
            foreach(line ${includes})
                if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
                    continue()
                endif()
                set(quoted FALSE)
                if(CMAKE_MATCH_1 STREQUAL "\"")
                    set(quoted TRUE)
                endif()
                set(header "${CMAKE_MATCH_2}")
                set(is_backend FALSE)
                foreach(pattern ${BACKEND_HEADERS})
                    if(header MATCHES "${pattern}")
                        set(is_backend TRUE)
                    endif()
                endforeach()
                resolve_include("${file_dir}" "${header}" ${quoted} target)
                broken_rule("${rel}" ${layer} "${target}" ${is_backend} rule)
                if(rule)
                    line_number("${file}" "${line}" number)
                    string(STRIP "${line}" shown)
                    string(REGEX REPLACE "^#[ \t]*include[ \t]*" "" shown "${shown}")
                    message(NOTICE "${rel}:${number}: includes ${shown}: ${rule}")
                    math(EXPR failures "${failures} + 1")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include(s) break the library layers "
                        "(the rules are in cmake/CheckLayers.cmake and docs/ARCHITECTURE.md)")
endif()
if(STAMP)
    file(TOUCH "${STAMP}")
endif()
