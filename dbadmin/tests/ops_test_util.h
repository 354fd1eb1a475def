// Shared pieces of the operation tests: a workgroup folder with its
// definition files, the store registry "Vendry_Info" with its Shop_Info
// table, and dbadmin run as the web server runs it against the test's data
// sources and machine store, on every backend.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cgi_run.h"
#include "support/dbadmin_request.h"
#include "support/odbc_setup.h"
#include "support/read_only.h"
#include <kvtest/temp_dir.h>

namespace kvtest {

inline size_t CountOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

inline bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// One backend's workgroup: dsn_ (from BackendTest), a workgroup folder whose
// table definition file is tables.csv, a machine store and a working
// directory for the program.
class OpsTest : public BackendTest {
  protected:
    // The form's data-source text of a DSN: a whole connection string.
    static std::string DataSourceText(const std::string& dsn) { return "DSN=" + dsn; }
    // wg_path as the form gives it: the folder and a separator.
    std::string WgPath() const { return wg_.Path() + "/"; }
    std::string WgFile(const std::string& relative) const { return wg_ / relative; }
    void WriteWg(const std::string& relative, const std::string& content) {
        WriteFile(wg_ / relative, content);
    }

    // The form of an operation on dsn_, then the extra fields, which replace
    // defaults of the same name.
    CgiResult RunOp(const std::string& operation, const FormFields& extra = {}) {
        FormFields fields = {
            {"importer_function", operation},
            {"datasource", DataSourceText(dsn_)},
            {"db", "sqlserver"},
            {"wg_path", WgPath()},
            {"db_def_path", WgFile("tables.csv")},
            {"kv_version", "5.0"},
            {"hide_bar", "yes"},
        };
        for (const auto& [name, value] : extra) {
            bool replaced = false;
            for (auto& field : fields) {
                if (field.first == name) {
                    field.second = value;
                    replaced = true;
                }
            }
            if (!replaced)
                fields.emplace_back(name, value);
        }
        return RunDbadmin(DbadminRequest(fields, work_.Path(), machine_.Path(), config_));
    }

    // The store registry with its Shop_Info table and the given rows of
    // (Shop_DSN, DB_State).
    void AddVendry(const std::vector<std::pair<std::string, std::string>>& rows) {
        AddVendrySource();
        if (HasFatalFailure())
            return;
        VendrySql("CREATE TABLE Shop_Info (Shop_ID INT, Shop_DSN VARCHAR(100), "
                  "DB_State VARCHAR(30))");
        int id = 0;
        for (const auto& [dsn, state] : rows) {
            VendrySql("INSERT INTO Shop_Info VALUES (" + std::to_string(++id) + ", " +
                      Literal(dsn) + ", " + Literal(state) + ")");
        }
    }
    SqlResult VendrySql(const std::string& sql) {
        SqlResult result = RunSql(OdbcConfig::ConnectionString(vendryAlias_), sql);
        EXPECT_TRUE(result.ok) << sql << ": " << result.error;
        return result;
    }
    // DB_State of the row of dsn; nullopt when there is no such row.
    std::optional<std::string> ShopState(const std::string& dsn) {
        SqlResult result =
            VendrySql("SELECT DB_State FROM Shop_Info WHERE Shop_DSN = " + Literal(dsn));
        if (result.rows.empty() || !result.rows[0][0])
            return std::nullopt;
        return *result.rows[0][0];
    }

    // A string literal for the test's own SQL (no backslashes in test data
    // sent this way).
    static std::string Literal(const std::string& text) {
        std::string literal = "'";
        for (char c : text) {
            if (c == '\'')
                literal += '\'';
            literal += c;
        }
        return literal + "'";
    }

    // Whether a table can be queried on dsn_.
    bool TableExists(const std::string& table) {
        return RunSql(OdbcConfig::ConnectionString(dsn_), "SELECT * FROM " + table).ok;
    }
    // One column of a query, NULL as "<null>".
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        for (const SqlRow& row : Sql(sql).rows)
            values.push_back(row.empty() || !row[0] ? "<null>" : *row[0]);
        return values;
    }

    // The driver manager of a process keeps the driver of the first data
    // source of a name it met, so this process reaches the store registry
    // through a name of this backend's only; dbadmin, a process of its own,
    // finds the same database as "Vendry_Info".
    void AddVendrySource() {
        vendryAlias_ = std::string("kvtest_vendry_") + BackendName(backend());
        ASSERT_EQ(config_.AddSource(backend(), vendryAlias_), vendryAlias_);
        const std::string ini = ReadFile(config_.OdbcIni());
        const size_t start = ini.find("[" + vendryAlias_ + "]");
        ASSERT_NE(start, std::string::npos) << ini;
        size_t end = ini.find("\n[", start);
        if (end == std::string::npos)
            end = ini.size();
        std::string section = ini.substr(start, end - start);
        section.replace(0, vendryAlias_.size() + 2, "[Vendry_Info]");
        WriteFile(config_.OdbcIni(), ini + "\n" + section + "\n");
    }

    std::string vendryAlias_;
    TempDir wg_{"kv-ops-wg"};
    TempDir machine_{"kv-ops-machine"};
    TempDir work_{"kv-ops-work"};
};

} // namespace kvtest
