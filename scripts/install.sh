#!/usr/bin/env bash
# Installs the built programs as systemd services, as root: the web server and the three batch
# servers with their plug-ins, the docroot and the translations go to /opt/varn/bin, the unit
# files to /etc/systemd/system; the services run as the user "varn" with their data in
# /var/lib/varn and their logs in /var/log/varn, and are enabled and started.
#   bash scripts/install.sh            # build first, then install and start
#   VARN_DB=postgresql://... bash scripts/install.sh   # the services use that database
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VARN_BUILD_DIR:-build}
PREFIX=/opt/varn/bin
SERVICES=(varn_qmv varn_input_server varn_proc_server varn_out_server)

if [ "$(id -u)" -ne 0 ]; then
  echo "Run this as root: it installs into $PREFIX and /etc/systemd/system." >&2
  exit 1
fi
bash scripts/build.sh

id varn > /dev/null 2>&1 || useradd --system --home-dir /var/lib/varn --shell /usr/sbin/nologin varn
install -d -o varn -g varn -m 0750 /var/lib/varn /var/log/varn
install -d -m 0755 "$PREFIX" "$PREFIX/qmv/xsd_templates"

# Stopped first, so that no program runs while its file is replaced.
for service in "${SERVICES[@]}"; do systemctl stop "$service" 2> /dev/null || true; done

programs="$BUILD_DIR/programs"
for program in "${SERVICES[@]}" Varn_webclient varn_html2pdf; do install -m 0755 "$programs/$program" "$PREFIX/"; done
for library in "$programs"/lib*.so; do install -m 0644 "$library" "$PREFIX/"; done
install -m 0644 "$programs/Varn_types_server.xml" "$PREFIX/"
rm -rf "$PREFIX/docroot" "$PREFIX/translations"
cp -r "$BUILD_DIR/docroot" "$PREFIX/docroot"
cp -r core/translations "$PREFIX/translations"

# The site's setup, on the services' data folder: the shipped output components listed as
# installed on this machine, the starter jobs put into the jobs folder (each unless it is there).
VARN_DATA_DIR=/var/lib/varn "$programs/varn_site_setup" starter/jobs
chown -R varn:varn /var/lib/varn/jobs

for service in "${SERVICES[@]}"; do install -m 0644 "programs/$service.service" /etc/systemd/system/; done
if [ -n "${VARN_DB:-}" ]; then
  # The connection string may hold a password: a drop-in only root and the services read.
  # Unit files read "%" as a specifier and "\" and '"' as escapes inside quotes.
  value=${VARN_DB//\\/\\\\}
  value=${value//\"/\\\"}
  value=${value//%/%%}
  for service in "${SERVICES[@]}"; do
    install -d -m 0755 "/etc/systemd/system/$service.service.d"
    (umask 077 && printf '[Service]\nEnvironment="VARN_DB=%s"\n' "$value" \
      > "/etc/systemd/system/$service.service.d/database.conf")
  done
fi
systemctl daemon-reload
systemctl enable "${SERVICES[@]}"
# The web server first: a new database is made (and its first password printed) by it alone.
systemctl start varn_qmv
systemctl start "${SERVICES[@]:1}"
echo "Installed and started: ${SERVICES[*]} (journalctl -u varn_qmv shows the web server's output," \
  "including the first administrator's password on a new database)."
