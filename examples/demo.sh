#!/usr/bin/env bash
# The demo of dbadmin: the sample issue-tracker workgroup of examples/ through
# its whole life, each request run the way the web server runs the CGI
# program (a clean environment, the form in QUERY_STRING or as a POST body).
# It prints every request's keyword, exit status and message, then the
# database, a few rows, the exported files and the store state, and ends by
# reading each exported file back with the sqlite3 client's CSV reader: the
# demo fails unless every file holds the rows stored when it was written.
#
# usage: examples/demo.sh BUILD_DIR     (KV_DEMO_DIR names the demo folder;
#                                        a fresh one under /tmp otherwise)
set -euo pipefail

build=$(cd "${1:?usage: demo.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
dbadmin=$build/dbadmin/dbadmin
kvwin=$build/platform/kvwin/kvwin
[ -x "$dbadmin" ] || { echo "demo: $dbadmin is missing; build first (scripts/build.sh)" >&2; exit 1; }

demo=${KV_DEMO_DIR:-$(mktemp -d /tmp/kvdemo.XXXXXX)}
rm -rf "$demo" && mkdir -p "$demo"
cp -r "$here/workgroup" "$demo/workgroup"
cp -r "$here/vendry" "$demo/vendry"
mkdir -p "$demo/machine" "$demo/odbc" "$demo/cgi"

# The machine store of the platform layer (registry and machine facts).
export KVWIN_MACHINE=$demo/machine
if [ -x "$kvwin" ]; then
    "$kvwin" machine init >/dev/null
else
    echo "demo: $kvwin is missing; the machine store stays empty" >&2
fi

# ODBC: our own SQLite driver entry and the two data sources.
sqlite_driver=$(ls /usr/lib/*/odbc/libsqlite3odbc.so 2>/dev/null | head -n 1 || true)
[ -n "$sqlite_driver" ] || { echo "demo: the SQLite ODBC driver (libsqliteodbc) is missing" >&2; exit 1; }
export ODBCSYSINI=$demo/odbc ODBCINI=$demo/odbc/odbc.ini
cat >"$ODBCSYSINI/odbcinst.ini" <<EOF
[KvSQLite]
Description=SQLite 3
Driver=$sqlite_driver
EOF
cat >"$ODBCINI" <<EOF
[korvane_demo]
Driver=KvSQLite
Database=$demo/korvane_demo.db

[Vendry_Info]
Driver=KvSQLite
Database=$demo/vendry_info.db
EOF

workgroup_dsn="DSN=korvane_demo"
# SQLite accepts the Oracle column types, and their keys carry the values
# of the data files (no auto-increment column), so the demo uses them.
common=(db=oracle kv_version=5.0 charset=windows-1252 image_dir=/korvane hide_bar=yes)
workgroup=(datasource="$workgroup_dsn" "wg_path=$demo/workgroup/"
           "db_def_path=$demo/workgroup/tables.csv" wg_name=Demo)
vendry_files=("wg_path=$demo/vendry/" "db_def_path=$demo/vendry/tables.csv")

urlencode() {
    perl -e 'my $s = shift; $s =~ s/([^A-Za-z0-9_.~-])/$1 eq " " ? "+" : sprintf("%%%02X", ord $1)/ge; print $s' "$1"
}

form() {
    local out="" pair
    for pair in "$@"; do
        out+="${out:+&}$(urlencode "${pair%%=*}")=$(urlencode "${pair#*=}")"
    done
    printf '%s' "$out"
}

# The page's message: the body without markup, the fixed status strip and
# the progress images.
page_message() {
    perl -0777 -ne '
        s/\A.*?\r?\n\r?\n//s;              # CGI header
        s/<TITLE>.*?<\/TITLE>//si;
        s/<[^>]*>/ /g;
        s/&nbsp;/ /g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&#0?39;/\x27/g; s/&#037;/%/g;
        s/&#174;/(R)/g; s/&amp;/&/g;
        s/\s+/ /g;
        s/Mode Database Administration Status Ready//;
        s/^\s+|\s+$//g;
        print length($_) > 300 ? substr($_, 0, 300) . " ..." : $_;'
}

# check_export: every table of the table definition file against its export
# file, read by an independent CSV reader (the sqlite3 client's). The stored
# side is written as the export writes it: NULL as an empty field, or 0 in a
# column whose type names INT or FLOAT. The file is read as Windows text, so
# a CR LF inside a quoted value stands for the line feed stored. Prints one
# line per table; false when a file does not hold its table's rows.
check_export() {
    local ok=0 table columns column name type stored read created file differ rows
    while IFS=, read -r _ table _; do
        [ -n "$table" ] || continue
        columns=$demo/workgroup/Schema/oracle/$table.csv
        stored="" read="" created="" column=0
        while IFS=, read -r _ name type _; do
            column=$((column + 1))
            created+="${created:+, }c$column"
            read+="${read:+, }replace(c$column, char(13) || char(10), char(10))"
            case "$type" in
            *INT* | *FLOAT*) stored+="${stored:+, }coalesce(nullif(CAST($name AS TEXT), ''), '0')" ;;
            *) stored+="${stored:+, }coalesce(CAST($name AS TEXT), '')" ;;
            esac
        done <"$columns"
        # A table without its file reads as a file without rows.
        file=$demo/workgroup/Export/$table.csv
        [ -f "$file" ] || { file=$demo/no_file.csv; : >"$file"; }
        differ=$(sqlite3 :memory: \
            "ATTACH '$demo/at_export.db' AS wg;" \
            "CREATE TABLE f ($created);" \
            ".import --csv '$file' f" \
            "SELECT (SELECT count(*) FROM (SELECT $stored FROM wg.$table EXCEPT SELECT $read FROM f))
                  + (SELECT count(*) FROM (SELECT $read FROM f EXCEPT SELECT $stored FROM wg.$table))
                  + abs((SELECT count(*) FROM wg.$table) - (SELECT count(*) FROM f)),
                    (SELECT count(*) FROM f);" 2>&1) || differ="error: $differ"
        rows=${differ#*|}
        if [ "${differ%%|*}" = 0 ]; then
            printf '  %-18s %s rows, as stored\n' "$table.csv" "$rows"
        else
            printf '  %-18s DOES NOT HOLD THE STORED ROWS (%s)\n' "$table.csv" \
                "$([ "${differ%%|*}" -ge 0 ] 2>/dev/null && echo "${differ%%|*} rows differ" || echo "$differ")"
            ok=1
        fi
    done <"$demo/workgroup/tables.csv"
    return $ok
}

step=0
# request METHOD KEYWORD FIELD=VALUE...: one administration request.
request() {
    local method=$1 keyword=$2
    shift 2
    local body status page
    body=$(form importer_function="$keyword" "$@")
    step=$((step + 1))
    set +e
    if [ "$method" = POST ]; then
        page=$(cd "$demo/cgi" && printf '%s' "$body" |
            env -i PATH=/usr/bin:/bin KVWIN_MACHINE="$KVWIN_MACHINE" ODBCSYSINI="$ODBCSYSINI" \
                ODBCINI="$ODBCINI" GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=POST \
                CONTENT_TYPE=application/x-www-form-urlencoded CONTENT_LENGTH=${#body} \
                SCRIPT_NAME=/korvane/admin/dbadmin SERVER_NAME=localhost "$dbadmin")
    else
        page=$(cd "$demo/cgi" &&
            env -i PATH=/usr/bin:/bin KVWIN_MACHINE="$KVWIN_MACHINE" ODBCSYSINI="$ODBCSYSINI" \
                ODBCINI="$ODBCINI" GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=GET \
                QUERY_STRING="$body" SCRIPT_NAME=/korvane/admin/dbadmin SERVER_NAME=localhost \
                "$dbadmin" </dev/null)
    fi
    status=$?
    set -e
    printf '%2d. %-15s %-4s exit %3d  %s\n' "$step" "$keyword" "$method" "$status" \
        "$(printf '%s' "$page" | page_message)"
}

echo "Demo folder: $demo"
echo
echo "The store registry Vendry_Info:"
# Its tables with their first rows, the workgroup's row among them; a
# second request for the store registry itself is refused once it exists.
request GET init_db "${common[@]}" datasource=Vendry_Info "${vendry_files[@]}"
request GET create_schema "${common[@]}" datasource=Vendry_Info "${vendry_files[@]}"
echo
echo "The workgroup $workgroup_dsn:"
request GET get_version "${common[@]}" "${workgroup[@]}"
request GET create_schema "${common[@]}" "${workgroup[@]}"
# A second CREATE of an existing table is an error on SQLite, so the demo
# drops the new schema before init_db builds it again with its data.
request GET erase_database "${common[@]}" "${workgroup[@]}"
request GET init_db "${common[@]}" "${workgroup[@]}"
request GET create_schema "${common[@]}" "${workgroup[@]}"
request POST import "${common[@]}" "${workgroup[@]}"
request POST import importer_overwrite=Yes "${common[@]}" "${workgroup[@]}"
request GET export "${common[@]}" "${workgroup[@]}"
# The rows as the export found them, for the check at the end.
cp "$demo/korvane_demo.db" "$demo/at_export.db"
request GET upgrade "${common[@]}" "${workgroup[@]}"
request GET execute_sql "sql_stmt=SELECT * FROM Issue WHERE Resolution IS NOT NULL" \
    "${common[@]}" "${workgroup[@]}"

echo
echo "Workgroup database: $demo/korvane_demo.db"
sqlite3 -header -column "$demo/korvane_demo.db" \
    "SELECT IssueID, ProjectID, substr(replace(Title, char(10), ' '), 1, 40) AS Title,
            length(Description) AS DescLen, Priority, Estimate, Opened
       FROM Issue ORDER BY IssueID;" || true
sqlite3 -header -column "$demo/korvane_demo.db" \
    "SELECT IssueID, Resolution FROM Issue WHERE Resolution IS NOT NULL;" 2>/dev/null ||
    echo "(no Resolution column: the upgrade did not run)"
sqlite3 -header -column "$demo/korvane_demo.db" \
    "SELECT RegKey, RegValue FROM Registry ORDER BY RegKey;
     SELECT ID, DatabaseType, SiteTitle FROM Preferences;" || true
echo
echo "Exported files:"
ls -l "$demo/workgroup/Export" 2>/dev/null | sed -n '2,$p' || echo "  (none)"
if [ -f "$demo/workgroup/Export/Issue.csv" ]; then
    echo "Export/Issue.csv, first lines:"
    head -n 4 "$demo/workgroup/Export/Issue.csv" | cut -c1-110 | sed 's/\r$//; s/^/  /'
fi
echo
echo "Store state before the erase requests:"
sqlite3 "$demo/vendry_info.db" "SELECT '  ' || Shop_DSN || ': ' || DB_State FROM Shop_Info;" || true

request GET erase_datasets "${common[@]}" "${workgroup[@]}"
sqlite3 "$demo/vendry_info.db" "SELECT '    state: ' || DB_State FROM Shop_Info;" || true
request GET erase_database "${common[@]}" "${workgroup[@]}"
sqlite3 "$demo/vendry_info.db" "SELECT '    state: ' || DB_State FROM Shop_Info;" || true
echo
echo "Tables left in the workgroup database:" \
    "$(sqlite3 "$demo/korvane_demo.db" "SELECT count(*) FROM sqlite_master WHERE type='table';" || echo '?')"
echo
echo "The exported files read back by the sqlite3 client's CSV reader:"
check_export || { echo "demo: an exported file does not read back to the rows stored" >&2; exit 1; }
