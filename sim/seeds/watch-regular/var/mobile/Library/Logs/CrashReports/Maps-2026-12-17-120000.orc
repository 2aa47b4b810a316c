{"report_type": 109, "bundleID": "com.example.maps"}
Version:         7.0.0 (7)
Date/Time:       2026-12-17 12:00:00.000 +0000
Exception Codes: 0xdead, 0x1

Thread 0 Crashed:
