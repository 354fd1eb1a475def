// Loading of the table definition file (seven fields a line) and of a column
// definition file (three or four fields a line), and the auto-increment type
// test. A malformed line stops the load with the syntax-error text on the page.
#include "files/definition_files.h"

#include <climits>

#include "files/csv_reader.h"
#include "pages/pages.h"
#include <kvwin/ascii.h>

namespace dbadmin {

namespace {

constexpr char kSyntaxErrorOpen[] = "<font face='verdana,arial' size=1>";
constexpr char kSyntaxErrorLine[] = "<b>Syntax error:</b> Line ";
constexpr char kSyntaxErrorExpected[] = ": Expected a newline, instead found a token : ";
constexpr char kSyntaxErrorClose[] = "<p></font>";

constexpr char kAutoIncrement[] = "AUTOINCREMENT";
constexpr char kIntIdentity[] = "INT IDENTITY";

// The path comes from outside the program, so it is escaped on the page.
int WriteSyntaxError(const CsvReader& reader, const std::string& path) {
    std::string text = kSyntaxErrorOpen;
    text += kSyntaxErrorLine;
    text += std::to_string(reader.LineCount());
    text += kSyntaxErrorExpected;
    text += HtmlEscape(path);
    text += '\n';
    WritePageText(text);
    FlushPage();
    WritePageText(std::string(kSyntaxErrorClose) + "\n");
    FlushPage();
    return 0;
}

// Leading spaces, an optional sign and digits; 0 without digits. Values
// beyond the 32-bit range are held at its ends.
int DecimalValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Reads the field due next into target; false when the token is no field.
bool ReadField(CsvReader& reader, std::string& target) {
    TokenStatus status;
    std::string text = reader.NextToken(status);
    if (status != TokenField)
        return false;
    target = std::move(text);
    return true;
}

// The token after a record's last field must be its line end.
bool ReadLineEnd(CsvReader& reader) {
    TokenStatus status;
    reader.NextToken(status);
    return status == TokenLineEnd;
}

// The first token of a record: 1 with its text, 0 at the real end of the
// file, -1 for anything else (an early stop of the reader included).
int ReadFirstField(CsvReader& reader, std::string& text) {
    TokenStatus status;
    text = reader.NextToken(status);
    if (status == TokenField)
        return 1;
    if (status == TokenEndOfFile && !reader.StoppedEarly())
        return 0;
    return -1;
}

// The reading frame both definition files share: a record starts with a
// numeric field, readRest reads the rest of it up to and with its line end
// and returns false when the record is malformed.
template <typename Record, typename ReadRest>
int LoadRecords(const std::string& path, std::vector<Record>& records, ReadRest readRest) {
    CsvReader reader(path, true);
    if (!reader.IsOpen())
        return 0;
    for (;;) {
        std::string first;
        int start = ReadFirstField(reader, first);
        if (start == 0)
            return 1;
        if (start < 0)
            return WriteSyntaxError(reader, path);

        Record record;
        if (!readRest(reader, DecimalValue(first), record))
            return WriteSyntaxError(reader, path);
        records.push_back(std::move(record));
    }
}

// Hands out a copy of the record at cursor and moves on; 0 past the last.
template <typename Record>
int NextRecord(const std::vector<Record>& records, size_t& cursor, Record& record) {
    if (cursor >= records.size())
        return 0;
    record = records[cursor++];
    return 1;
}

} // namespace

int TableDefList::Load(const std::string& path) {
    return LoadRecords(path, records_, [](CsvReader& reader, int id, TableDef& record) {
        record.id = id;
        std::string* fields[] = {&record.tableName,  &record.schemaFolder, &record.initDataFolder,
                                 &record.dataFolder, &record.exportFolder, &record.upgradeScript};
        for (std::string* field : fields) {
            if (!ReadField(reader, *field))
                return false;
        }
        return ReadLineEnd(reader);
    });
}

int TableDefList::Next(TableDef& record) {
    return NextRecord(records_, cursor_, record);
}

int ColumnDefList::Load(const std::string& path) {
    return LoadRecords(path, records_, [](CsvReader& reader, int position, ColumnDef& record) {
        record.position = position;
        if (!ReadField(reader, record.columnName) || !ReadField(reader, record.sqlType))
            return false;

        // The constraint is optional: a line end right after the type ends
        // the record with an empty one.
        TokenStatus status;
        std::string constraint = reader.NextToken(status);
        if (status == TokenLineEnd)
            return true;
        if (status != TokenField || !ReadLineEnd(reader))
            return false;
        record.constraint = std::move(constraint);
        return true;
    });
}

int ColumnDefList::Next(ColumnDef& record) {
    return NextRecord(records_, cursor_, record);
}

bool IsAutoIncrementType(std::string_view type) {
    return kvwin::EqualsIgnoringAsciiCase(type, kAutoIncrement) ||
           kvwin::EqualsIgnoringAsciiCase(type, kIntIdentity);
}

} // namespace dbadmin
