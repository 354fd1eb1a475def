// The account tables: schema, the built-in groups, and the queries of the
// network management and security calls.
#include "accounts/account_store.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <sys/random.h>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "accounts/sql_query.h"
#include "machine/machine_store.h"
#include "registry/registry_db.h"
#include "security/sid_bytes.h"
#include "text/utf8.h"
#include <winerror.h>

namespace kvwin::accounts {

namespace {

// Relative ids of new users start here, as on Windows.
constexpr int64_t kFirstUserRid = 1000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS sam_domain("
    " id INTEGER PRIMARY KEY CHECK(id = 1), sid TEXT NOT NULL, next_rid INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sam_principals("
    " sid TEXT PRIMARY KEY, rid INTEGER NOT NULL, kind INTEGER NOT NULL,"
    " name TEXT NOT NULL, fold TEXT NOT NULL UNIQUE, comment TEXT NOT NULL DEFAULT '',"
    " flags INTEGER NOT NULL DEFAULT 0, priv INTEGER NOT NULL DEFAULT 0,"
    " password_hash TEXT NOT NULL DEFAULT '', password_set INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS sam_members("
    " group_sid TEXT NOT NULL, member_sid TEXT NOT NULL, PRIMARY KEY(group_sid, member_sid));"
    "CREATE TABLE IF NOT EXISTS lsa_rights("
    " sid TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY(sid, name));";

constexpr const char* kPrincipalColumns =
    "SELECT sid, rid, kind, name, comment, flags, priv, password_hash, password_set"
    " FROM sam_principals ";

std::string Utf8(const std::u16string& text) {
    std::string out;
    text::EncodeUtf8(text, false, &out);
    return out;
}

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    text::DecodeUtf8(text, false, &out);
    return out;
}

Principal ReadPrincipal(const SqlQuery& q) {
    Principal p;
    p.sid = q.Text(0);
    p.rid = q.Int(1);
    p.kind = static_cast<PrincipalKind>(q.Int(2));
    p.name = Utf16(q.Text(3));
    p.comment = Utf16(q.Text(4));
    p.flags = static_cast<DWORD>(q.Int(5));
    p.priv = static_cast<DWORD>(q.Int(6));
    p.passwordHash = q.Text(7);
    p.passwordSet = q.Int(8);
    return p;
}

DWORD FindOne(SqlQuery& q, std::optional<Principal>* out) {
    out->reset();
    int rc = q.Step();
    if (rc == SQLITE_ROW)
        *out = ReadPrincipal(q);
    else if (rc != SQLITE_DONE)
        return registry::SqliteError(rc, false);
    return ERROR_SUCCESS;
}

DWORD Exec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : registry::SqliteError(rc, true);
}

// A domain SID of this computer: three random sub-authorities, as Windows
// draws them when it is installed.
std::string NewDomainSid() {
    uint32_t parts[3] = {};
    size_t got = 0;
    while (got < sizeof(parts)) {
        ssize_t n = getrandom(reinterpret_cast<char*>(parts) + got, sizeof(parts) - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    return "S-1-5-21-" + std::to_string(parts[0]) + "-" + std::to_string(parts[1]) + "-" +
           std::to_string(parts[2]);
}

// Creates the tables and seeds what a fresh computer holds; nothing that
// exists is changed.
DWORD EnsureSchema(sqlite3* db) {
    if (DWORD err = Exec(db, kSchema))
        return err;
    if (DWORD err = SqlQuery(db, "INSERT OR IGNORE INTO sam_domain(id, sid, next_rid)"
                                 " VALUES(1, ?1, ?2)")
                        .Bind(NewDomainSid(), kFirstUserRid)
                        .Run())
        return err;
    for (const BuiltinGroup& group : BuiltinGroups()) {
        std::u16string name(group.name);
        if (DWORD err =
                SqlQuery(db, "INSERT OR IGNORE INTO sam_principals"
                             "(sid, rid, kind, name, fold, comment) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
                    .Bind(group.sid, group.rid, static_cast<int64_t>(PrincipalKind::Group),
                          Utf8(name), FoldedName(name), Utf8(group.comment))
                    .Run())
            return err;
    }
    return ERROR_SUCCESS;
}

bool HasTables(sqlite3* db) {
    SqlQuery q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sam_principals'");
    return q.Step() == SQLITE_ROW;
}

// An empty computer's account tables, for reading a store that has none.
DWORD WithFreshTables(const std::function<DWORD(AccountTables&)>& work) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (DWORD err = EnsureSchema(raw))
        return err;
    AccountTables tables(raw);
    return work(tables);
}

} // namespace

DWORD SqlQuery::Run(bool write) {
    int rc = Step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : registry::SqliteError(rc, write);
}

std::string SqlQuery::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

const std::vector<BuiltinGroup>& BuiltinGroups() {
    static const std::vector<BuiltinGroup> groups = {
        {security::kAdministratorsSid, 544, u"Administrators",
         u"Administrators have complete and unrestricted access to the computer"},
        {security::kUsersSid, 545, u"Users",
         u"Users are prevented from making accidental or intentional system-wide changes"},
        {security::kGuestsSid, 546, u"Guests",
         u"Guests have the same access as members of the Users group by default"},
    };
    return groups;
}

std::string FoldedName(const std::u16string& name) {
    std::u16string folded(name.size() * 3 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                      reinterpret_cast<const UChar*>(name.data()),
                      static_cast<int32_t>(name.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return Utf8(name);
    folded.resize(static_cast<size_t>(length));
    return Utf8(folded);
}

DWORD WithAccounts(bool write, const std::function<DWORD(AccountTables&)>& work) {
    std::lock_guard<std::recursive_mutex> lock(registry::RegistryMutex());
    std::shared_ptr<registry::RegistryDb> db;
    DWORD err = registry::RegistryDb::Open(MachineStoreDir(), write, &db);
    if (err == ERROR_FILE_NOT_FOUND && !write)
        return WithFreshTables(work);
    if (err != ERROR_SUCCESS)
        return err;
    registry::Transaction tx(*db, write);
    if (tx.status() != ERROR_SUCCESS)
        return tx.status();
    if (write) {
        if ((err = EnsureSchema(db->handle())))
            return err;
    } else if (!HasTables(db->handle())) {
        return WithFreshTables(work);
    }
    AccountTables tables(db->handle());
    if ((err = work(tables)))
        return err;
    return tx.Commit();
}

DWORD AccountTables::FindByName(const std::u16string& name, std::optional<Principal>* out) {
    SqlQuery q(db_, (std::string(kPrincipalColumns) + "WHERE fold = ?1").c_str());
    q.Bind(FoldedName(name));
    return FindOne(q, out);
}

DWORD AccountTables::FindBySid(const std::string& sid, std::optional<Principal>* out) {
    SqlQuery q(db_, (std::string(kPrincipalColumns) + "WHERE sid = ?1").c_str());
    q.Bind(sid);
    return FindOne(q, out);
}

DWORD AccountTables::List(PrincipalKind kind, std::vector<Principal>* out) {
    out->clear();
    SqlQuery q(db_, (std::string(kPrincipalColumns) + "WHERE kind = ?1 ORDER BY fold").c_str());
    q.Bind(static_cast<int64_t>(kind));
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        out->push_back(ReadPrincipal(q));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : registry::SqliteError(rc, false);
}

DWORD AccountTables::DomainSid(std::string* sid) {
    SqlQuery q(db_, "SELECT sid FROM sam_domain WHERE id = 1");
    int rc = q.Step();
    if (rc != SQLITE_ROW)
        return registry::SqliteError(rc, false);
    *sid = q.Text(0);
    return ERROR_SUCCESS;
}

DWORD AccountTables::AddUser(Principal* user) {
    SqlQuery next(db_, "SELECT sid, next_rid FROM sam_domain WHERE id = 1");
    int rc = next.Step();
    if (rc != SQLITE_ROW)
        return registry::SqliteError(rc, false);
    user->rid = next.Int(1);
    user->sid = next.Text(0) + "-" + std::to_string(user->rid);
    user->kind = PrincipalKind::User;
    user->passwordSet = static_cast<int64_t>(std::time(nullptr));
    if (DWORD err =
            SqlQuery(db_, "UPDATE sam_domain SET next_rid = next_rid + 1 WHERE id = 1").Run())
        return err;
    return SqlQuery(db_, "INSERT INTO sam_principals(sid, rid, kind, name, fold, comment, flags,"
                         " priv, password_hash, password_set)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .Bind(user->sid, user->rid, static_cast<int64_t>(PrincipalKind::User), Utf8(user->name),
              FoldedName(user->name), Utf8(user->comment), static_cast<int64_t>(user->flags),
              static_cast<int64_t>(user->priv), user->passwordHash, user->passwordSet)
        .Run();
}

DWORD AccountTables::Delete(const std::string& sid) {
    for (const char* sql :
         {"DELETE FROM sam_members WHERE member_sid = ?1 OR group_sid = ?1",
          "DELETE FROM lsa_rights WHERE sid = ?1", "DELETE FROM sam_principals WHERE sid = ?1"}) {
        if (DWORD err = SqlQuery(db_, sql).Bind(sid).Run())
            return err;
    }
    return ERROR_SUCCESS;
}

DWORD AccountTables::SetPassword(const std::string& sid, const std::string& hash) {
    return SqlQuery(db_, "UPDATE sam_principals SET password_hash = ?2, password_set = ?3"
                         " WHERE sid = ?1")
        .Bind(sid, hash, static_cast<int64_t>(std::time(nullptr)))
        .Run();
}

DWORD AccountTables::Rename(const std::string& sid, const std::u16string& name) {
    return SqlQuery(db_, "UPDATE sam_principals SET name = ?2, fold = ?3 WHERE sid = ?1")
        .Bind(sid, Utf8(name), FoldedName(name))
        .Run();
}

DWORD AccountTables::IsMember(const std::string& group, const std::string& member, bool* yes) {
    SqlQuery q(db_, "SELECT 1 FROM sam_members WHERE group_sid = ?1 AND member_sid = ?2");
    q.Bind(group, member);
    int rc = q.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return registry::SqliteError(rc, false);
    *yes = rc == SQLITE_ROW;
    return ERROR_SUCCESS;
}

DWORD AccountTables::AddMember(const std::string& group, const std::string& member) {
    return SqlQuery(db_, "INSERT INTO sam_members(group_sid, member_sid) VALUES(?1, ?2)")
        .Bind(group, member)
        .Run();
}

DWORD AccountTables::RemoveMember(const std::string& group, const std::string& member) {
    return SqlQuery(db_, "DELETE FROM sam_members WHERE group_sid = ?1 AND member_sid = ?2")
        .Bind(group, member)
        .Run();
}

DWORD AccountTables::Members(const std::string& group, std::vector<std::string>* sids) {
    sids->clear();
    SqlQuery q(db_, "SELECT member_sid FROM sam_members WHERE group_sid = ?1 ORDER BY rowid");
    q.Bind(group);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        sids->push_back(q.Text(0));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : registry::SqliteError(rc, false);
}

DWORD AccountTables::Rights(const std::string& sid, std::vector<std::u16string>* names) {
    names->clear();
    SqlQuery q(db_, "SELECT name FROM lsa_rights WHERE sid = ?1 ORDER BY rowid");
    q.Bind(sid);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        names->push_back(Utf16(q.Text(0)));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : registry::SqliteError(rc, false);
}

DWORD AccountTables::AddRight(const std::string& sid, const std::u16string& name) {
    return SqlQuery(db_, "INSERT OR IGNORE INTO lsa_rights(sid, name) VALUES(?1, ?2)")
        .Bind(sid, Utf8(name))
        .Run();
}

DWORD AccountTables::RemoveRight(const std::string& sid, const std::u16string& name) {
    return SqlQuery(db_, "DELETE FROM lsa_rights WHERE sid = ?1 AND name = ?2")
        .Bind(sid, Utf8(name))
        .Run();
}

} // namespace kvwin::accounts
