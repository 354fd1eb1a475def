// Copies the seventeen form fields that dbadmin uses into Settings, once,
// right after the request is read.
#include "request/request_settings.h"

#include "request/cgi_request.h"
#include "run_state.h"

namespace dbadmin {

void ReadFormFields() {
    CurrentRun().Settings.importer_function = GetFormFieldCopy("importer_function");
    CurrentRun().Settings.importer_overwrite = GetFormFieldCopy("importer_overwrite");
    CurrentRun().Settings.datasource = GetFormFieldCopy("datasource");
    CurrentRun().Settings.db_user_id = GetFormFieldCopy("db_user_id");
    CurrentRun().Settings.db_pwd = GetFormFieldCopy("db_pwd");
    CurrentRun().Settings.db = GetFormFieldCopy("db");
    CurrentRun().Settings.kv_version = GetFormFieldCopy("kv_version");
    CurrentRun().Settings.sql_stmt = GetFormFieldCopy("sql_stmt");
    CurrentRun().Settings.image_dir = GetFormFieldCopy("image_dir");
    CurrentRun().Settings.hide_bar = GetFormFieldCopy("hide_bar");
    CurrentRun().Settings.ok_href = GetFormFieldCopy("ok_href");
    CurrentRun().Settings.ok_msg = GetFormFieldCopy("ok_msg");
    CurrentRun().Settings.charset = GetFormFieldCopy("charset");
    CurrentRun().Settings.button_label = GetFormFieldCopy("button_label");
    CurrentRun().Settings.wg_name = GetFormFieldCopy("wg_name");
    CurrentRun().Settings.wg_path = GetFormFieldCopy("wg_path");
    CurrentRun().Settings.db_def_path = GetFormFieldCopy("db_def_path");
}

} // namespace dbadmin
