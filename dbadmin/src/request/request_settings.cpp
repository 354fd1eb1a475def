// Copies the seventeen form fields that dbadmin uses into Settings, once,
// right after the request is read.
#include "request/request_settings.h"

#include "request/cgi_request.h"
#include "run_state.h"

namespace dbadmin {

void ReadFormFields() {
    RequestSettings& settings = CurrentRun().Settings;
    settings.importer_function = GetFormFieldCopy("importer_function");
    settings.importer_overwrite = GetFormFieldCopy("importer_overwrite");
    settings.datasource = GetFormFieldCopy("datasource");
    settings.db_user_id = GetFormFieldCopy("db_user_id");
    settings.db_pwd = GetFormFieldCopy("db_pwd");
    settings.db = GetFormFieldCopy("db");
    settings.kv_version = GetFormFieldCopy("kv_version");
    settings.sql_stmt = GetFormFieldCopy("sql_stmt");
    settings.image_dir = GetFormFieldCopy("image_dir");
    settings.hide_bar = GetFormFieldCopy("hide_bar");
    settings.ok_href = GetFormFieldCopy("ok_href");
    settings.ok_msg = GetFormFieldCopy("ok_msg");
    settings.charset = GetFormFieldCopy("charset");
    settings.button_label = GetFormFieldCopy("button_label");
    settings.wg_name = GetFormFieldCopy("wg_name");
    settings.wg_path = GetFormFieldCopy("wg_path");
    settings.db_def_path = GetFormFieldCopy("db_def_path");
}

} // namespace dbadmin
