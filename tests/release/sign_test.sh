#!/usr/bin/env bash
# Each check here is a condition kept as written and run through eval, so that the report can
# name it: the variables it reads are expanded there, not here.
# shellcheck disable=SC2016,SC2034
# sign_test.sh SOURCE_DIR BUILD_DIR EXE DLL VERSION WORK_DIR: signs the package's two programs,
# OrvaLic.exe (EXE) and LicenceStep.dll (DLL), with a throw-away
# self-signed code-signing certificate, given as the package target passes its cache variables
# (-DCERT, -DKEY to the package script) and through the environment to the package target of
# the build in BUILD_DIR (ORVA_SIGN_CERT=... ORVA_SIGN_KEY=... cmake --build BUILD_DIR --target
# package_zip, the README's command where BUILD_DIR is the preset's; its zip is then taken out of
# BUILD_DIR). Checks that each route says it signed, and with which certificate, that osslsigncode
# verify passes with that certificate as the CA, that given both ways at once (two certificates
# of different subjects) the environment's signs, that removing the signature gives back EXE's
# bytes, that a time stamp from a time-stamping authority on the loopback address is reported by
# verify (and one that does not answer fails the package), that one changed byte fails
# verification, and that a certificate without its key is
# refused and leaves no package, not even an earlier one. Leaves the signed exe in
# WORK_DIR/signed/OrvaLic.exe for the end-to-end run.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
source=$1 build=$2 exe=$3 dll=$4 version=$5 work=$6
rm -rf "$work"
mkdir -p "$work/signed"
# Only what each case gives: no certificate or time-stamp server of the caller's.
unset ORVA_SIGN_CERT ORVA_SIGN_KEY ORVA_SIGN_TIMESTAMP_URL

# signer CERT KEY COMMON_NAME: a throw-away self-signed code-signing certificate and its key.
signer() {
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$2" -out "$1" -days 2 \
        -subj "/CN=$3" -addext "keyUsage=critical,digitalSignature" \
        -addext "extendedKeyUsage=codeSigning" >"$work/openssl.log" 2>&1 ||
        { cat "$work/openssl.log"; exit 1; }
}
cert=$work/cert.pem key=$work/key.pem
signer "$cert" "$key" "OrvaLic test signer"

# package OUT_DIR [-DNAME=VALUE...]: the package script as the package target runs it.
package() {
    local out=$1
    shift
    mkdir -p "$out"
    cmake -DEXE="$exe" -DDLL="$dll" -DKIT="$source/kit" -DDOC="$source/docs/INSTALLERS.md" -DVERSION="$version" -DNOTES="$source/docs/CALLING.txt" -DOUT_DIR="$out" \
        "$@" -P "$source/cmake/Package.cmake" >"$out.log" 2>&1
}
top=OrvaLic-$version-win32
zip=$top.zip

for route in cache environment; do
    out=$work/$route
    if [ "$route" = cache ]; then
        package "$out" -DCERT="$cert" -DKEY="$key"
    else
        mkdir -p "$out"
        rm -f "$build/$zip"
        ORVA_SIGN_CERT=$cert ORVA_SIGN_KEY=$key cmake --build "$build" --target package_zip \
            >"$out.log" 2>&1 && mv "$build/$zip" "$out/"
    fi
    status=$?
    check "$route: the package is made" eval '[ $status -eq 0 ] && [ -f "$out/$zip" ] || { cat "$out.log"; false; }'
    mkdir -p "$out/unpacked"
    (cd "$out/unpacked" && cmake -E tar xf "../$zip")
    for program in OrvaLic.exe:"$exe" LicenceStep.dll:"$dll"; do
        name=${program%%:*} built=${program#*:}
        check "$route: the package command says it signed $name, and with which certificate" \
            eval 'grep -q "$name signed with the certificate subject=CN=OrvaLic test signer" "$out.log"'
        signed=$out/unpacked/$top/$name
        osslsigncode verify -CAfile "$cert" -in "$signed" >"$out/verify-$name.log" 2>&1
        status=$?
        check "$route: osslsigncode verify -CAfile cert.pem passes for $name, SHA-256" \
            eval '[ $status -eq 0 ] && grep -q "^Message digest algorithm  : SHA256" "$out/verify-$name.log" || { cat "$out/verify-$name.log"; false; }'
        osslsigncode remove-signature -in "$signed" -out "$out/unsigned-$name" >/dev/null 2>&1
        check "$route: remove-signature gives back $name's unsigned bytes" eval 'cmp "$out/unsigned-$name" "$built"'
    done
    check "$route: SHA256SUMS holds for the signed files" eval '(cd "$out/unpacked/$top" && sha256sum -c SHA256SUMS >/dev/null)'
done
cp "$work/environment/unpacked/$top/OrvaLic.exe" "$work/signed/OrvaLic.exe"

# Both ways at once, each with a signer of its own subject: the environment's signs.
cache_cert=$work/cache-cert.pem cache_key=$work/cache-key.pem
signer "$cache_cert" "$cache_key" "OrvaLic cache signer"
out=$work/both
ORVA_SIGN_CERT=$cert ORVA_SIGN_KEY=$key package "$out" -DCERT="$cache_cert" -DKEY="$cache_key"
status=$?
check "both ways: the package is made" eval '[ $status -eq 0 ] && [ -f "$out/$zip" ] || { cat "$out.log"; false; }'
check "both ways: the package command names the environment's certificate" \
    eval 'grep -q "OrvaLic.exe signed with the certificate subject=CN=OrvaLic test signer$" "$out.log"'
mkdir -p "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "../$zip")
osslsigncode verify -CAfile "$cert" -in "$out/unpacked/$top/OrvaLic.exe" >"$out/verify.log" 2>&1
status=$?
check "both ways: osslsigncode verify names the environment's subject as the signer's, and passes with it as the CA" \
    eval '[ $status -eq 0 ] && grep -q "Subject: /CN=OrvaLic test signer$" "$out/verify.log" &&
          ! grep -q "OrvaLic cache signer" "$out/verify.log" || { cat "$out/verify.log"; false; }'

# Time-stamped through ORVA_SIGN_TIMESTAMP_URL by a time-stamping authority of the test's own on
# the loopback address (tsa.py answers with openssl ts): verify reports the counter-signature,
# checked against that authority's certificate. One that does not answer fails the package.
tsa_cert=$work/tsa-cert.pem tsa_key=$work/tsa-key.pem
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tsa_key" -out "$tsa_cert" -days 2 \
    -subj "/CN=OrvaLic test time-stamping authority" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=critical,timeStamping" >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log"; exit 1; }
echo 01 >"$work/tsa-serial"
printf '[ tsa ]\ndefault_tsa = test_tsa\n[ test_tsa ]\nserial = %s\nsigner_digest = sha256\n%s\n' \
    "$work/tsa-serial" "default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
ess_cert_id_alg = sha256" >"$work/tsa.cnf"
python3 "$(dirname "${BASH_SOURCE[0]}")/tsa.py" "$work/tsa.cnf" "$tsa_cert" "$tsa_key" >"$work/tsa.port" 2>"$work/tsa.log" &
tsa=$!
trap 'kill "$tsa" 2>/dev/null' EXIT
for (( i = 0; i < 100; i++ )); do grep -q '^port ' "$work/tsa.port" && break; sleep 0.05; done
tsa_url=http://127.0.0.1:$(awk '/^port / {print $2}' "$work/tsa.port")/
out=$work/stamped
ORVA_SIGN_CERT=$cert ORVA_SIGN_KEY=$key ORVA_SIGN_TIMESTAMP_URL=$tsa_url package "$out"
status=$?
check "time-stamped: the package is made" eval '[ $status -eq 0 ] && [ -f "$out/$zip" ] || { cat "$out.log" "$work/tsa.log"; false; }'
mkdir -p "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "../$zip")
# The time of the stamp, as osslsigncode 2.9 (Debian 13) and 2.5 (Debian 12) print it.
stamped='^[[:space:]]*(Timestamp time|The signature is timestamped): [A-Z]'
for name in OrvaLic.exe LicenceStep.dll; do
    osslsigncode verify -CAfile "$cert" -TSA-CAfile "$tsa_cert" -in "$out/unpacked/$top/$name" >"$out/verify-$name.log" 2>&1
    status=$?
    check "time-stamped: verify passes for $name and reports the authority's time stamp" \
        eval '[ $status -eq 0 ] && grep -q "^Timestamp Server Signature verification: ok" "$out/verify-$name.log" &&
              grep -q "Issuer *: /CN=OrvaLic test time-stamping authority" "$out/verify-$name.log" &&
              grep -qE "$stamped" "$out/verify-$name.log" || { cat "$out/verify-$name.log"; false; }'
done
osslsigncode verify -CAfile "$cert" -in "$work/environment/unpacked/$top/OrvaLic.exe" >"$work/unstamped.log" 2>&1
check "without a time-stamp server the signature carries no time stamp" eval '! grep -qE "$stamped" "$work/unstamped.log"'
kill "$tsa" 2>/dev/null
wait "$tsa" 2>/dev/null
out=$work/no-answer
mkdir -p "$out"
echo "an earlier package" >"$out/$zip"
ORVA_SIGN_CERT=$cert ORVA_SIGN_KEY=$key ORVA_SIGN_TIMESTAMP_URL=$tsa_url package "$out"
status=$?
check "a time-stamp server that does not answer fails the package (status 1), no package left" \
    eval '[ $status -eq 1 ] && [ ! -e "$out/$zip" ]'

# One byte of the code, inverted: the hash no longer matches the signature.
tampered=$work/tampered.exe
cp "$work/signed/OrvaLic.exe" "$tampered"
offset=$((0x500))   # inside .text, which the linker places at 0x400
byte=$(od -An -tu1 -j$offset -N1 "$tampered" | tr -d ' ')
# shellcheck disable=SC2059  # the format is the one octal escape of the inverted byte
printf "\\$(printf %03o $((255 - byte)))" | dd of="$tampered" bs=1 seek=$offset conv=notrunc status=none
check "the tampered copy differs in exactly one byte" eval '[ "$(cmp -l "$work/signed/OrvaLic.exe" "$tampered" | wc -l)" -eq 1 ]'
osslsigncode verify -CAfile "$cert" -in "$tampered" >"$work/tampered.log" 2>&1
status=$?
check "verification of the changed exe fails (status 1, digest mismatch)" \
    eval '[ $status -eq 1 ] && grep -q "MISMATCH" "$work/tampered.log" || { cat "$work/tampered.log"; false; }'

mkdir -p "$work/half"
echo "an earlier package" >"$work/half/$zip"
ORVA_SIGN_CERT=$cert package "$work/half"
status=$?
check "a certificate without its key is refused (status 1), no package, not even the earlier one" \
    eval '[ $status -eq 1 ] && [ ! -e "$work/half/$zip" ] && grep -q "both a certificate and a key" "$work/half.log"'

checks_done
