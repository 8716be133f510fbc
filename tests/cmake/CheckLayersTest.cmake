# Runs the layer check on the fixture tree: it must fail, name each forbidden include with its file,
# line and rule (a backend brought in through platform headers named where it enters), and leave
# alone the includes each layer may use.
#
#   cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<tree> -DWORK=<scratch folder> -P CheckLayersTest.cmake

set(stamp "${WORK}/stamp")
file(REMOVE "${stamp}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DSTAMP=${stamp} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "\n${out}${err}")

set(problems "")
if(result EQUAL 0)
    string(APPEND problems "the check passed a tree with forbidden includes\n")
endif()
if(EXISTS "${stamp}")
    string(APPEND problems "a failed check wrote its stamp, so the next build would skip it\n")
endif()

string(CONCAT backend "only platform/ and app/ include backend headers "
                      "(Bullet, SQLite, JSON, SDL, OpenGL, Dear ImGui)")
set(kit "the kit (character/, camera/, vehicle/, props/, input_hud/)")
set(game "the game (game_flow/, level_play/)")
set(expected
    "platform/core/Clock.h:4: includes \"platform/physics/World.h\": platform/core/ includes only platform/math/ and platform/core/ (no scene or server)"
    "platform/math/Angle.h:5: includes <nlohmann/json.hpp>: platform/math/ includes no backend header"
    "platform/audio/Mixer.h:4: includes \"platform/Boot.h\": no folder of platform/ includes the files at its top (the bootstrap, the type registration)"
    "platform/store/Db.h:5: includes \"game_flow/Menu.h\": platform/ does not include ${game}"
    "input_hud/Pad.h:4: includes \"level_play/Run.h\": ${kit} does not include ${game}"
    "input_hud/Pad.h:6: includes <BulletCollision/btGhostObject.h>: ${backend}"
    "camera/Follow.h:3: includes <SDL2/SDL.h>: ${backend}"
    "camera/Follow.h:4: includes <GL/gl.h>: ${backend}"
    "camera/Follow.h:5: includes \"imgui.h\": ${backend}"
    "game_flow/Menu.h:5: includes \"app/Main.h\": ${game} does not include app/"
    "game_flow/Menu.h:6: includes \"platform/core/Clock.h\": it brings in <btBulletDynamicsCommon.h> (platform/physics/Body.h:3), and ${backend}"
    "game_flow/Menu.h:8: includes <nlohmann/json.hpp>: ${backend}"
    "level_play/Helper.h:4: includes \"platform/store/Db.h\": it brings in <sqlite3.h> (platform/store/Db.h:3), and ${backend}"
    "level_play/Helper.h:6: includes <btBulletDynamicsCommon.h>: ${backend}"
    "level_play/Helper.h:7: includes <sqlite3.h>: ${backend}"
    "level_play/Run.h:5: includes \"../app/Main.h\": ${game} does not include app/"
    "level_play/Run.h:6: includes \"tests/support/Thing.h\": no library includes tests/, bench/, fuzz/ or tools/"
    "17 include(s) break the library layers")
foreach(line IN LISTS expected)
    string(FIND "${report}" "${line}" at)
    if(at LESS 0)
        string(APPEND problems "missing: ${line}\n")
    endif()
endforeach()

# Includes each layer may use: its own and lower layers, the backends in platform/ and app/, and a
# header of its own layer that is reported on its own account.
set(allowed
    "platform/math/Vec.h:"
    "platform/math/Angle.h:3:"
    "platform/core/Clock.h:3:"
    "platform/physics/World.h:"
    "platform/physics/Body.h:"
    "platform/store/Db.h:3:"
    "platform/Boot.h:"
    "platform/audio/Mixer.h:3:"
    "input_hud/Pad.h:3:"
    "camera/Follow.h:6:"
    "game_flow/Menu.h:3:"
    "game_flow/Menu.h:4:"
    "level_play/Run.h:3:"
    "level_play/Run.h:4:"
    "level_play/Helper.h:3:"
    "app/Main.h:")
foreach(line IN LISTS allowed)
    string(FIND "${report}" "\n${line}" at)
    if(at GREATER_EQUAL 0)
        string(APPEND problems "reported an allowed include: ${line}\n")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "${problems}The check said:\n${report}")
endif()
