# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a generator into a fresh folder and checks that it reproduces the committed files.
# -DCOMMAND="tool;args" -DOUTPUT=folder -DFILES="a;b" -DEXPECTED=folder
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND ${COMMAND} "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()
foreach(name IN LISTS FILES)
    get_filename_component(base "${name}" NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}/${base}" "${EXPECTED}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${name} differs from what the generator writes")
    endif()
endforeach()
