#!/usr/bin/env bash
# Installs every Debian package and npm asset that the build, the programs and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail
cd "$(dirname "$0")/.."

# One list for the whole project; later work adds to it here.
DEB_PACKAGES=(
  # toolchain and tests
  g++ cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  # networking, TLS, HTTP client
  libboost-dev libboost-system-dev libboost-context-dev libboost-thread-dev
  libssl-dev openssl libcurl4-openssl-dev
  # database
  libsoci-dev libsqlite3-dev sqlite3 libpq-dev postgresql
  # outside databases of the database links through unixODBC (PostgreSQL's driver for the tests)
  unixodbc odbc-postgresql
  # formats and text
  nlohmann-json3-dev libpugixml-dev libxml2-dev libpcre2-dev zlib1g-dev libminizip-dev libfreexl-dev
  # zip archives dropped into the input folders
  libarchive-dev
  # images, OCR, PDF
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libtiff-dev libpng-dev libjpeg-dev libexif-dev
  libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-spa libpoppler-cpp-dev librsvg2-bin
  libqpdf-dev tesseract-ocr-osd libcld2-dev
  # PDF rendering through Ghostscript when the station asks for it
  ghostscript
  # PDF files the tests draw
  libcairo2-dev
  # core services
  liblua5.4-dev libsodium-dev libvmime-dev libsystemd-dev
  # scanning client
  libsane-dev libsane1 sane-utils libayatana-appindicator3-dev libgtk-3-dev
  # test workbooks (.xlsx written in C, .xls by Debian's python3)
  libxlsxwriter-dev python3-xlwt
  # servers the tests start
  dovecot-imapd python3-aiosmtpd vsftpd
  # the FTP server's test account is checked by PAM against a password file
  libpam-pwdfile
  # the mail page converter (the project's wrapper in programs/ runs it): no script engine,
  # and its fetching is confined by the wrapper
  weasyprint
  # browser tests
  chromium
  # the locales a station may name for its dates (generated below)
  locales
)

# The station locales the date tests read ("system" dates follow the station's locale).
STATION_LOCALES=(es_ES.UTF-8 en_US.UTF-8)

missing_packages() {
  local p
  for p in "${DEB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

install_debian_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  # shellcheck disable=SC2086
  $sudo apt-get install -y --no-install-recommends $missing
}

# The machines come with Node.js and npm; Debian's npm conflicts with that npm, so it is
# installed only when there is none.
install_node() {
  command -v npm >/dev/null 2>&1 && command -v node >/dev/null 2>&1 && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y --no-install-recommends nodejs npm
}

install_npm_assets() {
  if [ -f node_modules/.package-lock.json ] && cmp -s package-lock.json node_modules/.setup-stamp; then
    return 0
  fi
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.setup-stamp
}

generate_locales() {
  local missing="" l sudo=""
  for l in "${STATION_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "$(echo "$l" | sed 's/UTF-8/utf8/')" || missing="$missing $l"
  done
  [ -z "$missing" ] && return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for l in $missing; do
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
}

install_debian_packages
generate_locales
install_node
install_npm_assets
echo "setup: all packages present"
