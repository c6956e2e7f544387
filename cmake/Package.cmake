# Makes the release package OrvaLic-<VERSION>-win32.zip in OUT_DIR: OrvaLic.exe (signed when a
# certificate is given), CALLING.txt for installer authors, and SHA256SUMS of both.
#   cmake -DEXE=... -DVERSION=... -DNOTES=... -DOUT_DIR=... [-DCERT=cert.pem -DKEY=key.pem]
#         [-DTIMESTAMP_URL=...] -P Package.cmake
# The environment variables ORVA_SIGN_CERT, ORVA_SIGN_KEY and ORVA_SIGN_TIMESTAMP_URL, when set,
# replace CERT, KEY and TIMESTAMP_URL (which the package target takes from the cache variables
# of the same names). Without a certificate and key nothing is signed.
cmake_minimum_required(VERSION 3.25)

foreach(required EXE VERSION NOTES OUT_DIR)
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

if(CERT)
    find_program(OSSLSIGNCODE osslsigncode)
    if(NOT OSSLSIGNCODE)
        message(FATAL_ERROR "Package.cmake: signing needs osslsigncode (Debian package osslsigncode)")
    endif()
    set(timestamp)
    if(TIMESTAMP_URL)
        set(timestamp -ts ${TIMESTAMP_URL})
    endif()
    execute_process(
        COMMAND ${OSSLSIGNCODE} sign -certs ${CERT} -key ${KEY} -h sha256
                -n "Lumbrel licence agreement" ${timestamp} -in ${EXE} -out ${stage}/OrvaLic.exe
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Package.cmake: osslsigncode sign failed (${status})")
    endif()
    # Whoever packages says which certificate signed, whichever way it was given.
    find_program(OPENSSL openssl)
    set(subject "${CERT}")
    if(OPENSSL)
        execute_process(COMMAND ${OPENSSL} x509 -noout -subject -nameopt RFC2253 -in ${CERT}
                        OUTPUT_VARIABLE subject OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    message(STATUS "Package: OrvaLic.exe signed with the certificate ${subject}")
else()
    file(COPY_FILE ${EXE} ${stage}/OrvaLic.exe)
endif()

# Notepad on older Windows shows a file with bare line feeds as one line.
file(READ ${NOTES} notes)
string(REPLACE "\r\n" "\n" notes "${notes}")
string(REPLACE "\n" "\r\n" notes "${notes}")
file(WRITE ${stage}/CALLING.txt "${notes}")

set(sums)
foreach(file OrvaLic.exe CALLING.txt)
    file(SHA256 ${stage}/${file} hash)
    string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")

# A fixed date on the entries: the archive carries no build time.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2000-01-01 00:00:00 UTC"
            OrvaLic.exe CALLING.txt SHA256SUMS
    WORKING_DIRECTORY ${stage}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${zip})
    message(FATAL_ERROR "Package.cmake: cannot write ${zip}")
endif()
message(STATUS "Package: ${zip}")
