Err.Raise &H80004005, "src", "text" & &hFF
x = -&H8000 & "a"&"b"
