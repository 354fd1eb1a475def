UPDATE IssueNote SET Author='Dana O''Neil (support)' WHERE Author='Dana O''Neil'
