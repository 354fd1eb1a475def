// The type rules of CREATE TABLE on every DBMS kind, and the table texts
// (create text, insert and update prefixes) built from column definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/schema_texts.h"
#include "ops/schema_types.h"

namespace dbadmin {
namespace {

struct TypeCase {
    const char* name;
    DbmsType dbms;
    const char* db;
    const char* charset;
    const char* type;
    const char* expected;
};

TEST(SchemaTypeRules, RewriteByDbmsDbAndCharset) {
    const TypeCase cases[] = {
        // Long character types: MEMO on Access, TEXT on SQL Server, above 255.
        {"access 256 is memo", DbmsAccess, "access", "windows-1252", "VARCHAR(256)", "MEMO"},
        {"access 255 stays", DbmsAccess, "access", "windows-1252", "VARCHAR(255)", "VARCHAR(255)"},
        {"access char 300", DbmsAccess, "access", "", "CHAR(300)", "MEMO"},
        {"access lower-case char stays", DbmsAccess, "access", "", "varchar(300)", "varchar(300)"},
        {"access keeps autoincrement", DbmsAccess, "access", "", "AUTOINCREMENT", "AUTOINCREMENT"},
        {"access keeps int identity", DbmsAccess, "access", "", "INT IDENTITY", "INT IDENTITY"},
        {"sqlserver 300 is text", DbmsSqlServer, "sqlserver", "windows-1252", "VARCHAR(300)",
         "TEXT"},
        {"sqlserver 20 stays", DbmsSqlServer, "sqlserver", "windows-1252", "VARCHAR(20)",
         "VARCHAR(20)"},
        {"sybase 300 stays", DbmsSybase, "sybase", "", "VARCHAR(300)", "VARCHAR(300)"},
        {"other 300 stays", DbmsOther, "access", "", "VARCHAR(300)", "VARCHAR(300)"},
        // Sizes: leading blanks and a sign, digits up to the first other
        // character; no size without "(" before ")".
        {"size with blanks and sign", DbmsAccess, "access", "", "VARCHAR( +300)", "MEMO"},
        {"negative size stays", DbmsAccess, "access", "", "VARCHAR(-300)", "VARCHAR(-300)"},
        {"size without closing", DbmsAccess, "access", "", "VARCHAR(300", "MEMO"},
        {"size of digits then text", DbmsAccess, "access", "", "CHAR(300 BYTE)", "MEMO"},
        {"bare char has no size", DbmsAccess, "access", "", "CHAR", "CHAR"},
        {"close before open", DbmsSqlServer, "sqlserver", "", "CHAR)(300", "CHAR)(300"},
        {"empty size", DbmsAccess, "access", "", "VARCHAR()", "VARCHAR()"},
        {"huge size saturates", DbmsAccess, "access", "", "VARCHAR(999999999999999999999999)",
         "MEMO"},
        // N prefix of multinational SQL Server workgroups, after rule 1.
        {"utf8 long is ntext", DbmsSqlServer, "sqlserver", "utf-8", "VARCHAR(300)", "NTEXT"},
        {"utf8 short is nvarchar", DbmsSqlServer, "sqlserver", "utf-8", "VARCHAR(20)",
         "NVARCHAR(20)"},
        {"utf8 lower text", DbmsSqlServer, "sqlserver", "utf-8", "text", "Ntext"},
        {"utf8 db in capitals", DbmsSqlServer, "SQLSERVER", "UTF-8", "CHAR(10)", "NCHAR(10)"},
        {"utf8 prefix follows db not dbms", DbmsOracle, "sqlserver", "UTF-8", "VARCHAR(300)",
         "NVARCHAR(300)"},
        {"utf8 int gets no prefix", DbmsSqlServer, "sqlserver", "UTF-8", "INT", "INT"},
        {"utf8 texts is not text", DbmsSqlServer, "sqlserver", "UTF-8", "TEXTS", "TEXTS"},
        {"utf8 other db no prefix", DbmsSqlServer, "access", "UTF-8", "VARCHAR(20)", "VARCHAR(20)"},
        {"no prefix without utf8", DbmsSqlServer, "sqlserver", "utf8", "VARCHAR(20)",
         "VARCHAR(20)"},
        {"sqlserver autoincrement", DbmsSqlServer, "sqlserver", "utf-8", "AutoIncrement",
         "INT IDENTITY"},
        // VARCHAR2 sizes tripled for multinational Oracle workgroups.
        {"oracle 100 tripled", DbmsOracle, "oracle", "UTF-8", "VARCHAR2(100)", "VARCHAR2(300)"},
        {"oracle capped at 4000", DbmsOracle, "oracle", "UTF-8", "VARCHAR2(2000)",
         "VARCHAR2(4000)"},
        {"oracle 1333 below cap", DbmsOracle, "oracle", "utf-8", "VARCHAR2(1333)",
         "VARCHAR2(3999)"},
        {"oracle drops what follows", DbmsOracle, "ORACLE", "UTF-8", "VARCHAR2(100) NOT NULL",
         "VARCHAR2(300)"},
        {"oracle huge size capped", DbmsOracle, "oracle", "UTF-8",
         "VARCHAR2(99999999999999999999999)", "VARCHAR2(4000)"},
        {"oracle lower case stays", DbmsOracle, "oracle", "UTF-8", "varchar2(100)",
         "varchar2(100)"},
        {"oracle blank before size stays", DbmsOracle, "oracle", "UTF-8", "VARCHAR2( 100)",
         "VARCHAR2( 100)"},
        {"oracle no number stays", DbmsOracle, "oracle", "UTF-8", "VARCHAR2(n)", "VARCHAR2(n)"},
        {"oracle without utf8 stays", DbmsOracle, "oracle", "windows-1252", "VARCHAR2(100)",
         "VARCHAR2(100)"},
        {"oraclelite untouched", DbmsOracle, "oraclelite", "UTF-8", "VARCHAR2(100)",
         "VARCHAR2(100)"},
        {"oracle autoincrement", DbmsOracle, "oracle", "UTF-8", "AUTOINCREMENT", "INT IDENTITY"},
        {"other autoincrement", DbmsOther, "access", "", "autoincrement", "INT IDENTITY"},
        {"autoincrement must be whole", DbmsOther, "access", "", "AUTOINCREMENT(1)",
         "AUTOINCREMENT(1)"},
    };
    for (const TypeCase& row : cases) {
        SCOPED_TRACE(row.name);
        TypeRuleContext context{row.dbms, row.db, row.charset};
        EXPECT_EQ(RewriteColumnType(row.type, context), row.expected);
    }
}

ColumnDef Column(int position, const char* name, const char* type, const char* constraint) {
    return ColumnDef{position, name, type, constraint};
}

std::vector<ColumnDef> ItemColumns() {
    return {Column(0, "ItemID", "AUTOINCREMENT", "PRIMARY KEY"),
            Column(1, "Title", "VARCHAR(300)", ""), Column(2, "Qty", "INT", "NOT NULL")};
}

TEST(SchemaTableTexts, ItemOnSqlServer) {
    TableTexts texts =
        BuildTableTexts("Item", ItemColumns(), {DbmsSqlServer, "sqlserver", "windows-1252"});
    EXPECT_EQ(texts.createText, "CREATE TABLE Item (ItemID INT IDENTITY,Title TEXT,Qty INT "
                                "CONSTRAINT ItemQty NOT NULL, CONSTRAINT Itemprimary_key PRIMARY "
                                "KEY (ItemID))");
    EXPECT_EQ(texts.insertPrefix, "INSERT INTO Item (Title,Qty) VALUES (");
    EXPECT_EQ(texts.updatePrefix, "UPDATE Item SET ");
    EXPECT_EQ(texts.isKey, (std::vector<bool>{true, false, false}));
}

TEST(SchemaTableTexts, ItemOnAccessKeepsAutoIncrement) {
    TableTexts texts = BuildTableTexts("Item", ItemColumns(), {DbmsAccess, "access", ""});
    EXPECT_EQ(texts.createText, "CREATE TABLE Item (ItemID AUTOINCREMENT,Title MEMO,Qty INT "
                                "CONSTRAINT ItemQty NOT NULL, CONSTRAINT Itemprimary_key PRIMARY "
                                "KEY (ItemID))");
    EXPECT_EQ(texts.insertPrefix, "INSERT INTO Item (Title,Qty) VALUES (");
}

TEST(SchemaTableTexts, KeysAndConstraints) {
    struct Case {
        const char* name;
        std::vector<ColumnDef> columns;
        const char* create;
        const char* insert;
    };
    const Case cases[] = {
        {"no key column, no key clause",
         {Column(0, "A", "INT", ""), Column(1, "B", "VARCHAR(10)", "")},
         "CREATE TABLE T (A INT,B VARCHAR(10))",
         "INSERT INTO T (A,B) VALUES ("},
        {"lower-case primary key is a named constraint",
         {Column(0, "A", "INT", "primary key")},
         "CREATE TABLE T (A INT CONSTRAINT TA primary key)",
         "INSERT INTO T (A) VALUES ("},
        {"two key columns",
         {Column(0, "A", "INT", "PRIMARY KEY"), Column(1, "B", "INT", "PRIMARY KEY"),
          Column(2, "C", "DATETIME", "")},
         "CREATE TABLE T (A INT,B INT,C DATETIME, CONSTRAINT Tprimary_key PRIMARY KEY (A,B))",
         "INSERT INTO T (A,B,C) VALUES ("},
        {"auto-increment in the middle leaves no gap in the names",
         {Column(0, "A", "INT", ""), Column(1, "N", "int identity", ""), Column(2, "B", "INT", "")},
         "CREATE TABLE T (A INT,N int identity,B INT)",
         "INSERT INTO T (A,B) VALUES ("},
        {"no column at all", {}, "CREATE TABLE T ()", "INSERT INTO T () VALUES ("},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TableTexts texts = BuildTableTexts("T", row.columns, {DbmsOther, "sqlserver", ""});
        EXPECT_EQ(texts.createText, row.create);
        EXPECT_EQ(texts.insertPrefix, row.insert);
    }
}

TEST(SchemaTableTexts, TypeRulesLeaveTheColumnRecordsAlone) {
    std::vector<ColumnDef> columns = ItemColumns();
    BuildTableTexts("Item", columns, {DbmsSqlServer, "sqlserver", "UTF-8"});
    EXPECT_EQ(columns[0].sqlType, "AUTOINCREMENT");
    EXPECT_EQ(columns[1].sqlType, "VARCHAR(300)");
}

} // namespace
} // namespace dbadmin
