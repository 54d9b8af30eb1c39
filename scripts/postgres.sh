#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, on a Unix socket only.
#   scripts/postgres.sh start DIR   initialise DIR, start the server, print the
#                                   environment the tests read (KX_PG_*)
#   scripts/postgres.sh restart DIR stop it (ending every session) and start
#                                   it again with the same settings
#   scripts/postgres.sh stop DIR    stop it
# The test role has datestyle DMY and client_encoding WIN1252, as the shop
# databases are used from the libraries.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd=${1:?start or stop}
dir=${2:?folder}
port=${KX_PG_PORT:-55432}

as_owner() { # runs a server program as the cluster's owner (initdb refuses root)
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $cmd in
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --locale=C >"$dir/initdb.log" 2>&1
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off" start >/dev/null
  psql_() { as_owner psql -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres "$@"; }
  psql_ -d postgres <<SQL
CREATE ROLE kx LOGIN;
ALTER ROLE kx SET datestyle = 'ISO, DMY';
ALTER ROLE kx SET client_encoding = 'WIN1252';
CREATE DATABASE kx_test OWNER kx;
SQL
  echo "export KX_PG_HOST='$dir' KX_PG_PORT=$port KX_PG_DATABASE=kx_test KX_PG_USER=kx"
  # The ANSI driver picks its own client encoding; the settings line keeps
  # the role's Windows-1252.
  echo "export KX_ODBC_CONNECTION=\"Driver={PostgreSQL ANSI};Servername=$dir;Port=$port;Database=kx_test;Uid=kx;ConnSettings={SET client_encoding TO 'WIN1252'};\""
  ;;
restart)
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null
  ;;
stop)
  as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|restart|stop DIR" >&2
  exit 2
  ;;
esac
