// Copies the seventeen form fields that dbadmin uses into Settings, once,
// right after the request is read.
#include "request/request_settings.h"

#include "request/cgi_request.h"

namespace dbadmin {

void ReadFormFields() {
    Settings.importer_function = GetFormFieldCopy("importer_function");
    Settings.importer_overwrite = GetFormFieldCopy("importer_overwrite");
    Settings.datasource = GetFormFieldCopy("datasource");
    Settings.db_user_id = GetFormFieldCopy("db_user_id");
    Settings.db_pwd = GetFormFieldCopy("db_pwd");
    Settings.db = GetFormFieldCopy("db");
    Settings.kv_version = GetFormFieldCopy("kv_version");
    Settings.sql_stmt = GetFormFieldCopy("sql_stmt");
    Settings.image_dir = GetFormFieldCopy("image_dir");
    Settings.hide_bar = GetFormFieldCopy("hide_bar");
    Settings.ok_href = GetFormFieldCopy("ok_href");
    Settings.ok_msg = GetFormFieldCopy("ok_msg");
    Settings.charset = GetFormFieldCopy("charset");
    Settings.button_label = GetFormFieldCopy("button_label");
    Settings.wg_name = GetFormFieldCopy("wg_name");
    Settings.wg_path = GetFormFieldCopy("wg_path");
    Settings.db_def_path = GetFormFieldCopy("db_def_path");
}

} // namespace dbadmin
