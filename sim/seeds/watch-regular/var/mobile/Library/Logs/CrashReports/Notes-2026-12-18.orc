Incident Identifier: not a report header
Version: 1 (1)
