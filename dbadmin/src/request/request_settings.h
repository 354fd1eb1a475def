// The seventeen form-field values of the run, copied once from the request
// by ReadFormFields. A field the form did not give (or gave without a value)
// is "".
#pragma once

#include <string>

namespace dbadmin {

struct RequestSettings {
    std::string importer_function;
    std::string importer_overwrite;
    std::string datasource;
    std::string db_user_id;
    std::string db_pwd;
    std::string db;
    std::string kv_version;
    std::string sql_stmt;
    std::string image_dir;
    std::string hide_bar;
    std::string ok_href;
    std::string ok_msg;
    std::string charset;
    std::string button_label;
    std::string wg_name;
    std::string wg_path;
    std::string db_def_path;
};

// Fills Settings from CurrentRequest, in the order of the fields above.
void ReadFormFields();

} // namespace dbadmin
