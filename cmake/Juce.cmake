# Brings JUCE 7.0.5 in from Debian's juce-modules-source packages without installing them
# system-wide: the .deb files are fetched with `apt-get download`, unpacked into the build tree,
# their hard-coded /usr paths are pointed at that prefix, and the project's own patches under
# patches/juce/ are applied to the unpacked modules. JUCE's sources never enter the repository.

# The upstream release is fixed; the Debian revision is whichever one the archive offers for it
# (a point release of the distribution may rebuild the package), and the project's patches
# decide whether it fits: a patch that no longer applies stops the configuration. A revision
# can still be forced with -DSORVANE_JUCE_VERSION=<version>.
set(SORVANE_JUCE_UPSTREAM "7.0.5")
set(SORVANE_DEB_CACHE "${CMAKE_SOURCE_DIR}/.deps/debs" CACHE PATH "Where the JUCE .deb files are kept")
set(_juce_root "${CMAKE_BINARY_DIR}/_juce")
set(_juce_prefix "${_juce_root}/root")
string(REPLACE "." "\\." _juce_upstream_re "${SORVANE_JUCE_UPSTREAM}")
set(_juce_version_re "^([0-9]+:)?${_juce_upstream_re}([+~-][^ |]*)?$")

if(NOT SORVANE_JUCE_VERSION)
    # The archive's offer, best first (apt-cache madison lists the newest version first).
    execute_process(COMMAND apt-cache madison juce-modules-source
                    OUTPUT_VARIABLE _madison ERROR_QUIET RESULT_VARIABLE _rc)
    string(REPLACE "\n" ";" _madison_lines "${_madison}")
    foreach(_line IN LISTS _madison_lines)
        string(REGEX REPLACE "^[^|]*\\|[ ]*([^ |]+)[ ]*\\|.*$" "\\1" _v "${_line}")
        if(_v MATCHES "${_juce_version_re}")
            set(SORVANE_JUCE_VERSION "${_v}")
            break()
        endif()
    endforeach()
endif()
if(NOT SORVANE_JUCE_VERSION)
    # No package index to ask (for instance offline): a revision fetched earlier will do.
    file(GLOB _cached RELATIVE "${SORVANE_DEB_CACHE}"
         "${SORVANE_DEB_CACHE}/juce-modules-source_${SORVANE_JUCE_UPSTREAM}*_amd64.deb")
    list(SORT _cached ORDER DESCENDING)
    foreach(_deb IN LISTS _cached)
        string(REGEX REPLACE "^juce-modules-source_(.*)_amd64\\.deb$" "\\1" _v "${_deb}")
        string(REPLACE "%3a" ":" _v "${_v}")
        if(EXISTS "${SORVANE_DEB_CACHE}/juce-modules-source-data_${_v}_all.deb")
            set(SORVANE_JUCE_VERSION "${_v}")
            break()
        endif()
    endforeach()
endif()
if(NOT SORVANE_JUCE_VERSION)
    message(FATAL_ERROR "The package archive offers no juce-modules-source ${SORVANE_JUCE_UPSTREAM} "
                        "(run scripts/deps, which updates the package lists, first)")
endif()
message(STATUS "JUCE from juce-modules-source ${SORVANE_JUCE_VERSION}")

# File names of the .deb files carry an epoch's ":" as "%3a".
string(REPLACE ":" "%3a" _juce_file_version "${SORVANE_JUCE_VERSION}")
set(_juce_debs
    "juce-modules-source_${_juce_file_version}_amd64.deb"
    "juce-modules-source-data_${_juce_file_version}_all.deb")

file(MAKE_DIRECTORY "${SORVANE_DEB_CACHE}")
foreach(_deb IN LISTS _juce_debs)
    if(NOT EXISTS "${SORVANE_DEB_CACHE}/${_deb}")
        string(REGEX REPLACE "_.*" "" _pkg "${_deb}")
        message(STATUS "Fetching ${_pkg}=${SORVANE_JUCE_VERSION}")
        execute_process(COMMAND apt-get download "${_pkg}=${SORVANE_JUCE_VERSION}"
                        WORKING_DIRECTORY "${SORVANE_DEB_CACHE}"
                        RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0 OR NOT EXISTS "${SORVANE_DEB_CACHE}/${_deb}")
            message(FATAL_ERROR "Could not download ${_deb} (run scripts/deps first)")
        endif()
    endif()
endforeach()

# Re-unpack whenever a patch changes, so the modules always match patches/juce/.
file(GLOB _juce_patches "${CMAKE_SOURCE_DIR}/patches/juce/*.patch")
list(SORT _juce_patches)
set(_stamp_text "${SORVANE_JUCE_VERSION}")
foreach(_p IN LISTS _juce_patches)
    file(SHA256 "${_p}" _h)
    string(APPEND _stamp_text ";${_p}=${_h}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_juce_patches} "${CMAKE_SOURCE_DIR}/patches/juce")

set(_stamp "${_juce_root}/stamp")
set(_old_stamp "")
if(EXISTS "${_stamp}")
    file(READ "${_stamp}" _old_stamp)
endif()

if(NOT _old_stamp STREQUAL _stamp_text)
    message(STATUS "Unpacking JUCE into ${_juce_prefix}")
    file(REMOVE_RECURSE "${_juce_prefix}")
    file(MAKE_DIRECTORY "${_juce_prefix}")
    foreach(_deb IN LISTS _juce_debs)
        execute_process(COMMAND dpkg-deb -x "${SORVANE_DEB_CACHE}/${_deb}" "${_juce_prefix}"
                        RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "dpkg-deb failed on ${_deb}")
        endif()
    endforeach()

    file(GLOB _cfg_files "${_juce_prefix}/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5/*.cmake")
    foreach(_f IN LISTS _cfg_files)
        file(READ "${_f}" _txt)
        string(REPLACE "\"/usr/" "\"${_juce_prefix}/usr/" _txt "${_txt}")
        file(WRITE "${_f}" "${_txt}")
    endforeach()

    foreach(_p IN LISTS _juce_patches)
        message(STATUS "Applying ${_p}")
        execute_process(COMMAND patch -p1 --forward --batch -i "${_p}"
                        WORKING_DIRECTORY "${_juce_prefix}/usr/share/juce/modules"
                        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "Patch ${_p} does not apply:\n${_out}")
        endif()
    endforeach()
    file(WRITE "${_stamp}" "${_stamp_text}")
endif()

find_package(JUCE CONFIG REQUIRED
             PATHS "${_juce_prefix}/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5"
             NO_DEFAULT_PATH)
set(SORVANE_JUCE_MODULES_DIR "${_juce_prefix}/usr/share/juce/modules")

# All JUCE modules compiled once, into one static library every project target links.
set(_modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
             juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_processors
             juce_audio_utils juce_dsp juce_opengl)
# Compiled into the library too, but included by name where used (MD5 for preset uids).
set(_extra_modules juce_cryptography)

add_library(sorvane_juce STATIC)
set(_juce_defs
    JUCE_WEB_BROWSER=0 JUCE_USE_CURL=1 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
    JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0 JUCE_PLUGINHOST_AU=0
    JUCE_ALSA=1 JUCE_JACK=1 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1 JUCE_REPORT_APP_USAGE=0 JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_APPLICATION_NAME_STRING="OV Sorvane" JUCE_APPLICATION_VERSION_STRING="2.3.0")
target_compile_definitions(sorvane_juce PUBLIC ${_juce_defs})
foreach(_m IN LISTS _modules _extra_modules)
    target_link_libraries(sorvane_juce PRIVATE juce::${_m})
    target_include_directories(sorvane_juce SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::${_m},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(sorvane_juce PUBLIC
        $<TARGET_PROPERTY:juce::${_m},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_link_libraries(sorvane_juce PRIVATE juce::juce_recommended_config_flags)
# The JACK client is named after the program, so patchbays list it under its own name (a second
# instance gets JACK's numbered variant of it). Only the audio-device module reads the name.
set_source_files_properties("${SORVANE_JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    TARGET_DIRECTORY sorvane_juce
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"OV Sorvane\"")
target_link_libraries(sorvane_juce PUBLIC
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
find_package(Threads REQUIRED)
target_link_libraries(sorvane_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
target_compile_features(sorvane_juce PUBLIC cxx_std_17)

# <JuceHeader.h> for the project's sources: every module the library compiles.
set(_hdr "// Generated by the build: includes every JUCE module the project uses.\n#pragma once\n")
foreach(_m IN LISTS _modules)
    string(APPEND _hdr "#include <${_m}/${_m}.h>\n")
endforeach()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/JuceHeader.h" CONTENT "${_hdr}")
target_include_directories(sorvane_juce PUBLIC "${CMAKE_BINARY_DIR}/generated")
