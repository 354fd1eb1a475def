On Error Resume Next
p.Method (a), b : Call p.Method(a, b)
WScript.Echo Err.Number, Err.Description
Err.Clear
On Error GoTo 0
Rem done
