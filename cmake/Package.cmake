# Makes the release package OrvaLic-<VERSION>-win32.zip in OUT_DIR, whose entries are all in one
# folder of its own, OrvaLic-<VERSION>-win32/: OrvaLic.exe and the custom action LicenceStep.dll
# (both signed when a certificate is given), the installer parts OrvaLic.nsh and OrvaLicStep.wxi
# from the kit folder KIT, the installer author's document DOC (INSTALLERS.md), CALLING.txt (from
# NOTES) that points to it, and SHA256SUMS of them all.
#   cmake -DEXE=... -DDLL=... -DKIT=... -DDOC=... -DVERSION=... -DNOTES=... -DOUT_DIR=...
#         [-DCERT=cert.pem -DKEY=key.pem] [-DTIMESTAMP_URL=...] -P Package.cmake
# The environment variables ORVA_SIGN_CERT, ORVA_SIGN_KEY and ORVA_SIGN_TIMESTAMP_URL, when set,
# replace CERT, KEY and TIMESTAMP_URL (which the package target takes from the cache variables
# of the same names). Without a certificate and key nothing is signed.
cmake_minimum_required(VERSION 3.25)

foreach(required EXE DLL KIT DOC VERSION NOTES OUT_DIR)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "Package.cmake: ${required} is not given")
    endif()
endforeach()
set(name OrvaLic-${VERSION}-win32)
set(zip ${OUT_DIR}/${name}.zip)
# A run that fails leaves no package, not even an earlier one.
file(REMOVE ${zip})

foreach(setting CERT KEY TIMESTAMP_URL)
    if(NOT "$ENV{ORVA_SIGN_${setting}}" STREQUAL "")
        set(${setting} "$ENV{ORVA_SIGN_${setting}}")
    endif()
endforeach()
if((CERT AND NOT KEY) OR (KEY AND NOT CERT))
    # Half a signing set-up is a mistake, not a request for an unsigned package.
    message(FATAL_ERROR "Package.cmake: signing needs both a certificate and a key (PEM)")
endif()

set(stage ${OUT_DIR}/${name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})

set(programs OrvaLic.exe:${EXE} LicenceStep.dll:${DLL})
if(CERT)
    find_program(OSSLSIGNCODE osslsigncode)
    if(NOT OSSLSIGNCODE)
        message(FATAL_ERROR "Package.cmake: signing needs osslsigncode (Debian package osslsigncode)")
    endif()
    set(timestamp)
    if(TIMESTAMP_URL)
        set(timestamp -ts ${TIMESTAMP_URL})
    endif()
    # Whoever packages says which certificate signed, whichever way it was given.
    find_program(OPENSSL openssl)
    set(subject "${CERT}")
    if(OPENSSL)
        execute_process(COMMAND ${OPENSSL} x509 -noout -subject -nameopt RFC2253 -in ${CERT}
                        OUTPUT_VARIABLE subject OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    foreach(program IN LISTS programs)
        string(REGEX MATCH "^[^:]+" file "${program}")
        string(REGEX REPLACE "^[^:]+:" "" from "${program}")
        execute_process(
            COMMAND ${OSSLSIGNCODE} sign -certs ${CERT} -key ${KEY} -h sha256
                    -n "Lumbrel licence agreement" ${timestamp} -in ${from} -out ${stage}/${file}
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "Package.cmake: osslsigncode sign ${file} failed (${status})")
        endif()
        message(STATUS "Package: ${file} signed with the certificate ${subject}")
    endforeach()
else()
    foreach(program IN LISTS programs)
        string(REGEX MATCH "^[^:]+" file "${program}")
        string(REGEX REPLACE "^[^:]+:" "" from "${program}")
        file(COPY_FILE ${from} ${stage}/${file})
    endforeach()
endif()
file(COPY_FILE ${KIT}/nsis/OrvaLic.nsh ${stage}/OrvaLic.nsh)
file(COPY_FILE ${KIT}/msi/OrvaLicStep.wxi ${stage}/OrvaLicStep.wxi)
file(COPY_FILE ${DOC} ${stage}/INSTALLERS.md)

# Notepad on older Windows shows a file with bare line feeds as one line.
file(READ ${NOTES} notes)
string(REPLACE "\r\n" "\n" notes "${notes}")
string(REPLACE "\n" "\r\n" notes "${notes}")
file(WRITE ${stage}/CALLING.txt "${notes}")

set(files OrvaLic.exe LicenceStep.dll OrvaLic.nsh OrvaLicStep.wxi INSTALLERS.md CALLING.txt)
set(sums)
foreach(file IN LISTS files)
    file(SHA256 ${stage}/${file} hash)
    string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")

# A fixed date on the entries and no extended time stamps: the archive carries no build time
# (CMake's own zip writer records each file's access and change times, which no option fixes).
find_program(PYTHON3 python3)
if(NOT PYTHON3)
    message(FATAL_ERROR "Package.cmake: the package is written with python3 (Debian package python3)")
endif()
list(TRANSFORM files PREPEND ${name}/ OUTPUT_VARIABLE entries)
execute_process(
    COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/zip_fixed.py ${zip} ${entries} ${name}/SHA256SUMS
    WORKING_DIRECTORY ${OUT_DIR}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${zip})
    message(FATAL_ERROR "Package.cmake: cannot write ${zip}")
endif()
message(STATUS "Package: ${zip}")
