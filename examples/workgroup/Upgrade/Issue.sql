ALTER TABLE Issue ADD Resolution VARCHAR2(200)
"UPDATE Issue SET Resolution='Fixed, verified' WHERE IssueID=4"
UPDATE Registry SET RegValue='5.1' WHERE RegKey='SchemaVersion'
