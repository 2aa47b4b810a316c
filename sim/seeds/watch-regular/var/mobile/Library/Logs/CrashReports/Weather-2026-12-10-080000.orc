{"report_type": "109", "bundleID": "com.example.weather"}
Version:         1.1 (33)
Date/Time:       2026-12-10 08:00:00.000 +0000
Exception Codes: 0x0000000000000001

Thread 0 Crashed:
