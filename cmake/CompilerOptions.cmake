# Gives one of our own targets the project's warnings and its floating-point rules.
function(vek_set_compiler_options target)
    set_target_properties(${target} PROPERTIES
        CXX_EXTENSIONS OFF
        COMPILE_WARNING_AS_ERROR ${VEK_WARNINGS_AS_ERRORS}
    )
    target_compile_features(${target} PRIVATE cxx_std_20)
    target_compile_options(${target} PRIVATE -Wall -Wextra)

    # Every operation rounds to IEEE single precision, on every target: the library compares floats exactly.
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-math-errno)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "86|AMD64")
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
endfunction()
