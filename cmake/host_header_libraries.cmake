# A cross build takes Debian's header-only CLI11 and nlohmann-json from the build machine: their
# folders alone are linked into one of the build tree's own, so that no other header of the
# build machine is on the target's include path. Defines CLI11::CLI11 and
# nlohmann_json::nlohmann_json when both are found.
set(QUARROW_HOST_INCLUDE_DIR "/usr/include" CACHE PATH "The build machine's headers of CLI11 and nlohmann-json")
if(EXISTS "${QUARROW_HOST_INCLUDE_DIR}/CLI/CLI.hpp" AND EXISTS "${QUARROW_HOST_INCLUDE_DIR}/nlohmann/json.hpp")
    set(linked "${CMAKE_BINARY_DIR}/host_headers")
    file(MAKE_DIRECTORY "${linked}")
    foreach(folder IN ITEMS CLI nlohmann)
        file(CREATE_LINK "${QUARROW_HOST_INCLUDE_DIR}/${folder}" "${linked}/${folder}" SYMBOLIC)
    endforeach()
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(CLI11::CLI11 nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${linked}" INTERFACE_INCLUDE_DIRECTORIES "${linked}")
    set(CLI11_FOUND TRUE)
    set(nlohmann_json_FOUND TRUE)
endif()
