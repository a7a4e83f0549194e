# Sets QUARROW_PIL_PYTHON to a Python that imports PIL, or to nothing. Debian's python3-pil
# serves Debian's own python3, which another python3 earlier on PATH may hide.
find_package(Python3 COMPONENTS Interpreter)
set(QUARROW_PIL_PYTHON "")
foreach(candidate IN ITEMS "${Python3_EXECUTABLE}" /usr/bin/python3)
    if(NOT QUARROW_PIL_PYTHON AND EXISTS "${candidate}")
        execute_process(COMMAND "${candidate}" -c "import PIL" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
        if(missing EQUAL 0)
            set(QUARROW_PIL_PYTHON "${candidate}")
        endif()
    endif()
endforeach()
