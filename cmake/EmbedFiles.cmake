# SPDX-License-Identifier: MIT
# tamberlow_embed(<target> <namespace> <file>...)
# Builds a static library holding each file as a byte array, declared in a header
# <target>.h as `std::span<const std::uint8_t> <namespace>::<Stem>()`.
function(tamberlow_embed target namespace)
    set(outputDir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(sources)
    set(declarations)
    foreach(file IN LISTS ARGN)
        get_filename_component(stem ${file} NAME_WE)
        set(input ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        set(output ${outputDir}/${stem}.cpp)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace} -DSYMBOL=${stem}
                    -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
            DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
            COMMENT "Embedding ${file}")
        list(APPEND sources ${output})
        string(APPEND declarations "std::span<const std::uint8_t> ${stem}();\n")
    endforeach()
    file(WRITE ${outputDir}/${target}.h.in
        "#pragma once\n\n#include <cstdint>\n#include <span>\n\nnamespace ${namespace} {\n\n${declarations}\n}\n")
    configure_file(${outputDir}/${target}.h.in ${outputDir}/${target}.h COPYONLY)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${outputDir})
    target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()
