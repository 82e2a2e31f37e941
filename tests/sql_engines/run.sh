#!/usr/bin/env bash
# Runs the SQL that `ondrel-cli sql` writes for the diagrams of workspace.json on real engines:
# PostgreSQL 15, MariaDB and SQLite 3 with foreign keys on. Each server runs as this script's own
# process, on loopback, in a temporary data directory, and is stopped at the end. An engine that
# cannot be installed or started is skipped, saying so; SQL an engine refuses fails the script.
#
#   ONDREL_CLI=path/to/ondrel-cli tests/sql_engines/run.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${ONDREL_CLI:-$here/../../build/test/cli/ondrel-cli}
workspace=$here/workspace.json
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

work=$(mktemp -d /tmp/ondrel-sql-engines.XXXXXX)
chmod 755 "$work"
failed=0
pg_dir="" maria_dir="" maria_pid=""
pg_bin=/usr/lib/postgresql/15/bin

stop_servers() {
    if [ -n "$pg_dir" ] && [ -f "$pg_dir/data/postmaster.pid" ]; then
        pg_as "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null 2>&1
    fi
    if [ -n "$maria_pid" ] && kill -0 "$maria_pid" 2>/dev/null; then
        kill "$maria_pid"
        for _ in $(seq 50); do kill -0 "$maria_pid" 2>/dev/null || break; sleep 0.2; done
    fi
    rm -rf "$work"
}
trap stop_servers EXIT

# The diagrams, each with rows its foreign keys accept and one they refuse.
pages=(page_engines page_worked)
accepted_page_engines="INSERT INTO student VALUES (1, 'Kim');
INSERT INTO course VALUES ('DB101', 'Databases');
INSERT INTO enrollment VALUES (1, 'DB101', 'A');
INSERT INTO tag VALUES ('core');
INSERT INTO enrollment_tag VALUES (1, 'DB101', 'core');
INSERT INTO person VALUES (1, 'a');
INSERT INTO person VALUES (2, 'b');
INSERT INTO person_person VALUES (1, 2);
INSERT INTO note VALUES ('free text');
INSERT INTO note_tag VALUES (99, 'core');"
refused_page_engines="INSERT INTO enrollment_tag VALUES (1, 'XX101', 'core');"
accepted_page_worked="INSERT INTO users VALUES (1, 'a@example.com', NULL);
INSERT INTO posts VALUES (10, 1, 'hello');
INSERT INTO tags VALUES ('news');
INSERT INTO posts_tags VALUES (10, 'news');"
refused_page_worked="INSERT INTO posts_tags VALUES (11, 'news');"

say() { printf '%s\n' "$*"; }
fail() {
    say "FAILED: $*"
    failed=1
}

# Root runs the servers as their own system user; anyone else runs them as themself.
pg_user=""
pg_as() {
    if [ -n "$pg_user" ]; then
        runuser -u "$pg_user" -- "$@"
    else
        "$@"
    fi
}
server_user_for() {
    [ "$(id -u)" -eq 0 ] && id -u "$1" >/dev/null 2>&1 && echo "$1"
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null ||
        echo $((20000 + RANDOM % 20000))
}

# Installs Debian packages when missing and this user may; quietly, and without letting the
# packages start their system services.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || return 1
        sudo=(sudo -n)
    fi
    local policy=/usr/sbin/policy-rc.d made_policy=0
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null && "${sudo[@]}" chmod 755 "$policy" &&
            made_policy=1
    fi
    local log=$work/apt-$1.log rc=0
    { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
        >"$log" 2>&1 || rc=1
    [ $made_policy -eq 1 ] && "${sudo[@]}" rm -f "$policy"
    [ $rc -eq 0 ] || tail -n 5 "$log" | sed 's/^/    /'
    return $rc
}

# The SQL of one page in one dialect; the checks must find nothing to warn about in it.
generate() {
    local dialect=$1 page=$2 out=$3
    if ! "$cli" sql --check --dialect "$dialect" --page "$page" "$workspace" >"$out" 2>"$out.warnings"; then
        fail "ondrel-cli sql --check --dialect $dialect --page $page"
        sed 's/^/    /' "$out.warnings"
        return 1
    fi
}

# Runs the SQL of every page through `run_sql FILE` (stopping at the first error), then the
# accepted rows, then expects the refused row to be refused.
exercise() {
    local engine=$1 dialect=$2 run_sql=$3 fresh_db=$4
    local page ok=1 base
    for page in "${pages[@]}"; do
        "$fresh_db" "$page" || { fail "$engine: cannot make a database for $page"; ok=0; continue; }
        base=$work/$dialect-$page
        local sql=$base.sql
        generate "$dialect" "$page" "$sql" || { ok=0; continue; }
        local accepted=accepted_$page refused=refused_$page
        printf '%s\n' "${!accepted}" >"$base-rows.sql"
        printf '%s\n' "${!refused}" >"$base-refused.sql"
        if ! "$run_sql" "$page" "$sql" >"$base.log" 2>&1; then
            fail "$engine refused the SQL of $page:"
            sed 's/^/    /' "$base.log"
            ok=0
            continue
        fi
        if ! "$run_sql" "$page" "$base-rows.sql" >"$base-rows.log" 2>&1; then
            fail "$engine refused rows the keys of $page allow:"
            sed 's/^/    /' "$base-rows.log"
            ok=0
            continue
        fi
        if "$run_sql" "$page" "$base-refused.sql" >/dev/null 2>&1; then
            fail "$engine took a row that breaks a foreign key of $page"
            ok=0
        fi
    done
    [ $ok -eq 1 ] && say "$engine: ok (${pages[*]}: tables made, foreign keys enforced)"
}

# SQLite.
sqlite_fresh() { rm -f "$work/sqlite-$1.db"; }
sqlite_run() { { echo 'PRAGMA foreign_keys = ON;'; cat "$2"; } | sqlite3 -bail "$work/sqlite-$1.db"; }
if ! command -v sqlite3 >/dev/null; then
    install_packages sqlite3 >/dev/null 2>&1
fi
if command -v sqlite3 >/dev/null; then
    exercise "SQLite $(sqlite3 --version | cut -d' ' -f1)" sqlite sqlite_run sqlite_fresh
else
    say "skipped: SQLite (the sqlite3 shell is not installed and cannot be)"
fi

# PostgreSQL 15.
pg_port=$(free_port)
pg_fresh() {
    PGOPTIONS=--client-min-messages=warning \
    psql -X -q -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
        -c "DROP DATABASE IF EXISTS $1" -c "CREATE DATABASE $1" >/dev/null
}
pg_run() { psql -X -q -h 127.0.0.1 -p "$pg_port" -U postgres -d "$1" -v ON_ERROR_STOP=1 -f "$2"; }
start_postgres() {
    [ -x "$pg_bin/postgres" ] || install_packages postgresql-15 postgresql-client-15 ||
        { say "skipped: PostgreSQL (postgresql-15 is not installed and cannot be)"; return 1; }
    [ -x "$pg_bin/postgres" ] || { say "skipped: PostgreSQL (no $pg_bin/postgres)"; return 1; }
    if [ "$(id -u)" -eq 0 ]; then
        pg_user=$(server_user_for postgres)
        [ -n "$pg_user" ] || { say "skipped: PostgreSQL (no postgres user to run it as)"; return 1; }
    fi
    pg_dir=$work/postgres
    mkdir -p "$pg_dir"
    [ -n "$pg_user" ] && chown "$pg_user" "$pg_dir"
    if ! pg_as "$pg_bin/initdb" -D "$pg_dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
        >"$work/initdb.log" 2>&1; then
        say "skipped: PostgreSQL (initdb failed: $(tail -n 1 "$work/initdb.log"))"
        return 1
    fi
    if ! pg_as "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pg_dir -c fsync=off" start >/dev/null 2>&1; then
        say "skipped: PostgreSQL (the server did not start: $(tail -n 1 "$pg_dir/server.log" 2>/dev/null))"
        return 1
    fi
}
if start_postgres; then
    exercise "PostgreSQL $("$pg_bin/postgres" --version | awk '{print $3}')" postgresql pg_run pg_fresh
fi

# MariaDB.
maria_port=$(free_port)
maria() { mariadb --no-defaults -h 127.0.0.1 -P "$maria_port" --protocol=TCP -u root "$@"; }
maria_fresh() { maria -e "DROP DATABASE IF EXISTS $1; CREATE DATABASE $1 CHARACTER SET utf8mb4"; }
maria_run() { maria "$1" <"$2"; }
start_mariadb() {
    command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] || install_packages mariadb-server ||
        { say "skipped: MariaDB (mariadb-server is not installed and cannot be)"; return 1; }
    local server
    server=$(command -v mariadbd || echo /usr/sbin/mariadbd)
    [ -x "$server" ] || { say "skipped: MariaDB (no mariadbd)"; return 1; }
    local user_opt=()
    if [ "$(id -u)" -eq 0 ]; then
        local user
        user=$(server_user_for mysql)
        [ -n "$user" ] || { say "skipped: MariaDB (no mysql user to run it as)"; return 1; }
        user_opt=(--user="$user")
    fi
    maria_dir=$work/mariadb
    mkdir -p "$maria_dir/data"
    [ ${#user_opt[@]} -gt 0 ] && chown -R "${user_opt[0]#--user=}" "$maria_dir"
    if ! mariadb-install-db --no-defaults --datadir="$maria_dir/data" "${user_opt[@]}" \
        --auth-root-authentication-method=normal --skip-test-db >"$work/mariadb-install.log" 2>&1; then
        say "skipped: MariaDB (mariadb-install-db failed: $(tail -n 1 "$work/mariadb-install.log"))"
        return 1
    fi
    "$server" --no-defaults --datadir="$maria_dir/data" "${user_opt[@]}" --bind-address=127.0.0.1 \
        --port="$maria_port" --socket="$maria_dir/mariadb.sock" --pid-file="$maria_dir/mariadb.pid" \
        --skip-name-resolve --innodb-buffer-pool-size=32M --log-error="$maria_dir/server.log" >/dev/null 2>&1 &
    maria_pid=$!
    for _ in $(seq 150); do
        maria -e 'SELECT 1' >/dev/null 2>&1 && return 0
        kill -0 "$maria_pid" 2>/dev/null || break
        sleep 0.2
    done
    say "skipped: MariaDB (the server did not start: $(tail -n 1 "$maria_dir/server.log" 2>/dev/null))"
    return 1
}
if start_mariadb; then
    exercise "MariaDB $(maria -N -e 'SELECT VERSION()')" mysql maria_run maria_fresh
fi

exit $failed
