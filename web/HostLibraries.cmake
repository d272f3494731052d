# The browser build uses the same header-only libraries as the desktop, from the host's Debian
# packages: their headers are linked into a folder of their own, so the cross compiler sees
# them without seeing the rest of /usr/include (which belongs to the host's C library).
set(FP_WEB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${FP_WEB_HOST_INCLUDE})
foreach(entry glm nlohmann stb tiny_gltf.h)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "the web build needs /usr/include/${entry} (scripts/install-deps.sh web)")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${FP_WEB_HOST_INCLUDE}/${entry} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${FP_WEB_HOST_INCLUDE})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${FP_WEB_HOST_INCLUDE})
add_library(Threads::Threads INTERFACE IMPORTED)  # one thread in the page
set(STB_INCLUDE_DIR ${FP_WEB_HOST_INCLUDE}/stb)
set(TINYGLTF_INCLUDE_DIR ${FP_WEB_HOST_INCLUDE})
