x.Item(1).Value = "a""b" ' c
Set x.Child = Nothing
y = -(-1.5e3) & Null & True
