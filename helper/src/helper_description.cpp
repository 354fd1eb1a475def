// IHelper described for late binding: each member's DISPID, name, kind,
// parameter types, [out, retval] type and help string. This stands in for
// the KVHELPERLib type library.
#include "helper_object.h"

namespace kvhelper {

namespace {

using kvwin::com::Method;
using kvwin::com::Params;
using kvwin::com::PropertyGet;
using kvwin::com::Retval;

constexpr VARTYPE kVariantInput = VT_VARIANT | VT_BYREF;

constexpr kvwin::com::DispatchMember kHelperMembers[] = {
    Method<&IHelper::KVSleep>(kDispKVSleep, "KVSleep", "method KVSleep", Params<VT_I4>{}),
    PropertyGet<&IHelper::get_KVRegRead>(kDispKVRegRead, "KVRegRead", "property KVRegRead",
                                         Params<VT_BSTR, VT_BSTR, VT_BSTR>{}, Retval<VT_BSTR>{}),
    PropertyGet<&IHelper::get_KVGetTime>(kDispKVGetTime, "KVGetTime", "property KVGetTime",
                                         Params<VT_BSTR, VT_I4, VT_I4, VT_VARIANT>{},
                                         Retval<VT_BSTR>{}),
    Method<&IHelper::RunShellHidden>(kDispRunShellHidden, "RunShellHidden", "method RunShellHidden",
                                     Params<VT_BSTR>{}),
    PropertyGet<&IHelper::get_KVGetVersionEx>(kDispKVGetVersionEx, "KVGetVersionEx",
                                              "property KVGetVersionEx", Retval<VT_BSTR>{}),
    Method<&IHelper::ParseAndSaveFile>(kDispParseAndSaveFile, "ParseAndSaveFile",
                                       "method ParseAndSaveFile",
                                       Params<kVariantInput, VT_BSTR, VT_INT, VT_INT>{}),
    PropertyGet<&IHelper::get_GetUploadedFileName>(kDispGetUploadedFileName, "GetUploadedFileName",
                                                   "property GetUploadedFileName",
                                                   Retval<VT_BSTR>{}),
    PropertyGet<&IHelper::get_GetUploadedErrors>(kDispGetUploadedErrors, "GetUploadedErrors",
                                                 "property GetUploadedErrors", Retval<VT_BSTR>{}),
    PropertyGet<&IHelper::get_FormFieldValue>(kDispFormFieldValue, "FormFieldValue",
                                              "property FormFieldValue", Params<VT_BSTR>{},
                                              Retval<VT_VARIANT>{}),
    PropertyGet<&IHelper::get_FormFieldCount>(kDispFormFieldCount, "FormFieldCount",
                                              "property FormFieldCount", Retval<VT_I4>{}),
    PropertyGet<&IHelper::get_FormFieldKey>(kDispFormFieldKey, "FormFieldKey",
                                            "property FormFieldKey", Params<VT_I4>{},
                                            Retval<VT_BSTR>{}),
    PropertyGet<&IHelper::get_FormFieldValueAt>(kDispFormFieldValueAt, "FormFieldValueAt",
                                                "property FormFieldValueAt", Params<VT_I4>{},
                                                Retval<VT_VARIANT>{}),
    PropertyGet<&IHelper::get_KVGetCurrentUserName>(
        kDispKVGetCurrentUserName, "KVGetCurrentUserName", "property KVGetCurrentUserName",
        Retval<VT_BSTR>{}),
    PropertyGet<&IHelper::get_KVEncodeString>(kDispKVEncodeString, "KVEncodeString",
                                              "property KVEncodeString", Params<VT_BSTR>{},
                                              Retval<VT_BSTR>{}),
    Method<&IHelper::KVEncrypt>(kDispKVEncrypt, "KVEncrypt", "method KVEncrypt",
                                Params<VT_BSTR, VT_BSTR>{}, Retval<VT_BSTR>{}),
    Method<&IHelper::KVDecrypt>(kDispKVDecrypt, "KVDecrypt", "method KVDecrypt",
                                Params<VT_BSTR, VT_BSTR>{}, Retval<VT_BSTR>{}),
};

} // namespace

constexpr kvwin::com::DispatchInterface kIHelperDescription = {
    &IID_IHelper, kInterfaceName, kInterfaceHelpString, kHelperMembers};

static_assert(kvwin::com::IsConsistent(kIHelperDescription));

} // namespace kvhelper
