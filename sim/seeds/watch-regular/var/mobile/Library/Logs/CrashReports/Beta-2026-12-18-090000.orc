{"report_type": "109", "bundleID": "com.example.beta.watch"}
Version:         2 (2)
Date/Time:       2026-12-18 09:00:00.000 +0000
Exception Codes: 0x1

Thread 0 Crashed:
