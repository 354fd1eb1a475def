Set p = CreateObject("KVHelper.Helper")
Dim a, b
a = p.KVRegRead("HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "v")
WScript.Echo a & " " & CInt(-2.5), _
  CDate("2024-01-02 03:04:05")
