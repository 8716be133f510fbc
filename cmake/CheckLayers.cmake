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

# The backends (Bullet, SQLite, the JSON library, and SDL, OpenGL and Dear ImGui for the window),
# and the layers that may include them.
set(BACKEND_HEADERS
    "^(bullet|Bullet[A-Za-z0-9]*|LinearMath)/"
    "^bt[A-Z][A-Za-z0-9]*\\.h$"
    "^sqlite3(ext)?\\.h$"
    "^nlohmann/"
    "^SDL2?/"
    "^SDL[A-Za-z0-9_]*\\.h$"
    "^(GL|GLES[0-9]*|EGL|KHR)/"
    "^(imgui|imgui_impl_[a-z0-9]+|imgui_internal|imstb_[a-z]+)\\.h$"
    "^imgui/")
set(BACKEND_LAYERS platform app)
string(CONCAT BACKEND_RULE "only platform/ and app/ include backend headers "
                           "(Bullet, SQLite, JSON, SDL, OpenGL, Dear ImGui)")

# Inside platform/, bottom up: math/ and core/ know no file format, no backend and no server. The
# bootstrap and the type registration (the files at platform/'s top) sit on everything, so no
# folder of platform/ includes them.
set(PLATFORM_BASES math core)
set(PLATFORM_USES_math math)
set(PLATFORM_USES_core math core)

set(SOURCE_GLOBS *.h *.hpp *.inl *.ipp *.cpp *.cc)
set(INCLUDE_LINE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")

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

function(is_backend header out)
    set(result FALSE)
    foreach(pattern ${BACKEND_HEADERS})
        if(header MATCHES "${pattern}")
            set(result TRUE)
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The include lines of a file (relative to ROOT), read once.
function(include_lines rel out)
    get_property(known GLOBAL PROPERTY "LH_READ_${rel}" SET)
    if(NOT known)
        file(STRINGS "${ROOT}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        set_property(GLOBAL PROPERTY "LH_READ_${rel}" "${lines}")
    endif()
    get_property(lines GLOBAL PROPERTY "LH_READ_${rel}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The included path relative to ROOT: next to the including file first (quoted form), then from
# the root, as the compiler searches.
function(resolve_include rel header quoted out)
    set(result "${header}")
    if(quoted)
        get_filename_component(dir "${ROOT}/${rel}" DIRECTORY)
        get_filename_component(beside "${dir}/${header}" ABSOLUTE)
        if(EXISTS "${beside}")
            file(RELATIVE_PATH result "${ROOT}" "${beside}")
        endif()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(line_number rel text out)
    file(READ "${ROOT}/${rel}" content)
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

# What an include line of `rel` names: the header, whether it is a backend's, and the file it
# resolves to.
function(included rel line header_out backend_out target_out)
    string(REGEX MATCH "${INCLUDE_LINE}" _ "${line}")
    set(quoted FALSE)
    if(CMAKE_MATCH_1 STREQUAL "\"")
        set(quoted TRUE)
    endif()
    set(header "${CMAKE_MATCH_2}")
    is_backend("${header}" backend)
    resolve_include("${rel}" "${header}" ${quoted} target)
    set(${header_out} "${header}" PARENT_SCOPE)
    set(${backend_out} "${backend}" PARENT_SCOPE)
    set(${target_out} "${target}" PARENT_SCOPE)
endfunction()

# Where a platform header brings in a backend header, directly or through the platform headers
# it includes: "<header> (file:line)", or "" when it brings in none.
function(backend_brought_in rel out)
    get_property(known GLOBAL PROPERTY "LH_BACKEND_${rel}" SET)
    if(known)
        get_property(result GLOBAL PROPERTY "LH_BACKEND_${rel}")
        set(${out} "${result}" PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY "LH_BACKEND_${rel}" "") # an include cycle ends here
    set(result "")
    include_lines("${rel}" lines)
    foreach(line ${lines})
        if(result OR NOT line MATCHES "${INCLUDE_LINE}")
            continue()
        endif()
        included("${rel}" "${line}" header backend target)
        if(backend)
            line_number("${rel}" "${line}" number)
            set(result "<${header}> (${rel}:${number})")
        elseif(target MATCHES "^platform/" AND EXISTS "${ROOT}/${target}")
            backend_brought_in("${target}" result)
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY "LH_BACKEND_${rel}" "${result}")
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The rule an include breaks, or "" when it breaks none.
function(broken_rule rel layer target backend out)
    set(rule "")
    layer_of_path("${target}" target_layer)
    string(REGEX MATCH "^platform/([^/]+)/" _ "${rel}")
    set(own_part "${CMAKE_MATCH_1}")
    if(backend)
        if(NOT layer IN_LIST BACKEND_LAYERS)
            set(rule "${BACKEND_RULE}")
        elseif(layer STREQUAL "platform" AND own_part IN_LIST PLATFORM_BASES)
            set(rule "platform/${own_part}/ includes no backend header")
        endif()
    elseif(target_layer STREQUAL "outside")
        set(rule "no library includes tests/, bench/, fuzz/ or tools/")
    elseif(target_layer)
        list(FIND LAYERS ${layer} own_rank)
        list(FIND LAYERS ${target_layer} target_rank)
        if(target_rank GREATER own_rank)
            set(rule "${LAYER_NAME_${layer}} does not include ${LAYER_NAME_${target_layer}}")
        elseif(layer STREQUAL "platform")
            string(REGEX MATCH "^platform/([^/]+)/" _ "${target}")
            set(target_part "${CMAKE_MATCH_1}")
            if(own_part IN_LIST PLATFORM_BASES AND NOT target_part IN_LIST PLATFORM_USES_${own_part})
                string(REPLACE ";" "/ and platform/" uses "${PLATFORM_USES_${own_part}}")
                set(rule "platform/${own_part}/ includes only platform/${uses}/ (no scene or server)")
            elseif(own_part AND NOT target_part)
                set(rule "no folder of platform/ includes the files at its top (the bootstrap, "
                         "the type registration)")
                string(CONCAT rule ${rule})
            endif()
        elseif(NOT layer IN_LIST BACKEND_LAYERS AND target_layer STREQUAL "platform"
               AND EXISTS "${ROOT}/${target}")
            backend_brought_in("${target}" brought)
            if(brought)
                set(rule "it brings in ${brought}, and ${BACKEND_RULE}")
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
        file(GLOB_RECURSE files RELATIVE "${ROOT}" ${globs})
        list(SORT files)
        foreach(rel ${files})
            include_lines("${rel}" lines)
            foreach(line ${lines})
                if(NOT line MATCHES "${INCLUDE_LINE}")
                    continue()
                endif()
                included("${rel}" "${line}" header backend target)
                broken_rule("${rel}" ${layer} "${target}" ${backend} rule)
                if(rule)
                    line_number("${rel}" "${line}" number)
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
